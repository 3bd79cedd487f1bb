/*
 * Draws one event as a row widget from two lazy caches: the model built from the record and
 * session, and the row laid out at recent widths. Sizes, painting, hit tests and tooltips all come
 * from layoutFor, which asks model first, so a stale model drops the old layouts before one is
 * used. The setters and the session's signal only drop what no longer holds and ask for a repaint;
 * the work waits until something needs it. Photos are requested during painting, and each arrival
 * triggers another paint.
 */
#include "design/records/EventRowView.h"

#include "core/ConverterHandoff.h"
#include "core/attachments/AttachmentImages.h"
#include "core/events/FeedSession.h"
#include "design/lists/LetGo.h"

#include <QAccessible>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <cmath>

namespace pennafor {

EventRowView::EventRowView(
    EventRowModel::Source source, Flavor flavor, FeedSession* session, QWidget* parent, AttachmentImages* images)
    : RowButton(parent)
    , m_source(std::move(source))
    , m_flavor(flavor)
    , m_session(session)
    , m_images(images ? images : &AttachmentImages::shared())
{
    setObjectName(QStringLiteral("eventRow"));
    // Without tracking, move events come only while a button is held, and the cursor would not
    // change on hover.
    setMouseTracking(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    if (session)
        m_sessionLink = connect(session, &FeedSession::rowDataChanged, this, &EventRowView::contentChanged);
    contentChanged();
}

void EventRowView::setSource(EventRowModel::Source source)
{
    m_source = std::move(source);
    m_photos.clear();
    ++m_generation; // photos still loading belong to the record before
    // model() compares the session, its generation and the locale, but not the record, so a new
    // record has to drop the model by hand.
    m_built.reset();
    contentChanged();
}

void EventRowView::setFlavor(Flavor flavor)
{
    // The flavor enters only the layout, so the built model stays.
    m_flavor = flavor;
    layoutChanged();
}

void EventRowView::setReplyBaseCurrency(std::optional<QString> code)
{
    if (code == m_replyBase)
        return;
    m_replyBase = std::move(code);
    m_built.reset();
    contentChanged();
}

void EventRowView::setAmountOpensConverter(bool on)
{
    if (m_amountsAct == on)
        return;
    m_amountsAct = on;
    layoutChanged(); // the amounts become buttons or plain texts
}

void EventRowView::contentChanged()
{
    // A session change has moved its count: the model is built again here.
    layoutChanged();
}

void EventRowView::layoutChanged()
{
    // Worked out again when next asked: a list holds many rows that nobody reads.
    m_laid.clear();
    // Dropped before the notification, so a screen reader that asks back at once gets the new
    // name.
    m_spokenName.reset();
    if (QAccessible::isActive()) {
        QAccessibleEvent renamed(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&renamed);
    }
    updateGeometry();
    update();
}

QString EventRowView::spokenName() const
{
    if (!accessibleName().isEmpty())
        return accessibleName();
    // Read as it shows: subject, day, account, tags, amount… in their order.
    if (!m_spokenName)
        m_spokenName = layoutFor(10000).cell.spoken();
    return *m_spokenName;
}

const EventRowModel& EventRowView::model() const
{
    // A destroyed session reads as null here; it then differs from the pointer the model was built
    // with, and the model is rebuilt without it.
    const FeedSession* session = m_session.data();
    const quint64 generation = session ? session->rowGeneration() : 0;
    const QLocale locale; // names and numbers follow the app's language
    if (!m_built || m_built->session != session || m_built->sessionGeneration != generation
        || m_built->locale != locale) {
        m_built = Built { EventRowModel::make(m_source, session, locale, m_replyBase), session, generation, locale };
        m_laid.clear();
        m_spokenName.reset();
    }
    return m_built->model;
}

// Keeps the four widths used last: a hit moves to the front, and a fifth width pushes out the one
// unused longest. The reference points into that list, so it holds only until the next call here
// or until the layouts are dropped; copy the row to keep it longer.
const EventRowPainter::ListRow& EventRowView::layoutFor(int width) const
{
    constexpr qsizetype kLayoutsKept = 4;
    const EventRowModel& row = model(); // first: a new model drops the layouts
    for (qsizetype i = 0; i < m_laid.size(); ++i) {
        if (m_laid[i].width == width) {
            m_laid.move(i, 0);
            return m_laid.first().row;
        }
    }
    m_laid.prepend({ width, EventRowPainter::listRow(row, m_flavor, QPointF(0, 0), width, m_amountsAct, m_session) });
    ++m_layoutsWorkedOut;
    if (m_laid.size() > kLayoutsKept)
        m_laid.removeLast();
    return m_laid.first().row;
}

EventRowPainter::ListRow EventRowView::layoutRow() const
{
    const QRect box = contentsRect();
    EventRowPainter::ListRow row = layoutFor(box.width());
    // Centred in a taller widget.
    const qreal shift = std::max(0.0, (box.height() - row.height) / 2);
    // In a box 60 high, a row of 40 moves down by 10, while a bar starts at the top and spans all
    // 60. A box lower than the row gives a shift of 0, so the row is never moved above the top.
    for (auto& piece : row.cell.pieces) {
        if (piece.kind == EventRowPainter::Piece::Kind::Bar) {
            piece.rect.translate(box.left(), box.top());
            piece.rect.setHeight(box.height());
        } else {
            piece.rect.translate(box.left(), box.top() + shift);
        }
    }
    return row;
}

QSize EventRowView::sizeHint() const
{
    const QMargins margins = contentsMargins();
    const EventRowPainter::ListRow& row = layoutFor(10000);
    return QSize(int(std::ceil(row.idealWidth)), int(std::ceil(row.height))).grownBy(margins);
}

QSize EventRowView::minimumSizeHint() const
{
    const QMargins margins = contentsMargins();
    // A top event's subject keeps its first characters: its column gives way
    // before the subject is cut any further.
    const int least = m_flavor.kind == Flavor::Kind::Top ? int(std::ceil(layoutFor(10000).leastWidth)) : 80;
    // The layout leaves the margins out, so they are added last, around a height measured at the
    // least width itself.
    return QSize(least, int(std::ceil(layoutFor(least).height))).grownBy(margins);
}

int EventRowView::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    // With margins of 12 left and right, a width of 300 is laid out at 276; a height of 40.2
    // counts as 41 before the top and bottom margins are added.
    return int(std::ceil(layoutFor(width - margins.left() - margins.right()).height)) + margins.top()
        + margins.bottom();
}

void EventRowView::paintRow(QPainter& painter)
{
    // A copy, so the model() call inside loadPhotos cannot pull the row away while it is being
    // painted.
    const EventRowPainter::ListRow row = layoutRow();
    EventRowPainter::paint(painter, row.cell, rect(), this, false, [this](const EventRowPainter::Piece& photo) {
        if (!m_photos.contains(photo.text))
            loadPhotos();
        return m_photos.value(photo.text);
    });
}

void EventRowView::loadPhotos()
{
    const EventRowModel& m = model();
    const quint64 generation = m_generation;
    // The image may arrive after the row is deleted, or after setSource has raised the generation;
    // either way the callback drops it.
    QPointer<EventRowView> self(this);
    for (const AttachmentDTO& attachment : m.attachments.mid(0, 3)) {
        if (m_photos.contains(attachment.id))
            continue;
        // The entry goes in before the request: repaints during the wait find it and do not ask
        // again, and an image that came at once would not be overwritten by the placeholder.
        m_photos.insert(attachment.id, QImage()); // asked once; the placeholder shows meanwhile
        QCoro::connect(m_images->image(attachment), this, [self, generation, id = attachment.id](const QImage& image) {
            if (!self || self->m_generation != generation)
                return;
            self->m_photos.insert(id, image);
            self->update();
        });
    }
}

void EventRowView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        RowButton::mousePressEvent(event);
        return;
    }
    const EventRowPainter::ListRow row = layoutRow();
    if (const auto* piece = row.cell.hit(event->position())) {
        if (piece->action == EventRowPainter::Piece::Action::Converter) {
            // The press ends here without reaching RowButton, so opening the converter does not
            // also count as a press on the row.
            ConverterHandoff::hand(piece->seed);
            event->accept();
            return;
        }
    }
    RowButton::mousePressEvent(event);
}

void EventRowView::mouseMoveEvent(QMouseEvent* event)
{
    // Uses the same placed pieces as painting and pressing, so the cursor changes exactly where a
    // press would find a piece.
    const bool link = layoutRow().cell.hit(event->position()) != nullptr;
    setCursor(link ? Qt::PointingHandCursor : Qt::ArrowCursor);
    RowButton::mouseMoveEvent(event);
}

bool EventRowView::event(QEvent* event)
{
    // Let go of, it waits to be deleted: the session's changes are no longer its business.
    if (event->type() == LetGo::eventType())
        disconnect(m_sessionLink);
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        for (const auto& piece : layoutRow().cell.pieces) {
            if (!piece.help.isEmpty() && piece.rect.contains(help->pos())) {
                QToolTip::showText(help->globalPos(), piece.help, this);
                return true;
            }
        }
        QToolTip::hideText();
        // Ignored though handled, so Qt goes on to offer the tooltip request to the parent widget.
        event->ignore();
        return true;
    }
    return RowButton::event(event);
}

} // namespace pennafor
