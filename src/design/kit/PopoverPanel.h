#pragma once

#include "design/kit/Popover.h"

#include <QFrame>

namespace pennafor {

/// A popover's panel drawn inside its window, for what shows while the user
/// types in a field (suggestions, matches): the keyboard stays in the field,
/// which a window of its own would take. It looks like a popover, edge and
/// shadow, and stands where one would, kept inside the window.
class PopoverPanel : public QFrame {
    Q_OBJECT
public:
    /// A hidden panel; it stands inside its parent, the window.
    explicit PopoverPanel(QWidget* parent);

    /// Takes `size` and stands beside `anchor` at `edge`, inside its parent.
    void placeBeside(QWidget* anchor, QSize size, Popover::Edge edge = Popover::Edge::Bottom);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace pennafor
