#pragma once

#include <QWidget>

namespace pennafor {

/// The focus ring of a control whose children cover all of it, such as a pane
/// the keyboard scrolls, whose page fills it: a ring the control painted
/// itself would lie under the page. The overlay is a child of the control that
/// stands over everything else in it, lets the pointer through, takes no
/// keyboard and is not read; it rings the control while the control has
/// keyboard focus.
class FocusRingOverlay : public QWidget {
    Q_OBJECT
public:
    /// The corners of the ring round a pane.
    static constexpr qreal kPaneRadius = 4;

    /// Rings `control` so, with corners of `radius`; the overlay goes with the control.
    static FocusRingOverlay* attach(QWidget* control, qreal radius = kPaneRadius);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    FocusRingOverlay(QWidget* control, qreal radius);

    QWidget* m_control;
    qreal m_radius;
};

} // namespace pennafor
