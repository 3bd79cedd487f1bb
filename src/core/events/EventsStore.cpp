/*
 * Holds a run of neighbouring pages of one group's events and turns it into table rows: days
 * newest first, each with its events and a total after a receipt run. Events live in slots;
 * buckets file the slots by day, sections are derived from the buckets, and a change reaches the
 * table as the difference between old and new sections. A load, jump or focus raises `m_window`,
 * and a coroutine that finds it changed after an await drops its reply. Row changes go between
 * beginChange and endChange, which nest and announce the window once.
 */
#include "core/events/EventsStore.h"

#include "core/DetachedTask.h"
#include "core/api/APIClient.h"
#include "core/api/PathEncoding.h"
#include "core/session/Session.h"

#include <QCoro/QCoroTimer>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <memory>
#include <utility>

namespace pennafor {

namespace {

QString describe(const std::exception& error)
{
    return Session::describe(error);
}

QString describeCurrent(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return describe(e);
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

// Keeps a total row's id apart from that of the event it is named after: a run that ends with
// event "e7" has the rows "e7" and "receipt-total:e7".
const QString kTotalPrefix = QStringLiteral("receipt-total:");

/// Freeing thousands of events costs the GUI thread tens of milliseconds (a
/// dozen strings and lists each): from this many on, a worker frees them.
constexpr qsizetype kFreedOnAWorker = 1000;

/// Events the store lets go of, with the index that named them.
struct Released {
    std::vector<QList<EventDTO>> chunks;
    QHash<QString, int> index;
};

/// Each page's reply is read and kept on the GUI thread: back to back, the
/// pages of a long window would hold the thread for all of them. A resync (or
/// the rest of a day that goes on over pages) asks for its next page only
/// after this rest, in which input and paints come in.
constexpr std::chrono::milliseconds kPageRest { 4 };

QCoro::Task<> restBetweenPages()
{
    co_await QCoro::sleepFor(kPageRest);
}

// `events` is the caller's count of what is let go. From the limit on, the lists move into a
// shared pointer, so that a copy of the job would not copy them, and the job's reset frees them on
// the pool's thread.
void freeReleased(Released released, qsizetype events)
{
    if (events < kFreedOnAWorker)
        return; // freed here, with `released`
    // Nothing more than the freeing: giving the memory back to the system
    // (malloc_trim) would hold the allocator's main arena, which the GUI
    // thread allocates from, for as long as it walks the whole heap.
    QThreadPool::globalInstance()->start(
        [held = std::make_shared<Released>(std::move(released))]() mutable { held.reset(); });
}

} // namespace

// A page size of zero or less falls back to the default, since lastPageFrom divides by it. The
// current day is a function, so fillers ask for it anew instead of using a stored date.
EventsStore::EventsStore(std::unique_ptr<EventsPageSource> source, QObject* parent, int pageSize)
    : QObject(parent)
    , m_source(std::move(source))
    , m_pageSize(pageSize > 0 ? pageSize : kPageSize)
    , m_today([] { return QDate::currentDate(); })
{ }

EventsStore::~EventsStore()
{
    freeReleased(Released { std::move(m_chunks), std::exchange(m_index, {}) }, m_liveSlots);
}

// ---------------------------------------------------------------- observed state

void EventsStore::setError(const std::optional<QString>& error)
{
    set(m_error, error, &EventsStore::errorChanged);
}

void EventsStore::setFocusEventID(const std::optional<QString>& id)
{
    set(m_focusEventID, id, &EventsStore::focusEventIDChanged);
}

void EventsStore::setFocusDate(const std::optional<QString>& day)
{
    set(m_focusDate, day, &EventsStore::focusDateChanged);
}

void EventsStore::setShowEmptyDays(bool show)
{
    if (m_showEmptyDays == show)
        return;
    // Fillers show only while the newest page is held. With newer pages still to fetch, the switch
    // changes no row, so the rebuild is skipped and the flag waits for setHasNewer.
    const bool wasActive = emptyDaysActive();
    m_showEmptyDays = show;
    if (wasActive != emptyDaysActive())
        rebuildAll(true);
    Q_EMIT showEmptyDaysChanged();
}

void EventsStore::setAccountFilter(const QSet<QString>& ids)
{
    changeServerFilter(m_accountFilter, ids, &EventsStore::accountFilterChanged);
}

void EventsStore::setUserFilter(const QSet<QString>& ids)
{
    changeServerFilter(m_userFilter, ids, &EventsStore::userFilterChanged);
}

// The account and member filters are applied by the service: a change reloads.
void EventsStore::changeServerFilter(QSet<QString>& filter, const QSet<QString>& ids, void (EventsStore::*changed)())
{
    if (filter == ids)
        return;
    filter = ids;
    ++m_filterGeneration;
    // The next window that arrives replaces the rows in one reset instead of being matched with
    // the rows of another filter.
    m_resetPending = true;
    Q_EMIT(this->*changed)();
    reloadForFilterChange();
}

void EventsStore::setTagFilter(const QSet<QString>& ids)
{
    if (m_tagFilter == ids)
        return;
    // Tags are filtered here, from the events already held, so no request is needed. If nothing
    // held matches, endChange sets off the search through older pages.
    m_tagFilter = ids;
    ++m_filterGeneration;
    rebuildAll(true);
    Q_EMIT tagFilterChanged();
}

void EventsStore::setServerCount(qint64 count)
{
    m_countedOutside.clear();
    set(m_totalCount, count, &EventsStore::totalCountChanged);
}

void EventsStore::setLiveCount(qint64 count)
{
    const bool heldNewest = !m_hasNewer;
    set(m_totalCount, std::max<qint64>(0, count), &EventsStore::totalCountChanged);
    followLastPage(heldNewest);
}

// Works out the newest page again from the count. With a page size of 50, going from 100 to 101
// events moves the last page from 1 to 2: a window that held the newest page is stretched to 2,
// another one learns that there is more to fetch. When the count shrinks, the upper bound does not
// fall below the lower one.
void EventsStore::followLastPage(bool heldNewest)
{
    // Events that arrive or leave move the service's page boundaries: without
    // this, paging newer would stop at a page that is no longer the newest.
    m_lastPageIndex = lastPageFrom(m_totalCount);
    if (heldNewest)
        m_highestLoadedPage = std::max(m_lowestLoadedPage, m_lastPageIndex);
    setHasNewer(m_highestLoadedPage < m_lastPageIndex);
}

void EventsStore::setHasNewer(bool value)
{
    if (m_hasNewer == value)
        return;
    const bool wasActive = emptyDaysActive();
    m_hasNewer = value;
    if (wasActive != emptyDaysActive()) {
        beginChange();
        syncFillers();
        endChange();
    }
    Q_EMIT hasNewerChanged();
}

bool EventsStore::isSearchingOlder() const
{
    return !m_tagFilter.isEmpty() && m_sections.empty() && (m_hasOlder || m_isLoadingMore) && !m_error;
}

// `window` says which request the call speaks for. If a load with number 4 is overtaken by a jump
// with number 5, the jump owns the flag and a late `false` from 4 is ignored.
void EventsStore::setLoading(bool loading, quint64 window)
{
    if (loading)
        m_loadingOwner = window;
    else if (m_loadingOwner != window)
        return; // a later load or anchoring owns the flag now
    set(m_isLoading, loading, &EventsStore::isLoadingChanged);
}

// ---------------------------------------------------------------- requests

QStringList EventsStore::sortedAccounts() const
{
    QStringList ids(m_accountFilter.begin(), m_accountFilter.end());
    ids.sort();
    return ids;
}

QStringList EventsStore::sortedUsers() const
{
    QStringList ids(m_userFilter.begin(), m_userFilter.end());
    ids.sort();
    return ids;
}

QString EventsStore::countPath(const QString& group) const
{
    return QStringLiteral("/groups/") + PathEncoding::id(group) + QStringLiteral("/transactions/count")
        + APIClient::filterQuery(sortedAccounts(), sortedUsers(), {}, QStringLiteral("?"));
}

QString EventsStore::pagePath(const QString& group, qint64 index) const
{
    return QStringLiteral("/groups/") + PathEncoding::id(group) + QStringLiteral("/transactions/paged?pageIndex=")
        + QString::number(index) + QStringLiteral("&pageSize=") + QString::number(m_pageSize)
        + APIClient::filterQuery(sortedAccounts(), sortedUsers(), {}, QStringLiteral("&"));
}

QString EventsStore::dayPath(const QString& group, const QString& day) const
{
    return QStringLiteral("/groups/") + PathEncoding::id(group)
        + QStringLiteral("/transactions/page-index-by-date?date=") + PathEncoding::queryValue(day)
        + QStringLiteral("&pageSize=") + QString::number(m_pageSize)
        + APIClient::filterTail(sortedAccounts(), sortedUsers());
}

QString EventsStore::eventPath(const QString& group, const QString& eventID) const
{
    return QStringLiteral("/groups/") + PathEncoding::id(group) + QStringLiteral("/transactions/")
        + PathEncoding::id(eventID) + QStringLiteral("/page-index?pageSize=") + QString::number(m_pageSize)
        + APIClient::filterTail(sortedAccounts(), sortedUsers());
}

// Pages count from 0 at the oldest end. With a page size of 50, 50 events end on page 0 and 51 on
// page 1; no events give 0 too, where the bare formula would give -1.
qint64 EventsStore::lastPageFrom(qint64 count) const
{
    const auto pages = qint64(std::ceil(double(count) / double(m_pageSize)));
    return std::max<qint64>(0, pages - 1);
}

// ---------------------------------------------------------------- loading and paging

QCoro::Task<> EventsStore::load(QString groupID)
{
    // The store may be deleted while a request is out. `self` turns null then and is tested before
    // a member is read, here and after the other awaits.
    QPointer<EventsStore> self(this);
    const quint64 w = ++m_window;
    // Rows of another group have nothing to match, so they go in one reset; the same group again
    // is reconciled row by row unless a reset is already due.
    if (m_groupID != groupID)
        m_resetPending = true;
    m_groupID = groupID;
    setLoading(true, w);
    setError(std::nullopt);

    qint64 count = 0;
    QList<EventDTO> items;
    std::exception_ptr failure;
    try {
        count = co_await m_source->number(countPath(groupID));
        if (!self || m_window != w)
            co_return;
        setServerCount(count);
        m_countMayLead = false;
        if (count > 0) {
            const qint64 last = lastPageFrom(count);
            items = co_await m_source->page(pagePath(groupID, last));
            if (!self || m_window != w)
                co_return;
            // The newest page starts wherever the count puts its boundary,
            // often inside a day: that day's header and a receipt's total
            // would read a part of it as the whole. The rest of it comes from
            // the older pages; the window stays the newest page, so the next
            // older page is still the one before it.
            items = co_await withEdgeDays(std::move(items), groupID, last, last, false, last > 0, last);
            if (!self || m_window != w)
                co_return;
            // The bounds move only once the page and its cut day are in, so a failed request
            // leaves the old rows with the old bounds.
            m_lowestLoadedPage = m_highestLoadedPage = m_lastPageIndex = last;
            set(m_hasOlder, last > 0, &EventsStore::hasOlderChanged);
        } else {
            // An empty group's window is its first page, where the events
            // that arrive next are, also for a resync.
            m_lowestLoadedPage = m_highestLoadedPage = m_lastPageIndex = 0;
            set(m_hasOlder, false, &EventsStore::hasOlderChanged);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || m_window != w)
        co_return; // replaced: its failure is dropped too
    if (failure) {
        setError(describeCurrent(failure));
        setLoading(false, w);
        co_return;
    }
    beginChange();
    setHasNewer(false);
    replaceWindow(std::move(items), m_resetPending);
    endChange();
    setLoading(false, w);
}

QCoro::Task<> EventsStore::loadOlder()
{
    // One paging at a time, in either direction, and none while a load or a jump is about to
    // replace the window.
    if (!m_groupID || !m_hasOlder || m_isLoadingMore || m_isLoading)
        co_return;
    QPointer<EventsStore> self(this);
    set(m_isLoadingMore, true, &EventsStore::isLoadingMoreChanged);
    const quint64 w = m_window;
    const quint64 filters = m_filterGeneration;
    const QString group = *m_groupID;
    // Without a tag filter one non-empty page ends the walk. With one, a page whose events are all
    // hidden adds no row, so the walk goes on until something shows, page 0 is reached, a filter
    // changes or a request fails.
    for (;;) {
        const qint64 page = m_lowestLoadedPage - 1;
        if (page < 0) {
            set(m_hasOlder, false, &EventsStore::hasOlderChanged);
            break;
        }
        QList<EventDTO> items;
        std::exception_ptr failure;
        try {
            items = co_await m_source->page(pagePath(group, page));
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        // Leaves through the end of the method instead of returning, because the loading flag
        // still has to come down.
        if (m_window != w)
            break; // the window was replaced: reply and failure dropped
        if (failure) {
            setError(describeCurrent(failure));
            break;
        }
        bool visible = false;
        for (const auto& e : items) {
            if (m_tagFilter.isEmpty() || std::any_of(e.tags.begin(), e.tags.end(), [&](const QString& t) {
                    return m_tagFilter.contains(t);
                })) {
                visible = true;
                break;
            }
        }
        m_lowestLoadedPage = page;
        // Tells a resync under way that the bounds it set out with no longer hold.
        ++m_pagings;
        // `m_hasOlder` is set inside the change because endChange reads it to decide on a further
        // search. A search it schedules while this walk runs stops at the loading guard.
        beginChange();
        appendEvents(std::move(items));
        set(m_hasOlder, page != 0, &EventsStore::hasOlderChanged);
        endChange();
        // A filter change ends the walk; the rebuild decides on a new one.
        if (visible || !m_hasOlder || m_filterGeneration != filters)
            break;
    }
    set(m_isLoadingMore, false, &EventsStore::isLoadingMoreChanged);
    scheduleOlderSearch();
}

// Replies still on their way are dropped through the raised window number, and without a group
// paging and resyncs return at once. The rows stay as they are.
void EventsStore::stop()
{
    ++m_window;
    m_groupID.reset();
}

// Deferred to the event loop, so a search does not start inside the change that asks for it;
// several requests before then become one. The conditions are tested again when the timer fires,
// as rows may have come in meanwhile.
void EventsStore::scheduleOlderSearch()
{
    if (m_tagFilter.isEmpty() || !m_sections.empty() || !m_hasOlder || m_olderSearchScheduled)
        return;
    m_olderSearchScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_olderSearchScheduled = false;
        if (!m_tagFilter.isEmpty() && m_sections.empty() && m_hasOlder)
            loadOlder();
    });
}

QCoro::Task<> EventsStore::loadNewer()
{
    if (!m_groupID || !m_hasNewer || m_isLoadingMore || m_isLoading)
        co_return;
    QPointer<EventsStore> self(this);
    set(m_isLoadingMore, true, &EventsStore::isLoadingMoreChanged);
    const quint64 w = m_window;
    const qint64 page = m_highestLoadedPage + 1;
    if (page > m_lastPageIndex) {
        setHasNewer(false);
        set(m_isLoadingMore, false, &EventsStore::isLoadingMoreChanged);
        co_return;
    }
    QList<EventDTO> items;
    std::exception_ptr failure;
    try {
        items = co_await m_source->page(pagePath(*m_groupID, page));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (m_window == w) {
        if (failure) {
            setError(describeCurrent(failure));
        } else {
            m_highestLoadedPage = page;
            ++m_pagings;
            beginChange();
            // The events go in before the flag turns: on the last page, setHasNewer then works out
            // the fillers with the new days in place.
            appendEvents(std::move(items));
            setHasNewer(page < m_lastPageIndex);
            endChange();
        }
    }
    set(m_isLoadingMore, false, &EventsStore::isLoadingMoreChanged);
}

// Replaces the window with the single page `page`, under the window number `w` that its caller has
// raised. Returns false when a later request took over; failures are thrown to the caller, which
// reports them.
QCoro::Task<bool> EventsStore::anchor(qint64 page, QString group, quint64 w)
{
    QPointer<EventsStore> self(this);
    const qint64 count = co_await m_source->number(countPath(group));
    if (!self || m_window != w)
        co_return false;
    setServerCount(count);
    m_countMayLead = false;
    m_lastPageIndex = count > 0 ? lastPageFrom(count) : 0;
    // The index was asked for before the count, and events may have gone since: page 9 with a last
    // page of 6 becomes 6, and a negative index becomes 0.
    const qint64 target = std::min(m_lastPageIndex, std::max<qint64>(0, page));
    QList<EventDTO> items = co_await m_source->page(pagePath(group, target));
    if (!self || m_window != w)
        co_return false;
    const bool newer = target < m_lastPageIndex;
    const bool older = target > 0;
    items = co_await withEdgeDays(std::move(items), group, target, target, newer, older, m_lastPageIndex);
    if (!self || m_window != w)
        co_return false;
    m_lowestLoadedPage = m_highestLoadedPage = target;
    beginChange();
    set(m_hasOlder, target > 0, &EventsStore::hasOlderChanged);
    setHasNewer(target < m_lastPageIndex);
    replaceWindow(std::move(items), m_resetPending);
    endChange();
    co_return true;
}

// Completes the days that the edges of the pages `low` to `high` cut through, with events from the
// neighbouring pages. The bounds stay as they are: paging later fetches those pages in full, and
// addEvents skips the events already held.
QCoro::Task<QList<EventDTO>> EventsStore::withEdgeDays(
    QList<EventDTO> items, QString group, qint64 low, qint64 high, bool newer, bool older, qint64 last)
{
    if (items.isEmpty())
        co_return items;
    QPointer<EventsStore> self(this);
    const quint64 w = m_window;
    const auto [oldest, newest] = std::minmax_element(
        items.cbegin(), items.cend(), [](const EventDTO& a, const EventDTO& b) { return a.forDate < b.forDate; });
    // Copied now, because appending to `items` below invalidates both iterators.
    const QString oldestDay = oldest->forDate;
    const QString newestDay = newest->forDate;
    if (newer) {
        items += co_await restOfDay(group, high + 1, 1, newestDay, last);
        if (!self || m_window != w)
            co_return items;
    }
    if (older)
        items += co_await restOfDay(group, low - 1, -1, oldestDay, last);
    co_return items;
}

// Collects the events of `day` page by page in the direction of `step`. Say the day goes back from
// page 7 through all of page 6 into page 5: page 6 holds nothing else, so page 5 is read too, and
// an event of another day there ends the search.
QCoro::Task<QList<EventDTO>> EventsStore::restOfDay(QString group, qint64 page, qint64 step, QString day, qint64 last)
{
    // A day cut by a page boundary goes on in the neighbouring page, and on the
    // next one while a whole page holds nothing else.
    QPointer<EventsStore> self(this);
    const quint64 w = m_window;
    QList<EventDTO> found;
    for (qint64 p = page; p >= 0 && p <= last; p += step) {
        if (p != page)
            co_await restBetweenPages();
        if (!self || m_window != w)
            break;
        const QList<EventDTO> items = co_await m_source->page(pagePath(group, p));
        // What was found so far is returned incomplete; the callers test the window themselves
        // before they use it.
        if (!self || m_window != w)
            break;
        bool others = items.isEmpty();
        for (const EventDTO& e : items) {
            if (e.forDate == day)
                found.append(e);
            else
                others = true;
        }
        if (others)
            break;
    }
    co_return found;
}

QCoro::Task<> EventsStore::jump(QString day)
{
    if (!m_groupID || !DaySections::isWireDay(day))
        co_return;
    QPointer<EventsStore> self(this);
    const quint64 w = ++m_window;
    const QString group = *m_groupID;
    setLoading(true, w);
    bool anchored = false;
    std::exception_ptr failure;
    try {
        const qint64 page = co_await m_source->number(dayPath(group, day));
        if (!self || m_window != w)
            co_return;
        anchored = co_await anchor(page, group, w);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || m_window != w)
        co_return;
    if (failure)
        setError(describeCurrent(failure));
    else if (anchored)
        setFocusDate(day);
    setLoading(false, w);
}

// Looks for the page in two steps: by event id and, if that request fails, by the day, provided
// `day` is a wire day. The window is then anchored there as in a jump.
QCoro::Task<> EventsStore::focus(QString eventID, QString day)
{
    if (!m_groupID)
        co_return;
    QPointer<EventsStore> self(this);
    const quint64 w = ++m_window;
    const QString group = *m_groupID;
    setLoading(true, w);

    std::optional<qint64> page;
    std::exception_ptr failure;
    try {
        page = co_await m_source->number(eventPath(group, eventID));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || m_window != w)
        co_return;
    if (!page && DaySections::isWireDay(day)) {
        // The event's page is unknown: its day's page instead.
        try {
            page = co_await m_source->number(dayPath(group, day));
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self || m_window != w)
            co_return;
    }
    bool anchored = false;
    if (page) {
        // A page was found after all, so the failure of the first look-up is no longer reported.
        failure = nullptr;
        try {
            anchored = co_await anchor(*page, group, w);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self || m_window != w)
            co_return;
    }
    if (failure)
        setError(describeCurrent(failure));
    else if (anchored)
        setFocusEventID(eventID);
    setLoading(false, w);
}

void EventsStore::reloadForFilterChange()
{
    // clearFilters holds reloads back while it changes several filters. The task dropped below
    // does not stop the load: a QCoro coroutine starts at once and runs on without its handle.
    if (m_suppressReload || !m_groupID)
        return;
    // The load raises the window generation, so a reload it replaces drops its reply.
    load(*m_groupID);
}

void EventsStore::clearFilters()
{
    // Each server filter would start a load of its own; held back, they share the one at the end.
    // That one runs even if no filter was set, and its window comes in as a reset.
    m_suppressReload = true;
    setAccountFilter({});
    setUserFilter({});
    m_suppressReload = false;
    setTagFilter({});
    m_resetPending = true;
    reloadForFilterChange();
}

// ---------------------------------------------------------------- live changes

void EventsStore::journal(ResyncEdit edit)
{
    for (const auto& j : m_journals)
        j->push_back(edit);
}

void EventsStore::upsert(const EventDTO& event)
{
    // Noted first, whatever applyUpsert decides, because the pages a resync has already read may
    // still hold the event's old state.
    journal(ResyncEdit { event, {} });
    applyUpsert(event, true);
}

void EventsStore::remove(const QSet<QString>& ids)
{
    journal(ResyncEdit { std::nullopt, ids });
    applyRemove(ids, true);
}

bool EventsStore::passesServerFilters(const EventDTO& e) const
{
    return (m_accountFilter.isEmpty() || m_accountFilter.contains(e.transactionAccountId))
        && (m_userFilter.isEmpty() || m_userFilter.contains(e.userId));
}

// `counting` is true for a live notice and false in a resync's replay, where the service's count
// has just been taken. Depending on filters and bounds, the event is edited in place, added to the
// window, only counted, or taken out.
void EventsStore::applyUpsert(const EventDTO& event, bool counting)
{
    const std::optional<int> slot = slotOf(event.id);
    if (!passesServerFilters(event)) {
        // Outside the server's filters: a loaded event leaves, a new one is not counted.
        if (slot)
            applyRemove({ event.id }, counting);
        return;
    }
    // The same event again (a resync's replay of the notices it answered, or
    // a notice of an event the window already shows as it is) changes no row.
    if (slot && eventAt(*slot) == event)
        return;
    beginChange();
    if (slot) {
        // The order matters: bucketErase finds the bucket by the event's current day, so it runs
        // before the event is overwritten. An event moved from the 5th to the 7th then needs both
        // days refreshed.
        const QString oldDay = eventAt(*slot).forDate;
        bucketErase(*slot);
        mutableEvent(*slot) = event;
        ++m_eventsRevision;
        bucketInsert(*slot);
        refreshDays({ oldDay, event.forDate });
        endChange();
        return;
    }
    const bool empty = m_days.empty();
    // `m_days` runs from the oldest day to the newest. If it spans the 5th to the 20th and newer
    // pages are not loaded, an event of the 21st lies outside, while one of the 20th is added. For
    // an empty window nothing is outside.
    const bool newerPage = !empty && m_hasNewer && event.forDate > m_days.rbegin()->first;
    const bool olderPage = !empty && m_hasOlder && event.forDate < m_days.begin()->first;
    const bool outside = newerPage || olderPage;
    if (counting && outside && m_countMayLead) {
        // Whether the resync's count holds it already only the service knows.
        detach(m_recounts.request());
        endChange();
        return;
    }
    // An event counts once, however many notices name it (a save here is
    // heard from the editor and from the app's own change notice).
    if (counting && !m_countedOutside.contains(event.id)) {
        setLiveCount(m_totalCount + 1);
        if (outside)
            m_countedOutside.insert(event.id);
    }
    if (!outside)
        appendEvents({ event }); // else it belongs to a page the window does not hold
    endChange();
}

// Takes the ids out in two steps: first out of their buckets, so that the days are rebuilt without
// them, then out of storage. Ids that are not loaded affect only the count.
void EventsStore::applyRemove(const QSet<QString>& ids, bool counting)
{
    beginChange();
    QSet<QString> days;
    std::vector<int> leaving;
    for (const QString& id : ids) {
        if (const auto slot = slotOf(id)) {
            days.insert(eventAt(*slot).forDate);
            bucketErase(*slot);
            leaving.push_back(*slot);
        }
    }
    const auto loaded = qint64(leaving.size());
    qint64 countedOutside = 0;
    for (const QString& id : ids)
        countedOutside += m_countedOutside.remove(id) ? 1 : 0;
    if (counting) {
        // Under a server filter an id that is not loaded may not be counted at
        // all, unless a notice counted it here.
        const bool filtered = !m_accountFilter.isEmpty() || !m_userFilter.isEmpty();
        // Three ids of which one is loaded lower an unfiltered count by 3. Under a server filter
        // the same call lowers it by 1, or by 2 if a notice had counted another of them outside
        // the window.
        const qint64 lower = filtered ? loaded + countedOutside : ids.size();
        setLiveCount(m_totalCount - lower);
    }
    refreshDays(days);
    // Only now: the rows read their events until they are gone.
    for (int slot : leaving)
        dropSlot(slot);
    endChange();
    // May renumber the slots, so slot numbers taken before this call are void after it.
    compactIfSparse();
}

QCoro::Task<> EventsStore::resyncWindow()
{
    return m_resyncs.request();
}

QCoro::Task<> EventsStore::fetchWindowAgain()
{
    if (!m_groupID || m_highestLoadedPage < m_lowestLoadedPage)
        co_return;
    QPointer<EventsStore> self(this);
    const quint64 w = m_window;
    const quint64 pagings = m_pagings;
    const QString group = *m_groupID;
    const qint64 low = m_lowestLoadedPage;
    const qint64 high = m_highestLoadedPage;
    // A window that held the newest page takes in up to kResyncNewerPages
    // pages a burst added; beyond them it no longer holds the newest page,
    // and paging newer reaches the rest.
    const bool heldNewest = !m_hasNewer;
    qint64 newHigh = high;
    auto edits = std::make_shared<std::vector<ResyncEdit>>();
    // Registered before the first request goes out, so that no notice falls between the pages and
    // the replay.
    m_journals.push_back(edits);
    auto finish = [this, edits] { std::erase(m_journals, edits); };
    // Dropped when a load or an anchoring replaced the window, or paging moved
    // its bounds, while it ran.
    const auto current = [&] { return self && m_window == w && m_pagings == pagings; };

    QList<EventDTO> items;
    qint64 count = 0;
    std::exception_ptr failure;
    try {
        for (qint64 p = low; p <= high && current(); ++p) {
            if (p > low)
                co_await restBetweenPages();
            if (current())
                items.append(co_await m_source->page(pagePath(group, p)));
        }
        if (current())
            count = co_await m_source->number(countPath(group));
        // The store may be gone after any of the awaits above: nothing of it
        // is read unless `current` says it is still here.
        const qint64 last = current() ? lastPageFrom(count) : 0;
        // For a window of pages 4 to 6 that held the newest one, a last page of 5 draws the end
        // back to 5, and a later last page moves it up by at most kResyncNewerPages. A window that
        // did not hold the newest page keeps its end.
        if (current() && heldNewest)
            newHigh = std::max(low, std::min(last, high + kResyncNewerPages));
        for (qint64 p = high + 1; p <= newHigh && current(); ++p) {
            co_await restBetweenPages();
            if (current())
                items.append(co_await m_source->page(pagePath(group, p)));
        }
        // The days the pages cut at either edge are shown whole, as an
        // anchoring shows them: a burst's day cut by the last page taken in
        // would otherwise read as a part of itself.
        const bool newerBeyond = newHigh < last;
        const bool olderBeyond = low > 0;
        if (current())
            items = co_await withEdgeDays(std::move(items), group, low, newHigh, newerBeyond, olderBeyond, last);
    } catch (...) {
        failure = std::current_exception();
    }
    // `finish` reads a member of the store, so it waits for this test; after it the journal is
    // taken off whether the requests succeeded or failed.
    if (!self)
        co_return;
    finish();
    if (!current())
        co_return;
    if (failure) {
        setError(describeCurrent(failure));
        co_return;
    }
    beginChange();
    setServerCount(count);
    // Later notices may name events this count already holds; the flag makes applyUpsert ask for a
    // new count instead of adding one for events outside the window.
    m_countMayLead = true;
    m_highestLoadedPage = newHigh;
    // Called with `false` because the end is already settled at `newHigh`: pages beyond it were
    // not fetched and must show up as newer ones.
    followLastPage(false);
    replaceWindow(std::move(items), false);
    // What changed meanwhile goes on top, so a deleted event stays deleted.
    for (const auto& edit : *edits) {
        // Replayed in the order they came, since the last change to an event decides. The
        // service's count already stands, so nothing is counted.
        if (edit.upserted)
            applyUpsert(*edit.upserted, false);
        else
            applyRemove(edit.removed, false);
    }
    endChange();
}

QCoro::Task<> EventsStore::fetchCountAgain()
{
    if (!m_groupID)
        co_return;
    QPointer<EventsStore> self(this);
    const quint64 w = m_window;
    qint64 count = 0;
    try {
        count = co_await m_source->number(countPath(*m_groupID));
    } catch (...) {
        if (self && m_window == w)
            setError(describeCurrent(std::current_exception()));
        co_return;
    }
    if (!self || m_window != w)
        co_return;
    beginChange();
    // The bounds follow as for a live change: a window that held the newest page goes on holding
    // it.
    const bool heldNewest = !m_hasNewer;
    setServerCount(count);
    followLastPage(heldNewest);
    endChange();
}

// Only sends the request and lets its failure through to the caller; the row goes when remove() is
// called with the id or a new window comes without it.
QCoro::Task<> EventsStore::deleteEvent(QString id)
{
    co_await m_source->remove(QStringLiteral("/transactions/") + PathEncoding::id(id));
}

QCoro::Task<> EventsStore::replaceEvent(Json request)
{
    co_await m_source->write("PUT", QStringLiteral("/transactions"), std::move(request));
}

QCoro::Task<ReceiptScanBatchDTO> EventsStore::receiptBatch(QString scanID)
{
    co_return co_await m_source->receiptBatch(std::move(scanID));
}

QCoro::Task<ReceiptScanBatchDeleteResultDTO> EventsStore::deleteReceiptBatch(QString scanID)
{
    co_return co_await m_source->deleteReceiptBatch(std::move(scanID));
}

// Takes the group from the caller, not from the loaded window, and moves all ids in a single
// request. The rows do not change here.
QCoro::Task<> EventsStore::moveEvents(QString groupID, QStringList ids, QString accountID)
{
    Json body = Json::object();
    body["action"] = 2;
    Json list = Json::array();
    for (const QString& id : ids)
        list.push_back(id.toStdString());
    body["transactionIds"] = std::move(list);
    body["targetAccountId"] = accountID.toStdString();
    co_await m_source->write("POST",
        QStringLiteral("/groups/") + PathEncoding::id(groupID) + QStringLiteral("/transactions/bulkActions"),
        std::move(body));
}

// ---------------------------------------------------------------- look-ups

std::optional<int> EventsStore::slotOf(const QString& id) const
{
    auto it = m_index.constFind(id);
    if (it == m_index.constEnd())
        return std::nullopt;
    return *it;
}

// Null for an id that is not held. The pointer goes into a chunk and must not be kept over a
// change of the store.
const EventDTO* EventsStore::event(const QString& id) const
{
    const auto slot = slotOf(id);
    return slot ? &eventAt(*slot) : nullptr;
}

// Takes two steps: the slot gives chunk and offset, the chunk gives the event. The slot must be
// live, as a dropped one has chunk -1.
const EventDTO& EventsStore::eventAt(int slot) const
{
    const SlotPos& pos = m_slots[std::size_t(slot)];
    return m_chunks[std::size_t(pos.chunk)].at(pos.offset);
}

// The event's id must stay the same, and its day may change only between bucketErase and
// bucketInsert, or the index and the buckets would lead astray.
EventDTO& EventsStore::mutableEvent(int slot)
{
    const SlotPos& pos = m_slots[std::size_t(slot)];
    return m_chunks[std::size_t(pos.chunk)][pos.offset];
}

QList<EventDTO> EventsStore::loadedEvents() const
{
    QList<EventDTO> out;
    out.reserve(m_liveSlots);
    for (int s = 0; s < int(m_slots.size()); ++s) {
        if (isLive(s))
            out.append(eventAt(s));
    }
    return out;
}

std::optional<EventDTO> EventsStore::transferCounterpart(const EventDTO& e) const
{
    if (!e.isTransfer())
        return std::nullopt;
    // The two sides of a transfer share `createdOn` and name each other's accounts. For an event
    // of -20 on account A to account B, the match is booked on B and names A as its source; seen
    // from B the test is mirrored. Only loaded events are searched.
    const bool outgoing = e.amount < 0 && e.transferToAccountId;
    for (int s = 0; s < int(m_slots.size()); ++s) {
        if (!isLive(s))
            continue;
        const EventDTO& c = eventAt(s);
        if (c.id == e.id || c.createdOn != e.createdOn)
            continue;
        const bool matches = outgoing ? (std::optional<QString>(c.transactionAccountId) == e.transferToAccountId
                                 && c.transferFromAccountId == std::optional<QString>(e.transactionAccountId))
                                      : (std::optional<QString>(c.transactionAccountId) == e.transferFromAccountId
                                          && c.transferToAccountId == std::optional<QString>(e.transactionAccountId));
        if (matches)
            return c;
    }
    return std::nullopt;
}

// Row starts are a running sum, filled in only as far as asked. With sections of 2, 0 and 3 rows
// they are 0, 3 and 4, as each header takes a row too.
int EventsStore::sectionStart(int section) const
{
    if (int(m_rowStart.size()) != int(m_sections.size()))
        m_rowStart.resize(m_sections.size());
    for (int i = m_rowStartValid; i <= section; ++i)
        m_rowStart[std::size_t(i)]
            = i == 0 ? 0 : m_rowStart[std::size_t(i - 1)] + 1 + int(m_sections[std::size_t(i - 1)].rows.size());
    m_rowStartValid = std::max(m_rowStartValid, section + 1);
    return m_rowStart[std::size_t(section)];
}

// Starts before `fromSection` stay valid. A section put in or taken out passes its own index,
// while one that only changes its rows passes the next, since its own start does not move.
void EventsStore::invalidateRowStarts(int fromSection) const
{
    m_rowStartValid = std::min(m_rowStartValid, std::max(0, fromSection));
}

EventsStore::TableRow EventsStore::tableRow(int row) const
{
    if (row < 0 || row >= m_rowCount || m_sections.empty())
        return {};
    sectionStart(int(m_sections.size()) - 1);
    auto it = std::upper_bound(m_rowStart.begin(), m_rowStart.begin() + qsizetype(m_sections.size()), row);
    // With starts 0, 3 and 4, row 2 lies before the second start: section 0, offset 2, its second
    // row below the header. Row 3 hits a start exactly and is the header of section 1.
    const int k = int(it - m_rowStart.begin()) - 1;
    const int offset = row - m_rowStart[std::size_t(k)];
    if (offset == 0)
        return TableRow { TableRow::Kind::Header, k, -1 };
    const FeedRow& r = m_sections[std::size_t(k)].rows[std::size_t(offset - 1)];
    return TableRow { r.kind == FeedRow::Kind::Event ? TableRow::Kind::Event : TableRow::Kind::ReceiptTotal, k,
        r.slot };
}

QString EventsStore::rowID(int row) const
{
    const TableRow r = tableRow(row);
    switch (r.kind) {
    case TableRow::Kind::Header:
        return r.section >= 0 ? m_sections[std::size_t(r.section)].day : QString();
    case TableRow::Kind::Event:
        return eventAt(r.slot).id;
    case TableRow::Kind::ReceiptTotal:
        return kTotalPrefix + eventAt(r.slot).id;
    }
    return {};
}

std::optional<int> EventsStore::tableRowIndex(const QString& rowID) const
{
    // Undoes rowID for events and totals; a header is found through tableRowIndexOfDay. An event
    // that the tag filter hides has a slot but no row, and gives nothing.
    const bool total = rowID.startsWith(kTotalPrefix);
    const auto slot = slotOf(total ? rowID.mid(kTotalPrefix.size()) : rowID);
    if (!slot)
        return std::nullopt;
    const int k = findSection(eventAt(*slot).forDate);
    if (k < 0)
        return std::nullopt;
    const auto& rows = m_sections[std::size_t(k)].rows;
    const auto kind = total ? FeedRow::Kind::ReceiptTotal : FeedRow::Kind::Event;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].slot == *slot && rows[i].kind == kind)
            return sectionStart(k) + 1 + int(i);
    }
    return std::nullopt;
}

