#include "design/ControlSize.h"

#include "design/Typography.h"

#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

namespace pennafor {

namespace {

constexpr char kSmallControlSize[] = "pennaforSmallControlSize";

} // namespace

void setSmallControlSize(QPushButton* button)
{
    button->setProperty(kSmallControlSize, true);
    button->setFont(Typography::systemFont(11));
    button->setIconSize(QSize(11, 11));
    // As tall as a small button with a title even when it shows only a symbol, so a
    // row of small buttons lines up.
    QStyleOptionButton option;
    option.initFrom(button);
    const int titleHeight = button->fontMetrics().height();
    button->setMinimumHeight(
        button->style()->sizeFromContents(QStyle::CT_PushButton, &option, QSize(0, titleHeight), button).height());
    button->updateGeometry();
}

bool hasSmallControlSize(const QWidget* button)
{
    return button->property(kSmallControlSize).toBool();
}

} // namespace pennafor
