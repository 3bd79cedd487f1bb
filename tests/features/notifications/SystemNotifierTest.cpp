/*
 * Feeds pages of notifications to SystemNotifier and checks which of them reach a fake
 * notification center as banners. A page goes in through consider(), is measured against a
 * watermark kept in QSettings for the user, and comes out as requests in center.added; clicks go
 * the other way, from center.activated to the navigator. Posting runs as a task, so the event loop
 * has to turn before a result is read. A test that expects banners must store a watermark first,
 * because without one a page counts as already known.
 */
#include "features/Notifications/SystemNotifier.h"
#include "NotificationFakes.h"
#include "SignedInSession.h"
#include "support/AwaitTask.h"
#include "support/MemberTexts.h"
#include "support/Navigator.h"

#include <QSettings>

#include <gtest/gtest.h>

using namespace pennafor;
using namespace pennafor::testing;
using pennafor::test::awaitVoid;
using pennafor::test::waitUntil;

namespace {

UserPreferencesDTO allOn()
{
    // All five switches on, so a test can turn off just the one it is about.
    UserPreferencesDTO p;
    p.pushNotifyEvents = p.pushNotifyTags = p.pushNotifyAccounts = p.pushNotifyGroup = p.pushNotifyLimits = true;
    return p;
}

/// A notification created `second` seconds after 2030-01-01T00:00:00Z.
NotificationDTO at(const QString& id, int second, qint64 action = 100, bool dismissed = false)
{
    // The second is padded to two digits, so 5 becomes "00:00:05Z"; values from 0 to 59 make a
    // valid time. The id also goes into the subject and the entity id: "a" gives "Sa" and "e-a".
    NotificationDTO n = notice(id, action, QStringLiteral("2030-01-01T00:00:%1Z").arg(second, 2, 10, QLatin1Char('0')),
        QStringLiteral(R"({"actorName":"Ben","subject":"S%1","forDate":"2030-01-01"})").arg(id));
    n.isDismissed = dismissed;
    n.groupId = QStringLiteral("g1");
    n.subjectEntityId = QStringLiteral("e-") + id;
    return n;
}

class SystemNotifierTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The same id as in key(); with another one the tests would read a watermark that the
        // notifier does not write.
        session.signInAs(QStringLiteral("u1"));
        notifier.setSession(&session);
        notifier.setIsAppActive([this] { return appActive; });
        notifier.setBringAppForward([this] { ++broughtForward; });
        notifier.setSessionPreferences([this] { return sessionPreferences; });
        // Looks at serverPreferences at the time of the call, so a test can change the answer
        // between two pages. An empty optional plays a failing server by throwing.
        notifier.setPreferencesReader([this](QString) -> QCoro::Task<UserPreferencesDTO> {
            if (!serverPreferences)
                throw APIError(500, std::nullopt, QStringLiteral("down"));
            co_return *serverPreferences;
        });
        // Settings outlast a single test, so a watermark left by an earlier one is removed here.
        QSettings().remove(key());
    }
    static QString key() { return SystemNotifier::watermarkKey(QStringLiteral("u1")); }
    void setWatermark(int second)
    {
        QSettings().setValue(key(), QStringLiteral("2030-01-01T00:00:%1.000Z").arg(second, 2, 10, QLatin1Char('0')));
    }
    QString watermark() const { return QSettings().value(key()).toString(); }
    /// Considers the page and lets the posting task finish.
    void consider(const QList<NotificationDTO>& page)
    {
        notifier.consider(page);
        // A fixed number of turns instead of a wait for a condition, since many tests expect that
        // nothing is posted and would have no condition to wait for.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    QStringList posted() const
    {
        // Keeps the order in which the center took the requests, so comparing the list checks the
        // order too.
        QStringList out;
        for (const auto& r : center.added)
            out << r.identifier;
        return out;
    }

    // The center, the navigator and the session stand before the notifier, which holds pointers to
    // them: members are destroyed in reverse order, so the notifier goes first.
    FakeCenter center;
    Navigator navigator;
    SignedInSession session;
    SystemNotifier notifier { &center, &navigator };
    bool appActive = false;
    int broughtForward = 0;
    std::optional<UserPreferencesDTO> serverPreferences = allOn();
    std::optional<UserPreferencesDTO> sessionPreferences;
};

