/*
 * Turns typed text into search results for one group: events come page by page from a source,
 * while accounts, tags and budgets are filtered locally. A text change starts a delayed search,
 * whose coroutine fetches pages and then publishes all the results together; further event pages
 * are appended on request. Searches, extra pages and budget loads each have a generation counter,
 * and a reply whose number is out of date is dropped. Session changes only mark the local indexes
 * stale, and they are rebuilt at the next publish.
 */
#include "support/SearchModel.h"

#include "core/TextRules.h"
#include "core/api/APIClient.h"
#include "core/api/PathEncoding.h"
#include "support/SearchSource.h"
#include "support/ShellSession.h"

#include <QSet>

namespace pennafor {

SearchModel::SearchModel(QObject* parent)
    : QObject(parent)
    , m_delay(realDelay())
{ }

SearchModel::~SearchModel() = default;

void SearchModel::setSource(std::shared_ptr<SearchSource> source)
{
    m_source = std::move(source);
}

std::shared_ptr<SearchSource> SearchModel::source()
{
    // Created on first need, so a source set earlier keeps the shared client from being touched.
    // Running tasks hold their own pointer, and replacing the source does not pull it from under
    // them.
    if (!m_source)
        m_source = std::make_shared<APISearchSource>(APIClient::shared());
    return m_source;
}

void SearchModel::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    schedule();
    Q_EMIT textChanged();
}

void SearchModel::setSession(ShellSession* session)
{
    // Without this, signals of the previous session would go on marking the indexes stale.
    if (m_session)
        disconnect(m_session, nullptr, this, nullptr);
    m_session = session;
    m_accountsStale = true;
    m_tagsStale = true;
    if (session) {
        connect(session, &ShellSession::accountsChanged, this, [this] { m_accountsStale = true; });
        connect(session, &ShellSession::tagsChanged, this, [this] { m_tagsStale = true; });
        // Budgets fetched before the base currency was known are in the first one known.
        connect(session, &ShellSession::baseCurrencyChanged, this, [this] {
            if (!m_limitsBase && !m_limits.isEmpty() && m_session)
                m_limitsBase = m_session->baseCurrency();
        });
    }
    Q_EMIT sessionChanged();
}

void SearchModel::configure(const std::optional<QString>& groupID, bool warmsBudgets)
{
    // A repeated call for the same group does nothing at all, even when `warmsBudgets` differs.
    if (groupID == m_groupID)
        return;
    if (!groupID)
        warmsBudgets = false;
    // What runs for the old group must not land in the new one.
    cancelSearch();
    // `cancelSearch` does not cover budgets, so their running load is outdated separately. The
    // typed text stays, but no search for it is started here.
    ++m_budgetGeneration;
    m_groupID = groupID;
    setResults({});
    resetEventPaging();
    setLimits({});
    // `warmsBudgets` was forced to false for an absent group, which makes the dereference below
    // valid.
    if (warmsBudgets)
        runBudgets(m_budgetGeneration, *groupID);
    Q_EMIT configured(groupID, warmsBudgets);
}

void SearchModel::schedule()
{
    cancelSearch();
    cancelMoreEvents();
    const QString query = trimmed(m_text);
    // Earlier results stay in place until the new search publishes; text too short to search, or a
    // missing group, clears them at once without the pause.
    if (isSearchable(query) && m_groupID) {
        search(query, *m_groupID, 1, false);
    } else {
        setResults({});
        resetEventPaging();
    }
}

void SearchModel::refresh()
{
    cancelSearch();
    cancelMoreEvents();
    const QString query = trimmed(m_text);
    if (!isSearchable(query) || !m_groupID)
        return;
    // When the shown rows belong to this very query and group, as many pages are fetched again as
    // are shown: with three pages loaded, all three are requested and a failure leaves the old
    // rows standing. Otherwise it is an ordinary one-page search.
    const bool samePages = m_results.query == query && m_eventsGroupID == m_groupID && m_eventPages >= 1;
    search(query, *m_groupID, samePages ? m_eventPages : 1, samePages);
}

void SearchModel::cancelSearch()
{
    // The request itself is not aborted; a waiting callback or a resumed coroutine finds another
    // number and stops.
    ++m_searchGeneration;
    // The superseded task ends here as far as anyone can see.
    setIsSearching(false);
}

void SearchModel::cancelMoreEvents()
{
    ++m_moreGeneration;
    setIsLoadingMoreEvents(false);
}

void SearchModel::resetEventPaging()
{
    cancelMoreEvents();
    setHasMoreEvents(false);
    setMoreEventsFailed(false);
    m_eventsGroupID.reset();
    m_eventPages = 0;
}

void SearchModel::search(const QString& query, const QString& group, int pages, bool keepsRowsOnFailure)
{
    // Each search outdates the one before. From a counter of 0, typing "ab" takes it to 1 in
    // `cancelSearch` and 2 here; typing "abc" during the pause takes it to 4, so the callback
    // holding 2 does nothing.
    const quint64 generation = ++m_searchGeneration;
    QPointer<SearchModel> self(this);
    m_delay(kPause, this, [self, generation, query, group, pages, keepsRowsOnFailure] {
        if (self && generation == self->m_searchGeneration)
            self->runSearch(generation, query, group, pages, keepsRowsOnFailure);
    });
}

