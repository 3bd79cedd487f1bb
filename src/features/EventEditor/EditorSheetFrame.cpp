#include "features/EventEditor/EditorSheetFrame.h"

#include "design/GroupedForm.h"
#include "design/SeparatorLine.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace pennafor {

EditorSheetFrame::Frame EditorSheetFrame::build(QWidget& sheet)
{
    auto* outer = new QVBoxLayout(&sheet);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* form = new GroupedForm;
    outer->addWidget(form->scrolling(&sheet), 1);
    outer->addWidget(new SeparatorLine(Qt::Horizontal, &sheet));
    return { outer, form };
}

} // namespace pennafor
