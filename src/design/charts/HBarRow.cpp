/*
 * Draws one bar of a ranking: an optional icon tile, a label and a figure on one line, with a
 * track and its fill beneath. The label is cleaned once in prepareLabel() whenever the data is
 * set, and textLine() then fits it and the figure to the current width, both for painting and for
 * shownLabel(). Row height, tile room and both size hints follow from whether there is an icon, so
 * these methods have to agree on that test.
 */
#include "design/charts/HBarRow.h"

#include "core/TextRules.h"
#include "core/charts/ChartDerivations.h"
#include "design/kit/CapsuleShape.h"
#include "design/records/EventIconTile.h"
#include "design/theme/CutText.h"
#include "design/theme/FigureFit.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace pennafor {

namespace {
constexpr qreal kPad = 4;
constexpr qreal kTextHeight = 16;
constexpr qreal kBar = 5;
/// Between the label and the figure.
constexpr qreal kLabelGap = 12;

QFont rowLabelFont()
{
    return Typography::systemFont(11.5, QFont::Medium);
}

QFont rowValueFont()
{
    return Typography::systemFont(11);
}
} // namespace

HBarRow::HBarRow(Data data, QWidget* parent)
    : RowButton(parent)
    , m_data(std::move(data))
{
    setFocusLook(FocusLook::Ring); // inside its padding
    prepareLabel();
}

void HBarRow::setData(Data data)
{
    const bool same = data.label == m_data.label && data.value == m_data.value && data.maxValue == m_data.maxValue
        && data.formatted == m_data.formatted && data.emphasized == m_data.emphasized && data.iconID == m_data.iconID
        && data.color.looksLike(m_data.color);
    if (same)
        return;
    // Taken before the data is replaced, as the height follows from the icon in the current data.
    const qreal rowHeight = textRowHeight();
    m_data = std::move(data);
    prepareLabel();
    // An icon coming or going changes the row's height.
    if (textRowHeight() != rowHeight)
        updateGeometry();
    update();
}

void HBarRow::prepareLabel()
{
    // Measured and elided at every paint: a character of thousands of marks
    // would take seconds each time.
    m_label = TextRules::shownCharacters(TextRules::onOneLine(m_data.label));
    setAccessibleName(m_label + QStringLiteral(" · ") + m_data.formatted);
}

qreal HBarRow::textRowHeight() const
{
    // An icon name that is present but empty counts as no icon, here as in tileRoom() and
    // paintRow().
    const bool tile = m_data.iconID && !m_data.iconID->isEmpty();
    return tile ? std::max(kTextHeight, EventIconTile::tileSide(EventIconTile::Size::Row)) : kTextHeight;
}

double HBarRow::fillWidth(double trackWidth) const
{
    return ChartMath::barWidth(trackWidth, m_data.value, m_data.maxValue);
}

qreal HBarRow::tileRoom() const
{
    // The 6 is the space between the tile and the label.
    return m_data.iconID && !m_data.iconID->isEmpty() ? EventIconTile::tileSide(EventIconTile::Size::Row) + 6 : 0;
}

QSize HBarRow::sizeHint() const
{
    // Without a tile this is 4 + 16 + 3 + 5 + 4 = 32; the 3 is the space between text and track,
    // as in paintRow(). A tile taller than 16 raises it.
    return { 240, int(std::ceil(kPad * 2 + textRowHeight() + 3 + kBar)) };
}

QSize HBarRow::minimumSizeHint() const
{
    // Adds up the same parts that textLine() lays out, with the same fonts; a change to one needs
    // the other changed too.
    const qreal least = kPad * 2 + tileRoom() + CutText::leastWidth(m_label, rowLabelFont()) + kLabelGap
        + FigureFit::width(m_data.formatted, rowValueFont());
    return { int(std::ceil(least)), sizeHint().height() };
}

HBarRow::TextLine HBarRow::textLine() const
{
    const QRectF inner = QRectF(rect()).adjusted(kPad, kPad, -kPad, -kPad);
    const qreal x = inner.left() + tileRoom();
    // The figure goes first and the label takes what is left; a figure longer
    // than the whole row is cut rather than drawn past its start.
    TextLine line;
    line.value = FigureFit().shown(m_data.formatted, rowValueFont(), int(inner.right() - x)).text;
    // Measured after any cut, so the label gets the room the shown text really leaves. In a row
    // 240 wide without an icon, a figure 50 wide starts at 186 and the label has 4 to 174.
    const qreal valueWidth = QFontMetricsF(rowValueFont()).horizontalAdvance(line.value);
    line.valueRect = QRectF(inner.right() - valueWidth, inner.top(), valueWidth, textRowHeight());
    // Held at zero, because a long figure can leave less than the gap and the width would turn
    // negative.
    line.labelRect
        = QRectF(x, inner.top(), std::max<qreal>(0, inner.right() - x - valueWidth - kLabelGap), textRowHeight());
    line.label = QFontMetricsF(rowLabelFont()).elidedText(m_label, Qt::ElideRight, line.labelRect.width());
    return line;
}

void HBarRow::paintRow(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing);
    // The wash goes first, so that everything else is drawn on top of it.
    if (isSelected()) {
        QColor wash = Theme::accent().resolve(this);
        wash.setAlphaF(0.08);
        QPainterPath bg;
        bg.addRoundedRect(QRectF(rect()), 8, 8);
        p.fillPath(bg, wash);
    }
    const QRectF inner = QRectF(rect()).adjusted(kPad, kPad, -kPad, -kPad);
    if (m_data.iconID && !m_data.iconID->isEmpty()) {
        // The tile is centred on the text row, which is at least as tall as the tile.
        const qreal side = EventIconTile::tileSide(EventIconTile::Size::Row);
        EventIconTile::paint(p, *m_data.iconID, EventIconTile::Size::Row,
            QPointF(inner.left(), inner.top() + (textRowHeight() - side) / 2), this);
    }
    const TextLine line = textLine();
    p.setFont(rowLabelFont());
    p.setPen((m_data.emphasized ? Theme::label() : Theme::secondaryLabel()).resolve(this));
    p.drawText(line.labelRect, Qt::AlignVCenter | Qt::AlignLeft, line.label);
    p.setFont(rowValueFont());
    p.setPen(Theme::secondaryLabel().resolve(this));
    p.drawText(line.valueRect, Qt::AlignVCenter | Qt::AlignRight, line.value);

    const QRectF track(inner.left(), inner.top() + textRowHeight() + 3, inner.width(), kBar);
    CapsuleShape::paint(p, track, Theme::subtleFill().resolve(this));
    // The alpha is multiplied rather than set, so a colour that is already translucent keeps its
    // share of it: 0.5 becomes 0.425.
    QColor fill = m_data.color.resolve(this);
    fill.setAlphaF(fill.alphaF() * 0.85);
    CapsuleShape::paint(p, QRectF(track.left(), track.top(), fillWidth(track.width()), kBar), fill);
}

} // namespace pennafor