std::optional<int> EventsStore::tableRowIndexOfDay(const QString& day) const
{
    // The day's header, else that of the nearest earlier day shown.
    auto it = std::lower_bound(
        m_sections.begin(), m_sections.end(), day, [](const DaySection& s, const QString& d) { return s.day > d; });
    // With the days 20, 18 and 15 shown, the 17th leads to the 15th; a day before the 15th finds
    // nothing.
    if (it == m_sections.end())
        return std::nullopt;
    return sectionStart(int(it - m_sections.begin()));
}

std::optional<ReceiptRun> EventsStore::receiptRun(const QString& eventID) const
{
    const auto slot = slotOf(eventID);
    if (!slot || !eventAt(*slot).receiptScanId)
        return std::nullopt;
    const int k = findSection(eventAt(*slot).forDate);
    if (k < 0)
        return std::nullopt;
    // A section lists only what the tag filter lets through, so hidden events do not count towards
    // the run.
    const auto& events = m_sections[std::size_t(k)].events;
    const auto at = std::find(events.begin(), events.end(), *slot);
    if (at == events.end())
        return std::nullopt;
    const QString scan = *eventAt(*slot).receiptScanId;
    auto same = [&](int s) { return eventAt(s).receiptScanId == scan; };
    // Widens from the event in both directions while the scan stays the same; `last` ends one past
    // the run. A lone event is no run.
    auto first = at;
    while (first != events.begin() && same(*(first - 1)))
        --first;
    auto last = at + 1;
    while (last != events.end() && same(*last))
        ++last;
    if (last - first < 2)
        return std::nullopt;
    ReceiptRun run { scan, {} };
    for (auto i = first; i != last; ++i)
        run.eventIDs.append(eventAt(*i).id);
    return run;
}

