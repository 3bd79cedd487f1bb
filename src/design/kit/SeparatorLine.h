#pragma once

#include <QWidget>

namespace pennafor {

/// A one-pixel divider in the separator colour, resolved when painted so a
/// switch between light and dark recolours it.
class SeparatorLine : public QWidget {
    Q_OBJECT
public:
    explicit SeparatorLine(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace pennafor
