#pragma once

#include "core/models/SubjectSuggestionDTO.h"
#include "core/models/reports/DashboardDTO.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>

#include <functional>
#include <optional>

namespace pennafor {

class APIClient;
class Session;

/// What the tray panel shows of the active group: this month's dashboard
/// figures and the group's subject suggestions. One per app, outliving the
/// panel. Figures belong to the group they were loaded for; replies of an
/// older refresh, another group or a reset are dropped.
class MenuBarStore : public QObject {
    Q_OBJECT
public:
    explicit MenuBarStore(APIClient& api, QObject* parent = nullptr);

    /// The current moment in the user's zone; tests set a fixed one.
    void setNow(std::function<QDateTime()> now) { m_now = std::move(now); }

    const std::optional<DashboardDTO>& dashboard() const { return m_dashboard; }
    const QList<SubjectSuggestionDTO>& suggestions() const { return m_suggestions; }
    bool suggestionsLoaded() const { return m_suggestionsLoaded; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString>& error() const { return m_error; }
    /// The group the held figures and suggestions belong to.
    const std::optional<QString>& groupID() const { return m_groupID; }

    void reset();
    /// Loads both for the session's user and active group; resets without either.
    QCoro::Task<> refresh(const Session& session);
    QCoro::Task<> refresh(std::optional<QString> userID, std::optional<QString> groupID);

    /// "/users/<user>/dashboard?groupId=<group>&year=<y>&month=<m>&tzOffsetMinutes=<offset>".
    static QString dashboardPath(const QString& userID, const QString& groupID, const QDateTime& now);

Q_SIGNALS:
    void changed();

private:
    APIClient& m_api;
    std::function<QDateTime()> m_now;
    std::optional<DashboardDTO> m_dashboard;
    QList<SubjectSuggestionDTO> m_suggestions;
    bool m_suggestionsLoaded = false;
    bool m_isLoading = false;
    std::optional<QString> m_error;
    std::optional<QString> m_groupID;
    quint64 m_generation = 0;
    int m_running = 0;
};

} // namespace pennafor