// A run of three gives First, Inner and Last, and its total row Footer. For the last event the
// next row is the total, which `sameScan` does not take for an event.
std::optional<ReceiptEdge> EventsStore::receiptEdgeAt(int row) const
{
    const TableRow r = tableRow(row);
    switch (r.kind) {
    case TableRow::Kind::Header:
        return std::nullopt;
    case TableRow::Kind::ReceiptTotal:
        return ReceiptEdge::Footer;
    case TableRow::Kind::Event:
        break;
    }
    const std::optional<QString>& scan = eventAt(r.slot).receiptScanId;
    if (!scan)
        return std::nullopt;
    // A run's events are consecutive rows of their day, its total right after them.
    const std::vector<FeedRow>& rows = m_sections[std::size_t(r.section)].rows;
    const auto at = std::size_t(row - sectionStart(r.section) - 1);
    auto sameScan = [&](std::size_t i) {
        return rows[i].kind == FeedRow::Kind::Event && eventAt(rows[i].slot).receiptScanId == scan;
    };
    const bool before = at > 0 && sameScan(at - 1);
    const bool after = at + 1 < rows.size() && sameScan(at + 1);
    if (!before && !after)
        return std::nullopt;
    if (!before)
        return ReceiptEdge::First;
    return after ? ReceiptEdge::Inner : ReceiptEdge::Last;
}

