/*
 * Derives the starter names, the first selection and the icon lookup from one table, translated
 * anew at each call. Two entries may share a translation, so the derived lists drop repeated
 * names.
 */
#include "features/Setup/StarterTags.h"

#include "core/tagicons/TagIconLabels.h"

#include <QCoreApplication>

namespace pennafor::StarterTags {

QList<StarterTag> all()
{
    // Looked up under the "SetupView" context; a name with no translation there comes back as the
    // English text.
    const auto tr = [](const char* name) { return QCoreApplication::translate("SetupView", name); };
    return {
        { tr("Groceries"), QStringLiteral("groceries") },
        { tr("Transport"), QStringLiteral("public-transport") },
        { tr("Eating out"), QStringLiteral("dining") },
        { tr("Home"), QStringLiteral("housing") },
        { tr("Fun"), QStringLiteral("entertainment") },
        { tr("Health"), QStringLiteral("medical") },
        { tr("Clothes"), QStringLiteral("clothing") },
        { tr("Gifts"), QStringLiteral("gifts") },
        { tr("Travel"), QStringLiteral("travel") },
        { tr("Bills"), QStringLiteral("utilities") },
    };
}

QStringList initiallySelected()
{
    QStringList names;
    // The cut comes before the duplicate check: if the fourth and fifth names translate alike,
    // four are returned and the sixth does not move up.
    for (const StarterTag& tag : all().first(5)) {
        if (!names.contains(tag.name))
            names.append(tag.name);
    }
    return names;
}

QList<std::pair<QString, QString>> icons()
{
    QList<std::pair<QString, QString>> table;
    for (const StarterTag& tag : all()) {
        const bool known
            = std::any_of(table.begin(), table.end(), [&](const auto& row) { return row.first == tag.name; });
        if (!known)
            table.append({ tag.name, tag.icon });
    }
    return table;
}

std::optional<QString> iconForNewTag(const QString& name)
{
    // The comparison is case-sensitive: in English "Groceries" gets its icon here, while
    // "groceries" falls through to the catalogue.
    for (const auto& [starter, icon] : icons()) {
        if (starter == name)
            return icon;
    }
    return TagIconLabels::match(name);
}

} // namespace pennafor::StarterTags
