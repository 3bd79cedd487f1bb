/*
 * Lays out events, budgets, tags and accounts as four independently scrolling columns, the events
 * one twice as wide as the others. Events are read from the search model whenever its results
 * change, while the other three lists are handed in through setLists; both paths end in lazily
 * built rows made by the caller's builders. A layout change in a column queues a new measurement,
 * and a changed height is reported to the owner as the tallest of the four. Scrolling, range
 * changes, layout changes and showing all lead to one check that asks the model for another page
 * when the last event comes into view.
 */
#include "features/Search/SearchColumns.h"

#include "design/kit/BusySpinner.h"
#include "design/kit/LoadMoreFailed.h"
#include "design/kit/TokenLabel.h"
#include "design/lists/LazyRows.h"
#include "design/lists/LetGo.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "support/SearchModel.h"

#include <QEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace pennafor {

// Each column is stacked as title, rows, "No matches" label and closing stretch, and the events
// column gets its footer before that stretch. A null search is accepted and leaves the events
// column empty. The closing rebuildAll() touches the titles, rows, footer and scroll bars of all
// columns, so it must stay after their creation.
SearchColumns::SearchColumns(
    SearchModel* search, RowBuilders rows, std::function<void(int height)> reportHeight, QWidget* parent)
    : QWidget(parent)
    , m_search(search)
    , m_builders(std::move(rows))
    , m_reportHeight(std::move(reportHeight))
{
    setObjectName(QStringLiteral("searchColumns"));
    // The position in this array is the column's index, so the order has to match the Column
    // values: elsewhere index(column) and Column(i) convert freely between the two.
    const char* names[] = { "eventsColumn", "budgetsColumn", "tagsColumn", "accountsColumn" };
    for (int i = 0; i < 4; ++i) {
        ColumnParts& parts = m_columns[i];
        parts.scroll = new QScrollArea(this);
        parts.scroll->setObjectName(QLatin1String(names[i]));
        parts.scroll->setFocusPolicy(Qt::NoFocus); // Tab reaches every row
        parts.scroll->setFrameShape(QFrame::NoFrame);
        parts.scroll->setWidgetResizable(true);
        parts.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        parts.scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        parts.scroll->viewport()->setAutoFillBackground(false);
        parts.content = new QWidget;
        parts.content->setAutoFillBackground(false);
        // The filter sees the content's layout requests, which is how a column learns that its
        // height may have changed.
        parts.content->installEventFilter(this);
        parts.layout = new QVBoxLayout(parts.content);
        parts.layout->setContentsMargins(0, 0, 0, 0);
        parts.layout->setSpacing(kRowSpacing);
        parts.title = new TokenLabel(
            QString(), Theme::secondaryLabel(), Typography::systemFont(11, QFont::DemiBold), parts.content);
        parts.title->setObjectName(QStringLiteral("columnTitle"));
        parts.layout->addWidget(parts.title);
        parts.rows = new LazyRows(kRowSpacing, parts.scroll, parts.content);
        parts.layout->addWidget(parts.rows);
        parts.empty
            = new TokenLabel(tr("No matches"), Theme::tertiaryLabel(), Typography::systemFont(11), parts.content);
        parts.empty->setObjectName(QStringLiteral("noMatches"));
        parts.layout->addWidget(parts.empty);
        // The stretch takes up spare height, so a short list stays at the top instead of spreading
        // out.
        parts.layout->addStretch(1);
        parts.scroll->setWidget(parts.content);
    }

    // The events column's footer: a busy row or the failure row with its retry.
    ColumnParts& events = m_columns[index(Column::Events)];
    m_loading = new QWidget(events.content);
    m_loading->setObjectName(QStringLiteral("loadingMore"));
    auto* loadingLayout = new QVBoxLayout(m_loading);
    loadingLayout->setContentsMargins(0, 6, 0, 6);
    auto* spinner = new BusySpinner(BusySpinner::Size::Small, m_loading);
    spinner->setObjectName(QStringLiteral("loadingMoreSpinner"));
    loadingLayout->addWidget(spinner, 0, Qt::AlignHCenter);
    m_loading->hide();
    m_failure = new LoadMoreFailed(events.content);
    m_failure->hide();
    // The index count() - 1 is the place just before the stretch. With title, rows, label and
    // stretch the count is 4, so the busy row goes in at 3; the count is then 5 and the failure
    // row goes in at 4, below it.
    events.layout->insertWidget(events.layout->count() - 1, m_loading);
    events.layout->insertWidget(events.layout->count() - 1, m_failure);
    connect(m_failure, &LoadMoreFailed::retry, this, [this] {
        if (m_search)
            m_search->loadMoreEvents();
    });

    // Both signals are needed: the value changes when the user scrolls, the range when the content
    // or the viewport changes size, which can bring the last event into view without any
    // scrolling.
    connect(events.scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &SearchColumns::checkLastEvent);
    connect(events.scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, &SearchColumns::checkLastEvent);
    if (m_search) {
        connect(m_search, &SearchModel::resultsChanged, this, &SearchColumns::searchChanged);
        connect(m_search, &SearchModel::hasMoreEventsChanged, this, &SearchColumns::syncTitles);
        connect(m_search, &SearchModel::isLoadingMoreEventsChanged, this, &SearchColumns::syncFooter);
        connect(m_search, &SearchModel::moreEventsFailedChanged, this, &SearchColumns::syncFooter);
        // Remembering the query of the results already present lets a later change under the same
        // query take the lighter path in searchChanged().
        m_builtQuery = m_search->results().query;
    }
    rebuildAll();
}

