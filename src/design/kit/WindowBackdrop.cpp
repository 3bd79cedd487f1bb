/*
 * Fills the whole widget with the window background, resolved anew at each paint.
 */
#include "design/kit/WindowBackdrop.h"

#include "design/theme/Theme.h"

#include <QPainter>

namespace pennafor {

void WindowBackdrop::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), Theme::windowBackground().resolve(this));
}

} // namespace pennafor
