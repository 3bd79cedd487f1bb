#include "design/ControlSize.h"

#include "design/Typography.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

namespace pennafor {

namespace {

constexpr char kSmallControlSize[] = "pennaforSmallControlSize";

} // namespace

void setSmallControlSize(QAbstractButton* button)
{
    button->setProperty(kSmallControlSize, true);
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

void setSmallControlSize(QLineEdit* field)
{
    field->setProperty(kSmallControlSize, true);
    field->setFont(Typography::systemFont(11));
}

bool hasSmallControlSize(const QWidget* control)
{
    return control->property(kSmallControlSize).toBool();
}

} // namespace pennafor
