// Global search against the stand-in service, signed in as Anna: the window
// field's suggestions show the household's grocery events and tag, a tag
// picked opens Accounts & Tags, and the full search sheet's Return focuses an
// event in the Events section.

#include "support/AwaitTask.h"
#include "support/e2e/SignedIn.h"

#include "core/api/APIClient.h"
#include "core/events/EventsPageSource.h"
#include "core/events/SessionFeedAdapter.h"
#include "core/session/Session.h"
#include "features/Events/EventsView.h"
#include "features/Search/GlobalSearchView.h"
#include "features/Search/SearchColumns.h"
#include "features/Search/SuggestionRowButton.h"
#include "features/Search/UniversalSuggestions.h"
#include "shell/SessionBridge.h"
#include "support/Navigator.h"
#include "support/SearchModel.h"
#include "support/SearchSource.h"
#include "support/WindowSearchField.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace pennafor {
namespace {

using SearchEndToEnd = e2e::ServiceTest;

// This fixture brings up the service without a signed-in session, so the test signs Anna in itself
// and wires the shell's environment by hand. One navigator is shared by the field, the sheet and
// the Events view: the first two write to it, and the last acts on what they left.
TEST_F(SearchEndToEnd, SuggestionsAndTheFullSheetFindTheHouseholdsGroceries)
{
    const Json seed = e2e::seedJson();
    const QString password = e2e::demoPassword(seed);
    const QString household = e2e::householdID(seed);
    QString groceriesTag;
    for (const auto& tag : seed.at("tags")) {
        // Both group and name are compared, because another group may have a tag called
        // "Groceries" too, and the focus check below needs the household's id.
        if (tag.at("groupId") == household.toStdString() && tag.at("name") == "Groceries")
            groceriesTag = QString::fromStdString(tag.at("id").get<std::string>());
    }
    ASSERT_FALSE(groceriesTag.isEmpty());

    e2e::AppSession anna(service, QStringLiteral("anna@pennafor.test"), password);
    // These are references into anna, which is declared before the views and models below and so
    // outlives them.
    APIClient& api = anna.api;
    Session& session = anna.session;
    session.signIn(std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.state() == Session::State::SignedIn; }, test::kWaitLimitMs))
        << anna.page.failure().toStdString();
    session.setActiveGroupID(household);
    // Setting the active group starts loading its accounts and tags; the bridge and the search are
    // set up only when both have arrived.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !session.accounts().isEmpty() && !session.tags().isEmpty(); }, test::kWaitLimitMs));

    SessionBridge bridge(session);
    SessionFeedAdapter feed(session);
    Navigator navigator;
    SearchModel search;
    search.setSource(std::make_shared<APISearchSource>(api));
    search.setSession(&bridge);
    search.configure(household, true);
    ShellEnvironment env;
    env.session = &bridge;
    env.navigator = &navigator;
    env.search = &search;
    env.appSession = &session;
    env.feedSession = &feed;
    // Makes a new page source on each call, so the caller owns what it gets; only the client is
    // shared.
    env.eventsSource = [&api] { return std::make_unique<APIPageSource>(api); };

    // The window field: after the pause, the service's grocery events and the tag.
    UniversalSuggestions::install([&env] { return env; });
    // The window is on the stack and owns the layout and the field through Qt's parent links, so
    // the two plain pointers need no delete.
    QWidget window;
    window.resize(1000, 640);
    auto* column = new QVBoxLayout(&window);
    auto* field = new WindowSearchField(&search, &navigator, &window);
    column->addWidget(field, 0, Qt::AlignRight);
    column->addStretch();
    window.show();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("groc"));
    ASSERT_TRUE(field->isPanelShown());
    auto* panel = field->panel()->findChild<UniversalSuggestions*>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->columns(), nullptr); // nothing before the pause ends
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->columns() != nullptr; }, test::kWaitLimitMs));
    // A reference to the model's current results, read only before the tag is clicked, since the
    // click empties the search.
    const SearchModel::Results& results = search.results();
    EXPECT_EQ(results.query, "groc");
    // A full page with more to follow is what puts the plus sign in the column's title, "Events
    // (30+)"; a shorter list would have an exact count.
    ASSERT_EQ(results.events.size(), SearchModel::kPageSize);
    EXPECT_TRUE(search.hasMoreEvents());
    for (const EventDTO& e : results.events) {
        EXPECT_EQ(e.groupId, household);
        // A match in the notes alone is a valid hit, so the subject and the notes are joined
        // before looking for the text.
        EXPECT_TRUE(QString(e.subject + e.notes).contains("groc", Qt::CaseInsensitive)) << e.subject.toStdString();
    }
    ASSERT_FALSE(results.tags.isEmpty());
    EXPECT_EQ(results.tags.first().name, "Groceries");
    EXPECT_EQ(panel->columns()->title(SearchColumns::Column::Events), "Events (30+)");

    // Clicking the tag selects Accounts & Tags and empties the field.
    auto* tagRow = qobject_cast<SuggestionRowButton*>(panel->columns()->rows(SearchColumns::Column::Tags).first());
    ASSERT_NE(tagRow, nullptr);
    QTest::mouseClick(tagRow, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(navigator.section(), AppSection::Inventory);
    // The id proves that the clicked row is the household's own tag and not just one of the same
    // name.
    EXPECT_EQ(navigator.pendingInventoryFocus(), (Navigator::InventoryFocus { groceriesTag, std::nullopt }));
    EXPECT_TRUE(search.text().isEmpty());
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_FALSE(field->isPanelShown());
    // The installed callback holds the local env by reference. The factory is static and would
    // outlast this test, so it is emptied before env goes away.
    WindowSearchField::setSuggestionsFactory({});

    // The full sheet: a subject and Return focus that event in the Events section.
    GlobalSearchView sheet(env, QSize(1100, 700));
    sheet.show();
    QTest::keyClicks(sheet.field(), QStringLiteral("FreshMart"));
    // Return acts on the results, so they have to be there before the key is pressed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet.search().results().events.isEmpty(); }, test::kWaitLimitMs));
    // Copied, because the sheet closes on Return while the id is still needed for the last check.
    const EventDTO first = sheet.search().results().events.first();
    EXPECT_TRUE(first.subject.contains("FreshMart"));
    QTest::keyClick(sheet.field(), Qt::Key_Return);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(navigator.section(), AppSection::Events);
    // The view is created after Return on purpose: the navigator keeps the requested focus until a
    // view takes it up. The selection appears only once the events are loaded, hence the wait.
    EventsView events(env);
    events.resize(1100, 700);
    events.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.selection() == QSet<QString> { first.id }; }, test::kWaitLimitMs));
}

} // namespace
} // namespace pennafor