// ---------------------------------------------------------------- storage

std::vector<int> EventsStore::addEvents(QList<EventDTO> events)
{
    // Stores the list as one new chunk and gives each event a slot, without filing it under a day:
    // the callers do that with bucketInsert. An id already held keeps its stored event, and the
    // first of two equal ids in the list wins.
    std::vector<int> slots;
    // Repeats of held ids (or within the list) are skipped.
    QSet<QString> seen;
    // This pass only looks, so that a list without repeats can move in whole.
    bool repeats = false;
    for (const auto& e : events) {
        if (m_index.contains(e.id) || seen.contains(e.id)) {
            repeats = true;
            break;
        }
        seen.insert(e.id);
    }
    if (repeats) {
        QList<EventDTO> kept;
        seen.clear();
        for (auto& e : events) {
            if (!m_index.contains(e.id) && !seen.contains(e.id)) {
                seen.insert(e.id);
                kept.append(std::move(e));
            }
        }
        events = std::move(kept);
    }
    if (events.isEmpty())
        return slots;
    const int chunk = int(m_chunks.size());
    m_chunks.push_back(std::move(events));
    const QList<EventDTO>& held = m_chunks.back();
    m_chunkLive.push_back(int(held.size()));
    slots.reserve(std::size_t(held.size()));
    for (int i = 0; i < int(held.size()); ++i) {
        const int slot = int(m_slots.size());
        m_slots.push_back(SlotPos { chunk, i });
        m_index.insert(held.at(i).id, slot);
        slots.push_back(slot);
    }
    m_liveSlots += int(held.size());
    return slots;
}

