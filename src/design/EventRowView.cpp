#include "design/EventRowView.h"

#include "core/attachments/AttachmentImages.h"
#include "core/events/FeedSession.h"
#include "design/ConverterHandoff.h"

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
    setMouseTracking(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    if (session) {
        for (auto signal : { &FeedSession::accountsChanged, &FeedSession::tagsChanged, &FeedSession::membersChanged,
                 &FeedSession::currenciesChanged, &FeedSession::preferencesChanged, &FeedSession::ratesChanged })
            connect(session, signal, this, &EventRowView::changed);
    }
    changed();
}

void EventRowView::setSource(EventRowModel::Source source)
{
    m_source = std::move(source);
    m_photos.clear();
    ++m_generation; // photos still loading belong to the record before
    changed();
}

void EventRowView::setFlavor(Flavor flavor)
{
    m_flavor = flavor;
    changed();
}

void EventRowView::setAmountOpensConverter(bool on)
{
    m_amountsAct = on;
    update();
}

void EventRowView::changed()
{
    // Read as it shows: subject, day, account, tags, amount… in their order;
    // separators and the dash of a missing value are drawn, not read.
    QStringList read;
    for (const QString& text : layoutFor(10000).cell.texts()) {
        if (std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetterOrNumber(); }))
            read << text;
    }
    setAccessibleName(read.join(QStringLiteral(", ")));
    updateGeometry();
    update();
}

EventRowModel EventRowView::model() const
{
    return EventRowModel::make(m_source, m_session.data());
}

EventRowPainter::ListRow EventRowView::layoutFor(qreal width) const
{
    return EventRowPainter::listRow(model(), m_flavor, QPointF(0, 0), width, m_amountsAct, m_session.data());
}

EventRowPainter::ListRow EventRowView::layoutRow() const
{
    EventRowPainter::ListRow row = layoutFor(width());
    // Centred in a taller widget.
    const qreal shift = std::max(0.0, (height() - row.height) / 2);
    for (auto& piece : row.cell.pieces) {
        if (piece.kind == EventRowPainter::Piece::Kind::Bar)
            piece.rect.setHeight(height());
        else
            piece.rect.translate(0, shift);
    }
    return row;
}

QSize EventRowView::sizeHint() const
{
    const EventRowPainter::ListRow row = layoutFor(10000);
    return QSize(int(std::ceil(row.idealWidth)), int(std::ceil(row.height)));
}

QSize EventRowView::minimumSizeHint() const
{
    return QSize(80, int(std::ceil(layoutFor(80).height)));
}

int EventRowView::heightForWidth(int width) const
{
    return int(std::ceil(layoutFor(width).height));
}

void EventRowView::paintRow(QPainter& painter)
{
    const EventRowPainter::ListRow row = layoutRow();
    EventRowPainter::paint(painter, row.cell, rect(), this, false, [this](const EventRowPainter::Piece& photo) {
        if (!m_photos.contains(photo.text))
            loadPhotos();
        return m_photos.value(photo.text);
    });
}

void EventRowView::loadPhotos()
{
    const EventRowModel m = model();
    const quint64 generation = m_generation;
    QPointer<EventRowView> self(this);
    for (const AttachmentDTO& attachment : m.attachments.mid(0, 3)) {
        if (m_photos.contains(attachment.id))
            continue;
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
            ConverterHandoff::hand(piece->seed);
            event->accept();
            return;
        }
    }
    RowButton::mousePressEvent(event);
}

void EventRowView::mouseMoveEvent(QMouseEvent* event)
{
    const bool link = layoutRow().cell.hit(event->position()) != nullptr;
    setCursor(link ? Qt::PointingHandCursor : Qt::ArrowCursor);
    RowButton::mouseMoveEvent(event);
}

bool EventRowView::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        for (const auto& piece : layoutRow().cell.pieces) {
            if (!piece.help.isEmpty() && piece.rect.contains(help->pos())) {
                QToolTip::showText(help->globalPos(), piece.help, this);
                return true;
            }
        }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return RowButton::event(event);
}

} // namespace pennafor
