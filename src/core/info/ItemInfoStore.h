#pragma once

#include "core/info/InfoPeriod.h"
#include "core/info/InfoTarget.h"
#include "core/models/EventDTO.h"
#include "core/models/reports/InfoReportDTO.h"
#include "core/models/reports/ReportMeasure.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QList>
#include <QObject>

#include <chrono>
#include <functional>
#include <optional>
#include <span>

namespace pennafor {

class APIClient;

/// What the item information sheet loads and keeps for one target: the info
/// report over the chosen period and measure, and, for an account or a tag,
/// its events newest first, paged from the newest page down, with a debounced
/// search that parks the list and gives it back when the search is cleared.
///
/// Every load keeps a generation: a reply that a newer load, a cancelled
/// search or a retired page has overtaken stores nothing, and nothing runs
/// after the store is gone.
class ItemInfoStore : public QObject {
    Q_OBJECT
public:
    using GroupSource = std::function<std::optional<QString>()>;
    /// Same shape as the shell's `Delay`: run `action` after the wait unless `context` is gone.
    using Delay = std::function<void(std::chrono::milliseconds, QObject* context, std::function<void()> action)>;
    /// The search pages' merge: the new events not already listed.
    using Merge = std::function<QList<EventDTO>(const QList<EventDTO>& fresh, const QList<EventDTO>& existing)>;

    struct Section {
        QString day; ///< wire day
        qsizetype block = 0; ///< the block of 50 results it began in; 0 outside a search
        qsizetype begin = 0; ///< where its rows start in `DaySections::rows`
        qsizetype count = 0;
        /// "<block>:<day>", the section's identity in the list.
        QString key() const { return QString::number(block) + u':' + day; }
    };
    /// Sections in order, their rows (positions in the event list) side by side in one list.
    struct DaySections {
        QList<Section> sections;
        QList<qsizetype> rows;
        std::span<const qsizetype> rowsOf(const Section& section) const
        {
            return std::span<const qsizetype>(rows.constData() + section.begin, std::size_t(section.count));
        }
    };
    struct Parked {
        QList<EventDTO> events;
        qint64 total = 0;
        bool hasMore = false;
        bool moreFailed = false;
    };

    static constexpr qint64 kPageSize = 50;
    static constexpr std::chrono::milliseconds kSearchDelay { 300 };

    ItemInfoStore(APIClient& api, InfoTarget target, GroupSource group, QObject* parent = nullptr);

    void setDelay(Delay delay) { m_delay = std::move(delay); }
    void setToday(std::function<QDate()> today) { m_today = std::move(today); }
    void setMerge(Merge merge) { m_merge = std::move(merge); }

    const InfoTarget& target() const { return m_target; }
    bool hasList() const { return m_target.kind != InfoTarget::Kind::Event; }

    // ---- The info report
    InfoPeriod period() const { return m_period; }
    /// A new period or measure loads the report again.
    void setPeriod(InfoPeriod period);
    ReportMeasure measure() const { return m_measure; }
    void setMeasure(ReportMeasure measure);
    const std::optional<InfoReportDTO>& info() const { return m_info; }
    bool loading() const { return m_loading; }
    bool loadFailed() const { return m_loadFailed; }
    /// Loads the report for the current period and measure; an older load still
    /// running is dropped when it answers.
    void loadInfo();
    InfoPeriods::Range range() const;
    static QString infoPath(
        const InfoTarget& target, const QString& groupID, const InfoPeriods::Range& range, ReportMeasure measure);

    // ---- The event list
    const QList<EventDTO>& events() const { return m_events; }
    qint64 total() const { return m_total; }
    bool listLoading() const { return m_listLoading; }
    bool loadingMore() const { return m_loadingMore; }
    bool hasMore() const { return m_hasMore; }
    bool listFailed() const { return m_listFailed; }
    bool moreFailed() const { return m_moreFailed; }
    const QString& query() const { return m_query; }
    bool searching() const { return m_searching; }
    qint64 lowestPage() const { return m_lowestPage; }
    const QString& resultQuery() const { return m_resultQuery; }
    qint64 resultPages() const { return m_resultPages; }
    /// Raised whenever the list is replaced as a whole; the view then starts at its top.
    int listRun() const { return m_listRun; }
    const std::optional<Parked>& parked() const { return m_parked; }

    /// The first load: the count, then the newest page.
    void loadList();
    /// The next older page, or the next page of search results.
    void loadMore();
    /// The search field's text; schedules the search.
    void setQuery(const QString& query);
    /// "Try Again" of the list's failure view.
    void retryList();
    /// The sheet leaves the screen: the pending search and the running page stop.
    void cancelPending();

    DaySections sections() const { return sections(m_events, m_searching); }
    /// Day sections of a list in one pass. Outside a search each day is one
    /// section; in a search days merge only within blocks of 50 results, where
    /// only the block's last section can continue into the next block.
    static DaySections sections(const QList<EventDTO>& events, bool searching);
    /// The events of `fresh` whose ids are neither in `existing` nor earlier in `fresh`.
    static QList<EventDTO> freshRows(const QList<EventDTO>& fresh, const QList<EventDTO>& existing);

    QString countPath(const QString& groupID) const;
    QString pagePath(const QString& groupID, qint64 page) const;
    QString searchPath(const QString& groupID, const QString& query, qint64 page) const;

Q_SIGNALS:
    void infoChanged();
    void listChanged();

private:
    QCoro::Task<> runInfo(quint64 generation, QString path);
    QCoro::Task<> runList(quint64 generation, QString groupID);
    QCoro::Task<> runFeedPage(quint64 generation, QString groupID, qint64 page);
    QCoro::Task<> runResultsPage(quint64 generation, QString groupID, QString query, qint64 page);
    QCoro::Task<> runSearch(quint64 generation, QString groupID, QString query);
    void scheduleSearch();
    void retirePages();
    QString filter(const QString& prefix) const;

    APIClient& m_api;
    InfoTarget m_target;
    GroupSource m_group;
    Delay m_delay;
    Merge m_merge;
    std::function<QDate()> m_today;

    InfoPeriod m_period = InfoPeriod::Month;
    ReportMeasure m_measure = ReportMeasure::Outgo;
    std::optional<InfoReportDTO> m_info;
    bool m_loading = false;
    bool m_loadFailed = false;
    quint64 m_infoGeneration = 0;

    QList<EventDTO> m_events;
    qint64 m_total = 0;
    bool m_listLoading = false;
    bool m_loadingMore = false;
    bool m_hasMore = false;
    QString m_query;
    bool m_searching = false;
    bool m_listFailed = false;
    bool m_moreFailed = false;
    qint64 m_lowestPage = 0;
    QString m_resultQuery;
    qint64 m_resultPages = 0;
    int m_listRun = 0;
    std::optional<Parked> m_parked;
    quint64 m_listGeneration = 0;
    quint64 m_searchGeneration = 0;
    quint64 m_moreGeneration = 0;
};

} // namespace pennafor
