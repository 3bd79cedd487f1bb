/*
 * Answers questions about a section from one constant table, so identifier, title and symbol are
 * kept together. Lookups by section index the table directly, while the lookup by identifier scans
 * it and compares the text exactly.
 */
#include "support/AppSection.h"

#include <QCoreApplication>

namespace pennafor::AppSections {

namespace {
struct Row {
    AppSection section;
    const char* raw;
    const char* title;
    const char* image;
};

// Rows must stand in enum order, since row() uses the enum value as index: Charts is 2 and reads
// the third row.
constexpr Row kRows[] = {
    { AppSection::Overview, "overview", QT_TRANSLATE_NOOP("AppSection", "Overview"), "square.grid.2x2" },
    { AppSection::Events, "events", QT_TRANSLATE_NOOP("AppSection", "Events"), "list.bullet.rectangle" },
    { AppSection::Charts, "charts", QT_TRANSLATE_NOOP("AppSection", "Charts"), "chart.pie" },
    { AppSection::Inventory, "inventory", QT_TRANSLATE_NOOP("AppSection", "Accounts & Tags"), "creditcard" },
    { AppSection::Limits, "limits", QT_TRANSLATE_NOOP("AppSection", "Budgets"), "gauge.with.needle" },
    { AppSection::Groups, "groups", QT_TRANSLATE_NOOP("AppSection", "Group"), "person.2" },
    { AppSection::Notifications, "notifications", QT_TRANSLATE_NOOP("AppSection", "Notifications"), "bell" },
};

const Row& row(AppSection section)
{
    return kRows[static_cast<int>(section)];
}
} // namespace

const QList<AppSection>& all()
{
    static const QList<AppSection> sections = [] {
        QList<AppSection> list;
        for (const Row& r : kRows)
            list.append(r.section);
        return list;
    }();
    return sections;
}

QString rawValue(AppSection section)
{
    return QString::fromLatin1(row(section).raw);
}

std::optional<AppSection> fromRaw(const QString& raw)
{
    for (const Row& r : kRows) {
        if (raw == QLatin1String(r.raw))
            return r.section;
    }
    return std::nullopt;
}

QString title(AppSection section)
{
    // The table holds only the marked source text; the translation is looked up here under the
    // same context.
    return QCoreApplication::translate("AppSection", row(section).title);
}

QString systemImage(AppSection section)
{
    return QString::fromLatin1(row(section).image);
}

QChar shortcutKey(AppSection section)
{
    // Counts up from '1': Charts (2) gives '3'. A tenth section would leave the digits.
    return QChar(u'1' + static_cast<int>(section));
}

} // namespace pennafor::AppSections
