/*
 * Answers requests about a group's events from two sources laid end to end: synthetic events
 * computed from their number, and a list of events added later. An event's number is its position,
 * oldest first, so paging and counting are plain arithmetic over both parts. The synthetic part
 * depends only on constant members and needs no lock; the added part is shared between the
 * benchmark's thread and the service's thread and is guarded by m_lock.
 */
#include "CannedFeed.h"

#include <QDate>
#include <QMutexLocker>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <array>

namespace pennafor::bench {

namespace {
const QStringList kSubjects { "Groceries", "Coffee", "Bakery", "Lunch with the team", "Fuel", "Pharmacy", "Rent",
    "Cinema tickets", "Transfer", "Salary" };
// Parallel to kTagNames: the name of a tag is found by its index here, so both lists must keep the
// same length and order.
const QStringList kTags { "tag-a", "tag-b", "tag-c", "tag-d", "tag-e" };
constexpr std::array kTagNames { "Apple", "Banana", "Cherry", "Dates and figs", "Elderflower" };

/// An event as "GET /transactions/{id}" gives it: its member, group, account
/// and tags as records.
Json fullJson(const EventDTO& event)
{
    // Starts from the flat form used in pages, then swaps each id field for a record holding that
    // id.
    Json json = event.toJson();
    json.erase("userId");
    json.erase("groupId");
    json.erase("transactionAccountId");
    json.erase("transferFromAccountId");
    json.erase("transferToAccountId");
    json["user"] = { { "id", event.userId.toStdString() } };
    json["group"] = { { "id", event.groupId.toStdString() } };
    json["transactionAccount"] = { { "id", event.transactionAccountId.toStdString() } };
    if (event.transferFromAccountId)
        json["transferFromAccount"] = { { "id", event.transferFromAccountId->toStdString() } };
    if (event.transferToAccountId)
        json["transferToAccount"] = { { "id", event.transferToAccountId->toStdString() } };
    Json tags = Json::array();
    for (const QString& tag : event.tags) {
        // A tag outside kTags, which an added event may carry, gives index -1 and gets the name
        // "Tag" instead of reading outside the array.
        const auto index = kTags.indexOf(tag);
        tags.push_back({ { "id", tag.toStdString() }, { "name", index >= 0 ? kTagNames[index] : "Tag" } });
    }
    json["tags"] = tags;
    return json;
}
} // namespace

CannedFeed::CannedFeed(int count, int days, QDate first)
    : m_synthetic(count)
    , m_days(days)
    , m_first(first)
{ }

// A pure function of `n`: a page and a later request for one event give the same data, though
// nothing is stored. The remainders use different divisors, so that the traits overlap in varied
// ways.
EventDTO CannedFeed::synthetic(int n) const
{
    // Spreads the events evenly and never goes back a day as n grows. With 1,000 events over 300
    // days, event 334 falls on day 334 * 300 / 1000 = 100. The product is taken in 64 bits, as it
    // can exceed an int.
    const int day = int(qint64(n) * m_days / std::max(1, m_synthetic));
    EventDTO e;
    e.id = QStringLiteral("e-%1").arg(n, 6, 10, QLatin1Char('0'));
    e.userId = n % 3 ? QStringLiteral("u-1") : QStringLiteral("u-2");
    e.groupId = QStringLiteral("g1");
    e.transactionAccountId = n % 4 == 0 ? QStringLiteral("acc-2") : QStringLiteral("acc-1");
    e.forDate = m_first.addDays(day).toString(Qt::ISODate);
    // Hours run from 8 to 19, since (n % 137) / 12 is at most 11. Event 100 gets 16:40:40.
    e.createdOn = e.forDate
        + QStringLiteral("T%1:%2:%3Z")
              .arg(8 + (n % 137) / 12, 2, 10, QLatin1Char('0'))
              .arg(n % 60, 2, 10, QLatin1Char('0'))
              .arg((n * 7) % 60, 2, 10, QLatin1Char('0'));
    e.subject = kSubjects[n % kSubjects.size()];
    // Every 29th event is income of 1200 to 1499; the others are spending from -0.5 to -369.02.
    // Event 10 gives -(10 * 0.37 + 0.5) = -4.2.
    e.amount = n % 29 == 0 ? 1200 + n % 300 : -(double(n % 997) * 0.37 + 0.5);
    e.notes = n % 5 == 0 ? QStringLiteral("split with Sam after the market") : QString();
    e.tags = kTags.mid(0, 1 + n % 5);
    e.isHidden = n % 37 == 0;
    if (n % 53 == 0) {
        e.transferFromAccountId = QStringLiteral("acc-1");
        e.transferToAccountId = QStringLiteral("acc-2");
    }
    // Up to four neighbouring events share one scan: 41 to 44 all get "scan-1". Transfers are left
    // out, so the first run is only events 1 to 3, as event 0 is a transfer.
    if (n % 41 < 4 && n % 53 != 0)
        e.receiptScanId = QStringLiteral("scan-%1").arg(n / 41);
    if (n % 7 == 0)
        e.measures = EventMeasuresDTO { 3, std::nullopt, std::nullopt };
    return e;
}

void CannedFeed::add(const QList<EventDTO>& events)
{
    const QMutexLocker locked(&m_lock);
    for (const EventDTO& event : events) {
        // The index is the position before the append. If an id is added twice, both events stay
        // in the list, but the lookup by id finds the later one.
        m_addedIndex.insert(event.id, int(m_added.size()));
        m_added.append(event);
    }
}

int CannedFeed::count() const
{
    const QMutexLocker locked(&m_lock);
    return m_synthetic + int(m_added.size());
}

// Takes no lock itself: the caller must hold m_lock, and `n` must lie below the total of both
// parts.
EventDTO CannedFeed::at(int n) const
{
    return n < m_synthetic ? synthetic(n) : m_added[n - m_synthetic];
}

CannedService::Routes CannedFeed::routes() const
{
    // The count here is fixed when the routes are made. answer() counts afresh, so it has to be
    // asked before these routes for added events to show.
    auto routes = CannedService::signedInRoutes(count(), "[]");
    routes["GET /groups/g1/transactionAccounts"] = CannedService::json(
        R"([{"id":"acc-1","name":"Cash","currencyId":"c1"},{"id":"acc-2","name":"Card","currencyId":"c1"}])");
    QByteArray tags = "[";
    for (qsizetype i = 0; i < kTags.size(); ++i)
        tags += QByteArray(i > 0 ? "," : "") + R"({"id":")" + kTags[i].toUtf8() + R"(","groupId":"g1","name":")"
            + kTagNames[i] + R"(","createdOn":"2024-01-01T10:00:00Z","createdByUserId":"u1",)"
            + R"("isPriorityIcon":false,"kind":"category"})";
    routes["GET /groups/g1/tags"] = CannedService::json(tags + "]");
    return routes;
}

