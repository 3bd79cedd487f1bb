#pragma once

#include "core/models/reports/EventGroupsDTO.h"
#include "core/realtime/DomainBroadcast.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QObject>

#include <functional>
#include <optional>
#include <utility>

namespace pennafor {

/// The history of one subject over a chosen range of days: the items the
/// service sends, their count, money in and out, balance and running sum.
/// Loads when its key (subject, mode, custom days) changes, and again when the
/// active group's events change; the answer or failure of an overtaken load is
/// dropped.
class EventOverviewModel : public QObject {
    Q_OBJECT
public:
    enum class Mode { Day, Month, Year, Custom, All };
    static QList<Mode> modes() { return { Mode::Day, Mode::Month, Mode::Year, Mode::Custom, Mode::All }; }
    static QString raw(Mode mode);
    static std::optional<Mode> fromRaw(const QString& raw);
    static QString title(Mode mode);

    struct Point {
        QString date;
        double running = 0;
        bool operator==(const Point&) const = default;
    };
    struct Metrics {
        int count = 0;
        double totalIn = 0;
        double totalOut = 0;
        double net = 0;
        QList<Point> points;
        /// The base currency the service converted the figures into: the one in
        /// force when they were asked for, whatever the user chose since.
        std::optional<QString> baseCurrency;
        bool operator==(const Metrics&) const = default;
    };

    using Fetch = std::function<QCoro::Task<QList<TagTransactionItem>>(QString path)>;
    using Clock = std::function<QDateTime()>;
    using GroupID = std::function<std::optional<QString>()>;
    using BaseCurrency = std::function<std::optional<QString>()>;

    static constexpr const char* kModeKey = "pennafor2.overviewRange.mode";

    /// `fetch`: the shared API client's typed get when unset.
    EventOverviewModel(GroupID group, Fetch fetch = {}, Clock clock = {}, QObject* parent = nullptr);

    Mode mode() const { return m_mode; }
    /// Stores the mode's raw value and reloads.
    void setMode(Mode mode);
    /// Takes the stored mode ("month" when none or unknown).
    void restoreMode();
    QDate customFrom() const { return m_customFrom; }
    QDate customTo() const { return m_customTo; }
    void setCustomRange(QDate from, QDate to);
    /// Where a load reads the base currency its figures come in; none when unset.
    void setBaseCurrencySource(BaseCurrency source) { m_baseCurrency = std::move(source); }
    const QString& subject() const { return m_subject; }
    void setSubject(const QString& subject);

    const QList<TagTransactionItem>& items() const { return m_items; }
    bool loading() const { return m_loading; }
    /// The last request failed: its figures are unknown, not zero.
    bool failed() const { return m_failed; }
    /// Whether the panel shows its "Loading…" row: the first load of a key
    /// with nothing to show yet. A reload after a live change keeps the figures.
    bool showsLoadingRow() const { return m_loading && m_items.isEmpty() && !m_refreshing; }
    /// From and to days of the mode, anchored on now.
    std::pair<QString, QString> range() const;
    static std::pair<QString, QString> range(Mode mode, QDate today, QDate customFrom, QDate customTo);
    /// The figures of `items`, worked out once when they arrive.
    const Metrics& metrics() const { return m_metrics; }
    static Metrics metrics(const QList<TagTransactionItem>& items);
    /// The request path for the current key; none without a group.
    std::optional<QString> path() const;

    /// Loads when the key differs from the last loaded one.
    void reloadIfNeeded();
    QCoro::Task<> load();
    /// Reloads the shown history when a notice says the active group's events
    /// changed (created, updated, deleted, or a resync), keeping the figures
    /// until the answer arrives. The notices of one turn of the event loop ask
    /// once.
    void notice(const DomainBroadcast& broadcast);

Q_SIGNALS:
    void changed();

private:
    QString loadKey() const;

    GroupID m_group;
    BaseCurrency m_baseCurrency;
    Fetch m_fetch;
    Clock m_clock;
    Mode m_mode = Mode::Month;
    QDate m_customFrom;
    QDate m_customTo;
    QString m_subject;
    QList<TagTransactionItem> m_items;
    Metrics m_metrics;
    bool m_loading = false;
    bool m_failed = false;
    bool m_refreshing = false; ///< the running load was started by a live change
    bool m_reloadQueued = false; ///< a live change's reload waits for the next turn
    quint64 m_reloadGeneration = 0; ///< the generation the last notice overtook with
    quint64 m_generation = 0;
    std::optional<QString> m_loadedKey;
};

} // namespace pennafor
