/*
 * Checks EventOverviewModel, which loads the events of one subject over a date range and sums them
 * up. Subject, mode, group and clock make up the request; a change of subject or mode asks at
 * once, while live notices are gathered and ask on the next turn of the event loop. Tests
 * therefore call processEvents() after notice() but not after setSubject() or setMode(). Only the
 * latest request may change items, loading and failed, and its index in replies is the order of
 * sending.
 */
#include "core/events/EventOverviewModel.h"

#include "support/PendingReplies.h"

#include <QCoreApplication>
#include <QSettings>

#include <gtest/gtest.h>

using namespace pennafor;
using pennafor::testing::PendingReplies;
using Mode = EventOverviewModel::Mode;

namespace {

// The amount carries the sign and the base is given as a positive size, as in the pairs -40 and 40
// below.
TagTransactionItem item(const QString& day, double amount, double base)
{
    TagTransactionItem i;
    i.forDate = day;
    i.amount = amount;
    i.amountBase = base;
    return i;
}

// group and now come before model, whose callbacks read them through this at the time of the call,
// so a test can change either between requests.
struct OverviewFixture {
    PendingReplies<QList<TagTransactionItem>> replies;
    std::optional<QString> group = QStringLiteral("g1");
    QDateTime now = QDateTime(QDate(2024, 2, 10), QTime(9, 0));
    EventOverviewModel model;
    OverviewFixture()
        : model([this] { return group; }, replies.fetch(), [this] { return now; })
    {
        // setMode() writes to QSettings, which outlives the fixture. Without this a mode saved by
        // one test could be restored in the next.
        QSettings().remove(QLatin1String(EventOverviewModel::kModeKey));
    }
};

} // namespace

TEST(EventOverviewModel, RangesByMode)
{
    const QDate from(2024, 1, 10);
    const QDate to(2024, 2, 10);
    struct Case {
        Mode mode;
        QDate today;
        QString from;
        QString to;
    };
    // Month and Year reach to the end of the period, not just to today, and February follows the
    // leap year. All starts at a fixed 2000-01-01 and ends today. The from and to arguments matter
    // for Custom alone.
    const Case cases[] = {
        { Mode::Day, QDate(2024, 2, 10), "2024-02-10", "2024-02-10" },
        { Mode::Month, QDate(2024, 2, 10), "2024-02-01", "2024-02-29" },
        { Mode::Month, QDate(2023, 2, 10), "2023-02-01", "2023-02-28" },
        { Mode::Year, QDate(2024, 2, 10), "2024-01-01", "2024-12-31" },
        { Mode::Custom, QDate(2024, 2, 10), "2024-01-10", "2024-02-10" },
        { Mode::All, QDate(2024, 2, 10), "2000-01-01", "2024-02-10" },
    };
    for (const Case& c : cases) {
        const auto [f, t] = EventOverviewModel::range(c.mode, c.today, from, to);
        EXPECT_EQ(f, c.from) << EventOverviewModel::raw(c.mode).toStdString();
        EXPECT_EQ(t, c.to);
    }
}

TEST(EventOverviewModel, MetricsInDayOrder)
{
    // The items arrive newest first. Points are a running total in day order, so 100 comes first
    // and then 100 - 40 = 60, which is also the net.
    const auto m = EventOverviewModel::metrics({ item("2024-02-02", -40, 40), item("2024-02-01", 100, 100) });
    EXPECT_EQ(m.count, 2);
    EXPECT_DOUBLE_EQ(m.totalIn, 100);
    EXPECT_DOUBLE_EQ(m.totalOut, -40);
    EXPECT_DOUBLE_EQ(m.net, 60);
    EXPECT_EQ(m.points, (QList<EventOverviewModel::Point> { { "2024-02-01", 100 }, { "2024-02-02", 60 } }));
    const auto zero = EventOverviewModel::metrics({ item("2024-02-09", 0, 0) });
    EXPECT_DOUBLE_EQ(zero.totalIn, 0);
    // A zero amount adds to neither total but still makes a point.
    EXPECT_EQ(zero.points.size(), 1);
    // Two items on one day stay two points in the order given: -2, then -2 - 1 = -3, then -3 - 3 =
    // -6. An unstable sort could swap the last two and give -5 in the middle.
    const auto sameDay = EventOverviewModel::metrics(
        { item("2024-02-09", -1, 1), item("2024-02-02", -2, 2), item("2024-02-09", -3, 3) });
    EXPECT_EQ(sameDay.points,
        (QList<EventOverviewModel::Point> { { "2024-02-02", -2 }, { "2024-02-09", -3 }, { "2024-02-09", -6 } }));
}

