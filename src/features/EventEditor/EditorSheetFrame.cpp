/*
 * Builds the parts the editor sheets have in common: a column with a scrolling form above a
 * divider, and a tags section that ends in a hint. The caller gets back the pieces it has to fill
 * or control later.
 */
#include "features/EventEditor/EditorSheetFrame.h"

#include "design/kit/GroupedForm.h"
#include "design/kit/GroupedSection.h"
#include "design/kit/SeparatorLine.h"
#include "design/kit/TokenLabel.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace pennafor {

EditorSheetFrame::Frame EditorSheetFrame::build(QWidget& sheet)
{
    auto* outer = new QVBoxLayout(&sheet);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* form = new GroupedForm;
    // The stretch gives spare height to the scrolling form, so the divider and whatever is added
    // after it stay at the bottom.
    outer->addWidget(form->scrolling(&sheet), 1);
    outer->addWidget(new SeparatorLine(Qt::Horizontal, &sheet));
    return { outer, form };
}

TokenLabel* EditorSheetFrame::addTagsSection(GroupedForm& form, std::initializer_list<QWidget*> rows)
{
    GroupedSection* tags = form.addSection(QObject::tr("Tags"));
    for (QWidget* row : rows)
        tags->rows()->addWidget(row);
    auto* hint = new TokenLabel(
        QObject::tr("Pick at least one tag."), Theme::tertiaryLabel(), Typography::systemFont(11), tags);
    tags->rows()->addWidget(hint);
    return hint;
}

} // namespace pennafor
