#pragma once

#include <QAbstractButton>

namespace pennafor {

/// A small bordered toggle: a chip that is on or off, the bordered button at
/// the small control size. Off, it is the small bordered button's face, edge
/// and corners; on, the same shape tinted with the accent inside an accent
/// edge. The pointer and a press lay the kit's wash over it; it dims while it
/// cannot be used, losing its tint when on, and rings for keyboard focus;
/// Space flips it. Its label is its text, or a view laid inside it (a tag).
class ToggleChip : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleChip(const QString& text, QWidget* parent = nullptr);

    /// Lays `label` inside the chip, centred, in place of the text: the chip
    /// draws no text then, and clicks on the label are the chip's.
    void setLabel(QWidget* label);
    QWidget* label() const { return m_label; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_label = nullptr;
};

} // namespace pennafor
