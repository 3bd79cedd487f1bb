#pragma once

#include "design/theme/ThemeColor.h"

#include <QWidget>

namespace pennafor {

/// A platform symbol drawn in a colour token, `side` pixels square.
class SymbolView : public QWidget {
    Q_OBJECT
public:
    SymbolView(const QString& name, ThemeColor color, qreal side, QWidget* parent = nullptr);

    QString name() const { return m_name; }
    /// Another symbol, or colour, in the same place.
    void setName(const QString& name);
    void setColor(ThemeColor color);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    ThemeColor m_color;
    qreal m_side;
};

} // namespace pennafor