// Frees the event while its chunk keeps its length, so the offsets of the other slots still fit;
// the last event to leave takes the chunk's list with it. Dropping a slot twice does nothing.
void EventsStore::dropSlot(int slot)
{
    SlotPos& pos = m_slots[std::size_t(slot)];
    if (pos.chunk < 0)
        return;
    auto it = m_index.find(m_chunks[std::size_t(pos.chunk)].at(pos.offset).id);
    // The entry goes only if it still names this slot; one that leads to another slot stays.
    if (it != m_index.end() && *it == slot)
        m_index.erase(it);
    if (--m_chunkLive[std::size_t(pos.chunk)] == 0)
        m_chunks[std::size_t(pos.chunk)] = QList<EventDTO>();
    else
        m_chunks[std::size_t(pos.chunk)][pos.offset] = EventDTO();
    pos.chunk = -1;
    --m_liveSlots;
    ++m_eventsRevision;
}

void EventsStore::compactIfSparse()
{
    // With 3000 slots, 1800 live ones leave 1200 dead, fewer than the live, and nothing happens;
    // with 1400 live, the 1600 dead set off the pass.
    const int dead = int(m_slots.size()) - m_liveSlots;
    if (dead <= std::max(1024, m_liveSlots))
        return;
    // Renumber the live slots in order; sections and buckets keep their order.
    // A chunk whose events all live moves over as it is (a resync's window is
    // one such chunk, of thousands); the live events of the others are moved
    // into new chunks, those of neighbouring chunks together.
    std::vector<int> renumber(m_slots.size(), -1);
    std::vector<QList<EventDTO>> chunks;
    std::vector<int> chunkLive;
    std::vector<SlotPos> slots;
    slots.reserve(std::size_t(m_liveSlots));
    QList<EventDTO> gathered;
    const auto closeGathered = [&] {
        if (gathered.isEmpty())
            return;
        chunkLive.push_back(int(gathered.size()));
        chunks.push_back(std::exchange(gathered, {}));
    };
    // An emptied chunk has 0 live events and an empty list, so without the test for more than 0 it
    // would pass for a whole one.
    std::vector<char> whole(m_chunks.size());
    for (std::size_t c = 0; c < m_chunks.size(); ++c)
        whole[c] = m_chunkLive[c] > 0 && m_chunkLive[c] == int(m_chunks[c].size());
    for (int s = 0; s < int(m_slots.size()); ++s) {
        if (!isLive(s))
            continue;
        const SlotPos pos = m_slots[std::size_t(s)];
        auto& chunk = m_chunks[std::size_t(pos.chunk)];
        if (whole[std::size_t(pos.chunk)]) {
            // A whole chunk's slots follow one another from its first event.
            if (pos.offset == 0) {
                // The gathered events were promised the next chunk number, so they must take it
                // before this chunk is added.
                closeGathered();
                chunkLive.push_back(m_chunkLive[std::size_t(pos.chunk)]);
                chunks.push_back(std::move(chunk));
            }
            renumber[std::size_t(s)] = int(slots.size());
            slots.push_back(SlotPos { int(chunks.size()) - 1, pos.offset });
        } else {
            renumber[std::size_t(s)] = int(slots.size());
            slots.push_back(SlotPos { int(chunks.size()), int(gathered.size()) });
            gathered.append(std::move(chunk[pos.offset]));
        }
    }
    closeGathered();
    m_chunks = std::move(chunks);
    m_chunkLive = std::move(chunkLive);
    m_slots = std::move(slots);
    for (auto it = m_index.begin(); it != m_index.end();) {
        const int slot = renumber[std::size_t(*it)];
        if (slot < 0) {
            it = m_index.erase(it);
        } else {
            *it = slot;
            ++it;
        }
    }
    // Slots keep their relative order, so ties in the buckets stay as bucketInsert resolved them.
    // No row changes, and no signal is sent.
    for (auto& [day, bucket] : m_days) {
        for (int& s : bucket)
            s = renumber[std::size_t(s)];
    }
    for (auto& section : m_sections) {
        for (int& s : section.events)
            s = renumber[std::size_t(s)];
        for (auto& r : section.rows)
            r.slot = renumber[std::size_t(r.slot)];
    }
}

