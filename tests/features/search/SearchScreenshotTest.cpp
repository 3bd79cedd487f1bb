/*
 * Renders the suggestions panel and the full search sheet in light and dark and saves each as a
 * PNG. ShotFixture loads tags and accounts through the session and scripts the same events for
 * both queries, so the pictures have content in every column. Each test prepares the output
 * folder, then for each appearance builds fresh widgets, types, moves the clock past the pause and
 * hands the widget to save.
 */
#include "SearchFixture.h"

#include "core/events/SessionFeedAdapter.h"
#include "features/Search/GlobalSearchView.h"
#include "features/Search/UniversalSuggestions.h"
#include "support/Screenshots.h"
#include "support/WaitLimit.h"
#include "support/WindowSearchField.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

// Seven events with falling dates, from 2026-03-20 down to 2026-03-14, and growing amounts, from
// -12.40 to -56.20. The day is padded to two digits. Only the second has notes, so both forms of a
// row appear.
QList<EventDTO> groceryEvents()
{
    const QStringList subjects { "Discount grocer", "FreshMart groceries", "Grocery run", "Discount grocer",
        "Organic grocer", "Groceries for the party", "Discount grocer" };
    QList<EventDTO> out;
    for (int i = 0; i < subjects.size(); ++i) {
        EventDTO e = searchEvent(QStringLiteral("e%1").arg(i), subjects[i]);
        e.amount = -(12.4 + 7.3 * i);
        e.forDate = QStringLiteral("2026-03-%1").arg(20 - i, 2, 10, QLatin1Char('0'));
        e.tags = { QStringLiteral("t1") };
        if (i == 1)
            e.notes = QStringLiteral("weekly shop");
        out << e;
    }
    return out;
}

// The routes must be in place before the group context is loaded, since that load is what brings
// the tags and accounts into the session. The feed is built on the same session and, as a member
// here, is destroyed before it.
struct ShotFixture : SearchEnv {
    ShotFixture()
    {
        features.service.routes["GET /groups/g1/tags"] = json(
            200, R"([{"id":"t1","name":"Groceries"},{"id":"t2","name":"Travel"},{"id":"t3","name":"Grooming"}])");
        features.service.routes["GET /groups/g1/transactionAccounts"] = json(200,
            R"([{"id":"a1","name":"Cash","currencyId":"c1","lifetimeBalance":-42.5},)"
            R"({"id":"a2","name":"Grocery card","currencyId":"c1","lifetimeBalance":310}])");
        test::awaitVoid(features.session().loadGroupContext());
        feed = std::make_unique<SessionFeedAdapter>(features.session());
        service.budgets["g1"] = { searchBudget("b1", "Groceries", 99.6, true), searchBudget("b2", "Going out", 42.6) };
        // One entry for each query typed below: the panel test types gr, the sheet test groc.
        service.pages[FakeSearchService::key("g1", "gr", 0)] = groceryEvents();
        service.pages[FakeSearchService::key("g1", "groc", 0)] = groceryEvents();
        search().configure(QStringLiteral("g1"), true);
    }
    // The environment gets a bare pointer to the feed, which the fixture owns, so it must not be
    // used after the fixture is gone.
    ShellEnvironment shotEnv()
    {
        ShellEnvironment e = env();
        e.feedSession = feed.get();
        return e;
    }
    std::unique_ptr<SessionFeedAdapter> feed;
    Screenshots shots;
};

// Grabbing too early would catch a half laid out widget or a line edit still changing, so events
// run and the edits settle first. A failed check is recorded, but the test goes on to the next
// picture.
void save(QWidget& widget, const QDir& dir, const QString& name)
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(QTest::qWaitFor([&widget] { return lineEditsSettled(&widget); }, test::kWaitLimitMs));
    const QImage image = widget.grab().toImage();
    EXPECT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(dir.filePath(name + QStringLiteral(".png"))));
}

} // namespace

TEST(SearchScreenshots, SuggestionsPanelOverTheWindow)
{
    ShotFixture f;
    ASSERT_TRUE(f.shots.prepare());
    for (Appearance appearance : kLightAndDark) {
        const QString suffix = Screenshots::use(appearance);
        // The factory refers to the fixture on the stack, so it is emptied again at the end of
        // each pass.
        UniversalSuggestions::install([&f] { return f.shotEnv(); });
        QWidget window;
        window.resize(1000, 600);
        auto* column = new QVBoxLayout(&window);
        auto* bar = new QHBoxLayout;
        bar->addWidget(new QLabel(QStringLiteral("Events"), &window));
        bar->addStretch();
        auto* field = new WindowSearchField(&f.search(), &f.navigator(), &window);
        bar->addWidget(field);
        column->addLayout(bar);
        column->addStretch();
        window.show();
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("gr"));
        // The keys only start the pause; the panel appears once the clock has passed it.
        f.features.clock.advance(SearchModel::kPause);
        ASSERT_TRUE(field->isPanelShown());
        save(window, f.shots.dir(), QStringLiteral("search-suggestions-") + suffix);
        // The model is shared by both passes, so the text must not carry over into the next
        // window.
        field->clearAndHide();
        WindowSearchField::setSuggestionsFactory({});
    }
}

TEST(SearchScreenshots, FullSearchSheetWithResultsAndWithItsHint)
{
    ShotFixture f;
    ASSERT_TRUE(f.shots.prepare());
    // The figures match the budgets scripted in the fixture.
    f.features.service.routes["GET /groups/g1/limits"] = json(200,
        R"([{"id":"b1","name":"Groceries","currentPercentage":99.6,"isTriggered":true},)"
        R"({"id":"b2","name":"Going out","currentPercentage":42.6}])");
    for (Appearance appearance : kLightAndDark) {
        const QString suffix = Screenshots::use(appearance);
        // Nothing is typed here, so the sheet shows its hint.
        GlobalSearchView hint(f.shotEnv(), QSize(1100, 700), nullptr, f.source);
        hint.show();
        save(hint, f.shots.dir(), QStringLiteral("search-sheet-hint-") + suffix);

        GlobalSearchView view(f.shotEnv(), QSize(1100, 700), nullptr, f.source);
        view.show();
        view.field()->setText(QStringLiteral("groc"));
        f.features.clock.advance(SearchModel::kPause);
        // The limits arrive separately from the events, and a picture taken before them would lack
        // the budgets.
        test::waitUntil([&] { return !view.limits().isEmpty(); });
        save(view, f.shots.dir(), QStringLiteral("search-sheet-results-") + suffix);
    }
}
