#pragma once

#include <QAbstractButton>

namespace pennafor {

/// A small checkable button that shows its state plainly: an accent fill
/// with light text when on, a bordered plain face when off. Colours resolve
/// when painted, so it follows appearance switches. Segmented pickers are
/// rows of these in an exclusive button group.
class ToggleChip : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleChip(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool m_hovered = false;
};

} // namespace pennafor
