#pragma once

#include <QWidget>

namespace pennafor {

/// A page that paints the window background, whatever the appearance, so the
/// cards scrolled over it read as they do in the rest of the window.
class WindowBackdrop : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace pennafor
