/*
 * Serves prepared JSON over loopback HTTP from a thread of its own, so that answering takes no
 * time on the GUI thread. A request reaches the handler set in run(), which notes it and hands it
 * to the answer function given at construction; that function can look the request up in a table
 * of routes. The rest builds bodies for those routes, as text or through Json, from row numbers
 * alone, and the ids they share (g1, u1, a1, t1) tie the answers together.
 */
#include "CannedService.h"

#include "core/models/JsonFields.h"

#include <QDate>

#include <array>
#include <string>

namespace pennafor::bench {

// The answer function is called on the service's thread, so whatever it captures must outlive this
// object and be fit for use from there.
CannedService::CannedService(Answer answer)
    : m_answer(std::move(answer))
{
    // Started before the thread exists, so the handler can read it from the first request on.
    m_clock.start();
}

CannedService::~CannedService()
{
    // Ends the event loop and waits for run() to return, so that no request still uses m_answer or
    // the clock while the members are destroyed.
    quit();
    wait();
}

QUrl CannedService::startServing()
{
    start();
    // Blocks until run() has stored the port; without it the address could be built before the
    // port is known.
    m_ready.acquire();
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

testing::CannedReply CannedService::json(const QByteArray& body, int status)
{
    testing::CannedReply reply;
    reply.status = status;
    reply.body = body;
    return reply;
}

QByteArray CannedService::key(const testing::RecordedRequest& request)
{
    // The query is not part of the key, so requests that differ only in it share one route. An
    // answer that depends on it has to read request.target.
    return request.method + ' ' + request.path();
}

testing::CannedReply CannedService::route(
    const Routes& routes, const testing::RecordedRequest& request, bool emptyReports)
{
    const QByteArray asked = key(request);
    // Checked before the table, so with emptyReports set even a listed reporting route gives an
    // empty object.
    if (emptyReports && asked.contains("/reporting/"))
        return json("{}");
    // An unlisted request gets a 404 with a JSON body, so a missing route shows as a failed
    // request and not as a hang.
    return routes.value(asked, json(R"({"error":"not_found","message":"No route"})", 404));
}

// `newestPage` is spliced in as it stands and must be the text of a JSON array. It is the answer
// whichever page is asked for, and `eventCount` is reported independently of its length.
CannedService::Routes CannedService::signedInRoutes(qint64 eventCount, const QByteArray& newestPage)
{
    return {
        { "GET /users/me", json(R"({"id":"u1","email":"anna@example.com","name":"Anna"})") },
        { "GET /groups/my", json(R"([{"id":"g1","name":"Household","createdOn":"2026-01-05T10:00:00Z"}])") },
        { "GET /users/me/terms-accepted", json(R"({"isAccepted":true})") },
        { "GET /users/me/initial-setup", json(R"({"isCompleted":true})") },
        { "GET /users/u1/preferences", json(R"({"baseCurrency":"EUR"})") },
        { "GET /currencies", json(R"([{"id":"c1","code":"EUR","description":"Euro","decimalDigits":2}])") },
        { "GET /groups/g1/transactionAccounts",
            json(R"([{"id":"a1","name":"Cash","currencyId":"c1"},{"id":"a2","name":"Card","currencyId":"c1"}])") },
        { "GET /groups/g1/tags",
            json(R"([{"id":"t1","groupId":"g1","name":"Food","createdOn":"2026-03-01T10:00:00Z",)"
                 R"("createdByUserId":"u1","isPriorityIcon":false,"kind":"category"}])") },
        { "GET /groups/g1/users",
            json(R"([{"id":"m1","userId":"u1","groupId":"g1","role":"admin","addedOn":"x",)"
                 R"("user":{"id":"u1","name":"Anna","email":"anna@example.com"}},)"
                 R"({"id":"m2","userId":"u2","groupId":"g1","role":"contributor","addedOn":"x",)"
                 R"("user":{"id":"u2","name":"Ben","email":"ben@example.com"}}])") },
        { "GET /invitations/pending", json("[]") },
        { "GET /notifications/count", json(R"({"count":0})") },
        { "GET /notifications/paged", json("[]") },
        { "GET /groups/g1/transactions/count", json(QByteArray::number(eventCount)) },
        { "GET /groups/g1/transactions/paged", json(R"({"page":0,"size":50,"items":)" + newestPage + "}") },
    };
}

QByteArray CannedService::subjectEvents(const QString& subject, int count)
{
    Json items = Json::array();
    const QDate first(2000, 1, 3);
    // From 2000-01-03 to 2026-03-01 is 9,554 days. As n stays below count, the last event falls
    // before 1 March: of 9,639 events, number 9,638 lands on day 9,553, which is 2026-02-28.
    const qint64 days = first.daysTo(QDate(2026, 3, 1));
    // Counts down so that the newest event comes first. A count of 0 skips the loop, and with it
    // the division by count, and gives an empty array.
    for (int n = count - 1; n >= 0; --n) {
        const QDate day = first.addDays(qint64(n) * days / count);
        // Every 31st event is income, the others spending: event 31 gives 281, event 10 gives -(10
        // * 0.41 + 0.9) = -5. amountBase below carries the same figure without its sign.
        const double amount = n % 31 == 0 ? 250.0 + n % 90 : -(double(n % 613) * 0.41 + 0.9);
        items.push_back({ { "id", "h-" + std::to_string(n) }, { "subject", subject.toStdString() },
            { "forDate", day.toString(Qt::ISODate).toStdString() }, { "amount", amount }, { "currencyCode", "EUR" },
            { "accountId", n % 4 ? "a1" : "a2" }, { "amountBase", amount < 0 ? -amount : amount },
            { "notes", n % 5 ? Json() : Json("split with Sam") }, { "tagIds", Json::array({ "t1" }) },
            { "quantity", n % 3 ? Json() : Json(2) } });
    }
    return QByteArray::fromStdString(items.dump());
}

// Only the first row, "e0", bears the given subject; a benchmark selects it by that id. The
// subject goes into the JSON text unescaped, so it must hold no quote or backslash.
QByteArray CannedService::eventsPage(const QString& subject, int count)
{
    QByteArray out = "[";
    for (int i = 0; i < count; ++i) {
        // The day counts down from 28 to 1 and starts over at row 28, which keeps each date valid
        // in February.
        out += (i > 0 ? "," : "")
            + QStringLiteral(R"({"id":"e%1","userId":"u2","groupId":"g1","transactionAccountId":"a1",)"
                             R"("forDate":"2026-02-%2","createdOn":"2026-02-%2T12:00:00Z",)"
                             R"("subject":"%3","amount":-%4,"tags":["t1"]})")
                  .arg(i)
                  .arg(28 - i % 28, 2, 10, QChar(u'0'))
                  .arg(i == 0 ? subject : QStringLiteral("Market stall %1").arg(i))
                  .arg(2.5 + i % 40)
                  .toUtf8();
    }
    return out + "]";
}

// Unlike eventsPage(), every row carries the subject, followed by its number, and the tags run
// through t0 to t19. The tag list served beside it needs those ids, as tagItems(0, 20) gives them.
QByteArray CannedService::numberedEvents(const QString& subject, int count)
{
    QByteArray out = "[";
    for (int i = 0; i < count; ++i) {
        // The subject is filled in last, so that a percent sign followed by a digit in it is not
        // taken for the place of another argument.
        out += (i > 0 ? "," : "")
            + QStringLiteral(R"({"id":"e%1","userId":"u2","groupId":"g1","transactionAccountId":"a1",)"
                             R"("forDate":"2026-03-%2","createdOn":"2026-03-%2T12:00:00Z",)"
                             R"("subject":"%5 %1","amount":-%3,"tags":["t%4"]})")
                  .arg(i)
                  .arg(1 + i % 28, 2, 10, QChar(u'0'))
                  .arg(2.5 + i % 40)
                  .arg(i % 20)
                  .arg(subject)
                  .toUtf8();
    }
    return out + "]";
}

QByteArray CannedService::eventNotifications(int count, int pageIndex)
{
    constexpr int kPage = 30;
    QByteArray out = "[";
    // The highest number is the newest, and each page starts 30 lower. With 100 notices, page 3
    // starts at 9 and holds the last ten; page 4 starts at -21, so the loop does not run and the
    // page is empty.
    const int first = count - 1 - pageIndex * kPage;
    for (int k = first; k >= 0 && k > first - kPage; --k) {
        // The payload is a JSON text inside a JSON string. The raw literal keeps its backslashes,
        // which escape the inner quotes; without them the outer object would not parse.
        out += (k != first ? "," : "")
            + QStringLiteral(
                R"({"id":"n%1","userId":"u1","groupId":"g1","actorUserId":"u2","action":100,)"
                R"("subjectEntityId":"r%1","payload":"{\"actorName\":\"Ben\",\"subject\":\"Receipt line r%1\",)"
                R"(\"amount\":-3.5,\"currency\":\"EUR\",\"forDate\":\"2026-03-10\"}",)"
                R"("isDismissed":false,"seen":false,"createdOn":"2026-03-10T12:00:00.000Z"})")
                  .arg(k)
                  .toUtf8();
    }
    return out + "]";
}

// Gives the items from `first` up to but not including `last`, without the brackets, so that a
// caller can join them with others. An empty range gives no text at all, so the caller must then
// leave out the joining comma.
QByteArray CannedService::tagItems(int first, int last)
{
    QByteArray out;
    for (int i = first; i < last; ++i)
        out += (i > first ? "," : "")
            + QStringLiteral(R"({"id":"t%1","groupId":"g1","name":"Tag %1","createdOn":"2026-03-01T10:00:00Z",)"
                             R"("createdByUserId":"u2","isPriorityIcon":false,"kind":"category"})")
                  .arg(i)
                  .toUtf8();
    return out;
}

QByteArray CannedService::limits(int count)
{
    QByteArray out = "[";
    for (int i = 0; i < count; ++i) {
        // Qt reads %10 as marker ten, not as %1 followed by a zero. The percentage is i % 130,
        // independent of spending and limit, so that budgets fall on both sides of the 80 percent
        // trigger: budget 85 is triggered, while budget 130 is back at 0. The two tags are 7 apart
        // modulo 20 and so always differ.
        out += (i > 0 ? "," : "")
            + QStringLiteral(R"({"id":"b%1","createdByUserId":"u1","name":"Budget %1","amountLimit":%2,)"
                             R"("triggerPercentage":80,"type":"%3","scope":"%4","periodStart":"2026-03-01",)"
                             R"("periodEnd":"2026-03-31","transactionAccountIds":%5,"tagIds":["t%6","t%7"],)"
                             R"("currentSpending":%8,"currentPercentage":%9,"isTriggered":%10})")
                  .arg(i)
                  .arg(100 + i * 10)
                  .arg(i % 3 ? "monthly" : "fixed", i % 4 ? "group" : "individual", i % 2 ? R"(["a1","a2"])" : "[]")
                  .arg(i % 20)
                  .arg((i + 7) % 20)
                  .arg(i * 3.5)
                  .arg(i % 130)
                  .arg(i % 130 >= 80 ? "true" : "false")
                  .toUtf8();
    }
    return out + "]";
}

QByteArray CannedService::dashboard(int budgets)
{
    // Read once, so that all dates agree even if midnight passes meanwhile. Dates are relative to
    // today, so the body differs from one day to the next.
    const QDate today = QDate::currentDate();
    const auto day = [&today](int back) { return today.addDays(-back).toString(Qt::ISODate).toStdString(); };
    const std::array<const char*, 8> subjects { "Groceries", "Cafe Linde", "Lunch", "Fuel", "Pharmacy", "Rent",
        "Cinema tickets", "Bakery" };
    Json tags = Json::array();
    for (int t = 0; t < 20; ++t)
        tags.push_back({ { "tagId", "t" + std::to_string(t) }, { "tagName", "Tag " + std::to_string(t) },
            { "amount", -(900.0 - t * 41.5) } });
    Json accounts = Json::array();
    // The first two accounts repeat a1 "Cash" and a2 "Card" of signedInRoutes(); the rest are x2
    // to x4. The balance falls by 310 each time, which leaves the last one overdrawn at -39.5.
    // Accounts 1 and 3 have 2,400 of income each, which makes up the 4,800 total below.
    for (int a = 0; a < 5; ++a)
        accounts.push_back({ { "id", a < 2 ? "a" + std::to_string(a + 1) : "x" + std::to_string(a) },
            { "name", a < 2 ? (a ? "Card" : "Cash") : "Account " + std::to_string(a) }, { "currencyCode", "EUR" },
            { "balance", 1200.5 - a * 310 }, { "spending", 410.2 + a * 12 }, { "income", a % 2 ? 2400.0 : 0.0 } });
    Json recent = Json::array();
    for (int r = 0; r < 8; ++r)
        recent.push_back(
            { { "id", "e" + std::to_string(r) }, { "subject", subjects[std::size_t(r)] }, { "accountName", "Card" },
                { "currencyCode", "EUR" }, { "amount", -(12.4 + r * 7) }, { "forDate", day(r / 3) },
                { "tagNames", Json::array({ "Tag 1", "Tag 2" }) }, { "quantity", r % 3 ? Json() : Json(2) } });
    // Ten single events and a closing row for the rest: "431 more" and these ten make the
    // eventCount of 441. Amounts shrink from 480 to 147, so `sign` alone decides the direction.
    const auto top = [&](double sign) {
        Json list = Json::array();
        for (int k = 0; k < 10; ++k)
            list.push_back({ { "id", "e" + std::to_string(100 + k) }, { "subject", subjects[std::size_t(k % 8)] },
                { "accountName", "Card" }, { "currencyCode", "EUR" }, { "amount", sign * (480.0 - k * 37) },
                { "baseAmount", sign * (480.0 - k * 37) }, { "forDate", day(k * 2) },
                { "tagNames", Json::array({ "Tag 3" }) }, { "partnerName", k % 2 ? "Ben" : "Anna" },
                { "isOther", false }, { "notes", k % 4 ? Json() : Json("split with Sam") } });
        list.push_back({ { "id", "other" }, { "subject", "431 more" }, { "amount", sign * 6210.4 },
            { "baseAmount", sign * 6210.4 }, { "forDate", day(20) }, { "isOther", true } });
        return list;
    };
    Json limits = Json::array();
    // Uses the formulas of limits(), so a budget shows the same limit, spending and state in both
    // answers; change them together. The negative argument to day() puts the period's end 20 to 59
    // days ahead.
    for (int b = 0; b < budgets; ++b)
        limits.push_back({ { "id", "b" + std::to_string(b) }, { "name", "Budget " + std::to_string(b) },
            { "amountLimit", 100 + b * 10 }, { "currentSpending", b * 3.5 }, { "currentPercentage", b % 130 },
            { "isTriggered", b % 130 >= 80 }, { "type", b % 3 ? "monthly" : "fixed" },
            { "periodEnd", day(-20 - b % 40) } });
    const Json dashboard { { "period", today.toString(QStringLiteral("MMMM yyyy")).toStdString() },
        { "groupName", "Household" }, { "baseCurrency", "EUR" }, { "totalSpending", 8123.4 }, { "eventCount", 441 },
        { "totalEventCount", 100000 }, { "accountCount", 5 }, { "spendingToday", 42.1 }, { "spendingThisWeek", 612.8 },
        { "spendingThisMonth", 8123.4 }, { "spendingLastMonth", 9410.2 }, { "totalIncome", 4800 },
        { "incomeThisMonth", 4800 }, { "incomeLastMonth", 4800 }, { "spendingByTags", tags }, { "accounts", accounts },
        { "recentEvents", recent }, { "topEvents", { { "out", top(-1) }, { "in", top(1) }, { "balance", top(-1) } } },
        { "budgets", limits } };
    return QByteArray::fromStdString(dashboard.dump());
}

void CannedService::run()
{
    // Created here and not in the constructor, so that the server belongs to this thread and is
    // served by its event loop. It is destroyed here too, once exec() returns.
    testing::LoopbackServer server;
    server.setHandler([this](const testing::RecordedRequest& request) {
        ++served;
        // Noted before the answer is built, so it marks when the request came in, not when its
        // reply was ready.
        m_lastServedMs = m_clock.elapsed();
        return m_answer(request);
    });
    m_port = server.port();
    // Released only once the handler is set and the port stored, as startServing() hands out the
    // address right after. A request that arrives before exec() starts waits for the loop.
    m_ready.release();
    exec();
}

} // namespace pennafor::bench
