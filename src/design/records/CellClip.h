#pragma once

#include <QPainter>
#include <QRectF>

namespace pennafor {

/// Keeps what a painter draws inside one cell of a row until it goes out of
/// scope, saving the painter's state on the way in and restoring it on the
/// way out. A name or sentence another member wrote may stack hundreds of
/// combining marks on one letter or run one word far past its room: it stops
/// at the cell's edge instead of painting over the rows around it.
class CellClip {
public:
    CellClip(QPainter& painter, const QRectF& cell)
        : m_painter(painter)
    {
        m_painter.save();
        m_painter.setClipRect(cell, Qt::IntersectClip);
    }
    ~CellClip() { m_painter.restore(); }

    CellClip(const CellClip&) = delete;
    CellClip& operator=(const CellClip&) = delete;

private:
    QPainter& m_painter;
};

} // namespace pennafor
