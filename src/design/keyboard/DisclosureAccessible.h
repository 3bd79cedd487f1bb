#pragma once

class QAbstractButton;

namespace pennafor {

/// Makes a checkable button that shows and hides a section under it ("More
/// details") read as a button that expands and collapses, announcing the
/// change, rather than as a check box.
void readAsDisclosure(QAbstractButton* button);

/// For a disclosure button that is not checkable (its look stays that of a
/// plain button whether open or not): whether its section shows now, told to
/// assistive technology when it changes.
void setDisclosed(QAbstractButton* button, bool expanded);

} // namespace pennafor
