/*
 * Draws the mark, the word and a raised "2" in one row, with an optional tagline below. All
 * measuring is done in layout(), which both sizeHint() and paintEvent() call afresh, so the size
 * asked for and the positions drawn come from the same numbers. The lengths scale with the mark
 * size or the text size, apart from a fixed gap of 1 before the "2".
 */
#include "design/symbols/BrandLockup.h"

#include "design/symbols/BrandMark.h"
#include "design/theme/BrandFonts.h"
#include "design/theme/Theme.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace pennafor {

BrandLockup::BrandLockup(qreal markSize, qreal textSize, bool showsTagline, QWidget* parent)
    : QWidget(parent)
    , m_markSize(markSize)
    , m_textSize(textSize)
    , m_showsTagline(showsTagline)
{
    setAccessibleName(QStringLiteral("Pennafor 2"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The face is chosen at every layout and paint, so registering the fonts later takes effect on the next draw.
QFont BrandLockup::wordFont() const
{
    QFont font = BrandFonts::medium(m_textSize);
    // Negative spacing draws the letters together, in step with the size: a text size of 40 takes
    // 1.8 off each advance.
    font.setLetterSpacing(QFont::AbsoluteSpacing, -0.045 * m_textSize);
    return font;
}

QFont BrandLockup::twoFont() const
{
    return BrandFonts::regular(0.52 * m_textSize);
}

QFont BrandLockup::taglineFont() const
{
    QFont font = BrandFonts::regular(0.3 * m_textSize);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.12 * m_textSize);
    return font;
}

BrandLockup::Layout BrandLockup::layout() const
{
    const QFontMetricsF word(wordFont());
    const QFontMetricsF two(twoFont());
    const qreal markHeight = m_markSize * 434.0 / 520.0;
    const qreal wordWidth = word.horizontalAdvance(QStringLiteral("Pennafor"));
    const qreal twoWidth = two.horizontalAdvance(QStringLiteral("2"));
    const qreal raise = 0.42 * m_textSize;
    // The wordmark row: "2" sits on a baseline raised above the word's, tops aligned.
    const qreal wordTop = std::max(0.0, raise + two.ascent() - word.ascent());
    // The room above the word is there only when the raised "2" reaches higher: a raise of 17 with
    // ascents of 20 and 35 needs 2, while a word ascent of 40 needs none.
    const qreal wordHeight = wordTop + word.height();
    const qreal rowHeight = std::max(markHeight, wordHeight);
    const qreal spacing = 0.32 * m_markSize;
    const qreal rowWidth = m_markSize + spacing + wordWidth + 1 + twoWidth;

    Layout l;
    qreal width = rowWidth;
    qreal height = rowHeight;
    qreal taglineWidth = 0;
    if (m_showsTagline) {
        const QFontMetricsF tag(taglineFont());
        taglineWidth = tag.horizontalAdvance(tagline());
        width = std::max(width, taglineWidth);
        height += 0.3 * m_markSize + tag.height();
        // Uses the width already widened for the tagline: with a row of 200 and a tagline of 260,
        // the tagline starts at 0 and rowLeft becomes 30.
        l.taglineBaseline = QPointF((width - taglineWidth) / 2, rowHeight + 0.3 * m_markSize + tag.ascent());
    }
    const qreal rowLeft = (width - rowWidth) / 2;
    l.mark = QRectF(rowLeft, (rowHeight - markHeight) / 2, m_markSize, markHeight);
    // QPainter places text at a point by its baseline, so the ascent is added to the top of the
    // word.
    const qreal wordY = (rowHeight - wordHeight) / 2 + wordTop + word.ascent();
    l.wordBaseline = QPointF(rowLeft + m_markSize + spacing, wordY);
    l.twoBaseline = QPointF(l.wordBaseline.x() + wordWidth + 1, wordY - raise);
    l.size = QSizeF(width, height);
    return l;
}

QSize BrandLockup::sizeHint() const
{
    const QSizeF size = layout().size;
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

void BrandLockup::changeEvent(QEvent* event)
{
    // Asks the parent layout to read the size hint again, which measures the fonts anew.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        updateGeometry();
    QWidget::changeEvent(event);
}

void BrandLockup::paintEvent(QPaintEvent*)
{
    const Layout l = layout();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Spare room is shared evenly on both sides. In a widget that is too small the offset stays 0,
    // so the right and bottom are cut rather than the start.
    const qreal offset = std::max(0.0, (width() - l.size.width()) / 2);
    painter.translate(offset, std::max(0.0, (height() - l.size.height()) / 2));

    BrandMark::paint(painter, l.mark);
    painter.setFont(wordFont());
    painter.setPen(Theme::brandWordmark().resolve(this));
    painter.drawText(l.wordBaseline, QStringLiteral("Pennafor"));
    painter.setFont(twoFont());
    painter.setPen(Theme::accent().resolve(this));
    painter.drawText(l.twoBaseline, QStringLiteral("2"));
    if (m_showsTagline) {
        painter.setFont(taglineFont());
        painter.setPen(Theme::tertiaryLabel().resolve(this));
        painter.drawText(l.taglineBaseline, tagline());
    }
}

} // namespace pennafor
