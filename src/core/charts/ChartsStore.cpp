/*
 * Fetches the reports of one charts screen, caches them by query and publishes them through
 * signals. A write of the params or of the tag can start loadAll or loadTag, which ask cached()
 * for each report and assign the results together once the last has come in. The two kinds of load
 * have separate request counters, and a load whose number is no longer current publishes nothing.
 * Signals sent through notify() fall within a Step, so that one changed() follows a whole group of
 * writes.
 */
#include "core/charts/ChartsStore.h"

#include "core/DetachedTask.h"
#include "core/api/APIClient.h"
#include "core/api/APIError.h"
#include "core/api/PathEncoding.h"

#include <algorithm>

namespace pennafor {

Q_LOGGING_CATEGORY(lcCharts, "charts")

namespace {

// The status matters beyond the log: loadAll treats a 404 differently from other failures, and -1
// keeps errors that are no APIError from matching it.
ChartsStore::Failure failureOf(const std::exception& error)
{
    if (const auto* api = dynamic_cast<const APIError*>(&error))
        return { api->status(), api->message() };
    return { -1, safeFailureText(error) };
}

} // namespace

ChartsStore::ChartsStore(APIClient& api, QObject* parent)
    : QObject(parent)
    , m_api(api)
{ }

ChartsStore::Step::Step(ChartsStore& store)
    : m_store(store)
{
    ++m_store.m_steps;
}

// Only the outermost step gets past the count, and it stays silent if nothing was notified. The
// flag is cleared before the signal, so that a slot that writes to the store again opens a fresh
// outermost step with its own changed().
ChartsStore::Step::~Step()
{
    if (--m_store.m_steps > 0 || !m_store.m_stepChanged)
        return;
    m_store.m_stepChanged = false;
    Q_EMIT m_store.changed();
}

// The step opened here makes a lone notification end in changed() at once; inside an outer step it
// only marks that one is due. The signal itself is sent straight away in both cases.
void ChartsStore::notify(void (ChartsStore::*signal)())
{
    const Step step(*this);
    m_stepChanged = true;
    Q_EMIT(this->*signal)();
}

// ---- Keys and paths

QString ChartsStore::key(const Params& params, const QString& report, const QString& extra)
{
    // Sorted so that the same members in another order share one entry. A key reads like
    // g|from|to|all|a,b|overview, with the measure added only when it is not Outgo.
    QStringList members = params.memberIDs;
    std::sort(members.begin(), members.end());
    QString key = params.groupID + u'|' + params.from + u'|' + params.to + u'|'
        + params.accountID.value_or(QStringLiteral("all")) + u'|'
        + (members.isEmpty() ? QStringLiteral("all") : members.join(u',')) + u'|' + report;
    if (params.measure != ReportMeasure::Outgo)
        key += u'|' + enumRawText(params.measure);
    if (!extra.isEmpty())
        key += u'|' + extra;
    return key;
}

QString ChartsStore::filterPart(const Params& params)
{
    // Each piece starts with an ampersand, so the result can only follow a path that already has
    // its question mark.
    QString part;
    if (params.accountID)
        part += QStringLiteral("&accountId=") + PathEncoding::queryValue(*params.accountID);
    for (const auto& id : params.memberIDs)
        part += QStringLiteral("&userIds=") + PathEncoding::queryValue(id);
    return part;
}

QString ChartsStore::reportPath(const Params& params, const QString& report, bool withMeasure)
{
    QString path = QStringLiteral("/groups/") + PathEncoding::pathSegment(params.groupID)
        + QStringLiteral("/reporting/") + report
        + APIClient::reportTail(params.from, params.to, params.accountID, params.memberIDs);
    if (withMeasure)
        path += measureQueryTail(params.measure);
    return path;
}

QString ChartsStore::groupsPath(const Params& params, qint64 pageIndex, qint64 pageSize, const QString& tagID)
{
    QString path = QStringLiteral("/groups/") + PathEncoding::pathSegment(params.groupID)
        + QStringLiteral("/reporting/events/grouped?from=") + PathEncoding::queryValue(params.from)
        + QStringLiteral("&to=") + PathEncoding::queryValue(params.to) + QStringLiteral("&pageIndex=")
        + QString::number(pageIndex) + QStringLiteral("&pageSize=") + QString::number(pageSize) + filterPart(params);
    if (!tagID.isEmpty())
        path += QStringLiteral("&tagId=") + PathEncoding::queryValue(tagID);
    return path + measureQueryTail(params.measure);
}

QString ChartsStore::tagPath(const Params& params, const QString& tagID)
{
    return reportPath(params, QStringLiteral("tags"), false) + QStringLiteral("&tagId=")
        + PathEncoding::queryValue(tagID) + measureQueryTail(params.measure);
}

// ---- Writes

void ChartsStore::setParams(const std::optional<Params>& params)
{
    if (m_params == params)
        return;
    const Step step(*this);
    m_params = params;
    // New params start over at one page of groups, so a later live reload does not bring back
    // pages asked for under the old query.
    m_groupPagesAsked = 1;
    notify(&ChartsStore::paramsChanged);
    if (!params)
        return;
    // QCoro tasks run at once up to their first suspension, so a load answered wholly from the
    // cache publishes inside this step and shares its changed().
    if (params->mode == Params::Mode::Full)
        detach(loadAll(*params));
    if (m_selectedTagID && !m_tagsReport)
        detach(loadTag(*params, *m_selectedTagID));
}

void ChartsStore::setParamsReloadingTag(const Params& params)
{
    if (m_params == params)
        return;
    const Step step(*this);
    // Without figures yet, `setParams` loads the tag itself.
    const bool tagShown = m_selectedTagID && m_tagsReport;
    // tagShown is read before this call because a tag load started in it can finish from the cache
    // at once and fill m_tagsReport; a later test would then load the same tag twice.
    setParams(params);
    if (tagShown)
        detach(loadTag(params, *m_selectedTagID));
}

void ChartsStore::setSelectedTagID(const std::optional<QString>& tagID)
{
    if (m_selectedTagID == tagID)
        return;
    const Step step(*this);
    m_selectedTagID = tagID;
    notify(&ChartsStore::selectedTagIDChanged);
    if (tagID && m_params) {
        detach(loadTag(*m_params, *tagID));
        return;
    }
    // Reached when the tag is cleared, or set while there are no params; in the second case
    // setParams loads it later.
    m_tagsReport.reset();
    m_tagEventGroups.reset();
    notify(&ChartsStore::tagReportChanged);
}

void ChartsStore::setFlag(bool& field, bool value, void (ChartsStore::*signal)())
{
    if (field == value)
        return;
    field = value;
    notify(signal);
}

void ChartsStore::setLoadError(const std::optional<QString>& error)
{
    if (m_loadError == error)
        return;
    m_loadError = error;
    notify(&ChartsStore::loadErrorChanged);
}

// ---- Loads

template <class T>
QCoro::Task<ChartsStore::Outcome<T>> ChartsStore::cached(QString key, QString path)
{
    if (const auto hit = m_cache.constFind(key); hit != m_cache.cend()) {
        if (const auto* record = std::get_if<T>(&*hit))
            co_return Outcome<T> { *record, std::nullopt };
    }
    QPointer<ChartsStore> self(this);
    Outcome<T> outcome;
    try {
        outcome.record = co_await m_api.get<T>(path);
    } catch (const std::exception& error) {
        // Turned into an outcome so that one failed report does not stop the others of the same
        // load. It is not cached, so the next load asks again.
        outcome.failure = failureOf(error);
    }
    if (self && outcome.record)
        m_cache.insert(key, *outcome.record);
    co_return outcome;
}

template <class T>
std::optional<T> ChartsStore::settle(const Outcome<T>& outcome, const QString& report)
{
    if (outcome.record)
        return outcome.record;
    // Callers keep their earlier record when nothing comes back, so a failed refresh leaves the
    // old figures in place.
    qCCritical(lcCharts).noquote() << QStringLiteral("Charts report '%1' failed: %2")
                                          .arg(report, outcome.failure ? outcome.failure->message : QString());
    return std::nullopt;
}

QCoro::Task<> ChartsStore::loadAll(Params p)
{
    if (m_stopped)
        co_return;
    QPointer<ChartsStore> self(this);
    const qint64 id = ++m_requestID;
    setFlag(m_refreshing, true, &ChartsStore::refreshingChanged);

    // Every request starts before the first is awaited, so all seven run together.
    auto overviewTask = cached<OverviewReportDTO>(key(p, "overview"), reportPath(p, "overview", true));
    auto flowTask = cached<FlowReportDTO>(key(p, "flow"), reportPath(p, "flow", false));
    auto patternsTask = cached<PatternsReportDTO>(key(p, "patterns"), reportPath(p, "patterns", true));
    auto partnersTask = cached<PartnersReportDTO>(key(p, "partners"), reportPath(p, "partners", true));
    auto groupsTask = cached<EventGroupsPageDTO>(key(p, "eventGroups"), groupsPath(p, 0, kGroupsPageSize));
    auto incomeTask = cached<IncomeReportDTO>(key(p, "income"), reportPath(p, "income", false));
    auto currenciesTask = cached<CurrencyTotalsReportDTO>(key(p, "currencies"), reportPath(p, "currencies", false));

    const auto overview = co_await overviewTask;
    const auto flow = co_await flowTask;
    const auto patterns = co_await patternsTask;
    const auto partners = co_await partnersTask;
    const auto groups = co_await groupsTask;
    const auto income = co_await incomeTask;
    const auto currencies = co_await currenciesTask;
    // self is tested first, because the counter belongs to a store that may be gone. An overtaken
    // load leaves the refreshing flag to the newer one.
    if (!self || id != m_requestID)
        co_return;

    const Step step(*this);
    if (auto r = settle(overview, "overview"))
        m_overview = std::move(r);
    if (auto r = settle(flow, "flow"))
        m_flow = std::move(r);
    if (auto r = settle(patterns, "patterns"))
        m_patterns = std::move(r);
    if (auto r = settle(partners, "partners"))
        m_partners = std::move(r);
    if (auto r = settle(groups, "eventGroups"))
        m_eventGroups = std::move(r);
    // A 404 clears the record without a log entry, where another failure is logged and keeps it.
    if (income.failure && income.failure->status == 404)
        m_income.reset();
    else if (auto r = settle(income, "income"))
        m_income = std::move(r);
    if (currencies.failure && currencies.failure->status == 404)
        m_currencies.reset();
    else if (auto r = settle(currencies, "currencies"))
        m_currencies = std::move(r);
    notify(&ChartsStore::reportsChanged);
    // An error is stored only while there is no overview at all; with an earlier one in place it
    // is cleared.
    if (!m_overview && overview.failure)
        setLoadError(overview.failure->message);
    else
        setLoadError(std::nullopt);
    setFlag(m_firstLoad, false, &ChartsStore::firstLoadChanged);
    setFlag(m_refreshing, false, &ChartsStore::refreshingChanged);
}

QCoro::Task<> ChartsStore::loadTag(Params p, QString tagID)
{
    if (m_stopped)
        co_return;
    QPointer<ChartsStore> self(this);
    const qint64 id = ++m_tagRequestID;
    setFlag(m_tagLoading, true, &ChartsStore::tagLoadingChanged);
    auto reportTask = cached<TagsReportDTO>(key(p, "tags", tagID), tagPath(p, tagID));
    auto groupsTask
        = cached<EventGroupsPageDTO>(key(p, "tagEventGroups", tagID), groupsPath(p, 0, kTagGroupsPageSize, tagID));
    const auto report = co_await reportTask;
    const auto groups = co_await groupsTask;
    if (!self || id != m_tagRequestID)
        co_return;
    const Step step(*this);
    // The two records fail differently: a missing report leaves the earlier one, while missing
    // groups empty theirs.
    if (report.record)
        m_tagsReport = report.record;
    m_tagEventGroups = groups.record;
    notify(&ChartsStore::tagReportChanged);
    setFlag(m_tagLoading, false, &ChartsStore::tagLoadingChanged);
}

QCoro::Task<> ChartsStore::loadMoreEventGroups()
{
    if (!m_params || !m_eventGroups || m_loadingMore)
        co_return;
    const qsizetype loaded = m_eventGroups->items.size();
    if (loaded >= m_eventGroups->totalCount)
        co_return;
    const Params p = *m_params;
    const QList<EventGroupItemDTO> before = m_eventGroups->items;
    // Whole pages are counted: 100 items loaded give index 2, the third page. The number of pages
    // asked for is raised before the request, so a reload that starts meanwhile includes this one.
    const qint64 pageIndex = loaded / kGroupsPageSize;
    m_groupPagesAsked = std::max(m_groupPagesAsked, pageIndex + 1);
    QPointer<ChartsStore> self(this);
    m_loadingMore = true;
    std::optional<EventGroupsPageDTO> page;
    std::optional<Failure> failure;
    try {
        page = co_await m_api.get<EventGroupsPageDTO>(groupsPath(p, pageIndex, kGroupsPageSize));
    } catch (const std::exception& error) {
        failure = failureOf(error);
    }
    if (!self || m_stopped)
        co_return;
    m_loadingMore = false;
    if (failure) {
        qCCritical(lcCharts).noquote()
            << QStringLiteral("Charts report 'eventGroups' page %1 failed: %2").arg(pageIndex).arg(failure->message);
        co_return;
    }
    // A page for a query that is no longer shown, or onto a list that changed meanwhile, is dropped.
    if (m_params != p || !m_eventGroups || m_eventGroups->items.size() != before.size())
        co_return;
    EventGroupsPageDTO merged = *page;
    merged.items = before + page->items;
    // The merged list replaces the first page under its key, so coming back to this query restores
    // the pages loaded so far.
    m_cache.insert(key(p, "eventGroups"), merged);
    m_eventGroups = merged;
    notify(&ChartsStore::reportsChanged);
}

QCoro::Task<> ChartsStore::reloadTagIfNeeded()
{
    if (m_params && m_selectedTagID)
        co_await loadTag(*m_params, *m_selectedTagID);
}

void ChartsStore::stop()
{
    // The flag keeps loadAll and loadTag from starting; moving both counters on makes those
    // already waiting see themselves as overtaken.
    m_stopped = true;
    ++m_requestID;
    ++m_tagRequestID;
}

void ChartsStore::realtimeTick()
{
    const Step step(*this);
    detach(m_changeReloads.request());
}

QCoro::Task<> ChartsStore::reloadAfterChange()
{
    m_cache.clear();
    if (!m_params)
        co_return;
    QPointer<ChartsStore> self(this);
    const Params p = *m_params;
    // Both loads start before either is awaited, so they run side by side.
    auto all = loadAll(p);
    std::optional<QCoro::Task<>> tag;
    if (m_selectedTagID)
        tag = loadTag(p, *m_selectedTagID);
    co_await std::move(all);
    // The reload brings the first page of groups only; without the further
    // pages asked for, groups shown before would have no way back.
    while (self && m_params == p && m_eventGroups) {
        // With 3 pages asked for, 50 items lead to further pages until 150 are loaded or the total
        // is reached.
        const qsizetype loaded = m_eventGroups->items.size();
        if (loaded >= m_eventGroups->totalCount || loaded >= m_groupPagesAsked * kGroupsPageSize)
            break;
        co_await loadMoreEventGroups();
        // No growth means that the page failed or was dropped, or that another page load is under
        // way; without this exit the loop would keep asking.
        if (!self || !m_eventGroups || m_eventGroups->items.size() <= loaded)
            break;
    }
    if (tag)
        co_await std::move(*tag);
    if (self && m_params == p)
        Q_EMIT reloadedAfterChange();
}

} // namespace pennafor