TEST_F(SystemNotifierTest, FirstPageOnlySetsTheWatermark)
{
    QList<NotificationDTO> page;
    // Seconds 59 down to 30, newest first. With no watermark stored none is bannered, and the
    // newest, 59, becomes the watermark.
    for (int i = 0; i < 30; ++i)
        page.append(at(QString::number(i), 59 - i));
    consider(page);
    EXPECT_TRUE(center.added.isEmpty());
    EXPECT_EQ(watermark(), QStringLiteral("2030-01-01T00:00:59.000Z"));
}

TEST_F(SystemNotifierTest, FreshNotificationsAreBanneredOnceOldestFirst)
{
    setWatermark(10);
    // "same" sits exactly on the watermark of 10 and is left out: a notification has to be later,
    // not equal. The page is newest first, the banners come oldest first.
    const QList<NotificationDTO> page = { at("c", 13), at("b", 12), at("same", 10), at("a", 11) };
    consider(page);
    EXPECT_EQ(posted(), (QStringList { "a", "b", "c" }));
    const SystemNotificationRequest& first = center.added.first();
    EXPECT_EQ(first.body, isolating(QStringLiteral("{{Ben}} added event “{{Sa}}” ")));
    EXPECT_EQ(first.threadID, QStringLiteral("g1"));
    EXPECT_EQ(first.target, (SystemNotificationTarget { 100, QStringLiteral("e-a"), QStringLiteral("2030-01-01") }));
    EXPECT_EQ(watermark(), QStringLiteral("2030-01-01T00:00:13.000Z"));
    // The watermark is now 13, and nothing on the page is later than that.
    consider(page);
    EXPECT_EQ(center.added.size(), 3) << "the same page twice raises nothing more";
}

TEST_F(SystemNotifierTest, DismissedAndUndatedTakeNoBannerButDatesMove)
{
    setWatermark(10);
    NotificationDTO undated = at("u", 0);
    // Text that is no date gives no time to compare, so this one neither raises a banner nor moves
    // the watermark; the dismissed one does move it, from 10 to 20.
    undated.createdOn = QStringLiteral("yesterday");
    consider({ at("d", 20, 100, true), undated });
    EXPECT_TRUE(center.added.isEmpty());
    EXPECT_EQ(watermark(), QStringLiteral("2030-01-01T00:00:20.000Z"));
    consider({ undated });
    EXPECT_EQ(watermark(), QStringLiteral("2030-01-01T00:00:20.000Z"));
}

TEST_F(SystemNotifierTest, AppInFrontMovesTheWatermarkWithoutBanners)
{
    setWatermark(10);
    appActive = true;
    consider({ at("a", 11) });
    EXPECT_TRUE(center.added.isEmpty());
    appActive = false;
    // The first pass moved the watermark to 11, so the same notification is no longer new once the
    // app is in the background.
    consider({ at("a", 11) });
    EXPECT_TRUE(center.added.isEmpty()) << "not bannered later either";
}

TEST_F(SystemNotifierTest, ABannerAddedOnceTheAppIsInFrontGoesQuietlyIntoTheList)
{
    notifier.installDelegate();
    const struct {
        const char* name;
        bool frontmostWhenAdded;
    } rows[] = { { "still in the background", false }, { "came to the front meanwhile", true } };
    // Each row has a second of its own and a watermark just below it: 10 with "n11", then 11 with
    // "n12". No row depends on what the row before it left.
    int second = 11;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        center.added.clear();
        center.listOnly.clear();
        center.shown.clear();
        appActive = false;
        setWatermark(second - 1);
        // The app comes forward after the check before posting, while the
        // banner is on its way.
        center.beforeAdd = [this, &row] { appActive = row.frontmostWhenAdded; };
        const QString id = QStringLiteral("n%1").arg(second);
        consider({ at(id, second) });
        ASSERT_EQ(posted(), QStringList { id });
        // One flag for each request added, true when the app was in front at that moment.
        EXPECT_EQ(center.listOnly, QList<bool> { row.frontmostWhenAdded });
        // Recorded either way, so seeing it later still removes it.
        notifier.removeDelivered(QStringLiteral("e-") + id);
        // Removal runs asynchronously, so the test waits for the center's list to empty.
        ASSERT_TRUE(waitUntil([&] { return center.shown.isEmpty(); }));
        ++second;
    }
}