void EventsStore::bucketInsert(int slot)
{
    Bucket& bucket = m_days[eventAt(slot).forDate];
    // Newest `createdOn` first; equal ones in arrival (slot) order.
    auto before = [this](int a, int b) {
        const QString& ca = eventAt(a).createdOn;
        const QString& cb = eventAt(b).createdOn;
        return ca != cb ? ca > cb : a < b;
    };
    // With events of 10:00 (slot 4) and 09:00 (slot 2) held, slot 7 with 09:00 goes last: on equal
    // times the lower slot comes first.
    bucket.insert(std::upper_bound(bucket.begin(), bucket.end(), slot, before), slot);
}

// Must run while the event still carries the day it was filed under. An emptied bucket goes, so
// that the ends of `m_days` are days with events, as applyUpsert expects.
void EventsStore::bucketErase(int slot)
{
    auto it = m_days.find(eventAt(slot).forDate);
    if (it == m_days.end())
        return;
    std::erase(it->second, slot);
    if (it->second.empty())
        m_days.erase(it);
}

bool EventsStore::passesTagFilter(int slot) const
{
    if (m_tagFilter.isEmpty())
        return true;
    const auto& tags = eventAt(slot).tags;
    return std::any_of(tags.begin(), tags.end(), [this](const QString& t) { return m_tagFilter.contains(t); });
}