std::optional<testing::CannedReply> CannedFeed::answer(const testing::RecordedRequest& request) const
{
    const QByteArray key = CannedService::key(request);
    if (key == "GET /groups/g1/transactions/count")
        return CannedService::json(QByteArray::number(count()));
    if (key == "GET /groups/g1/transactions/paged") {
        const QUrlQuery query(QUrl::fromEncoded("http://h" + request.target));
        const int index = query.queryItemValue(QStringLiteral("pageIndex")).toInt();
        const int size = query.queryItemValue(QStringLiteral("pageSize")).toInt();
        // Held for the whole page, so the total and the events read belong together. The total is
        // worked out in place because count() takes the same non-recursive lock and would
        // deadlock.
        const QMutexLocker locked(&m_lock);
        const int total = m_synthetic + int(m_added.size());
        Json items = Json::array();
        // The last page is cut at the total and a page past it is empty. With 120 events and a
        // size of 50, page 2 gives events 100 to 119.
        for (qint64 n = qint64(index) * size; n < std::min<qint64>(total, qint64(index + 1) * size); ++n)
            items.push_back(at(int(n)).toJson());
        const Json page { { "page", index }, { "size", size }, { "items", items } };
        return CannedService::json(QByteArray::fromStdString(page.dump()));
    }
    if (key == "GET /groups/g1/transactions/page-index-by-date") {
        // The page of the first event on the day or after it, as the service counts.
        const QUrlQuery query(QUrl::fromEncoded("http://h" + request.target));
        const QDate day = QDate::fromString(query.queryItemValue(QStringLiteral("date")), Qt::ISODate);
        const int size = std::max(1, query.queryItemValue(QStringLiteral("pageSize")).toInt());
        // Days before the first event count as day 0 and days after the range as its end.
        const qint64 dayIndex = std::clamp<qint64>(m_first.daysTo(day), 0, m_days);
        // Inverts the day formula of synthetic(), rounding up to the first event not before the
        // day. With 1,000 events over 300 days, day 100 gives (100000 + 299) / 300 = 334, which is
        // page 6 at a size of 50. The end of the range is held to the last synthetic event.
        const qint64 first = std::min<qint64>(
            (dayIndex * m_synthetic + m_days - 1) / std::max(1, m_days), std::max(0, m_synthetic - 1));
        return CannedService::json(QByteArray::number(first / size));
    }
    const QByteArray one = "GET /transactions/";
    if (key.startsWith(one)) {
        const QString id = QString::fromUtf8(key.mid(one.size()));
        const QMutexLocker locked(&m_lock);
        // Added events are looked up first, so one that reuses a synthetic id hides that event
        // here.
        if (const auto added = m_addedIndex.constFind(id); added != m_addedIndex.cend())
            return CannedService::json(QByteArray::fromStdString(fullJson(m_added[*added]).dump()));
        bool numbered = false;
        // Undoes the zero-padded id of synthetic(): "e-000042" gives 42. The flag tells a real 0
        // from text that is not a number, for which toInt() also gives 0.
        const int n = id.startsWith(QStringLiteral("e-")) ? id.mid(2).toInt(&numbered) : -1;
        if (numbered && n >= 0 && n < m_synthetic)
            return CannedService::json(QByteArray::fromStdString(fullJson(synthetic(n)).dump()));
    }
    return std::nullopt;
}

} // namespace pennafor::bench
