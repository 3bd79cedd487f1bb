/*
 * Draws one event as a two-line search result and finds the amount under a point. The constructor
 * turns the event into a row model once. Painting, hit testing and the list of texts each compute
 * the layout afresh from the current width, so a hit test agrees with what is painted at that
 * width.
 */
#include "features/Search/SearchEventRow.h"

#include "core/Format.h"
#include "design/EventIconTile.h"
#include "design/Theme.h"
#include "design/Typography.h"

#include <QFontMetricsF>
#include <QPainter>

namespace pennafor {

namespace {
constexpr qreal kAmountWidth = 120;
constexpr qreal kDetailHeight = 16;
QFont subjectFont()
{
    return Typography::systemFont(13);
}
QFont detailFont()
{
    return Typography::systemFont(10.5);
}
} // namespace

// The session is kept as a plain pointer and handed to the painter at each layout, so it must
// outlive the row.
SearchEventRow::SearchEventRow(const EventDTO& event, const FeedSession* session, QWidget* parent)
    : QWidget(parent)
    , m_event(event)
    , m_model(EventRowModel::make(event, session))
    , m_session(session)
{
    setObjectName(QStringLiteral("searchEventRow"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(m_model.subject);
}

// The icon tile's side, plus a gap of 1 and one notes line when there are notes; missing and empty
// notes count the same.
qreal SearchEventRow::subjectHeight() const
{
    const bool hasNotes = m_model.notes && !m_model.notes->isEmpty();
    return EventIconTile::tileSide(EventIconTile::Size::Row) + (hasNotes ? 1 + EventRowPainter::kNotesLineHeight : 0);
}

QString SearchEventRow::detailText() const
{
    QStringList parts { Format::eventDayLabel(m_model.forDate) };
    if (!m_model.accountText.isEmpty())
        parts << m_model.accountText;
    return parts.join(QStringLiteral(" · "));
}

SearchEventRow::Layout SearchEventRow::layout() const
{
    // At width 320 the subject cell runs from -8 to 200 and the amount from 200 to 324, so they
    // meet without overlap. Below width 112 the subject's width is held at 0 instead of going
    // negative.
    Layout out;
    const qreal width = this->width();
    const qreal top = subjectHeight();
    // The painter's cells add their own side padding; the row button pads already.
    out.subject = EventRowPainter::tableCell(m_model, EventRowPainter::Column::Subject, std::nullopt,
        QRectF(-8, 0, std::max(0.0, width - kAmountWidth + 8), top), subjectFont(), m_session);
    out.amount = EventRowPainter::tableCell(m_model, EventRowPainter::Column::Amount, std::nullopt,
        QRectF(width - kAmountWidth, 0, kAmountWidth + 4, top), subjectFont(), m_session);
    // The detail takes its measured width plus 2 of slack, but at most half the row: with 100 of
    // detail at width 320, the tags start at 104 and get 216.
    const qreal detailWidth = std::min(width / 2, QFontMetricsF(detailFont()).horizontalAdvance(detailText()) + 2);
    out.detailRect = QRectF(0, top + 2, detailWidth, kDetailHeight);
    out.tags = EventRowPainter::tableCell(m_model, EventRowPainter::Column::Tags, std::nullopt,
        QRectF(detailWidth + 4, top + 2, std::max(0.0, width - detailWidth - 4), kDetailHeight), subjectFont(),
        m_session);
    return out;
}

QStringList SearchEventRow::texts() const
{
    const Layout l = layout();
    return l.subject.texts() + l.amount.texts() + QStringList { detailText() } + l.tags.texts();
}

std::optional<ConverterHandoff::Seed> SearchEventRow::converterSeedAt(const QPoint& point) const
{
    // The piece points into this local layout, so its seed is copied out before the layout goes.
    const Layout l = layout();
    const EventRowPainter::Piece* piece = l.amount.hit(point);
    if (piece && piece->action == EventRowPainter::Piece::Action::Converter)
        return piece->seed;
    return std::nullopt;
}

QSize SearchEventRow::sizeHint() const
{
    // The 2 is the gap that layout() leaves above the detail line; the two must change together.
    return { 320, int(std::ceil(subjectHeight() + 2 + kDetailHeight)) };
}

QSize SearchEventRow::minimumSizeHint() const
{
    return { 0, sizeHint().height() };
}

void SearchEventRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const Layout l = layout();
    EventRowPainter::paint(painter, l.subject, this);
    EventRowPainter::paint(painter, l.amount, this);
    painter.setFont(detailFont());
    painter.setPen(Theme::tertiaryLabel().resolve(this));
    // Elided for drawing alone: texts() still returns the whole detail.
    const QString detail = QFontMetricsF(detailFont()).elidedText(detailText(), Qt::ElideRight, l.detailRect.width());
    painter.drawText(l.detailRect, Qt::AlignLeft | Qt::AlignVCenter, detail);
    EventRowPainter::paint(painter, l.tags, this);
}

} // namespace pennafor