TEST(EventOverviewModel, SubjectIsEncodedWhole)
{
    OverviewFixture f;
    // The subject holds characters with a meaning of their own in a query. Left as they are, the &
    // would end the value, the # would cut off the rest and the + could be read as a space.
    f.model.setSubject(QStringLiteral("Tea & cake=+?#"));
    ASSERT_EQ(f.replies.count(), 1u);
    EXPECT_EQ(f.replies.path(0),
        "/groups/g1/reporting/events/grouped/"
        "items?from=2024-02-01&to=2024-02-29&subject=Tea%20%26%20cake%3D%2B%3F%23&measure=balance");
}

TEST(EventOverviewModel, StoredModeIsRestoredAndWritten)
{
    OverviewFixture f;
    QSettings().setValue(QLatin1String(EventOverviewModel::kModeKey), "year");
    // There is no subject yet, so restoring sends nothing, and the request from setSubject() below
    // is index 0.
    f.model.restoreMode();
    EXPECT_EQ(f.model.mode(), Mode::Year);
    f.model.setSubject("Rent");
    EXPECT_TRUE(f.replies.path(0).contains("from=2024-01-01&to=2024-12-31"));
    f.model.setMode(Mode::Day);
    EXPECT_EQ(QSettings().value(QLatin1String(EventOverviewModel::kModeKey)).toString(), "day");
    EXPECT_TRUE(f.replies.path(1).contains("from=2024-02-10&to=2024-02-10"));
    QSettings().setValue(QLatin1String(EventOverviewModel::kModeKey), "weekly");
    f.model.restoreMode();
    // A stored word that names no mode falls back to Month.
    EXPECT_EQ(f.model.mode(), Mode::Month);
}

TEST(EventOverviewModel, OvertakenAnswerIsDropped)
{
    OverviewFixture f;
    f.model.setSubject("Rent");
    f.model.setMode(Mode::Year);
    // The month's answer comes after the switch to Year, so it must neither fill the items nor end
    // the loading of request 1.
    f.replies.answer(0, { item("2024-02-01", -5, 5) });
    EXPECT_TRUE(f.model.items().isEmpty());
    EXPECT_TRUE(f.model.loading());
    f.replies.answer(1, { item("2024-01-01", -7, 7), item("2024-02-01", -5, 5) });
    EXPECT_EQ(f.model.items().size(), 2);
    EXPECT_FALSE(f.model.loading());
}

TEST(EventOverviewModel, FailureEmptiesAndNoGroupSendsNothing)
{
    OverviewFixture f;
    f.model.setSubject("Rent");
    f.replies.answer(0, { item("2024-02-01", -5, 5) });
    f.model.setMode(Mode::Year);
    EXPECT_EQ(f.model.items().size(), 1); // kept during the reload
    f.replies.fail(1);
    EXPECT_TRUE(f.model.items().isEmpty());
    EXPECT_FALSE(f.model.loading());
    f.group.reset();
    f.model.setMode(Mode::Day);
    // Without a group the change of mode sends nothing; an empty subject below has the same effect
    // even with the group back.
    EXPECT_EQ(f.replies.count(), 2u);
    f.group = QStringLiteral("g1");
    f.model.setSubject(QString());
    EXPECT_EQ(f.replies.count(), 2u);
}

TEST(EventOverviewModel, SameKeyDoesNotReload)
{
    OverviewFixture f;
    f.model.setSubject("Rent");
    f.model.setSubject("Rent");
    EXPECT_EQ(f.replies.count(), 1u);
}

TEST(EventOverviewModel, AFailedRequestLeavesTheFiguresUnknownTheEarlyExitsZero)
{
    OverviewFixture f;
    f.model.setSubject("Rent");
    f.replies.fail(0);
    EXPECT_TRUE(f.model.failed());
    // Items are empty after a failure and after an empty answer alike, so failed() is what tells
    // unknown figures from true zeros.
    EXPECT_TRUE(f.model.items().isEmpty());
    f.model.setMode(Mode::Year);
    EXPECT_TRUE(f.model.showsLoadingRow()); // a new key with nothing to show
    f.replies.answer(1, {});
    // An empty answer is a success and clears the failure.
    EXPECT_FALSE(f.model.failed());
    f.model.setMode(Mode::Day);
    f.replies.fail(2);
    ASSERT_TRUE(f.model.failed());
    // No subject, or no group: nothing asked, a range without events.
    f.model.setSubject(QString());
    EXPECT_FALSE(f.model.failed());
    f.model.setSubject("Rent");
    f.replies.fail(3);
    f.group.reset();
    f.model.setMode(Mode::Month);
    EXPECT_FALSE(f.model.failed());
    EXPECT_EQ(f.replies.count(), 4u);
}