// The strings are taken by value because the coroutine outlives its caller's arguments across each
// `co_await`.
QCoro::Task<> SearchModel::runSearch(
    quint64 generation, QString query, QString group, int pages, bool keepsRowsOnFailure)
{
    QPointer<SearchModel> self(this);
    const std::shared_ptr<SearchSource> source = this->source();
    setIsSearching(true);
    QList<EventDTO> rows;
    int fetched = 0;
    bool fullPageSeen = false;
    bool hasMore = false;
    for (;;) {
        std::optional<QList<EventDTO>> page;
        try {
            page = co_await source->events(searchPath(group, query, fetched));
        } catch (const std::exception&) { }
        // The guarded pointer must be tested first: if the model was destroyed during the wait,
        // reading its generation would touch freed memory.
        if (!self || generation != m_searchGeneration)
            co_return;
        // Both callers ask for more than one page only together with `keepsRowsOnFailure`. The
        // publishing branch therefore runs with no rows and a page count of 0, and the next
        // refresh starts again as a plain search.
        if (!page) {
            // A failure is never shown; a refresh of shown pages keeps them.
            if (keepsRowsOnFailure)
                setIsSearching(false);
            else
                publish(query, group, rows, fullPageSeen, fetched);
            co_return;
        }
        // The list may shift between two requests and repeat a row on the next page, so rows
        // already collected are left out.
        rows.append(SearchModel::rows(*page, rows));
        ++fetched;
        // A page that is not full ends the loop early: if three are wanted and the second is
        // short, two are recorded and no more are offered.
        if (page->size() == kPageSize && fetched < pages) {
            fullPageSeen = true;
            continue;
        }
        hasMore = page->size() == kPageSize;
        break;
    }
    publish(query, group, rows, hasMore, fetched);
}

void SearchModel::publish(const QString& query, const QString& group, QList<EventDTO> rows, bool hasMore, int pages)
{
    Results results;
    results.query = query;
    results.events = std::move(rows);
    if (m_session) {
        // Rebuilding is put off until a search needs the index, so several session changes in a
        // row cost one rebuild.
        if (m_accountsStale) {
            m_accountIndex = FuzzySearch::Index<TransactionAccountDTO>(
                m_session->accounts(), [](const TransactionAccountDTO& a) { return a.name; });
            m_accountsStale = false;
        }
        if (m_tagsStale) {
            m_tagIndex = FuzzySearch::Index<TagDTO>(m_session->tags(), [](const TagDTO& t) { return t.name; });
            m_tagsStale = false;
        }
        results.accounts = m_accountIndex.filter(query);
        results.tags = m_tagIndex.filter(query);
    }
    results.budgets = m_budgetIndex.filter(query);
    // A further page still under way belongs to the list about to be replaced and must not be
    // appended to the new one.
    cancelMoreEvents();
    setResults(std::move(results));
    setHasMoreEvents(hasMore);
    setMoreEventsFailed(false);
    m_eventsGroupID = group;
    m_eventPages = pages;
    // Cleared last because `loadMoreEvents` refuses to run during a search; a slot on the signals
    // above cannot start paging from the old group or page count.
    setIsSearching(false);
}

void SearchModel::loadMoreEvents()
{
    // The text is compared after trimming, so added outer spaces do not block paging, but an
    // edited query does until its own results arrive.
    if (!m_hasMoreEvents || m_isLoadingMoreEvents || m_isSearching || trimmed(m_text) != m_results.query
        || !m_eventsGroupID)
        return;
    setIsLoadingMoreEvents(true);
    setMoreEventsFailed(false);
    const quint64 generation = ++m_moreGeneration;
    // Page indexes start at 0, so the number of pages held is also the index of the next: with two
    // loaded, index 2 is requested.
    runMoreEvents(generation, m_results.query, *m_eventsGroupID, m_eventPages);
}

QCoro::Task<> SearchModel::runMoreEvents(quint64 generation, QString query, QString group, int pageIndex)
{
    QPointer<SearchModel> self(this);
    const std::shared_ptr<SearchSource> source = this->source();
    std::optional<QList<EventDTO>> page;
    try {
        page = co_await source->events(searchPath(group, query, pageIndex));
    } catch (const std::exception&) { }
    if (!self || generation != m_moreGeneration)
        co_return;
    // The page count and `m_hasMoreEvents` stay unchanged, so calling `loadMoreEvents` again
    // retries the same page.
    if (!page) {
        setMoreEventsFailed(true);
        setIsLoadingMoreEvents(false);
        co_return;
    }
    const QList<EventDTO> added = rows(*page, m_results.events);
    m_eventPages = pageIndex + 1;
    // A full page that brings nothing new also ends the paging; otherwise a source repeating
    // itself could be asked without end.
    setHasMoreEvents(page->size() == kPageSize && !added.isEmpty());
    if (!added.isEmpty()) {
        // Changed in a copy, because `setResults` compares with the current value and would send
        // no signal after an edit in place.
        Results results = m_results;
        results.events.append(added);
        setResults(std::move(results));
    }
    setIsLoadingMoreEvents(false);
}

