/*
 * Fetches an item's report and its events from the API and keeps them as the state a view reads
 * between change signals. A load takes a new number from its counter, sets the flags, emits and
 * detaches a coroutine, which compares that number after its await before it stores a reply. The
 * feed is read from its last page down to page 0 and turned round, while search results run from
 * page 0 upwards. Both fill the same event list and paging flags, so the feed is parked while a
 * search holds them. Grouping by day and dropping duplicates are static functions without state.
 */
#include "core/info/ItemInfoStore.h"

#include "core/DetachedTask.h"
#include "core/TextRules.h"
#include "core/api/APIClient.h"
#include "core/api/PathEncoding.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <algorithm>

namespace pennafor {

namespace {

// Feed pages run from the oldest events to the newest, so a page is turned round before it joins a
// newest-first list. The parameter is a copy, which leaves the caller's list as it was.
QList<EventDTO> reversed(QList<EventDTO> list)
{
    std::reverse(list.begin(), list.end());
    return list;
}

} // namespace

ItemInfoStore::ItemInfoStore(APIClient& api, InfoTarget target, GroupSource group, QObject* parent)
    : QObject(parent)
    , m_api(api)
    , m_target(std::move(target))
    , m_group(std::move(group))
{
    // The context object ties the timer to the store: once that object is destroyed the action,
    // which captures the store, no longer runs.
    m_delay = [](std::chrono::milliseconds wait, QObject* context, std::function<void()> action) {
        QTimer::singleShot(wait, context, std::move(action));
    };
    // Used for pages of search results only; feed pages call freshRows directly, whatever setMerge
    // has put here.
    m_merge = &ItemInfoStore::freshRows;
    // Asked again on each range() call, so a report loaded after midnight covers the new day.
    m_today = [] { return QDate::currentDate(); };
}

// ---- Paths

QString ItemInfoStore::infoPath(
    const InfoTarget& target, const QString& groupID, const InfoPeriods::Range& range, ReportMeasure measure)
{
    const QString base = QStringLiteral("/groups/") + PathEncoding::id(groupID) + QStringLiteral("/reporting/");
    const QString window = QStringLiteral("from=") + PathEncoding::queryValue(range.from) + QStringLiteral("&to=")
        + PathEncoding::queryValue(range.to) + QStringLiteral("&measure=") + enumRawText(measure);
    switch (target.kind) {
    case InfoTarget::Kind::Account:
        return base + QStringLiteral("accounts/") + PathEncoding::id(target.id) + QStringLiteral("/info?") + window;
    case InfoTarget::Kind::Tag:
        return base + QStringLiteral("tags/") + PathEncoding::id(target.id) + QStringLiteral("/info?") + window;
    case InfoTarget::Kind::Event:
        break;
    }
    // An event's id travels as a query parameter instead of a path segment, hence the other
    // encoding, and the window follows with an ampersand because the query has already begun.
    return base + QStringLiteral("events/info?subject=") + PathEncoding::queryValue(target.id) + u'&' + window;
}

// The prefix is a question mark where the filter opens the query, as in countPath, and an
// ampersand where other parameters stand before it.
QString ItemInfoStore::filter(const QString& prefix) const
{
    const QStringList one { m_target.id };
    if (m_target.kind == InfoTarget::Kind::Account)
        return APIClient::filterQuery(one, {}, {}, prefix);
    return APIClient::filterQuery({}, {}, one, prefix);
}

QString ItemInfoStore::countPath(const QString& groupID) const
{
    return QStringLiteral("/groups/") + PathEncoding::id(groupID) + QStringLiteral("/transactions/count")
        + filter(QStringLiteral("?"));
}

QString ItemInfoStore::pagePath(const QString& groupID, qint64 page) const
{
    return QStringLiteral("/groups/") + PathEncoding::id(groupID) + QStringLiteral("/transactions/paged?pageIndex=")
        + QString::number(page) + QStringLiteral("&pageSize=") + QString::number(kPageSize)
        + filter(QStringLiteral("&"));
}

QString ItemInfoStore::searchPath(const QString& groupID, const QString& query, qint64 page) const
{
    QString path = QStringLiteral("/groups/") + PathEncoding::id(groupID)
        + QStringLiteral("/transactions/search?query=") + PathEncoding::queryValue(query) + QStringLiteral("&limit=")
        + QString::number(kPageSize) + filter(QStringLiteral("&"));
    // Page 0 goes out without an index, so the parameter first appears with the second page of
    // results.
    if (page >= 1)
        path += QStringLiteral("&pageIndex=") + QString::number(page);
    return path;
}

// ---- The info report

InfoPeriods::Range ItemInfoStore::range() const
{
    return InfoPeriods::range(m_period, m_today());
}

void ItemInfoStore::setPeriod(InfoPeriod period)
{
    if (period == m_period)
        return;
    m_period = period;
    loadInfo();
}

void ItemInfoStore::setMeasure(ReportMeasure measure)
{
    if (measure == m_measure)
        return;
    m_measure = measure;
    loadInfo();
}

void ItemInfoStore::loadInfo()
{
    const auto group = m_group();
    if (!group)
        return;
    // Raised before the path is built, so an older reply is dropped even when building this path
    // fails. The previous report stays in m_info while the new one loads.
    const quint64 generation = ++m_infoGeneration;
    m_loading = true;
    m_loadFailed = false;
    Q_EMIT infoChanged();
    QString path;
    // The path is built here rather than in the coroutine, so an exception from it becomes an
    // ordinary failed load and does not reach the caller.
    try {
        path = infoPath(m_target, *group, range(), m_measure);
    } catch (const std::exception&) {
        m_loading = false;
        m_loadFailed = true;
        Q_EMIT infoChanged();
        return;
    }
    detach(runInfo(generation, path));
}

QCoro::Task<> ItemInfoStore::runInfo(quint64 generation, QString path)
{
    // The coroutine can outlive the store, so after an await this guard is tested before any
    // member is touched.
    QPointer<ItemInfoStore> self(this);
    APIClient& api = m_api;
    std::optional<InfoReportDTO> report;
    try {
        report = co_await api.get<InfoReportDTO>(path);
    } catch (const std::exception&) {
        // The facts column words the failure; the error text is not kept.
    }
    // A newer load, or the sheet closing, makes this answer nobody's.
    if (!self || generation != m_infoGeneration)
        co_return;
    if (report)
        m_info = std::move(report);
    else
        m_loadFailed = true;
    m_loading = false;
    Q_EMIT infoChanged();
}

// ---- The event list

void ItemInfoStore::loadList()
{
    if (!hasList())
        return;
    const auto group = m_group();
    if (!group)
        return;
    m_listLoading = true;
    m_listFailed = false;
    // An older page still on its way belongs to the list being replaced and must not be appended
    // to the new one.
    retirePages();
    const quint64 generation = ++m_listGeneration;
    Q_EMIT listChanged();
    detach(runList(generation, *group));
}

QCoro::Task<> ItemInfoStore::runList(quint64 generation, QString groupID)
{
    QPointer<ItemInfoStore> self(this);
    APIClient& api = m_api;
    std::optional<qint64> count;
    std::optional<PageDTO<EventDTO>> page;
    qint64 last = 0;
    qint64 pages = 0;
    try {
        // The count comes first because the index of the newest page is worked out from it.
        count = co_await api.get<qint64>(countPath(groupID));
        // Building the next path reads the target, so the store must still exist at this point.
        if (!self)
            co_return;
        // Rounds up: 120 events give (120 + 49) / 50 = 3 pages, so the newest is page 2 and holds
        // 20 events. With no events pages is 0, and page 0 is still requested.
        pages = (*count + kPageSize - 1) / kPageSize;
        last = std::max<qint64>(pages - 1, 0);
        page = co_await api.get<PageDTO<EventDTO>>(pagePath(groupID, last));
    } catch (const std::exception&) { }
    if (!self || generation != m_listGeneration)
        co_return;
    // A count without its page is a failure too, since neither is of use alone.
    const bool ok = count && page;
    QList<EventDTO> events = ok ? reversed(page->items) : QList<EventDTO> {};
    if (m_searching) {
        // A search started meanwhile: the feed goes where the search keeps the list.
        if (ok)
            m_parked = Parked { events, *count, pages - 1 > 0, false };
        Q_EMIT listChanged();
        co_return;
    }
    if (ok) {
        m_lowestPage = last;
        m_total = *count;
        m_events = std::move(events);
        // Older pages remain unless the newest page is also page 0: 50 events give one page and
        // false, 51 give two and true.
        m_hasMore = pages - 1 > 0;
    } else {
        m_listFailed = true;
        m_events.clear();
        m_hasMore = false;
    }
    m_listLoading = false;
    Q_EMIT listChanged();
}

void ItemInfoStore::loadMore()
{
    // One page at a time. m_hasMore is not consulted here: a failed page clears it but leaves the
    // page position alone, so calling again asks for the same page.
    if (!hasList() || m_loadingMore)
        return;
    const auto group = m_group();
    if (!group)
        return;
    if (m_searching) {
        // Zero until the first results arrive, and again once retirePages has run, so there is
        // nothing to continue from.
        if (m_resultPages < 1)
            return;
        m_loadingMore = true;
        m_moreFailed = false;
        const quint64 generation = ++m_moreGeneration;
        Q_EMIT listChanged();
        // Uses the query that produced the listed results, not the field's current text, which may
        // have changed since. m_resultPages is the next index because pages count from 0.
        detach(runResultsPage(generation, *group, m_resultQuery, m_resultPages));
        return;
    }
    // Page 0 holds the oldest events, so nothing lies below it.
    if (m_lowestPage < 1)
        return;
    m_loadingMore = true;
    m_moreFailed = false;
    const quint64 generation = ++m_moreGeneration;
    Q_EMIT listChanged();
    detach(runFeedPage(generation, *group, m_lowestPage - 1));
}

QCoro::Task<> ItemInfoStore::runFeedPage(quint64 generation, QString groupID, qint64 page)
{
    QPointer<ItemInfoStore> self(this);
    APIClient& api = m_api;
    std::optional<PageDTO<EventDTO>> reply;
    try {
        reply = co_await api.get<PageDTO<EventDTO>>(pagePath(groupID, page));
    } catch (const std::exception&) { }
    if (!self || generation != m_moreGeneration)
        co_return;
    if (reply) {
        // Moves only on success. With 120 events the pages go 2, 1, 0, and m_hasMore turns false
        // after page 0.
        m_lowestPage = page;
        // Pages move when events come and go between requests: an event already listed is not listed twice.
        m_events.append(freshRows(reversed(reply->items), m_events));
        m_hasMore = page > 0;
    } else {
        m_hasMore = false;
        m_moreFailed = true;
    }
    m_loadingMore = false;
    Q_EMIT listChanged();
}

QCoro::Task<> ItemInfoStore::runResultsPage(quint64 generation, QString groupID, QString query, qint64 page)
{
    QPointer<ItemInfoStore> self(this);
    APIClient& api = m_api;
    std::optional<QList<EventDTO>> reply;
    try {
        reply = co_await api.get<QList<EventDTO>>(searchPath(groupID, query, page));
    } catch (const std::exception&) { }
    if (!self || generation != m_moreGeneration)
        co_return;
    if (reply) {
        const QList<EventDTO> fresh = m_merge(*reply, m_events);
        m_events.append(fresh);
        m_resultPages = page + 1;
        // The raw reply size is compared, before duplicates are dropped: 50 rows with 3 already
        // listed still mean another page may follow. A full page with nothing new ends the paging,
        // so it cannot go on repeating known rows.
        m_hasMore = reply->size() == kPageSize && !fresh.isEmpty();
    } else {
        m_hasMore = false;
        m_moreFailed = true;
    }
    m_loadingMore = false;
    Q_EMIT listChanged();
}

// Disowns the page request in flight. Its coroutine will see a different generation and return
// before resetting m_loadingMore, so the flag has to be cleared here.
void ItemInfoStore::retirePages()
{
    ++m_moreGeneration;
    m_loadingMore = false;
    m_moreFailed = false;
    m_resultPages = 0;
}

void ItemInfoStore::setQuery(const QString& query)
{
    m_query = query;
    scheduleSearch();
}

void ItemInfoStore::retryList()
{
    // A retried search goes through the delay again and reads the current text, so m_listFailed
    // stays set until the timer fires.
    if (m_searching)
        scheduleSearch();
    else
        loadList();
}

// The timer is not stopped: its action finds another generation and returns. The report and the
// first list load have their own counters and still complete.
void ItemInfoStore::cancelPending()
{
    ++m_searchGeneration;
    ++m_moreGeneration;
}

void ItemInfoStore::scheduleSearch()
{
    // Raised for every change of text, even one too short to search, so an earlier timer or reply
    // is outdated. Typing three letters within 300 ms sends one request, for the last text.
    const quint64 generation = ++m_searchGeneration;
    const QString q = TextRules::trimHorizontal(m_query);
    // Characters as the user sees them: a lone emoji or a letter with its
    // mark is one, whatever its UTF-16 length.
    if (TextRules::characterCount(q) < 2) {
        if (m_parked) {
            // Must run before the parked values are restored, because it clears m_moreFailed.
            retirePages();
            m_events = std::move(m_parked->events);
            m_total = m_parked->total;
            m_hasMore = m_parked->hasMore;
            m_moreFailed = m_parked->moreFailed;
            m_parked.reset();
            ++m_listRun;
        }
        m_searching = false;
        m_listFailed = false;
        Q_EMIT listChanged();
        return;
    }
    m_delay(kSearchDelay, this, [this, generation, q] {
        if (generation != m_searchGeneration)
            return;
        const auto group = m_group();
        if (!group)
            return;
        // Parks only when entering search; a second search would otherwise overwrite the feed with
        // results. A page in flight is retired below and so still has to be fetched, which is why
        // m_loadingMore counts as more: during a retry after a failed page m_hasMore is false.
        if (!m_searching)
            m_parked = Parked { m_events, m_total, m_hasMore || m_loadingMore, m_moreFailed };
        m_searching = true;
        m_listLoading = true;
        m_listFailed = false;
        m_hasMore = false;
        retirePages();
        Q_EMIT listChanged();
        detach(runSearch(generation, *group, q));
    });
}

QCoro::Task<> ItemInfoStore::runSearch(quint64 generation, QString groupID, QString query)
{
    QPointer<ItemInfoStore> self(this);
    APIClient& api = m_api;
    std::optional<QList<EventDTO>> reply;
    try {
        reply = co_await api.get<QList<EventDTO>>(searchPath(groupID, query, 0));
    } catch (const std::exception&) { }
    if (!self)
        co_return;
    if (generation != m_searchGeneration) {
        // Only the search still running may clear the spinner it set.
        if (!m_searching)
            m_listLoading = false;
        Q_EMIT listChanged();
        co_return;
    }
    if (reply) {
        // Results keep the order of the reply and are not turned round like feed pages.
        m_events = std::move(*reply);
        m_resultQuery = query;
        m_resultPages = 1;
        m_hasMore = m_events.size() == kPageSize;
        ++m_listRun;
    } else {
        m_listFailed = true;
        // Only the visible list is emptied; the parked feed stays and returns when the search is
        // cleared.
        m_events.clear();
    }
    m_listLoading = false;
    Q_EMIT listChanged();
}

// ---- Sections

namespace {

/// A wire day as yyyymmdd, or -1 for any other text (those are keyed by their text).
int dayCode(const QString& day)
{
    // Checks the shape, not the calendar: 2024-13-40 becomes 20241340, which still works as a
    // distinct key.
    if (day.size() != 10 || day[4] != u'-' || day[7] != u'-')
        return -1;
    int code = 0;
    // These positions skip the two dashes. Plain digits only are accepted, so 2024-03-09 builds up
    // to 20240309.
    for (qsizetype i : { 0, 1, 2, 3, 5, 6, 8, 9 }) {
        const char16_t c = day[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        code = code * 10 + (c - u'0');
    }
    return code;
}

/// Day to section position, by code for wire days and by text for the rest.
struct DayIndex {
    QHash<int, qsizetype> byCode;
    QHash<QString, qsizetype> byText;

    qsizetype find(int code, const QString& day) const
    {
        // Minus one means that the day has no section yet.
        return code >= 0 ? byCode.value(code, -1) : byText.value(day, -1);
    }
    void insert(int code, const QString& day, qsizetype section)
    {
        if (code >= 0)
            byCode.insert(code, section);
        else
            byText.insert(day, section);
    }
    void clear()
    {
        byCode.clear();
        byText.clear();
    }
};

} // namespace

// Outside a search, days A, B, A give section A with rows 0 and 2 and section B with row 1, so the
// rows list reads 0, 2, 1. Events themselves are neither moved nor copied.
ItemInfoStore::DaySections ItemInfoStore::sections(const QList<EventDTO>& events, bool searching)
{
    // One pass gives each event its section, a second lays the rows out section by section.
    DaySections out;
    const qsizetype count = events.size();
    QList<qsizetype> sectionOf(count);
    DayIndex index;
    qsizetype previous = -1; // the section of the event before, for runs of one day
    int previousCode = -1;
    for (qsizetype p = 0; p < count; ++p) {
        const QString& day = events[p].forDate;
        const int code = dayCode(day);
        // Say day A fills row 49 and day B was last seen at row 10. If row 50 is A, it joins the
        // existing section, which keeps block 0; if row 51 is B, it opens a new section in block
        // 1, since B is no longer in the index.
        if (searching && p % kPageSize == 0) {
            // A new block of results: only the last section built can continue.
            index.clear();
            previous = out.sections.isEmpty() ? -1 : out.sections.size() - 1;
            if (previous >= 0) {
                previousCode = dayCode(out.sections[previous].day);
                index.insert(previousCode, out.sections[previous].day, previous);
            }
        }
        qsizetype section = -1;
        // Neighbouring events of one day skip the hash lookup. Unreadable days share the code -1,
        // so for them the texts must match as well.
        if (previous >= 0 && code == previousCode && (code >= 0 || out.sections[previous].day == day))
            section = previous;
        else
            section = index.find(code, day);
        if (section < 0) {
            section = out.sections.size();
            index.insert(code, day, section);
            out.sections.append(Section { day, searching ? p / kPageSize : 0, 0, 0 });
        }
        sectionOf[p] = section;
        ++out.sections[section].count;
        previous = section;
        previousCode = code;
    }
    // Turns counts into start offsets: counts 3 and 2 give begins 0 and 3. The count is then reset
    // to serve as the write position in the next loop, which brings it back to its full value.
    qsizetype at = 0;
    for (Section& section : out.sections) {
        section.begin = at;
        at += section.count;
        section.count = 0;
    }
    out.rows.resize(count);
    for (qsizetype p = 0; p < count; ++p) {
        Section& section = out.sections[sectionOf[p]];
        out.rows[section.begin + section.count++] = p;
    }
    return out;
}

QList<EventDTO> ItemInfoStore::freshRows(const QList<EventDTO>& fresh, const QList<EventDTO>& existing)
{
    QSet<QString> ids;
    ids.reserve(existing.size() + fresh.size());
    for (const EventDTO& e : existing)
        ids.insert(e.id);
    QList<EventDTO> kept;
    // Keeps the order of the incoming page, so the result can be appended as it is.
    for (const EventDTO& e : fresh) {
        if (ids.contains(e.id))
            continue;
        ids.insert(e.id);
        kept.append(e);
    }
    return kept;
}

} // namespace pennafor
