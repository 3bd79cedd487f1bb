#pragma once

#include <optional>

class QAbstractButton;

namespace pennafor {

/// Makes a checkable button that shows and hides a section under it ("More
/// details") read as a button that expands and collapses, announcing the
/// change, rather than as a check box.
void readAsDisclosure(QAbstractButton* button);

/// For a disclosure button that is not checkable (its look stays that of a
/// plain button whether open or not), or a list row that opens rows under it:
/// whether its section shows now, told to assistive technology when it
/// changes while the button shows (one not shown yet is read as it is when a
/// reader comes to it).
void setDisclosed(QAbstractButton* button, bool expanded);

/// Whether the section `button` discloses shows now, as `setDisclosed` last
/// set it; none for a button that discloses nothing.
std::optional<bool> disclosed(const QAbstractButton* button);

} // namespace pennafor
