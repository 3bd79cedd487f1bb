#pragma once

#include "design/theme/ThemeColor.h"

#include <QWidget>

namespace pennafor {

/// A small mark filled with a token colour: a circle (a member's or a series'
/// dot) or a rounded square (a legend's swatch). The colour resolves when painted.
class ColorDot : public QWidget {
public:
    enum class Shape { Circle, RoundedSquare };

    ColorDot(ThemeColor color, int side, QWidget* parent = nullptr, Shape shape = Shape::Circle);
    void setColor(ThemeColor color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ThemeColor m_color;
    Shape m_shape;
};

} // namespace pennafor
