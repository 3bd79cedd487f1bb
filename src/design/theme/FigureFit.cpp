/*
 * Fits a one-line text to a width: the full font first, then a smaller size, and an elided text
 * last. The last answer is kept in mutable members, so the reference `shown` returns changes its
 * content at the next call with another text, font or room.
 */
#include "design/theme/FigureFit.h"

#include "design/theme/Typography.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace pennafor {

FigureFit::FigureFit(qreal leastScale)
    : m_leastScale(std::clamp<qreal>(leastScale, 0.1, 1))
{ }

int FigureFit::width(const QString& text, const QFont& font)
{
    return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}

int FigureFit::leastWidth(const QString& text, const QFont& full) const
{
    return width(text, Typography::resized(full, Typography::pixelSize(full) * m_leastScale));
}

const FigureFit::Shown& FigureFit::shown(const QString& text, const QFont& full, int room) const
{
    if (room == m_room && text == m_text && full == m_full)
        return m_shown;
    m_text = text;
    m_full = full;
    m_room = room;
    m_shown = { full, text };
    const int needed = width(text, full);
    if (needed <= room)
        return m_shown;
    const qreal fullSize = Typography::pixelSize(full);
    const qreal least = fullSize * m_leastScale;
    // A 20-pixel font that needs 150 pixels in a room of 100 starts at 13.3 (20 * 100 / 150,
    // floored to a tenth), or at `least` if that is larger. The check on `needed` avoids a
    // division by zero when an empty text meets a negative room.
    if (m_leastScale < 1 && needed > 0) {
        // In proportion first; the font draws some sizes at whole pixels, a
        // little wider than that, so each step down is measured until it fits.
        qreal size = std::max(least, std::floor(fullSize * std::max(0, room) / needed * 10) / 10);
        m_shown.font = Typography::resized(full, size);
        while (size > least && width(text, m_shown.font) > room) {
            size = std::max(least, size - 0.1);
            m_shown.font = Typography::resized(full, size);
        }
    }
    if (width(text, m_shown.font) > room)
        m_shown.text = QFontMetricsF(m_shown.font).elidedText(text, Qt::ElideRight, std::max(0, room));
    return m_shown;
}

} // namespace pennafor
