#pragma once

#include "core/MergedLoad.h"
#include "core/models/reports/DashboardDTO.h"
#include "core/realtime/DomainBroadcast.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QLocale>
#include <QObject>

#include <functional>
#include <optional>

namespace pennafor {

class APIClient;
class InvitationsStore;
class Session;

/// The Overview's month of the active group: the dashboard record, its loading
/// and failure, and the month shown. The last dashboard stays until a newer
/// one arrives. A reply for a group or month no longer shown is dropped, and a
/// dropped load records no error.
class DashboardStore : public QObject {
    Q_OBJECT
public:
    struct YearMonth {
        int year = 0;
        int month = 0; ///< 1…12
        bool operator==(const YearMonth&) const = default;
    };

    /// `session` gives the user and the active group; `invitations` is
    /// refreshed after each successful load (both may be absent in tests).
    DashboardStore(Session* session, APIClient& api, InvitationsStore* invitations, QObject* parent = nullptr);

    /// The current moment in the user's zone; the month starts at its month.
    void setNow(std::function<QDateTime()> now);

    const std::optional<DashboardDTO>& dashboard() const { return m_dashboard; }
    bool isLoading() const { return m_running > 0; }
    const std::optional<QString>& error() const { return m_error; }

    YearMonth month() const { return m_month; }
    void setMonth(YearMonth month);
    /// Moves the month by `months`, carrying into the year.
    void step(int months);
    bool isCurrentMonth() const;
    /// The month's wide name and year in `locale` ("March 2026").
    QString monthTitle(const QLocale& locale = QLocale()) const;
    /// "<group>-<year>-<month>": the load runs again whenever it changes.
    QString taskKey() const;

    /// Loads when the key differs from the last one loaded (first showing,
    /// a new group, a new month).
    void loadIfKeyChanged();
    /// Loads the session's user and active group for the month.
    QCoro::Task<> load();
    QCoro::Task<> load(std::optional<QString> userID, std::optional<QString> groupID);
    /// Reloads on changes of events, accounts and budgets and on a resync, in
    /// any group; notices while a reload runs share one more after it.
    void apply(const DomainBroadcast& broadcast);
    static bool reloadsOn(DomainEventType type);
    /// The screen went away: the load running drops its answer (no change
    /// told, no invitations refreshed after it) and no load starts again.
    void cancel();

    /// "/users/<user>/dashboard?groupId=<group>&year=<y>&month=<m>&tzOffsetMinutes=<offset>".
    static QString path(const QString& userID, const QString& groupID, YearMonth month, int offsetMinutes);
    /// Minutes east of GMT at `now`, the fraction dropped toward zero.
    static int offsetMinutes(const QDateTime& now);

Q_SIGNALS:
    void changed();
    void monthChanged();

private:
    std::optional<QString> groupID() const;

    Session* m_session;
    APIClient& m_api;
    InvitationsStore* m_invitations;
    std::function<QDateTime()> m_now;
    std::optional<DashboardDTO> m_dashboard;
    std::optional<QString> m_error;
    YearMonth m_month;
    int m_running = 0;
    quint64 m_loadGeneration = 0; ///< the newest load; an older one's reply is dropped
    QString m_loadedKey;
    bool m_everLoaded = false;
    bool m_cancelled = false;
    MergedLoad m_changeReloads { [this] { return load(); } };
};

} // namespace pennafor
