#pragma once

#include <QAbstractButton>

namespace pennafor {

/// A row of a list that is one plain button, as the lists of events, tags and
/// groups are: its whole rectangle takes the click, and once something acts on
/// its clicks it takes focus, Space presses it, a ring shows keyboard focus and
/// assistive technology reads it as a button named by its accessible name
/// (what it shows). Until then it is a display and reads as text. A row lays
/// out child widgets, or paints itself in paintRow().
class RowButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit RowButton(QWidget* parent = nullptr);

    /// Whether the row acts as a button.
    bool isPressable() const { return m_pressable; }

protected:
    /// Paints the row under its children; nothing by default.
    virtual void paintRow(QPainter& painter);
    /// The corner radius of the focus ring; 8 by default.
    void setFocusRingRadius(qreal radius) { m_ringRadius = radius; }
    void paintEvent(QPaintEvent* event) final;
    void connectNotify(const QMetaMethod& signal) override;

private:
    bool m_pressable = false;
    qreal m_ringRadius = 8;
};

} // namespace pennafor
