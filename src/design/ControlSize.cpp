#include "design/ControlSize.h"

#include "design/Typography.h"

#include <QPushButton>

namespace pennafor {

void setSmallControlSize(QPushButton* button)
{
    button->setFont(Typography::systemFont(11));
    button->setIconSize(QSize(11, 11));
}

} // namespace pennafor
