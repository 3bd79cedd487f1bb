/*
 * Shows a store's events as a searchable, paged list under day headers. Typed text, retries and
 * requests for another page go to the store; its listChanged signal comes back to rebuild, which
 * picks the stack page and refills the model. Event items carry a position in the store's events,
 * which painting, accessible text and clicks look up again when they need the event. Photos are
 * fetched from within painting: a missing one starts a request, and its arrival repaints the rows.
 * Clicks lead through the navigator to the converter or to the event.
 */
#include "features/Info/InfoEventList.h"

#include "core/Format.h"
#include "core/attachments/AttachmentImages.h"
#include "core/events/FeedSession.h"
#include "core/info/InfoText.h"
#include "core/info/ItemInfoStore.h"
#include "design/kit/BusySpinner.h"
#include "design/kit/InsetListRow.h"
#include "design/kit/LoadMoreFailed.h"
#include "design/kit/Placard.h"
#include "design/kit/TokenLabel.h"
#include "design/records/EventRowPainter.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "features/Info/InfoEventsView.h"
#include "support/Navigator.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

#include <cmath>

namespace pennafor {

namespace {

// The count both picks the translation's plural form and replaces %n.
QString trN(const char* text, qint64 n)
{
    return QCoreApplication::translate("Info", text, nullptr, int(n));
}

/// An event row drawn as the feed draws a search result, for a row rectangle.
EventRowPainter::ListRow eventRow(const EventDTO& event, const FeedSession* session, const QRect& rect)
{
    const QRect inset = InsetListRow::content(rect);
    // Painting, measuring, click tests and spoken text all lay a row out here, so what is hit
    // matches what is drawn. With a rect of height 0, as measuring passes, the shift below is 0; a
    // 52.4-high layout in a 61-high row moves down by 4.3.
    EventRowPainter::ListRow row = EventRowPainter::listRow(EventRowModel::make(event, session),
        EventRowPainter::ListFlavor::search(), QPointF(inset.topLeft()), inset.width(), true, session);
    // Centred in the row's height.
    const qreal shift = std::max(0.0, (rect.height() - row.height) / 2);
    for (auto& piece : row.cell.pieces)
        piece.rect.translate(0, shift);
    return row;
}

/// Day headers, event rows (the shared event row in its search flavour) and
/// the spinner row at the end, drawn with the theme's colours as rows of an
/// inset list: a separator runs between two event rows, none beside a header.
class RowDelegate : public QStyledItemDelegate {
public:
    RowDelegate(const ItemInfoStore& store, FeedSession* session, EventRowPainter::PhotoSource photos, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_store(store)
        , m_session(session)
        , m_photos(std::move(photos))
    { }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        switch (InfoEventList::RowKind(index.data(InfoEventList::KindRole).toInt())) {
        case InfoEventList::RowKind::Header:
            return { option.rect.width(), 30 };
        case InfoEventList::RowKind::Event: {
            const qsizetype row = index.data(InfoEventList::RowRole).toLongLong();
            // RowRole is a position in the store's events, not a model row. The store can change
            // before the model is refilled, so each use checks the range; here a stale row falls
            // back to the least height.
            if (row < 0 || row >= m_store.events().size())
                return { option.rect.width(), 44 };
            // A row narrower than 120 is measured as if it were 120 wide, while the size returned
            // keeps the option's own width.
            const int width = std::max(120, option.rect.width());
            const auto laidOut = eventRow(m_store.events()[row], m_session, QRect(0, 0, width, 0));
            // Leaves 8 pixels for eventRow to split above and below: a layout 52.4 high gives 53 +
            // 8 = 61, one 30 high gives the least height, 44.
            return { option.rect.width(), std::max(44, int(std::ceil(laidOut.height)) + 8) };
        }
        case InfoEventList::RowKind::Trailing:
            break;
        }
        return { option.rect.width(), 48 };
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QWidget* w = option.widget;
        const QRect r = InsetListRow::content(option.rect);
        p->save();
        const auto kind = InfoEventList::RowKind(index.data(InfoEventList::KindRole).toInt());
        // Stays empty for headers, for the trailing row and for an event followed by either or by
        // nothing.
        std::optional<int> separator;
        if (kind == InfoEventList::RowKind::Header) {
            p->setFont(Typography::systemFont(13, QFont::DemiBold));
            p->setPen(Theme::secondaryLabel().resolve(w));
            p->drawText(
                r.adjusted(0, 6, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, index.data(Qt::DisplayRole).toString());
        } else if (kind == InfoEventList::RowKind::Event) {
            const qsizetype row = index.data(InfoEventList::RowRole).toLongLong();
            if (row >= 0 && row < m_store.events().size()) {
                EventRowPainter::paint(
                    *p, eventRow(m_store.events()[row], m_session, option.rect).cell, option.rect, w, false, m_photos);
            }
            const QModelIndex next = index.siblingAtRow(index.row() + 1);
            if (next.isValid()
                && InfoEventList::RowKind(next.data(InfoEventList::KindRole).toInt()) == InfoEventList::RowKind::Event)
                separator = r.left();
        }
        InsetListRow::paintOver(*p, option, separator);
        p->restore();
    }

private:
    const ItemInfoStore& m_store;
    // Reads as null once the session is destroyed, so a late paint does not follow a dangling
    // pointer.
    QPointer<FeedSession> m_session;
    EventRowPainter::PhotoSource m_photos;
};

/// An event's row of the list, read by a screen reader as it shows (subject,
/// day, account, member, amount…), worked out when a reader asks for it.
class EventItem : public QStandardItem {
public:
    // The row must be within the store's events here: the subject is read without a check, to
    // serve as the display text.
    EventItem(const ItemInfoStore& store, FeedSession* session, qsizetype row)
        : QStandardItem(store.events()[row].subject)
        , m_store(store)
        , m_session(session)
        , m_row(row)
    {
        setData(int(InfoEventList::RowKind::Event), InfoEventList::KindRole);
        setData(qlonglong(row), InfoEventList::RowRole);
        setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    }

