/*
 * Holds the period a calendar shows and fetches its answer, keeping earlier answers in a cache.
 * setView() and shift() change the period and then hand over to load(), which serves a cached
 * answer or sends a request; handleScroll() gathers wheel movement until it is worth a shift().
 * Each load takes a new m_requestID, and a reply counts only while its number is still the newest.
 * m_data may therefore belong to an earlier period for a while, which current() filters out.
 */
#include "core/events/CalendarStore.h"

#include "core/Format.h"
#include "core/api/APIClient.h"
#include "core/api/PathEncoding.h"

#include <QPointer>

#include <cmath>

namespace pennafor {

CalendarStore::CalendarStore(
    QString groupID, std::optional<QString> anchoredDay, Fetch fetch, Clock clock, QObject* parent)
    : QObject(parent)
    , m_groupID(std::move(groupID))
    , m_fetch(std::move(fetch))
    , m_clock(std::move(clock))
{
    if (!m_fetch)
        m_fetch = [](QString path) { return APIClient::shared().get<CalendarDTO>(std::move(path)); };
    if (!m_clock)
        m_clock = [] { return QDateTime::currentDateTime(); };
    const QDateTime now = m_clock();
    const QString anchor = anchoredDay.value_or(Format::wireDay().format(now.date()));
    bool ok = false;
    // Reads fixed positions of "yyyy-MM-dd": "2024-05-17" gives 2024 and 5. Year and month fall
    // back to the clock's date independently of each other.
    const int year = anchor.left(4).toInt(&ok);
    m_year = ok ? year : now.date().year();
    const int month = anchor.mid(5, 2).toInt(&ok);
    // Out-of-range months would name no period; they fall back like unreadable ones.
    m_month = ok && month >= 1 && month <= 12 ? month : now.date().month();
}

void CalendarStore::setView(const QString& view)
{
    if (view == m_view)
        return;
    m_view = view;
    // The load tells of the change at once, held or asked for: once, so the
    // screen builds the new period once.
    load(false);
}

std::optional<CalendarDTO> CalendarStore::current() const
{
    // While a new period loads, or after it failed, m_data still holds the previous answer, so its
    // period has to be compared.
    if (!m_data || m_data->view != m_view || m_data->year != m_year)
        return std::nullopt;
    if (m_view != QStringLiteral("year") && (!m_data->month || *m_data->month != m_month))
        return std::nullopt;
    return m_data;
}

QString CalendarStore::key() const
{
    // The year view uses 0, so a year has one cache entry whatever m_month holds.
    const int month = m_view == QStringLiteral("month") ? m_month : 0;
    return m_view + QLatin1Char('|') + QString::number(m_year) + QLatin1Char('|') + QString::number(month);
}

QString CalendarStore::path() const
{
    QString path = QStringLiteral("/groups/") + PathEncoding::id(m_groupID) + QStringLiteral("/calendar?view=")
        + PathEncoding::queryValue(m_view) + QStringLiteral("&year=") + QString::number(m_year);
    if (m_view == QStringLiteral("month"))
        path += QStringLiteral("&month=") + QString::number(m_month);
    return path;
}

QCoro::Task<> CalendarStore::load(bool force)
{
    const QString cacheKey = key();
    if (!force) {
        const auto hit = m_cache.constFind(cacheKey);
        if (hit != m_cache.constEnd()) {
            // A hit outdates a request still running for another period, so
            // its late reply cannot replace what is on show.
            ++m_requestID;
            m_data = *hit;
            m_failed = false;
            m_loading = false;
            Q_EMIT changed();
            co_return;
        }
    }
    const quint64 id = ++m_requestID;
    m_loading = true;
    m_failed = false;
    Q_EMIT changed();
    // The store may be destroyed while the request is awaited, so after the await no member is
    // touched before this pointer is checked.
    QPointer<CalendarStore> self(this);
    std::optional<CalendarDTO> reply;
    try {
        // An empty group id fails here, before anything is sent.
        const QString requestPath = path();
        auto request = m_fetch(requestPath);
        reply = co_await request;
    } catch (...) { }
    // An outdated reply or failure is dropped without clearing m_loading, as that flag now belongs
    // to the newer load.
    if (!self || id != self->m_requestID)
        co_return;
    if (reply) {
        m_cache.insert(cacheKey, *reply);
        m_data = std::move(reply);
    } else {
        // m_data is kept on failure, so a failed reload of the same period leaves its old answer
        // available through current().
        m_failed = true;
    }
    m_loading = false;
    Q_EMIT changed();
}

void CalendarStore::shift(int step)
{
    if (m_view == QStringLiteral("month")) {
        // Counts months from year 0 so that steps cross years. January 2024 with step -1 gives
        // 24287: year 2023, remainder 11, so December. Floor and the double modulo keep the month
        // in 1 to 12 for negative totals too.
        const int t = m_year * 12 + (m_month - 1) + step;
        const int year = int(std::floor(t / 12.0));
        const int month = ((t % 12) + 12) % 12 + 1;
        m_year = year;
        m_month = month;
    } else {
        m_year += step;
    }
    m_lastShiftDirection = step;
    ++m_shiftToken;
    // Shifts made without the wheel set this too, so they also start the pause that handleScroll()
    // observes.
    m_lastShift = m_clock();
    Q_EMIT shifted();
    load(false); // tells of the change, as in setView
}

bool CalendarStore::handleScroll(double dx, double dy)
{
    // Equal or zero movement on both axes is not taken as horizontal.
    if (!(std::abs(dx) > std::abs(dy)))
        return false;
    m_wheelAccumulator += dx;
    if (std::abs(m_wheelAccumulator) >= 40) {
        // Positive movement leads to the earlier period: three events of 15 add up to 45 and step
        // by -1.
        const int direction = m_wheelAccumulator < 0 ? 1 : -1;
        // Cleared even when the pause below blocks the shift, so the tail of a swipe is not saved
        // up for another step.
        m_wheelAccumulator = 0;
        if (!m_lastShift.isValid() || m_lastShift.msecsTo(m_clock()) > 400)
            shift(direction);
    }
    return true;
}

void CalendarStore::realtimeTick()
{
    // Drops the other periods as well, so each is fetched again when next visited.
    m_cache.clear();
    load(true);
}

} // namespace pennafor
