#include "features/Settings/SettingsPicker.h"

#include <QWheelEvent>

namespace pennafor {

SettingsPicker::SettingsPicker(QWidget* parent)
    : QComboBox(parent)
{
    // The wheel alone never gives it focus.
    setFocusPolicy(Qt::StrongFocus);
}

void SettingsPicker::wheelEvent(QWheelEvent* event)
{
    if (!hasFocus()) {
        event->ignore(); // passed on to the scrolling pane
        return;
    }
    QComboBox::wheelEvent(event);
}

} // namespace pennafor
