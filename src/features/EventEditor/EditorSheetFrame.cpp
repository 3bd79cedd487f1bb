#include "features/EventEditor/EditorSheetFrame.h"

#include "design/ClearOfBarScrollArea.h"
#include "design/SeparatorLine.h"

#include <QFormLayout>
#include <QFrame>
#include <QVBoxLayout>

namespace pennafor {

EditorSheetFrame::Frame EditorSheetFrame::build(QWidget& sheet)
{
    auto* outer = new QVBoxLayout(&sheet);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* scroll = new ClearOfBarScrollArea(ClearOfBarScrollArea::Room::Always, &sheet);
    scroll->setFocusPolicy(Qt::NoFocus); // Tab reaches all it holds
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new QWidget(scroll);
    auto* pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    auto* host = new QWidget(page);
    pageColumn->addWidget(host);
    pageColumn->addStretch(1);
    auto* form = new QFormLayout(host);
    form->setContentsMargins(20, 16, 20, 12);
    form->setVerticalSpacing(8);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    scroll->setWidget(page);
    outer->addWidget(scroll, 1);

    outer->addWidget(new SeparatorLine(Qt::Horizontal, &sheet));
    return { outer, host, form };
}

} // namespace pennafor