// The width left after three gaps is split into five units, two for events and one for each other
// column. If 1003 pixels remain, a unit is 200 and the 3 left over stay unused at the right edge.
// A width smaller than the gaps gives 0 instead of a negative size.
int SearchColumns::unitWidth(int width)
{
    return std::max(width - 3 * kGap, 0) / 5;
}

// Only a list that differs from the stored one has its rows set again, so typing that leaves a
// column's matches unchanged does not disturb it. The scroll positions are not reset here; that
// belongs to rebuildAll().
void SearchColumns::setLists(QList<LimitDTO> budgets, QList<TagDTO> tags, QList<TransactionAccountDTO> accounts)
{
    if (budgets != m_budgets) {
        m_budgets = std::move(budgets);
        rebuildPlain(Column::Budgets);
    }
    if (tags != m_tags) {
        m_tags = std::move(tags);
        rebuildPlain(Column::Tags);
    }
    if (accounts != m_accounts) {
        m_accounts = std::move(accounts);
        rebuildPlain(Column::Accounts);
    }
    syncTitles();
}

QString SearchColumns::title(Column column) const
{
    return m_columns[index(column)].title->text();
}

// isHidden() reports the label's own flag, so the answer is right even while the window itself is
// not on screen, where isVisible() would be false.
bool SearchColumns::showsNoMatches(Column column) const
{
    return !m_columns[index(column)].empty->isHidden();
}

bool SearchColumns::showsLoadingRow() const
{
    return !m_loading->isHidden();
}

// Heights come from the last measurements; before the first one the result is 0.
int SearchColumns::tallestHeight() const
{
    int tallest = 0;
    for (int h : m_heights)
        tallest = std::max(tallest, h);
    return tallest;
}

void SearchColumns::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void SearchColumns::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Shown again at the size it had, after the rows moved while it was
    // covered: no resize and no scroll, yet the last event may be in view.
    // Asked once the rows are laid out for the size it shows at.
    QTimer::singleShot(0, this, &SearchColumns::checkLastEvent);
}