TEST(EventOverviewModel, ALiveChangeOfTheGroupsEventsReloadsKeepingTheFigures)
{
    // A notice without the event itself, so the model can't compare subjects and has to reload for
    // any event change in its group.
    const auto event = [](DomainEventType type, std::optional<QString> group) {
        return DomainBroadcast { type, std::move(group), QStringLiteral("e9"), std::nullopt, std::nullopt };
    };
    // A notice that carries the event, which lets the model skip a new event under another
    // subject.
    const auto withSubject = [](DomainEventType type, const char* subject) {
        EventDTO e;
        e.id = QStringLiteral("e9");
        e.groupId = QStringLiteral("g1");
        e.subject = QString::fromUtf8(subject);
        return DomainBroadcast { type, QStringLiteral("g1"), e.id, QStringLiteral("ben"), e };
    };
    const auto created = [&](const char* subject) { return withSubject(DomainEventType::EventCreated, subject); };
    const auto updated = [&](const char* subject) { return withSubject(DomainEventType::EventUpdated, subject); };
    struct Case {
        const char* what;
        DomainBroadcast notice;
        bool reloads;
        int times = 1; ///< notices in one turn of the event loop
    };
    // Subjects are compared without regard to case and outer spaces, so " rent" counts as Rent. A
    // resync without a group concerns every group. Entries that leave out the last field get times
    // = 1.
    const Case cases[] = {
        { "created here", DomainBroadcast::changedHere(DomainEventType::EventCreated, "g1"), true },
        { "updated by another member", event(DomainEventType::EventUpdated, "g1"), true },
        { "deleted", event(DomainEventType::EventDeleted, "g1"), true },
        { "a resync", DomainBroadcast::resync(), true },
        { "a resync of the group", DomainBroadcast::resync("g1"), true },
        { "a receipt batch", DomainBroadcast::changedHere(DomainEventType::EventCreated, "g1"), true, 4 },
        { "a resync burst", DomainBroadcast::resync(), true, 3 },
        { "created under the subject", created("Rent"), true },
        { "created under the subject in other case", created(" rent"), true },
        { "created under another subject", created("Milk"), false },
        { "updated to another subject", updated("Milk"), true }, // it may have left the history
        { "another group's event", event(DomainEventType::EventUpdated, "g2"), false },
        { "a tag", event(DomainEventType::TagChanged, "g1"), false },
        { "a budget", event(DomainEventType::LimitChanged, "g1"), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OverviewFixture f;
        f.model.setSubject("Rent");
        f.replies.answer(0, { item("2024-02-01", -2.5, 2.5) });
        // Several notices before the loop runs must end in one request: four from a receipt batch
        // still give a count of 2, the first load and one reload.
        for (int i = 0; i < c.times; ++i)
            f.model.notice(c.notice);
        QCoreApplication::processEvents();
        ASSERT_EQ(f.replies.count(), c.reloads ? 2u : 1u);
        if (!c.reloads)
            continue;
        // The same query is sent again, so a live change has to get past the check that ignores an
        // unchanged key.
        EXPECT_EQ(f.replies.path(1), f.replies.path(0));
        EXPECT_TRUE(f.model.loading());
        // The loading row is for having nothing to show; here the old figures stay up instead.
        EXPECT_FALSE(f.model.showsLoadingRow());
        EXPECT_EQ(f.model.items().size(), 1); // kept until the answer
        f.replies.answer(1, { item("2024-02-01", -3.1, 3.1) });
        EXPECT_FALSE(f.model.loading());
        // The total moves from -2.5 to -3.1, so the new answer replaced the old items and wasn't
        // added to them.
        EXPECT_DOUBLE_EQ(f.model.metrics().totalOut, -3.1);
    }
}

TEST(EventOverviewModel, ALiveChangeKeepsTheEmptyAndUnknownFacesAndTheFirstLoadingRow)
{
    OverviewFixture f;
    const auto updated = DomainBroadcast::changedHere(DomainEventType::EventUpdated, "g1");
    f.model.notice(updated); // nothing loaded yet: nothing to refresh
    EXPECT_EQ(f.replies.count(), 0u);
    f.model.setSubject("Rent");
    f.model.notice(updated); // the first load still runs: its row stays
    EXPECT_TRUE(f.model.showsLoadingRow());
    QCoreApplication::processEvents();
    // The notice led to a second request when the loop ran, which overtook request 0. Index 1 is
    // therefore the one that counts.
    f.replies.answer(1, {});
    f.model.notice(updated); // a range without events keeps its zeros meanwhile
    // loading() is already true before the loop has run and sent request 2.
    EXPECT_TRUE(f.model.loading());
    EXPECT_FALSE(f.model.showsLoadingRow());
    QCoreApplication::processEvents();
    f.replies.fail(2);
    f.model.notice(updated); // unknown figures stay unknown meanwhile
    // The failure is cleared by the next good answer and not by the start of a reload, otherwise
    // zeros would show in between.
    EXPECT_TRUE(f.model.failed());
    EXPECT_FALSE(f.model.showsLoadingRow());
    QCoreApplication::processEvents();
    // Request 3 comes from the notice after the failure; its answer ends the unknown state and
    // fills the items.
    f.replies.answer(3, { item("2024-02-01", -1, 1) });
    EXPECT_FALSE(f.model.failed());
    EXPECT_EQ(f.model.items().size(), 1);
}
