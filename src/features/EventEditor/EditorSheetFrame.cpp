#include "features/EventEditor/EditorSheetFrame.h"

#include "design/SeparatorLine.h"

#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

namespace pennafor {

namespace {
/// A scroll area whose content never runs under its vertical scroll bar: styles
/// that float the bar over the content get the bar's width kept free beside it.
class SheetScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::StyleChange || event->type() == QEvent::Polish)
            reserveBar();
        return QScrollArea::event(event);
    }

private:
    void reserveBar()
    {
        const bool floats = style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, this);
        const int width = floats ? style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar()) : 0;
        setViewportMargins(0, 0, width, 0);
    }
};
} // namespace

EditorSheetFrame::Frame EditorSheetFrame::build(QWidget& sheet)
{
    auto* outer = new QVBoxLayout(&sheet);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* scroll = new SheetScrollArea(&sheet);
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
