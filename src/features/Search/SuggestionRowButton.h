#pragma once

#include <QAbstractButton>

#include <functional>

class QBoxLayout;

namespace pennafor {

/// The look of a search result row: full width, 10 by 7 padding, a rounded
/// subtle fill that turns to the accent at 20 % while pressed, the whole
/// rectangle clickable. Both search hosts draw their rows with it.
namespace SuggestionRowStyle {
constexpr int kHorizontalPadding = 10;
constexpr int kVerticalPadding = 7;
constexpr qreal kCornerRadius = 8;
constexpr qreal kPressedAccentOpacity = 0.2;
/// The fill of a row, resolved against `widget` now.
QColor fill(const QWidget* widget, bool pressed);
} // namespace SuggestionRowStyle

/// A result row: a button whose label is a widget the host lays into it.
/// Clicks anywhere on the row, its label included, press the button.
class SuggestionRowButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit SuggestionRowButton(QWidget* parent = nullptr);

    /// Puts `label` in the row; its children no longer take the mouse.
    void setLabel(QWidget* label);
    QWidget* label() const { return m_label; }
    /// Asked on release with the point in the row; true takes the click for
    /// the label (an amount that opens the converter) instead of the row.
    void setClickFilter(std::function<bool(const QPoint&)> filter) { m_clickFilter = std::move(filter); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<bool(const QPoint&)> m_clickFilter;
    QBoxLayout* m_layout;
    QWidget* m_label = nullptr;
};

} // namespace pennafor
