#pragma once

#include <QString>
#include <QWidget>

namespace pennafor {

/// Sets what `widget` says to assistive technology beside its name (a
/// problem with its value, say), where that differs from what it says now:
/// Qt tells the desktop's bus of every setting, changed or not, and a form
/// that describes its fields again on each keystroke would fill it.
inline void describeAs(QWidget* widget, const QString& description)
{
    if (widget->accessibleDescription() != description)
        widget->setAccessibleDescription(description);
}

} // namespace pennafor