// ---------------------------------------------------------------- sections

void EventsStore::beginChange()
{
    // Changes nest, and only the outermost sends the window signals. Each call needs its
    // endChange, or the window would not be announced again.
    if (m_changeDepth++ == 0) {
        m_rowsTouched = false;
        Q_EMIT windowAboutToChange();
    }
}

void EventsStore::endChange()
{
    if (--m_changeDepth > 0)
        return;
    // `sectionsChanged` needs a touched row, while `windowChanged` follows each outermost change,
    // for instance one that moved only the count.
    if (m_rowsTouched)
        Q_EMIT sectionsChanged();
    Q_EMIT windowChanged();
    scheduleOlderSearch();
}

bool EventsStore::emptyDaysActive() const
{
    // While newer pages are not loaded, a day without events here may have some on the service, so
    // it is not shown as empty.
    return m_showEmptyDays && !m_hasNewer;
}

// Today, or the newest day with visible events if that lies ahead: with today the 10th and an
// event on the 12th, the 12th.
QString EventsStore::fillUpperDay() const
{
    const QString today = m_today().toString(QStringLiteral("yyyy-MM-dd"));
    for (const auto& s : m_sections) {
        if (!s.events.empty())
            return std::max(today, s.day);
    }
    return today;
}

std::vector<int> EventsStore::visibleEvents(const QString& day) const
{
    std::vector<int> out;
    auto it = m_days.find(day);
    if (it == m_days.end())
        return out;
    out.reserve(it->second.size());
    for (int s : it->second) {
        if (passesTagFilter(s))
            out.push_back(s);
    }
    return out;
}

// Events a, b, c and d, where b and c share a scan and d has another, give the rows a, b, c,
// total, d. The total keeps the slot of c, the last event of its run.
std::vector<EventsStore::FeedRow> EventsStore::rowsFor(const std::vector<int>& events) const
{
    std::vector<FeedRow> rows;
    rows.reserve(events.size());
    std::size_t i = 0;
    while (i < events.size()) {
        const auto& scan = eventAt(events[i]).receiptScanId;
        std::size_t j = i + 1;
        if (scan) {
            while (j < events.size() && eventAt(events[j]).receiptScanId == scan)
                ++j;
        }
        for (std::size_t k = i; k < j; ++k)
            rows.push_back(FeedRow { FeedRow::Kind::Event, events[k] });
        if (j - i >= 2)
            rows.push_back(FeedRow { FeedRow::Kind::ReceiptTotal, events[j - 1] });
        i = j;
    }
    return rows;
}

// Sections are sorted newest first, hence the reversed comparison. An absent day gives -1, where
// insertionPoint gives the place it would take.
int EventsStore::findSection(const QString& day) const
{
    auto it = std::lower_bound(
        m_sections.begin(), m_sections.end(), day, [](const DaySection& s, const QString& d) { return s.day > d; });
    return it != m_sections.end() && it->day == day ? int(it - m_sections.begin()) : -1;
}

int EventsStore::insertionPoint(const QString& day) const
{
    auto it = std::lower_bound(
        m_sections.begin(), m_sections.end(), day, [](const DaySection& s, const QString& d) { return s.day > d; });
    return int(it - m_sections.begin());
}

// After a new window the same event has another slot, so the ids decide. Both slots must still be
// readable, which is why replaceWindow lets the old ones go only after the rebuild.
bool EventsStore::sameRow(const FeedRow& a, const FeedRow& b) const
{
    return a.kind == b.kind && (a.slot == b.slot || eventAt(a.slot).id == eventAt(b.slot).id);
}

void EventsStore::insertSection(int index, DaySection section)
{
    // Taken before the section goes in, while the starts still describe the rows as the listeners
    // know them.
    const int first = index < int(m_sections.size()) ? sectionStart(index) : m_rowCount;
    const int count = 1 + int(section.rows.size());
    Q_EMIT rowsAboutToBeInserted(first, first + count - 1);
    m_visibleCount += int(section.events.size());
    m_sections.insert(m_sections.begin() + index, std::move(section));
    m_rowCount += count;
    invalidateRowStarts(index);
    m_rowsTouched = true;
    Q_EMIT rowsInserted();
}

void EventsStore::eraseSection(int index)
{
    eraseSections(index, 1);
}

// Takes `count` neighbouring sections, at least one, out in a single removal: one header each plus
// their rows. The sums come before the erase, since they read the sections.
void EventsStore::eraseSections(int index, int count)
{
    const int first = sectionStart(index);
    int rows = 0;
    int events = 0;
    for (int k = index; k < index + count; ++k) {
        rows += 1 + int(m_sections[std::size_t(k)].rows.size());
        events += int(m_sections[std::size_t(k)].events.size());
    }
    Q_EMIT rowsAboutToBeRemoved(first, first + rows - 1);
    m_visibleCount -= events;
    m_sections.erase(m_sections.begin() + index, m_sections.begin() + index + count);
    m_rowCount -= rows;
    invalidateRowStarts(index);
    m_rowsTouched = true;
    Q_EMIT rowsRemoved();
}

// `signalAlways` is for events edited in place: their slot is the same before and after, so no
// comparison here would show the change.
void EventsStore::updateSection(int index, std::vector<int> events, std::vector<FeedRow> rows, bool signalAlways)
{
    DaySection& section = m_sections[std::size_t(index)];
    const std::vector<FeedRow>& old = section.rows;
    // Rows kept at both ends; the middle is removed and inserted anew.
    std::size_t prefix = 0;
    // Old rows a, b, c, d and new rows a, x, d give a prefix of 1 and a suffix of 1, so b and c go
    // and x comes in.
    while (prefix < old.size() && prefix < rows.size() && sameRow(old[prefix], rows[prefix]))
        ++prefix;
    // Bounded by what the prefix left over, so no row is counted at both ends.
    std::size_t suffix = 0;
    while (suffix < old.size() - prefix && suffix < rows.size() - prefix
        && sameRow(old[old.size() - 1 - suffix], rows[rows.size() - 1 - suffix]))
        ++suffix;
    const int start = sectionStart(index);
    const int removed = int(old.size() - prefix - suffix);
    const int added = int(rows.size() - prefix - suffix);
    bool changed = signalAlways || removed > 0 || added > 0;
    if (!changed) {
        // With nothing removed or added, both lists have the same length and pair up by index;
        // only pairs with different slots need their contents compared.
        for (std::size_t i = 0; i < old.size(); ++i) {
            if (old[i].slot != rows[i].slot && !(eventAt(old[i].slot) == eventAt(rows[i].slot))) {
                changed = true;
                break;
            }
        }
    }
    if (removed > 0) {
        // The header takes the start row: for a day at row 10 with one row kept in front, the
        // removal begins at row 12.
        const int first = start + 1 + int(prefix);
        Q_EMIT rowsAboutToBeRemoved(first, first + removed - 1);
        section.rows.erase(
            section.rows.begin() + qsizetype(prefix), section.rows.begin() + qsizetype(prefix) + removed);
        m_rowCount -= removed;
        invalidateRowStarts(index + 1);
        Q_EMIT rowsRemoved();
    }
    if (added > 0) {
        const int first = start + 1 + int(prefix);
        Q_EMIT rowsAboutToBeInserted(first, first + added - 1);
        section.rows.insert(section.rows.begin() + qsizetype(prefix), rows.begin() + qsizetype(prefix),
            rows.begin() + qsizetype(prefix) + added);
        m_rowCount += added;
        invalidateRowStarts(index + 1);
        Q_EMIT rowsInserted();
    }
    // Kept rows now refer to the new slots.
    section.rows = std::move(rows);
    m_visibleCount += int(events.size()) - int(section.events.size());
    section.events = std::move(events);
    if (changed) {
        m_rowsTouched = true;
        Q_EMIT rowsChanged(start, start + int(section.rows.size()));
    }
}

