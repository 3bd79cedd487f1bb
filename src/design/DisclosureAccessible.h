#pragma once

class QAbstractButton;

namespace pennafor {

/// Makes a checkable button that shows and hides a section under it ("More
/// details") read as a button that expands and collapses, announcing the
/// change, rather than as a check box.
void readAsDisclosure(QAbstractButton* button);

} // namespace pennafor
