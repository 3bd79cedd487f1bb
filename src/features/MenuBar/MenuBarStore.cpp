/*
 * Fetches the dashboard figures and subject suggestions of one group and holds them for readers,
 * who learn of each new state through changed(). A refresh asks for both before awaiting either,
 * then applies each reply separately, so the figures can appear before the suggestions.
 * m_generation ties replies to the refresh that asked for them: a reset or a later refresh raises
 * it, and older replies are then ignored.
 */
#include "features/MenuBar/MenuBarStore.h"

#include "core/api/APIClient.h"
#include "core/api/APIError.h"
#include "core/api/PathEncoding.h"
#include "core/session/Session.h"

#include <QPointer>

namespace pennafor {

MenuBarStore::MenuBarStore(APIClient& api, QObject* parent)
    : QObject(parent)
    , m_api(api)
    , m_now([] { return QDateTime::currentDateTime(); })
{ }

void MenuBarStore::reset()
{
    ++m_generation;
    m_dashboard.reset();
    m_suggestions.clear();
    m_suggestionsLoaded = false;
    m_error.reset();
    m_groupID.reset();
    Q_EMIT changed();
}

QString MenuBarStore::dashboardPath(const QString& userID, const QString& groupID, const QDateTime& now)
{
    const QDate day = now.date();
    const int year = day.isValid() ? day.year() : 2026;
    const int month = day.isValid() ? day.month() : 1;
    // Minutes east of GMT, the fraction dropped toward zero.
    const int offset = now.offsetFromUtc() / 60;
    // At UTC+5:30 the offset sent is 19800 / 60 = 330.
    return QStringLiteral("/users/") + PathEncoding::id(userID) + QStringLiteral("/dashboard?groupId=")
        + PathEncoding::queryValue(groupID) + QStringLiteral("&year=") + QString::number(year)
        + QStringLiteral("&month=") + QString::number(month) + QStringLiteral("&tzOffsetMinutes=")
        + QString::number(offset);
}

QCoro::Task<> MenuBarStore::refresh(const Session& session)
{
    std::optional<QString> userID;
    if (session.user())
        userID = session.user()->id;
    return refresh(userID, session.activeGroupID());
}

QCoro::Task<> MenuBarStore::refresh(std::optional<QString> userID, std::optional<QString> groupID)
{
    if (!userID || !groupID || userID->isEmpty() || groupID->isEmpty()) {
        reset();
        co_return;
    }
    // Another group's figures never show under this group's name.
    if (m_groupID != groupID) {
        m_dashboard.reset();
        m_suggestions.clear();
        m_suggestionsLoaded = false;
        m_error.reset();
        m_groupID = groupID;
    }
    const quint64 generation = ++m_generation;
    ++m_running;
    // Loading is reported only while there are no figures, so refreshing the same group leaves the
    // current ones on show.
    m_isLoading = !m_dashboard.has_value();
    Q_EMIT changed();

    // The store can be destroyed while a request is awaited, so this is checked after each wait
    // before any member is touched.
    QPointer<MenuBarStore> self(this);
    const QString path = dashboardPath(*userID, *groupID, m_now());
    auto dashboardRequest = m_api.get<DashboardDTO>(path);
    auto suggestionsRequest = m_api.subjectSuggestions(*groupID);

    std::optional<DashboardDTO> dashboard;
    std::optional<QString> error;
    try {
        dashboard = co_await std::move(dashboardRequest);
    } catch (const std::exception& e) {
        error = safeFailureText(e);
    }
    if (!self)
        co_return;
    if (generation == m_generation) {
        if (dashboard) {
            m_dashboard = std::move(dashboard);
            m_error.reset();
        } else {
            // Figures loaded earlier for this group stay beside the error.
            m_error = error;
        }
        Q_EMIT changed();
    }

    std::optional<QList<SubjectSuggestionDTO>> suggestions;
    try {
        suggestions = co_await std::move(suggestionsRequest);
    } catch (const std::exception&) {
        // A failed suggestions request stays silent: the quick-add spinner remains.
    }
    if (!self)
        co_return;
    if (generation == m_generation && suggestions) {
        m_suggestions = std::move(*suggestions);
        m_suggestionsLoaded = true;
    }
    --m_running;
    // An outdated refresh leaves the flag to the newer one. After a reset there may be no newer
    // one, so the last refresh to finish clears it.
    if (generation == m_generation || m_running == 0)
        m_isLoading = false;
    Q_EMIT changed();
}

} // namespace pennafor
