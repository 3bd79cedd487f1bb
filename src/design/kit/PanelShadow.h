#pragma once

#include <QPointer>
#include <QWidget>

namespace pennafor {

/// The soft shadow that a panel laid inside a window (suggestions under a
/// field, the window search panel) casts on what lies beneath it, the same as
/// a popover's on the desktop. A widget cannot paint outside itself, so the
/// shadow is a sibling stacked just under the panel: it follows the panel's
/// place, size, showing and parent, lets the pointer through to what it
/// covers, and goes with the panel.
class PanelShadow : public QWidget {
    Q_OBJECT
public:
    /// Casts `panel`'s shadow, for a panel whose corners are rounded by `radius`.
    PanelShadow(QWidget* panel, qreal radius);

    QWidget* panel() const { return m_panel; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    /// Takes the panel's parent, place and showing again, just under it.
    void follow();

    QPointer<QWidget> m_panel;
    qreal m_radius;
};

} // namespace pennafor
