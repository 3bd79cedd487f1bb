/*
 * Picks one icon for a set of tags by a fixed order of their names. The resolver makes a single
 * pass for the smallest tag under precedes, which relies on fold.
 */
#include "core/tagicons/TagIconResolver.h"

#include "core/TextFolding.h"

namespace pennafor::TagIconResolver {

QString fold(const QString& text)
{
    // Not recomposed: folded texts are only compared with each other.
    return TextFolding::decomposedWithoutMarks(text).toLower().trimmed();
}

bool precedes(const IconTag& a, const IconTag& b)
{
    // QString compares UTF-16 code units by value.
    if (const int c = QString::compare(fold(a.name), fold(b.name)); c != 0)
        return c < 0;
    const QString composedA = a.name.normalized(QString::NormalizationForm_C);
    const QString composedB = b.name.normalized(QString::NormalizationForm_C);
    if (const int c = QString::compare(composedA, composedB); c != 0)
        return c < 0;
    // The last tie-break; tags equal in this too precede neither way, as a strict order requires.
    return a.id.toLower() < b.id.toLower();
}

std::optional<QString> resolve(const QList<IconTag>& tags)
{
    // Points into the caller's list, which outlives the call.
    QList<const IconTag*> withIcon;
    bool anyPriority = false;
    for (const IconTag& tag : tags) {
        if (tag.icon && !tag.icon->isEmpty()) {
            withIcon.append(&tag);
            anyPriority = anyPriority || tag.isPriorityIcon;
        }
    }
    const IconTag* pick = nullptr;
    for (const IconTag* tag : withIcon) {
        // One priority tag with an icon rules out the tags without priority; a priority tag
        // without an icon does not count.
        if (anyPriority && !tag->isPriorityIcon)
            continue;
        if (!pick || precedes(*tag, *pick))
            pick = tag;
    }
    if (!pick)
        return std::nullopt;
    return pick->icon;
}

} // namespace pennafor::TagIconResolver