QCoro::Task<> SearchModel::runBudgets(quint64 generation, QString group)
{
    QPointer<SearchModel> self(this);
    const std::shared_ptr<SearchSource> source = this->source();
    // The service answers in the user's base currency as it stands now.
    std::optional<QString> base = m_session ? m_session->baseCurrency() : std::nullopt;
    QList<LimitDTO> limits;
    try {
        limits = co_await source->limits(group);
    } catch (const std::exception&) {
        // A failed load looks the same as a group without budgets.
        limits.clear();
    }
    // A reply for a group that is no longer the model's is dropped.
    if (!self || generation != m_budgetGeneration || m_groupID != group)
        co_return;
    // Only a currency unknown at the start is looked up again; one known then is kept, even if it
    // changed during the request.
    if (!base && m_session)
        base = m_session->baseCurrency();
    setLimits(std::move(limits), std::move(base));
}

void SearchModel::replaceEvent(const EventDTO& event)
{
    // An id not among the shown events changes nothing. Rows are kept unique by id, so the first
    // match is the only one.
    for (qsizetype i = 0; i < m_results.events.size(); ++i) {
        if (m_results.events[i].id == event.id) {
            if (m_results.events[i] == event)
                return;
            Results results = m_results;
            results.events[i] = event;
            setResults(std::move(results));
            return;
        }
    }
}

QList<EventDTO> SearchModel::rows(const QList<EventDTO>& page, const QList<EventDTO>& without)
{
    QSet<QString> seen;
    seen.reserve(without.size() + page.size());
    // Ids seen in either list are skipped and the page's order is kept: with 1 and 2 present, a
    // page of 2, 3, 3 adds a single 3.
    for (const EventDTO& event : without)
        seen.insert(event.id);
    QList<EventDTO> added;
    for (const EventDTO& event : page) {
        if (seen.contains(event.id))
            continue;
        seen.insert(event.id);
        added.append(event);
    }
    return added;
}

QString SearchModel::trimmed(const QString& text)
{
    return TextRules::trimHorizontal(text);
}

bool SearchModel::isSearchable(const QString& trimmedText)
{
    CharacterBreaks breaks(trimmedText);
    // Two breaks must be found before -1 marks the end, so a long text is not walked to its end.
    return breaks.next() != -1 && breaks.next() != -1;
}

QString SearchModel::searchPath(const QString& groupID, const QString& query, int pageIndex)
{
    QString path = QStringLiteral("/groups/") + PathEncoding::id(groupID)
        + QStringLiteral("/transactions/search?query=") + PathEncoding::queryValue(query) + QStringLiteral("&limit=")
        + QString::number(kPageSize) + APIClient::filterQuery({}, {}, {}, QStringLiteral("&"));
    // The first page is requested without an index.
    if (pageIndex >= 1)
        path += QStringLiteral("&pageIndex=") + QString::number(pageIndex);
    return path;
}

void SearchModel::setResults(Results results)
{
    if (results == m_results)
        return;
    m_results = std::move(results);
    Q_EMIT resultsChanged();
}

void SearchModel::setLimits(QList<LimitDTO> limits, std::optional<QString> base)
{
    // The currency counts as well: the same budgets in another base currency still notify.
    if (limits == m_limits && base == m_limitsBase)
        return;
    m_limits = std::move(limits);
    m_limitsBase = std::move(base);
    // Rebuilt before the signal goes out. Published results keep the budgets they had; the new
    // index serves the next publish.
    m_budgetIndex = FuzzySearch::Index<LimitDTO>(m_limits, [](const LimitDTO& l) { return l.name; });
    Q_EMIT limitsChanged();
}

void SearchModel::setIsSearching(bool value)
{
    // Unchanged values stay silent, so the cancelling methods can call this freely when nothing is
    // running.
    if (value == m_isSearching)
        return;
    m_isSearching = value;
    Q_EMIT isSearchingChanged();
}

void SearchModel::setHasMoreEvents(bool value)
{
    if (value == m_hasMoreEvents)
        return;
    m_hasMoreEvents = value;
    Q_EMIT hasMoreEventsChanged();
}

void SearchModel::setIsLoadingMoreEvents(bool value)
{
    if (value == m_isLoadingMoreEvents)
        return;
    m_isLoadingMoreEvents = value;
    Q_EMIT isLoadingMoreEventsChanged();
}

void SearchModel::setMoreEventsFailed(bool value)
{
    if (value == m_moreEventsFailed)
        return;
    m_moreEventsFailed = value;
    Q_EMIT moreEventsFailedChanged();
}

} // namespace pennafor