    QVariant data(int role) const override
    {
        // Checked at each request, since the store may hold fewer events by then; a stale item
        // answers with whatever the base class has stored.
        if (role == Qt::AccessibleTextRole && m_row < m_store.events().size())
            return eventRow(m_store.events()[m_row], m_session, QRect(0, 0, 10000, 0)).cell.spoken();
        return QStandardItem::data(role);
    }

private:
    const ItemInfoStore& m_store;
    QPointer<FeedSession> m_session;
    qsizetype m_row;
};

/// A small spinner, centred.
QWidget* spinner(QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* column = new QVBoxLayout(page);
    auto* spinner = new BusySpinner(BusySpinner::Size::Small, page);
    spinner->setObjectName(QStringLiteral("info-spinner"));
    column->addStretch(1);
    column->addWidget(spinner, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

} // namespace

InfoEventList::InfoEventList(
    ItemInfoStore& store, FeedSession* session, Navigator* navigator, std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_feedSession(session)
    , m_navigator(navigator)
    , m_dismiss(std::move(dismiss))
{
    setMinimumWidth(360);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QVBoxLayout;
    header->setContentsMargins(14, 12, 14, 8);
    header->setSpacing(6);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("info-search"));
    m_search->setPlaceholderText(infoTr("Search events…"));
    m_search->setAccessibleName(m_search->placeholderText()); // what it searches, also once typed into
    m_search->setClearButtonEnabled(true);
    // Runs on every edit, the clear button's included. The query is kept by the store, not here.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) { m_store.setQuery(text); });
    header->addWidget(m_search);
    m_caption = new TokenLabel(QString(), Theme::tertiaryLabel(), Typography::systemFont(9, QFont::Medium), this);
    m_caption->setObjectName(QStringLiteral("info-list-caption"));
    header->addWidget(m_caption);
    column->addLayout(header);

    m_stack = new QStackedWidget(this);
    // Pages are added in the order of Body: Loading 0, Failed 1, List 2, Empty 3. rebuild uses the
    // enum value as the page index, so a page added or moved must change both.
    m_stack->addWidget(spinner(m_stack));

    auto* failed = new Placard({ QStringLiteral("exclamationmark.triangle"), infoTr("Couldn't load these events"),
                                   QString(), infoTr("Try Again") },
        m_stack);
    failed->setObjectName(QStringLiteral("info-list-failed"));
    failed->actionButton()->setObjectName(QStringLiteral("info-list-retry"));
    connect(failed, &Placard::actionTriggered, this, [this] { m_store.retryList(); });
    m_stack->addWidget(failed);

    m_view = new InfoEventsView(m_stack);
    m_model = new QStandardItemModel(this);
    m_view->setModel(m_model);
    // The view does not take ownership of a delegate, so it is also passed as the parent that
    // deletes it. The delegate holds the store by reference, and the store must outlive it.
    m_view->setItemDelegate(new RowDelegate(
        m_store, m_feedSession,
        [this](const EventRowPainter::Piece& photo) {
            return this->photo(AttachmentDTO { photo.text, photo.target });
        },
        m_view));
    // Mouse events of a scroll area arrive at its viewport, so a filter on the view itself would
    // miss them.
    m_view->viewport()->installEventFilter(this);
    // The value changes as the reader scrolls; the range changes as rows or the window's size
    // change, which can bring the end into view with no scrolling.
    connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, this, &InfoEventList::loadWhenTrailingShows);
    connect(m_view->verticalScrollBar(), &QScrollBar::rangeChanged, this, &InfoEventList::loadWhenTrailingShows);
    m_stack->addWidget(m_view);

    m_empty = new Placard({ QStringLiteral("tray"), infoTr("No events yet") }, m_stack);
    m_empty->labelView()->setObjectName(QStringLiteral("info-list-empty"));
    m_stack->addWidget(m_empty);
    column->addWidget(m_stack, 1);

    connect(&m_store, &ItemInfoStore::listChanged, this, &InfoEventList::rebuild);
    // The store may already hold events or be loading, and no signal would come for that.
    rebuild();
}

QString InfoEventList::captionText() const
{
    return m_caption->text();
}

QString InfoEventList::emptyTitle() const
{
    return m_empty->content().label;
}

// Refills the model from scratch, so model indexes and items kept from before a listChanged are no
// longer valid.
void InfoEventList::rebuild()
{
    const QString caption = m_store.searching() ? infoTr("Search results") : trN("%n events", m_store.total());
    m_caption->setText(caption.toUpper());
    m_view->setAccessibleName(caption); // the list is named by the caption over it
    // The order of these cases matters. Loading shows only with nothing to display: a reload over
    // 20 events stays on List. A failure comes before List, so it replaces events that are still
    // held.
    if (m_store.listLoading() && m_store.events().isEmpty())
        m_body = Body::Loading;
    else if (m_store.listFailed())
        m_body = Body::Failed;
    else if (!m_store.events().isEmpty())
        m_body = Body::List;
    else
        m_body = Body::Empty;
    m_stack->setCurrentIndex(int(m_body));
    if (m_body == Body::Empty) {
        // Set anew each time, as the same page serves both an empty search and an empty list.
        m_empty->setContent(m_store.searching()
                ? Placard::Content { QStringLiteral("magnifyingglass"), infoTr("No matches") }
                : Placard::Content { QStringLiteral("tray"), infoTr("No events yet") });
    }

    // Read before the model is cleared, which can move the bar as the rows go.
    const int scrolled = m_view->verticalScrollBar()->value();
    m_model->clear();
    const auto sections = m_store.sections();
    for (const auto& section : sections.sections) {
        auto* header = new QStandardItem(Format::dayLabel(section.day));
        header->setData(int(RowKind::Header), KindRole);
        // The day's key sits in Qt::UserRole itself; KindRole starts one above it, so the two do
        // not collide.
        header->setData(section.key(), Qt::UserRole);
        // Enabled but not selectable, which is also what makes the accessible row report itself as
        // not focusable.
        header->setFlags(Qt::ItemIsEnabled);
        header->setAccessibleText(Format::dayLabel(section.day));
        m_model->appendRow(header);
        // These are positions in the store's events, as EventItem expects, and not positions
        // within the section.
        for (const qsizetype row : sections.rowsOf(section))
            m_model->appendRow(new EventItem(m_store, m_feedSession, row));
    }
    // With none of the three true the list is complete and ends with its last event.
    if (m_store.hasMore() || m_store.loadingMore() || m_store.moreFailed()) {
        auto* trailing = new QStandardItem;
        trailing->setData(int(RowKind::Trailing), KindRole);
        trailing->setFlags(Qt::ItemIsEnabled);
        m_model->appendRow(trailing);
        // An item has an index only once it belongs to the model, so this follows appendRow.
        const QModelIndex index = m_model->indexFromItem(trailing);
        // The retry row appears only when hasMore is false, and loadWhenTrailingShows stops on
        // that too. A failed page therefore waits for a click and is not requested again by
        // scrolling.
        if (m_store.hasMore() || m_store.loadingMore()) {
            m_view->setIndexWidget(index, spinner(m_view));
        } else {
            auto* failed = new LoadMoreFailed(m_view);
            failed->setObjectName(QStringLiteral("info-more-failed"));
            connect(failed, &LoadMoreFailed::retry, this, [this] { m_store.loadMore(); });
            m_view->setIndexWidget(index, failed);
        }
    }
    // A new run of the list starts at its top; more of the same list keeps its place.
    if (m_store.listRun() != m_shownRun) {
        // The shown run starts at -1, so a first run numbered 0 or above counts as new.
        m_shownRun = m_store.listRun();
        m_view->scrollToTop();
    } else {
        m_view->verticalScrollBar()->setValue(scrolled);
    }
    // Waits for the event loop, so the new rows can be laid out before their place is measured,
    // and a further load does not start inside this rebuild. The timer lapses if the list is
    // destroyed first.
    QTimer::singleShot(0, this, &InfoEventList::loadWhenTrailingShows);
}

void InfoEventList::setAttachmentImages(AttachmentImages* images)
{
    m_images = images;
    m_photos.clear();
    // Without this, photos still on their way from the earlier source would count as loading for
    // good, since their answers are dropped and photoArrived does not remove them.
    m_loadingPhotos.clear();
    ++m_photoGeneration; // photos still loading come from the store before
    m_view->viewport()->update();
}

QImage InfoEventList::photo(const AttachmentDTO& attachment)
{
    // The cache owns the image and may delete it at a later insert, so a copy is returned, which
    // shares the pixels. A stored null image is a hit as well.
    if (const QImage* image = m_photos.object(attachment.id))
        return *image;
    // Rows repaint often while a photo loads; the pending id keeps each repaint from starting
    // another request.
    if (m_loadingPhotos.contains(attachment.id))
        return {};
    // Marked before the request starts, so that even a prompt answer finds the id there to remove.
    m_loadingPhotos.insert(attachment.id);
    AttachmentImages* images = m_images ? m_images : &AttachmentImages::shared();
    QPointer<InfoEventList> self(this);
    // Ties the answer to its source. A photo asked for at generation 0 is dropped if
    // setAttachmentImages has since moved the count to 1.
    const quint64 generation = m_photoGeneration;
    QCoro::connect(images->image(attachment), this, [self, generation, id = attachment.id](const QImage& image) {
        // The guard is tested first, because the generation is read through it.
        if (self && self->m_photoGeneration == generation)
            self->photoArrived(id, image);
    });
    return {};
}

void InfoEventList::photoArrived(const QString& attachmentID, const QImage& image)
{
    // The cache holds 200 images at a cost of 1 each. One pushed out by a later insert is no
    // longer marked as loading, so the next paint that needs it can ask again.
    m_loadingPhotos.remove(attachmentID);
    // A photo that did not load keeps its placeholder; nothing retries.
    m_photos.insert(attachmentID, new QImage(image));
    m_view->viewport()->update();
}

// Reached from scrolling, layout changes, rebuilds and showing, often several times for one page;
// loadingMore turns away the calls that come while a page is on its way.
void InfoEventList::loadWhenTrailingShows()
{
    if (!m_store.hasMore() || m_store.loadingMore() || m_body != Body::List || !m_view->isVisible())
        return;
    const int rows = m_model->rowCount();
    if (rows == 0)
        return;
    const QModelIndex last = m_model->index(rows - 1, 0);
    if (RowKind(last.data(KindRole).toInt()) != RowKind::Trailing)
        return;
    // Both rects are in viewport coordinates. In a viewport 400 high, a trailing row at y 380 asks
    // for the next page and one at y 400 does not.
    if (m_view->visualRect(last).intersects(m_view->viewport()->rect()))
        m_store.loadMore();
}

void InfoEventList::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Built hidden, or shown again at the size it had: rows that fit move no
    // scroll bar, yet the list's end may be in view already. Asked once the
    // rows are laid out for the size it shows at.
    QTimer::singleShot(0, this, &InfoEventList::loadWhenTrailingShows);
}

bool InfoEventList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            // The position is relative to the viewport, as indexAt and the layout's click test
            // both expect.
            const QModelIndex index = m_view->indexAt(mouse->position().toPoint());
            if (index.isValid())
                clickRow(index, mouse->position().toPoint());
        }
    }
    // The release is only observed; it still goes on to the view.
    return QWidget::eventFilter(watched, event);
}