// Derives one day again from its bucket: the section is updated, inserted, or removed when nothing
// visible is left. While empty days show, an emptied section stays, and syncFillers decides
// whether its day is still in range.
void EventsStore::refreshDay(const QString& day)
{
    std::vector<int> events = visibleEvents(day);
    const int index = findSection(day);
    if (index >= 0) {
        if (events.empty() && !emptyDaysActive()) {
            eraseSection(index);
        } else {
            std::vector<FeedRow> rows = rowsFor(events);
            updateSection(index, std::move(events), std::move(rows), true);
        }
    } else if (!events.empty()) {
        std::vector<FeedRow> rows = rowsFor(events);
        insertSection(insertionPoint(day), DaySection { day, std::move(events), std::move(rows) });
    }
}

void EventsStore::refreshDays(const QSet<QString>& days)
{
    if (days.isEmpty())
        return;
    // The days can come in any order, as each finds its own place. Fillers follow once, after the
    // last, when the range of days is settled.
    beginChange();
    for (const QString& day : days)
        refreshDay(day);
    if (emptyDaysActive())
        syncFillers();
    endChange();
}

// Brings the empty sections in line with the range from the oldest day with visible events to
// fillUpperDay. With fillers off, `wanted` stays empty and the walk takes out all empty sections.
void EventsStore::syncFillers()
{
    QStringList wanted;
    if (emptyDaysActive()) {
        for (auto it = m_sections.rbegin(); it != m_sections.rend(); ++it) {
            if (!it->events.empty()) {
                wanted = DaySections::daysBetween(fillUpperDay(), it->day);
                break;
            }
        }
    }
    // Walk both newest first: empty sections follow `wanted`, others stay.
    int i = 0;
    qsizetype j = 0;
    while (i < int(m_sections.size()) || j < wanted.size()) {
        // With the 5th and the 2nd shown and the 5th to the 2nd wanted, the 5th matches, the 4th
        // and 3rd are put in before the 2nd, and the 2nd matches in turn.
        if (j < wanted.size() && (i == int(m_sections.size()) || wanted[j] > m_sections[std::size_t(i)].day)) {
            insertSection(i, DaySection { wanted[j], {}, {} });
            ++i;
            ++j;
        } else if (j < wanted.size() && wanted[j] == m_sections[std::size_t(i)].day) {
            ++i;
            ++j;
        } else if (m_sections[std::size_t(i)].events.empty()) {
            // `i` stays, as the next section moves into this place.
            eraseSection(i);
        } else {
            ++i;
        }
    }
}

std::vector<int> EventsStore::appendEvents(QList<EventDTO> events)
{
    std::vector<int> slots = addEvents(std::move(events));
    QSet<QString> days;
    for (int s : slots) {
        bucketInsert(s);
        days.insert(eventAt(s).forDate);
    }
    refreshDays(days);
    return slots;
}

std::vector<EventsStore::DaySection> EventsStore::desiredSections() const
{
    std::vector<DaySection> out;
    out.reserve(m_days.size());
    // The buckets run oldest first and the sections newest first. Days the tag filter empties are
    // left out; fillers come later, from syncFillers.
    for (auto it = m_days.rbegin(); it != m_days.rend(); ++it) {
        std::vector<int> events = visibleEvents(it->first);
        if (events.empty())
            continue;
        std::vector<FeedRow> rows = rowsFor(events);
        out.push_back(DaySection { it->first, std::move(events), std::move(rows) });
    }
    return out;
}

void EventsStore::reconcile(std::vector<DaySection> desired, bool compareContents)
{
    int i = 0;
    std::size_t j = 0;
    const auto unwanted = [&](int k) {
        return k < int(m_sections.size()) && (j == desired.size() || m_sections[std::size_t(k)].day > desired[j].day);
    };
    // With 20, 19, 18, 15 shown and 18, 16 desired, 20 and 19 go in one removal, 18 is updated, 16
    // is inserted and 15 removed. Fillers are not among the desired days either; syncFillers puts
    // them back.
    while (i < int(m_sections.size()) || j < desired.size()) {
        if (unwanted(i)) {
            // A run of days the window no longer holds goes in one removal:
            // the table passes over all its rows for each.
            int run = 1;
            while (unwanted(i + run))
                ++run;
            eraseSections(i, run);
        } else if (i == int(m_sections.size()) || desired[j].day > m_sections[std::size_t(i)].day) {
            insertSection(i, std::move(desired[j]));
            ++i;
            ++j;
        } else {
            updateSection(i, std::move(desired[j].events), std::move(desired[j].rows), !compareContents);
            ++i;
            ++j;
        }
    }
}

void EventsStore::rebuildAll(bool reset)
{
    beginChange();
    std::vector<DaySection> desired = desiredSections();
    // A window that shares no day with the one shown (a jump far away) comes
    // in as one reset: taking hundreds of days out one by one would cost the
    // table a pass over all its rows for each.
    if (!reset && !m_sections.empty() && !sharesADay(desired))
        reset = true;
    if (reset) {
        Q_EMIT aboutToReset();
        m_sections = std::move(desired);
        // insertSection and its like normally keep these counts up; a reset replaces the sections
        // without them, so the counts are summed anew.
        m_visibleCount = 0;
        m_rowCount = 0;
        for (const auto& s : m_sections) {
            m_visibleCount += int(s.events.size());
            m_rowCount += 1 + int(s.rows.size());
        }
        invalidateRowStarts(0);
        if (emptyDaysActive()) {
            // Fillers are added before anyone reads the reset rows.
            QSignalBlocker quiet(this);
            syncFillers();
        }
        m_rowsTouched = true;
        Q_EMIT resetDone();
    } else {
        reconcile(std::move(desired), true);
        if (emptyDaysActive())
            syncFillers();
    }
    endChange();
}

bool EventsStore::sharesADay(const std::vector<DaySection>& other) const
{
    // Both newest first.
    auto a = m_sections.begin();
    auto b = other.begin();
    while (a != m_sections.end() && b != other.end()) {
        if (a->day == b->day)
            return true;
        if (a->day > b->day)
            ++a;
        else
            ++b;
    }
    return false;
}

void EventsStore::replaceWindow(QList<EventDTO> events, bool reset)
{
    beginChange();
    std::vector<int> old;
    old.reserve(std::size_t(m_liveSlots));
    for (int s = 0; s < int(m_slots.size()); ++s) {
        if (isLive(s))
            old.push_back(s);
    }
    // The new events get slots of their own; the old ones stay readable until
    // the rows have moved over.
    Released released;
    // With index and buckets emptied, an event held before is no repeat for addEvents: it gets a
    // new slot, and its old one serves only the comparison of rows.
    released.index = std::exchange(m_index, {});
    m_days.clear();
    const std::size_t firstNew = m_chunks.size();
    for (int s : addEvents(std::move(events)))
        bucketInsert(s);
    rebuildAll(reset);
    // Every old event leaves, so the chunks before the new one go whole.
    for (std::size_t c = 0; c < firstNew; ++c) {
        // An empty list stays in the place of the chunk, since the slots of the new events name
        // their chunk by its number.
        released.chunks.push_back(std::exchange(m_chunks[c], {}));
        m_chunkLive[c] = 0;
    }
    for (int s : old)
        m_slots[std::size_t(s)].chunk = -1;
    // addEvents has already counted the new events: 200 old and 250 new made 450, and 250 remain.
    m_liveSlots -= int(old.size());
    if (!old.empty())
        ++m_eventsRevision;
    freeReleased(std::move(released), qsizetype(old.size()));
    m_resetPending = false;
    endChange();
    // The old slots are dead entries by now; they are cleared out once enough of them have
    // gathered.
    compactIfSparse();
}

} // namespace pennafor
