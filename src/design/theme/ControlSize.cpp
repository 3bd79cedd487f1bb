#include "design/theme/ControlSize.h"

#include "design/theme/Typography.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

namespace pennafor {

namespace {

constexpr char kControlSize[] = "pennaforControlSize";

} // namespace

void setSmallControlSize(QAbstractButton* button)
{
    button->setProperty(kControlSize, int(ControlSize::Small));
    button->setFont(Typography::systemFont(11));
    button->setIconSize(QSize(11, 11));
    // A push button is as tall as a small button with a title even when it shows
    // only a symbol, so a row of small buttons lines up. A tool button already
    // follows its title and symbol.
    if (qobject_cast<QPushButton*>(button)) {
        QStyleOptionButton option;
        option.initFrom(button);
        const int titleHeight = button->fontMetrics().height();
        button->setMinimumHeight(
            button->style()->sizeFromContents(QStyle::CT_PushButton, &option, QSize(0, titleHeight), button).height());
    }
    button->updateGeometry();
}

void setLargeControlSize(QAbstractButton* button)
{
    button->setProperty(kControlSize, int(ControlSize::Large));
    button->setIconSize(QSize(13, 13));
    button->updateGeometry();
}

void setSmallControlSize(QLineEdit* field)
{
    field->setProperty(kControlSize, int(ControlSize::Small));
    field->setFont(Typography::systemFont(11));
}

ControlSize controlSize(const QWidget* control)
{
    const QVariant size = control->property(kControlSize);
    return size.isValid() ? ControlSize(size.toInt()) : ControlSize::Regular;
}

bool hasSmallControlSize(const QWidget* control)
{
    return controlSize(control) == ControlSize::Small;
}

} // namespace pennafor
