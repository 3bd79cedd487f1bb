#pragma once

#include <QWidget>

namespace pennafor {

/// The four-colour "G" of the Google sign-in option, `size` square.
class GoogleMark : public QWidget {
    Q_OBJECT
public:
    explicit GoogleMark(qreal size, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    /// Fills the four strokes into the square of side min(width, height) at `rect`'s top-left.
    static void paint(QPainter& painter, const QRectF& rect);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_size;
};

} // namespace pennafor
