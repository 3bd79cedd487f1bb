#pragma once

#include <QWidget>

namespace pennafor {

/// The small rounded tile that stands for an event's or a tag's icon in rows and cards.
class EventIconTile : public QWidget {
    Q_OBJECT
public:
    enum class Size { Row, Card };

    EventIconTile(const QString& iconID, Size size, QWidget* parent = nullptr);

    QString iconID() const { return m_iconID; }
    void setIconID(const QString& iconID);

    /// Tile side, glyph side and corner radius of a size: row 20/13/5, card 26/16/7.
    static qreal tileSide(Size size);
    static qreal glyphSide(Size size);
    static qreal cornerRadius(Size size);
    /// The rectangle the glyph is drawn into, in a tile at the origin.
    static QRectF glyphRect(Size size);

    /// Draws a tile of `size` with its top-left corner at `origin`, resolving colours against `widget`.
    static void paint(
        QPainter& painter, const QString& iconID, Size size, const QPointF& origin, const QWidget* widget);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_iconID;
    Size m_size;
};

} // namespace pennafor
