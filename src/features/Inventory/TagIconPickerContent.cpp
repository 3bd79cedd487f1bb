#include "features/Inventory/TagIconPickerContent.h"

#include "core/TextRules.h"
#include "core/tagicons/TagIconLabels.h"
#include "core/tagicons/TagIconSet.h"

#include <QCoreApplication>

namespace pennafor {

bool TagIconPickerContent::isSelected(const std::optional<QString>& id, const std::optional<QString>& selected)
{
    return id == selected;
}

TagIconPickerContent TagIconPickerContent::build(const QString& query, const std::optional<QString>& selected)
{
    TagIconPickerContent content;
    if (TextRules::trimHorizontal(query).isEmpty()) {
        content.mode = Mode::Browse;
        content.sections.append({ {},
            { Row { std::nullopt, QCoreApplication::translate("TagIconPicker", "No icon"),
                isSelected(std::nullopt, selected) } } });
        for (const auto& category : TagIconSet::categories()) {
            Section section { TagIconLabels::category(category.id), {} };
            for (const auto& id : category.icons)
                section.rows.append({ id, TagIconLabels::label(id), isSelected(id, selected) });
            content.sections.append(section);
        }
        return content;
    }
    const auto matches = TagIconLabels::search(query);
    if (matches.isEmpty()) {
        content.mode = Mode::NoMatches;
        return content;
    }
    content.mode = Mode::Search;
    Section results;
    for (const auto& match : matches)
        results.rows.append({ match.id, match.label, isSelected(match.id, selected) });
    content.sections.append(results);
    return content;
}

} // namespace pennafor