// The event is only observed and then passed on, so the content still performs its layout. The
// index is captured by value because the measurement runs after the loop has ended.
bool SearchColumns::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest) {
        for (int i = 0; i < 4; ++i) {
            if (watched == m_columns[i].content) {
                // Measured once the layout has settled.
                QTimer::singleShot(0, this, [this, i] {
                    measure(Column(i));
                    // Rows that shrink or disappear can move the last event into view, so the
                    // events column is checked again after measuring.
                    if (i == index(Column::Events))
                        checkLastEvent();
                });
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The columns are positioned by hand from left to right. With a unit of 200, events span 0 to 400
// and the next columns start at 400, 600 and 800 plus one, two and three gaps.
void SearchColumns::place()
{
    const int w = unitWidth(width());
    int x = 0;
    for (int i = 0; i < 4; ++i) {
        const int columnWidth = i == 0 ? 2 * w : w;
        m_columns[i].scroll->setGeometry(x, 0, columnWidth, height());
        x += columnWidth + kGap;
    }
    // New widths can change how tall wrapping rows are.
    QTimer::singleShot(0, this, &SearchColumns::measureAll);
}

// The decision rests on the query the results belong to, which tells a new search from a change
// within the current one.
void SearchColumns::searchChanged()
{
    if (!m_search)
        return;
    const SearchModel::Results& results = m_search->results();
    if (results.query != m_builtQuery) {
        // A new query starts every column afresh, back at the top.
        m_builtQuery = results.query;
        rebuildAll();
        return;
    }
    // The same query (a further page, another member's change): the rows of
    // events that read as they did stay, and the keyboard with its event.
    rebuildEvents();
}

void SearchColumns::rebuildAll()
{
    // Forgetting the last id makes rebuildEvents() reset the visibility flag even when the new
    // query ends with the same event as the old one. Otherwise that event would count as already
    // seen and no further page would be requested.
    m_lastEventID.clear();
    rebuildEvents();
    rebuildPlain(Column::Budgets);
    rebuildPlain(Column::Tags);
    rebuildPlain(Column::Accounts);
    for (ColumnParts& parts : m_columns)
        parts.scroll->verticalScrollBar()->setValue(0);
    syncTitles();
    syncFooter();
}

// Asking for each row by index makes the lazy list build it, so this returns the complete column
// at the cost of creating all its widgets. Use builtRows() to look without building.
QList<QWidget*> SearchColumns::rows(Column column) const
{
    LazyRows* rows = m_columns[index(column)].rows;
    for (qsizetype i = 0; i < rows->count(); ++i)
        rows->row(i);
    return rows->builtRows();
}

QList<QWidget*> SearchColumns::builtRows(Column column) const
{
    return m_columns[index(column)].rows->builtRows();
}

// The last event's id decides whether a further page may be requested. If the list ended with A
// and a new page makes it end with B, the flag is cleared and B can trigger the next request; if
// it still ends with A, the flag stays and A does not ask twice.
void SearchColumns::rebuildEvents()
{
    ColumnParts& events = m_columns[index(Column::Events)];
    const QList<EventDTO> shown = m_search ? m_search->results().events : QList<EventDTO> {};
    // Another last event asks for more once it comes into view.
    if (shown.isEmpty() || shown.last().id != m_lastEventID)
        m_lastEventVisible = false;
    m_lastEventID = shown.isEmpty() ? QString() : shown.last().id;
    // Records are identified by event id, and a missing builder yields a blank widget, so the list
    // still gets one for that record.
    events.rows->setRecords<EventDTO>(
        shown, [](const EventDTO& e) { return e.id; },
        [this](const EventDTO& e, QWidget* parent) {
            return m_builders.event ? m_builders.event(e, parent) : new QWidget(parent);
        });
    events.empty->setVisible(shown.isEmpty());
    syncTitles();
}

// Sets the rows of one handed-in list and shows "No matches" when it is empty. Titles are left to
// the callers, which run syncTitles() once after their rebuilds.
void SearchColumns::rebuildPlain(Column column)
{
    ColumnParts& parts = m_columns[index(column)];
    qsizetype count = 0;
    switch (column) {
    case Column::Budgets:
        count = m_budgets.size();
        parts.rows->setRecords<LimitDTO>(
            m_budgets, [](const LimitDTO& b) { return b.id; },
            [this](const LimitDTO& b, QWidget* parent) {
                return m_builders.budget ? m_builders.budget(b, parent) : new QWidget(parent);
            });
        break;
    case Column::Tags:
        count = m_tags.size();
        parts.rows->setRecords<TagDTO>(
            m_tags, [](const TagDTO& t) { return t.id; },
            [this](const TagDTO& t, QWidget* parent) {
                return m_builders.tag ? m_builders.tag(t, parent) : new QWidget(parent);
            });
        break;
    case Column::Accounts:
        count = m_accounts.size();
        parts.rows->setRecords<TransactionAccountDTO>(
            m_accounts, [](const TransactionAccountDTO& a) { return a.id; },
            [this](const TransactionAccountDTO& a, QWidget* parent) {
                return m_builders.account ? m_builders.account(a, parent) : new QWidget(parent);
            });
        break;
    // Events are handled by rebuildEvents(). Returning here, not breaking, keeps the zero count
    // from showing "No matches" over a filled column.
    case Column::Events:
        return;
    }
    parts.empty->setVisible(count == 0);
}

// The events count covers only what has been loaded, so a plus sign marks that more exist: 50
// loaded events read "Events (50+)" until the model has no more, then "Events (50)".
void SearchColumns::syncTitles()
{
    const qsizetype events = m_search ? m_search->results().events.size() : 0;
    const bool more = m_search && m_search->hasMoreEvents();
    m_columns[index(Column::Events)].title->setText(
        more ? tr("Events (%1+)").arg(events) : tr("Events (%1)").arg(events));
    m_columns[index(Column::Budgets)].title->setText(tr("Budgets (%1)").arg(m_budgets.size()));
    m_columns[index(Column::Tags)].title->setText(tr("Tags (%1)").arg(m_tags.size()));
    m_columns[index(Column::Accounts)].title->setText(tr("Accounts (%1)").arg(m_accounts.size()));
}

// Loading takes precedence over an earlier failure, so the busy row and the failure row are not
// shown together, and a retry replaces the failure row as soon as loading starts.
void SearchColumns::syncFooter()
{
    const bool loading = m_search && m_search->isLoadingMoreEvents();
    const bool failed = m_search && !loading && m_search->moreEventsFailed();
    m_loading->setVisible(loading);
    m_failure->setVisible(failed);
}

// Adds up the visible parts and the spacing between them; the layout's margins are zero and need
// no share. A title of 14 and rows of 200 with a spacing of 4 give 14 + 200 + 4 = 218.
void SearchColumns::measure(Column column)
{
    ColumnParts& parts = m_columns[index(column)];
    // Rows that wrap are measured at the width they are laid out in.
    const int width = parts.scroll->viewport()->width();
    int height = 0;
    int shown = 0;
    for (int i = 0; i < parts.layout->count(); ++i) {
        QLayoutItem* item = parts.layout->itemAt(i);
        // Hidden rows and the closing stretch take no room.
        if (item->isEmpty() || !item->widget())
            continue;
        height += item->hasHeightForWidth() && width > 0 ? item->heightForWidth(width) : item->sizeHint().height();
        ++shown;
    }
    height += std::max(0, shown - 1) * parts.layout->spacing();
    // The default of -1 cannot equal a real height, so the first measurement is reported even when
    // it is 0. Later ones are reported only on a change, which keeps an owner that resizes in
    // response from being called endlessly.
    if (m_heights.value(index(column), -1) == height)
        return;
    m_heights.insert(index(column), height);
    if (m_reportHeight)
        m_reportHeight(tallestHeight());
}

void SearchColumns::measureAll()
{
    for (int i = 0; i < 4; ++i)
        measure(Column(i));
}

// Acts on the change from out of view to in view, not on the state itself, so repeated calls from
// scrolling and layout make a single request while the last event stays visible.
void SearchColumns::checkLastEvent()
{
    const ColumnParts& events = m_columns[index(Column::Events)];
    if (!m_search || events.rows->count() == 0 || !isVisible()) {
        // Clearing the flag while hidden or empty lets the last event count as newly appeared at
        // the next check that finds it in view.
        m_lastEventVisible = false;
        return;
    }
    // The list's last event, whether or not its row is built yet.
    const QRect last = events.rows->rowRect(events.rows->count() - 1);
    // The row's rectangle is relative to the rows widget, so it is moved into viewport
    // coordinates, where the current scroll offset is already accounted for.
    const QRect inViewport(events.rows->mapTo(events.scroll->viewport(), last.topLeft()), last.size());
    const bool visible = events.rows->isVisible() && events.scroll->viewport()->rect().intersects(inViewport);
    const bool appeared = visible && !m_lastEventVisible;
    // Stored before the request below, so a check that re-enters while loadMoreEvents() runs finds
    // the event already seen and does not ask again.
    m_lastEventVisible = visible;
    // Coming into view asks for more; after a failure only the retry does.
    if (appeared && !m_search->moreEventsFailed())
        m_search->loadMoreEvents();
}

} // namespace pennafor
