#pragma once

#include <QWidget>

class QPainter;

namespace pennafor {

/// A one-pixel divider in the separator colour, resolved when painted so a
/// switch between light and dark recolours it.
class SeparatorLine : public QWidget {
    Q_OBJECT
public:
    explicit SeparatorLine(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);

    /// Paints a divider filling `line` (one pixel across) in the separator
    /// colour of `palette`: for a view that draws its dividers itself (list rows).
    static void paint(QPainter& painter, const QRect& line, const QPalette& palette);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace pennafor
