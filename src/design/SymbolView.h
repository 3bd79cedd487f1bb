#pragma once

#include "design/ThemeColor.h"

#include <QWidget>

namespace pennafor {

/// A platform symbol drawn in a colour token, `side` pixels square.
class SymbolView : public QWidget {
    Q_OBJECT
public:
    SymbolView(const QString& name, ThemeColor color, qreal side, QWidget* parent = nullptr);

    QString name() const { return m_name; }
    /// Draws another symbol in its place.
    void setName(const QString& name);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    ThemeColor m_color;
    qreal m_side;
};

} // namespace pennafor
