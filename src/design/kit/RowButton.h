#pragma once

#include <QAbstractButton>

namespace pennafor {

/// A row of a list that is one plain button, as the lists of events, tags and
/// groups are: its whole rectangle takes the click, and once something acts on
/// its clicks it takes focus, Space presses it, a ring shows keyboard focus and
/// assistive technology reads it as a button named by its accessible name
/// (what it shows). Until then it is a display and reads as text. A row lays
/// out child widgets, or paints itself in paintRow().
///
/// Keyboard focus shows as the focus tint, edged top and bottom: its texts
/// may run to its ends, where a ring would cross them, and its parent holds
/// it too tight for one outside. A row with room inside its edges shows the
/// ring instead.
class RowButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit RowButton(QWidget* parent = nullptr);

    /// Whether the row acts as a button.
    bool isPressable() const { return m_pressable; }
    /// What assistive technology reads as the row's name: its accessible name,
    /// unless the row works its name out only when asked.
    virtual QString spokenName() const { return accessibleName(); }
    /// Whether the row is the chosen one of a list that picks a row: it is drawn
    /// so, and read as selected. A row whose list never picks reads as neither.
    bool isSelected() const { return m_selected; }
    /// Whether the row belongs to a list that picks a row.
    bool isSelectable() const { return m_selectable; }
    void setSelected(bool selected);

protected:
    enum class FocusLook { Tint, Ring };

    /// Paints the row under its children; nothing by default.
    virtual void paintRow(QPainter& painter);
    /// How keyboard focus shows; the edged tint by default.
    void setFocusLook(FocusLook look) { m_look = look; }
    /// The corner radius of the row's shape, which the focus tint or ring follows; 8 by default.
    void setFocusRingRadius(qreal radius) { m_ringRadius = radius; }
    void paintEvent(QPaintEvent* event) final;
    void connectNotify(const QMetaMethod& signal) override;

private:
    bool m_pressable = false;
    bool m_selectable = false;
    bool m_selected = false;
    FocusLook m_look = FocusLook::Tint;
    qreal m_ringRadius = 8;
};

} // namespace pennafor
