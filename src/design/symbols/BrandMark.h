#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

namespace pennafor {

/// The product's mark: a green and a blue stroke (or both in one colour), `size` wide.
class BrandMark : public QWidget {
    Q_OBJECT
public:
    explicit BrandMark(qreal size, std::optional<QColor> monochrome = std::nullopt, QWidget* parent = nullptr);

    qreal markSize() const { return m_size; }
    QSize sizeHint() const override;

    /// Strokes the mark into `rect` (scaled to fit, from its top-left corner).
    static void paint(QPainter& painter, const QRectF& rect, const std::optional<QColor>& monochrome = {});
    /// Height of a mark `width` wide.
    static qreal heightFor(qreal width);
    /// Width of the strokes for a mark `width` wide.
    static qreal lineWidth(qreal width);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_size;
    std::optional<QColor> m_monochrome;
};

} // namespace pennafor