void InfoEventList::clickRow(const QModelIndex& index, const QPoint& at)
{
    // An amount opens the converter with it; the rest of the row opens the event.
    const auto layout = rowLayout(index);
    if (const auto* piece = layout.cell.hit(at); piece && piece->action == EventRowPainter::Piece::Action::Converter) {
        // Without a navigator a click on an amount does nothing; it does not fall back to opening
        // the event.
        if (!m_navigator)
            return;
        // The seed is set first, so it is in place when the window opens.
        m_navigator->setConverterSeed(Navigator::ConverterSeed { piece->seed.amount, piece->seed.currencyCode });
        // The getter returns a callable that may be unset, hence the test before the second pair
        // of brackets calls it.
        if (m_navigator->openConverterWindow())
            m_navigator->openConverterWindow()();
        return;
    }
    activate(index);
}

EventRowPainter::ListRow InfoEventList::rowLayout(const QModelIndex& index) const
{
    if (RowKind(index.data(KindRole).toInt()) != RowKind::Event)
        return {};
    const qsizetype row = index.data(RowRole).toLongLong();
    if (row < 0 || row >= m_store.events().size())
        return {};
    // The visual rect places the pieces where they are now, scrolling included, so a layout kept
    // across a scroll no longer matches the screen.
    return eventRow(m_store.events()[row], m_feedSession, m_view->visualRect(index));
}

void InfoEventList::activate(const QModelIndex& index)
{
    if (RowKind(index.data(KindRole).toInt()) != RowKind::Event)
        return;
    const qsizetype row = index.data(RowRole).toLongLong();
    if (row < 0 || row >= m_store.events().size())
        return;
    // A copy, since dismissing comes before the id and day are used and may affect the store's
    // list.
    const EventDTO e = m_store.events()[row];
    // The callback must leave this object alive until activate returns: m_navigator is read after
    // it.
    if (m_dismiss)
        m_dismiss();
    if (m_navigator)
        m_navigator->openEvent(e.id, e.forDate);
}

} // namespace pennafor
