#pragma once

#include "core/MergedLoad.h"
#include "core/models/reports/CurrencyTotalsReportDTO.h"
#include "core/models/reports/EventGroupsDTO.h"
#include "core/models/reports/FlowReportDTO.h"
#include "core/models/reports/IncomeReportDTO.h"
#include "core/models/reports/OverviewReportDTO.h"
#include "core/models/reports/PartnersReportDTO.h"
#include "core/models/reports/PatternsReportDTO.h"
#include "core/models/reports/ReportMeasure.h"
#include "core/models/reports/TagsReportDTO.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <optional>
#include <variant>

namespace pennafor {

Q_DECLARE_LOGGING_CATEGORY(lcCharts)

class APIClient;

/// Loads, caches and publishes the server reports behind one charts screen.
/// A screen writes `params` (and a tag for the drill-down); the store starts
/// the loads, keeps every report it receives by query and drops replies that a
/// newer load has overtaken. Deleting the store mid-load publishes nothing.
class ChartsStore : public QObject {
    Q_OBJECT
public:
    struct Params {
        enum class Mode { Full, Tag };
        QString groupID;
        QString from;
        QString to;
        std::optional<QString> accountID;
        QStringList memberIDs;
        Mode mode = Mode::Full;
        ReportMeasure measure = ReportMeasure::Outgo;
        bool operator==(const Params&) const = default;
    };

    /// How a failed request is told: its HTTP status (0 without a reply, -1
    /// for a failure that is not a request error) and its message.
    struct Failure {
        int status = -1;
        QString message;
    };

    /// One change: what the store notifies while a step lasts is told once, by
    /// `changed`, when the outermost step ends. A screen that writes several
    /// fields for one choice holds a step around the writes. Never held across
    /// a suspension.
    class Step {
    public:
        explicit Step(ChartsStore& store);
        ~Step();
        Step(const Step&) = delete;
        Step& operator=(const Step&) = delete;

    private:
        ChartsStore& m_store;
    };

    explicit ChartsStore(APIClient& api, QObject* parent = nullptr);

    APIClient& api() const { return m_api; }
    const std::optional<Params>& params() const { return m_params; }
    void setParams(const std::optional<Params>& params);
    /// Sets the parameters and, when a tag's figures are showing, loads that
    /// tag again for them, so a drill-down never keeps the previous range's.
    void setParamsReloadingTag(const Params& params);
    const std::optional<QString>& selectedTagID() const { return m_selectedTagID; }
    void setSelectedTagID(const std::optional<QString>& tagID);

    const std::optional<OverviewReportDTO>& overview() const { return m_overview; }
    const std::optional<FlowReportDTO>& flow() const { return m_flow; }
    const std::optional<PatternsReportDTO>& patterns() const { return m_patterns; }
    const std::optional<PartnersReportDTO>& partners() const { return m_partners; }
    const std::optional<EventGroupsPageDTO>& eventGroups() const { return m_eventGroups; }
    const std::optional<IncomeReportDTO>& income() const { return m_income; }
    const std::optional<CurrencyTotalsReportDTO>& currencies() const { return m_currencies; }
    const std::optional<TagsReportDTO>& tagsReport() const { return m_tagsReport; }
    const std::optional<EventGroupsPageDTO>& tagEventGroups() const { return m_tagEventGroups; }
    bool firstLoad() const { return m_firstLoad; }
    bool refreshing() const { return m_refreshing; }
    bool tagLoading() const { return m_tagLoading; }
    const std::optional<QString>& loadError() const { return m_loadError; }

    QCoro::Task<> loadAll(Params params);
    /// Appends the next page of grouped events; one at a time, and a page whose
    /// query is no longer current is dropped.
    QCoro::Task<> loadMoreEventGroups();
    QCoro::Task<> reloadTagIfNeeded();
    /// Forgets every cached report and loads again, with as many pages of
    /// grouped events as were asked for. Ticks while a reload runs share one
    /// more after it.
    void realtimeTick();
    /// The screen went away: the loads running drop their answers and none
    /// starts again.
    void stop();

    /// The cache key of a report for `params`: members sorted, the measure in every key.
    static QString key(const Params& params, const QString& report, const QString& extra = {});
    /// The account and member part of the grouped-events paths.
    static QString filterPart(const Params& params);
    static QString reportPath(const Params& params, const QString& report, bool withMeasure);
    static QString groupsPath(const Params& params, qint64 pageIndex, qint64 pageSize, const QString& tagID = {});
    static QString tagPath(const Params& params, const QString& tagID);

    static constexpr qint64 kGroupsPageSize = 50;
    static constexpr qint64 kTagGroupsPageSize = 8;

Q_SIGNALS:
    void paramsChanged();
    void selectedTagIDChanged();
    /// One or more of the seven full-load records were assigned.
    void reportsChanged();
    /// The tag report or the tag's event groups were assigned.
    void tagReportChanged();
    void firstLoadChanged();
    void refreshingChanged();
    void tagLoadingChanged();
    void loadErrorChanged();
    /// A reload after a change to the group's data (`realtimeTick`) has
    /// published its reports: whatever a screen fetched on its own for the
    /// same params may have changed too.
    void reloadedAfterChange();
    /// Once per change, after the signals above that it sent: a screen drawn
    /// from several fields follows a change in one go. A change is a write of
    /// `params` or of the tag (with the loads it starts from the cache), a
    /// load starting, or a load publishing.
    void changed();

private:
    using Record = std::variant<OverviewReportDTO, FlowReportDTO, PatternsReportDTO, PartnersReportDTO,
        EventGroupsPageDTO, IncomeReportDTO, CurrencyTotalsReportDTO, TagsReportDTO>;
    template <class T>
    struct Outcome {
        std::optional<T> record;
        std::optional<Failure> failure;
    };

    template <class T>
    QCoro::Task<Outcome<T>> cached(QString key, QString path);
    template <class T>
    std::optional<T> settle(const Outcome<T>& outcome, const QString& report);
    QCoro::Task<> loadTag(Params params, QString tagID);
    QCoro::Task<> reloadAfterChange();

    /// Sends `signal`, and `changed` once the current step is over.
    void notify(void (ChartsStore::*signal)());
    void setFlag(bool& field, bool value, void (ChartsStore::*signal)());
    void setLoadError(const std::optional<QString>& error);

    APIClient& m_api;
    std::optional<Params> m_params;
    std::optional<QString> m_selectedTagID;
    std::optional<OverviewReportDTO> m_overview;
    std::optional<FlowReportDTO> m_flow;
    std::optional<PatternsReportDTO> m_patterns;
    std::optional<PartnersReportDTO> m_partners;
    std::optional<EventGroupsPageDTO> m_eventGroups;
    std::optional<IncomeReportDTO> m_income;
    std::optional<CurrencyTotalsReportDTO> m_currencies;
    std::optional<TagsReportDTO> m_tagsReport;
    std::optional<EventGroupsPageDTO> m_tagEventGroups;
    bool m_firstLoad = true;
    bool m_refreshing = false;
    bool m_tagLoading = false;
    std::optional<QString> m_loadError;
    QHash<QString, Record> m_cache;
    qint64 m_requestID = 0;
    qint64 m_tagRequestID = 0;
    bool m_stopped = false;
    bool m_loadingMore = false;
    /// Pages of grouped events asked for under the current params (the first
    /// comes with every load); a live reload brings them all back.
    qint64 m_groupPagesAsked = 1;
    MergedLoad m_changeReloads { [this] { return reloadAfterChange(); } };
    int m_steps = 0;
    bool m_stepChanged = false;
};

} // namespace pennafor