TEST_F(SystemNotifierTest, FourOrMoreGiveOneSummary)
{
    setWatermark(10);
    // Four is where the summary starts; three still get a banner each, as the test of fresh
    // notifications shows. The summary has no group and an empty target.
    consider({ at("d", 14), at("c", 13), at("b", 12), at("a", 11) });
    ASSERT_EQ(center.added.size(), 1);
    EXPECT_EQ(center.added.first().identifier, QStringLiteral("pennafor2.summary"));
    EXPECT_EQ(center.added.first().body, QStringLiteral("4 new notifications"));
    EXPECT_EQ(center.added.first().threadID, std::nullopt);
    EXPECT_EQ(center.added.first().target, SystemNotificationTarget {});
}

TEST_F(SystemNotifierTest, PreferencesChooseWhatIsEligible)
{
    struct Row {
        const char* name;
        std::optional<UserPreferencesDTO> server;
        std::optional<UserPreferencesDTO> session;
        QStringList posted;
    };
    UserPreferencesDTO tagsOff = allOn();
    tagsOff.pushNotifyTags = false;
    // With tags off, 200 and 201 drop out and 602 does not pass either, which leaves "l" at 13 and
    // "e" at 15. With no preferences known all five count, and five give the summary.
    const QList<NotificationDTO> page
        = { at("e", 15, 100), at("t2", 14, 201), at("l", 13, 500), at("t1", 12, 200), at("x", 11, 602) };
    const std::vector<Row> rows = {
        { "tags off on the server", tagsOff, std::nullopt, { "l", "e" } },
        { "server fails, session has them", std::nullopt, tagsOff, { "l", "e" } },
        { "server fails, none in the session", std::nullopt, std::nullopt, { "pennafor2.summary" } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        center.added.clear();
        // The row before moved the watermark to 15, so it is set back, or this page would hold
        // nothing new.
        setWatermark(10);
        serverPreferences = row.server;
        sessionPreferences = row.session;
        consider(page);
        EXPECT_EQ(posted(), row.posted);
    }
    // 602 never passes known preferences; a page of it alone gives nothing.
    center.added.clear();
    setWatermark(10);
    serverPreferences = allOn();
    consider({ at("x", 11, 602), at("y", 12, 42) });
    EXPECT_TRUE(center.added.isEmpty());
}

TEST_F(SystemNotifierTest, WithoutPermissionNothingIsPosted)
{
    for (auto status : { UserNotificationCenterClient::AuthorizationStatus::Denied,
             UserNotificationCenterClient::AuthorizationStatus::NotDetermined }) {
        // Set anew in each round, because the watermark moves to 11 even when nothing may be
        // posted.
        setWatermark(10);
        center.status = status;
        consider({ at("a", 11) });
        EXPECT_TRUE(center.added.isEmpty());
        EXPECT_EQ(watermark(), QStringLiteral("2030-01-01T00:00:11.000Z"));
    }
    EXPECT_EQ(notifier.authorization(), SystemNotifier::Authorization::NotDetermined);
}

TEST_F(SystemNotifierTest, SignOutMidPostingDropsTheRest)
{
    setWatermark(10);
    // Runs while "a" is being added. That one still arrives, "b" and "c" do not, so the session is
    // looked at again between two banners. The check on user() keeps the sign-out to a single
    // time.
    center.beforeAdd = [this] {
        if (center.calls.count(QStringLiteral("add:a")) == 1 && session.user())
            session.setUser(std::nullopt);
    };
    consider({ at("c", 13), at("b", 12), at("a", 11) });
    EXPECT_EQ(posted(), QStringList { "a" });
}

TEST_F(SystemNotifierTest, ARefusedBannerDoesNotStopTheNext)
{
    setWatermark(10);
    center.refuse = { "a" };
    consider({ at("b", 12), at("a", 11) });
    EXPECT_EQ(posted(), QStringList { "b" });
}

TEST_F(SystemNotifierTest, AWatermarkThatIsNoDateCountsAsAbsent)
{
    QSettings().setValue(key(), QStringLiteral("not a date"));
    // Treated like a first page: no banner, and the unreadable value is replaced by the page's
    // newest date.
    consider({ at("a", 11) });
    EXPECT_TRUE(center.added.isEmpty());
    EXPECT_EQ(watermark(), QStringLiteral("2030-01-01T00:00:11.000Z"));
}

TEST_F(SystemNotifierTest, ClicksBringTheWindowForwardAndNavigate)
{
    notifier.installDelegate();
    Q_EMIT center.activated({ 100, QStringLiteral("e1"), QStringLiteral("2030-01-02") });
    EXPECT_EQ(broughtForward, 1);
    EXPECT_EQ(navigator.section(), AppSection::Events);
    EXPECT_EQ(navigator.pendingFocus(), (Navigator::EventFocus { "e1", "2030-01-02" }));

    // An empty target, as the summary carries, opens the list of notifications.
    Q_EMIT center.activated({});
    EXPECT_EQ(navigator.section(), AppSection::Notifications);

    Q_EMIT center.activated({ 602, std::nullopt, std::nullopt });
    EXPECT_EQ(navigator.section(), AppSection::Notifications) << "a code without a place goes nowhere";

    session.setState(ShellSession::State::SignedOut);
    Q_EMIT center.activated({ 500, QStringLiteral("b1"), std::nullopt });
    // Four clicks, four times forward: the window also comes up for a code that leads nowhere and
    // for a user who is signed out, though neither navigates.
    EXPECT_EQ(broughtForward, 4);
    EXPECT_EQ(navigator.section(), AppSection::Notifications);
}

TEST_F(SystemNotifierTest, RemoveDeliveredBySubjectKeepsTheSummary)
{
    center.shown = { { "n1", "e1" }, { "n2", "e2" }, { "n3", "e1" }, { "pennafor2.summary", std::nullopt } };
    // The summary has no subject either, so an empty subject must not be taken as a match for it;
    // the center is not even asked.
    notifier.removeDelivered(std::nullopt);
    EXPECT_TRUE(center.calls.isEmpty());
    notifier.removeDelivered(QStringLiteral("e1"));
    ASSERT_TRUE(waitUntil([&] { return center.calls.contains(QStringLiteral("remove:n1,n3")); }));
    EXPECT_EQ(center.shown.size(), 2);
}

TEST(SystemNotificationTargetTest, UserInfoRoundTrips)
{
    const SystemNotificationTarget full { 101, QStringLiteral("e1"), QStringLiteral("2030-01-01") };
    EXPECT_EQ(SystemNotificationTarget::fromUserInfo(full.userInfo()), full);
    EXPECT_TRUE(SystemNotificationTarget {}.userInfo().isEmpty());
    // A code counts only as a number: the text "101" is dropped, while the floating-point 101.0 is
    // read as 101. In the same way a number is not accepted as a subject id.
    EXPECT_EQ(SystemNotificationTarget::fromUserInfo({ { "action", QStringLiteral("101") } }).action, std::nullopt);
    EXPECT_EQ(SystemNotificationTarget::fromUserInfo({ { "action", 101.0 } }).action, 101);
    EXPECT_EQ(SystemNotificationTarget::fromUserInfo({ { "subjectEntityId", 7 } }).subjectID, std::nullopt);
}

} // namespace
