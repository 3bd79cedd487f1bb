/*
 * Loads the dashboard for one user, group and month and keeps the last answer for the Overview. A
 * new month or group changes `taskKey`, on which `loadIfKeyChanged` starts `load`; change notices
 * reach the same `load` through a merged reload. Loads may overlap, so each takes a generation
 * number, and after its wait only the newest one still matching the shown group and month writes
 * its result. `cancel` is final, as nothing here clears its flag.
 */
#include "core/overview/DashboardStore.h"

#include "core/DetachedTask.h"
#include "core/Format.h"
#include "core/IcuSupport.h"
#include "core/api/APIClient.h"
#include "core/api/APIError.h"
#include "core/api/PathEncoding.h"
#include "core/session/InvitationsStore.h"
#include "core/session/Session.h"

#include <QPointer>

namespace pennafor {

namespace {
DashboardStore::YearMonth monthOf(const QDateTime& instant)
{
    const QDate day = instant.date();
    return { day.year(), day.month() };
}
} // namespace

DashboardStore::DashboardStore(Session* session, APIClient& api, InvitationsStore* invitations, QObject* parent)
    : QObject(parent)
    , m_session(session)
    , m_api(api)
    , m_invitations(invitations)
    , m_now([] { return QDateTime::currentDateTime(); })
    , m_month(monthOf(QDateTime::currentDateTime()))
{ }

void DashboardStore::setNow(std::function<QDateTime()> now)
{
    m_now = std::move(now);
    setMonth(monthOf(m_now()));
}

// Only tells of the change; the load for the new month starts with `loadIfKeyChanged`.
void DashboardStore::setMonth(YearMonth month)
{
    if (month == m_month)
        return;
    m_month = month;
    Q_EMIT monthChanged();
    Q_EMIT changed();
}

void DashboardStore::step(int months)
{
    // Counting from the 1st keeps a shorter month from cutting the day; November 2025 plus 3 gives
    // February 2026.
    const QDate first(m_month.year, m_month.month, 1);
    if (!first.isValid())
        return;
    const QDate moved = first.addMonths(months);
    if (!moved.isValid())
        return;
    setMonth({ moved.year(), moved.month() });
}

bool DashboardStore::isCurrentMonth() const
{
    return monthOf(m_now()) == m_month;
}

QString DashboardStore::monthTitle(const QLocale& locale) const
{
    const QDate first(m_month.year, m_month.month, 1);
    if (!first.isValid())
        return {};
    // The instant is made and formatted in the same zone; with two zones the start of the 1st
    // could read as the month before.
    const QTimeZone zone = Format::currentZone();
    return IcuSupport::formatSkeleton(first.startOfDay(zone), QStringLiteral("MMMMy"), locale, zone);
}

std::optional<QString> DashboardStore::groupID() const
{
    return m_session ? m_session->activeGroupID() : std::nullopt;
}

QString DashboardStore::taskKey() const
{
    return groupID().value_or(QString()) + u'-' + QString::number(m_month.year) + u'-' + QString::number(m_month.month);
}

void DashboardStore::loadIfKeyChanged()
{
    const QString key = taskKey();
    // `load` records the key only once it has a user and a group, so a call made before that
    // doesn't use the key up. A failed load does, and isn't repeated here.
    if (m_everLoaded && key == m_loadedKey)
        return;
    detach(load());
}

bool DashboardStore::reloadsOn(DomainEventType type)
{
    switch (type) {
    case DomainEventType::EventCreated:
    case DomainEventType::EventUpdated:
    case DomainEventType::EventDeleted:
    case DomainEventType::AccountChanged:
    case DomainEventType::LimitChanged:
    case DomainEventType::Resync:
        return true;
    default:
        return false;
    }
}

void DashboardStore::apply(const DomainBroadcast& broadcast)
{
    if (reloadsOn(broadcast.type))
        detach(m_changeReloads.request());
}

void DashboardStore::cancel()
{
    m_cancelled = true;
    ++m_loadGeneration;
}

int DashboardStore::offsetMinutes(const QDateTime& now)
{
    return now.offsetFromUtc() / 60;
}

QString DashboardStore::path(const QString& userID, const QString& groupID, YearMonth month, int offsetMinutes)
{
    return QStringLiteral("/users/") + PathEncoding::id(userID) + QStringLiteral("/dashboard?groupId=")
        + PathEncoding::queryValue(groupID) + QStringLiteral("&year=") + QString::number(month.year)
        + QStringLiteral("&month=") + QString::number(month.month) + QStringLiteral("&tzOffsetMinutes=")
        + QString::number(offsetMinutes);
}

QCoro::Task<> DashboardStore::load()
{
    std::optional<QString> user;
    if (m_session && m_session->user())
        user = m_session->user()->id;
    return load(user, groupID());
}

QCoro::Task<> DashboardStore::load(std::optional<QString> userID, std::optional<QString> groupID)
{
    if (m_cancelled || !userID || !groupID || userID->isEmpty() || groupID->isEmpty() || m_month.month < 1
        || m_month.month > 12)
        co_return;
    // Copied because the shown month may change during the wait below.
    const YearMonth month = m_month;
    const quint64 generation = ++m_loadGeneration;
    m_everLoaded = true;
    m_loadedKey = taskKey();
    // A count, not a flag: when two loads overlap, `isLoading` holds until both have ended.
    ++m_running;
    m_error.reset();
    Q_EMIT changed();

    // The store may be deleted while the request runs; this pointer then reads null, and no member
    // may be touched.
    QPointer<DashboardStore> self(this);
    const QString path = DashboardStore::path(*userID, *groupID, month, offsetMinutes(m_now()));
    std::optional<DashboardDTO> reply;
    std::optional<QString> failure;
    try {
        reply = co_await m_api.get<DashboardDTO>(path);
    } catch (const std::exception& e) {
        failure = safeFailureText(e);
    }
    if (!self || m_cancelled)
        co_return;
    // Only the newest load's answer is kept, and only while its group and month
    // are on show: an earlier load of the same month may end after a later one.
    const bool current
        = generation == m_loadGeneration && groupID == this->groupID().value_or(*groupID) && month == m_month;
    if (current && reply) {
        m_dashboard = std::move(reply);
        Q_EMIT changed();
        // Listeners have the dashboard by now, though loading still shows until the invitations
        // are refreshed. The store can go away during this second wait too, hence the repeated
        // check.
        if (m_invitations) {
            co_await m_invitations->refresh();
            if (!self || m_cancelled)
                co_return;
        }
    } else if (current && failure) {
        m_error = failure;
    }
    // A load whose answer was dropped as outdated comes here as well, to give back its count.
    --m_running;
    Q_EMIT changed();
}

} // namespace pennafor
