/*
 * Checks when the suggestions panel shows its columns, what its rows say and look like, and where
 * a click on one leads. PanelFixture ties a panel to the shared search environment, so a test
 * scripts answers, types, and reads rows from panel->columns(), which is null whenever there is
 * nothing to show. The panel reports its height through a callback, with 0 meaning that it takes
 * no room. A click goes through the row to the navigator, and then the text is cleared and the
 * columns vanish.
 */
#include "SearchFixture.h"

#include "core/ConverterHandoff.h"
#include "core/Format.h"
#include "design/kit/TokenLabel.h"
#include "design/records/EventRowView.h"
#include "design/theme/Theme.h"
#include "features/Search/SearchColumns.h"
#include "features/Search/SuggestionRowButton.h"
#include "features/Search/UniversalSuggestions.h"
#include "support/Navigator.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace pennafor;
using namespace pennafor::testing;
using Column = SearchColumns::Column;

namespace {

struct PanelFixture : SearchEnv {
    PanelFixture()
    {
        search().configure(QStringLiteral("g1"), false);
        service.budgets["g1"] = { searchBudget("b1", "Food budget", 99.6, true), searchBudget("b2", "Fun", 42.6) };
        panel = new UniversalSuggestions(env(), [this](int h) { heights << h; });
        panel->resize(830, 400);
        panel->show();
    }
    // Runs before the members and the base are destroyed, so the panel never outlives the model it
    // shows or the list its callback writes to.
    ~PanelFixture() { delete panel; }

    // The columns must be showing and the index in range. The result is null if the row is of
    // another type, so callers check it.
    SuggestionRowButton* rowOf(Column column, int index = 0) const
    {
        return qobject_cast<SuggestionRowButton*>(panel->columns()->rows(column).at(index));
    }

    UniversalSuggestions* panel = nullptr;
    QList<int> heights;
};

// A missing label gives an invalid colour, which makes the comparison fail instead of crashing.
QColor colorOf(QWidget* row, const char* name)
{
    auto* label = row->findChild<TokenLabel*>(QLatin1String(name));
    return label ? label->palette().color(QPalette::WindowText) : QColor();
}

} // namespace

TEST(UniversalSuggestions, ShowsResultsOnlyForTheTextTypedNowWithSomethingFound)
{
    PanelFixture f;
    f.service.pages[FakeSearchService::key("g1", "zz", 0)] = {};
    f.service.pages[FakeSearchService::key("g1", "ab", 0)] = searchEvents("e", 2);

    // One character brings no columns at all, and the height is reported as 0.
    f.search().setText("a");
    EXPECT_FALSE(UniversalSuggestions::showsResults(f.search()));
    EXPECT_EQ(f.panel->columns(), nullptr);
    EXPECT_EQ(f.heights.last(), 0);

    f.search().setText("ab");
    EXPECT_FALSE(UniversalSuggestions::showsResults(f.search())); // not answered yet
    // The scripted source answers during the clock step, so no event round is needed before
    // looking.
    f.features.clock.advance(SearchModel::kPause);
    EXPECT_TRUE(UniversalSuggestions::showsResults(f.search()));
    ASSERT_NE(f.panel->columns(), nullptr);

    // The clock is not moved here: the existing answer still fits, because only the trimmed text
    // counts.
    f.search().setText("ab ");
    EXPECT_TRUE(UniversalSuggestions::showsResults(f.search())); // the same trimmed text
    // The old answer is dropped at once, without waiting for the pause, so results for ab never
    // stand under abc.
    f.search().setText("abc");
    EXPECT_FALSE(UniversalSuggestions::showsResults(f.search()));
    EXPECT_EQ(f.panel->columns(), nullptr);
    EXPECT_EQ(f.heights.last(), 0);

    f.type("zz"); // nothing anywhere
    EXPECT_FALSE(UniversalSuggestions::showsResults(f.search()));
    EXPECT_EQ(f.panel->columns(), nullptr);
}

TEST(UniversalSuggestions, OneMatchingTagShowsAllFourColumns)
{
    PanelFixture f;
    // No page is scripted for this text, so there are no events. One hit anywhere still brings up
    // all the columns, unlike the previous test, where nothing was found and none appeared.
    f.type("trav");
    ASSERT_NE(f.panel->columns(), nullptr);
    EXPECT_EQ(f.panel->columns()->rows(Column::Tags).size(), 1);
    EXPECT_TRUE(f.panel->columns()->showsNoMatches(Column::Events));
    EXPECT_TRUE(f.panel->columns()->showsNoMatches(Column::Budgets));
    EXPECT_TRUE(f.panel->columns()->showsNoMatches(Column::Accounts));
}

TEST(UniversalSuggestions, EachRowReadsWhatItShowsGoesToItsItemAndClearsTheText)
{
    // The rows are no keyboard stops, yet a screen reader lists them.
    struct Case {
        const char* text;
        Column column;
        AppSection section;
        QString spoken;
    };
    // The budget line follows from the fixture: 2 * 99.6 is 199.20 of 200, and 99.6 is spoken as
    // 100%. The text food finds both a budget and a tag, so the column decides which row is
    // clicked.
    const QList<Case> cases = {
        { "subj", Column::Events, AppSection::Events,
            QStringLiteral("Subject e7, ") + Format::eventDayLabel(QStringLiteral("2026-03-01")) + QStringLiteral(", ")
                + Format::amount(-5, QStringLiteral("EUR")) },
        { "food", Column::Budgets, AppSection::Limits, QStringLiteral("Food budget, €199.20 of €200.00, 100%") },
        { "food", Column::Tags, AppSection::Inventory, QStringLiteral("Food, Show in Accounts & Tags") },
        { "cash", Column::Accounts, AppSection::Inventory, QStringLiteral("Cash, €0.00, Show in Accounts & Tags") },
    };
    for (const Case& c : cases) {
        // A new fixture for each case, because a click leaves a section and a pending focus behind
        // that the next case could mistake for its own.
        PanelFixture f;
        // The fixture has already chosen g1, so going through g0 makes the next call a real change
        // of group.
        f.search().configure(QStringLiteral("g0"), false);
        f.search().configure(QStringLiteral("g1"), true);
        f.service.pages[FakeSearchService::key("g1", "subj", 0)] = { searchEvent("e7") };
        f.type(c.text);
        ASSERT_NE(f.panel->columns(), nullptr) << c.text;
        SuggestionRowButton* row = f.rowOf(c.column);
        ASSERT_NE(row, nullptr) << c.text;
        EXPECT_EQ(row->accessibleName(), c.spoken) << c.text;
        // The row's columns are gone after the click, so row must not be used below this line.
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(4, 4));
        EXPECT_EQ(f.navigator().section(), c.section) << c.text;
        EXPECT_EQ(f.search().text(), QString()) << c.text;
        EXPECT_EQ(f.panel->columns(), nullptr) << c.text;
        EXPECT_EQ(f.heights.last(), 0) << c.text;
        // The section alone does not show which item was meant; the pending focus does. Tags and
        // accounts share a section, and the focus keeps them apart with the tag id first and the
        // account id second.
        switch (c.column) {
        case Column::Events:
            EXPECT_EQ(f.navigator().pendingFocus(), (Navigator::EventFocus { "e7", "2026-03-01" }));
            break;
        case Column::Budgets:
            EXPECT_EQ(f.navigator().pendingBudgetFocus(), std::optional<QString>("b1"));
            break;
        case Column::Tags:
            EXPECT_EQ(f.navigator().pendingInventoryFocus(), (Navigator::InventoryFocus { "t1", std::nullopt }));
            break;
        case Column::Accounts:
            EXPECT_EQ(f.navigator().pendingInventoryFocus(), (Navigator::InventoryFocus { std::nullopt, "a1" }));
            break;
        }
    }
}

TEST(UniversalSuggestions, BudgetRowsShowSpentAndARoundedPercentageInTheirColour)
{
    PanelFixture f;
    f.search().configure(QStringLiteral("g0"), false);
    f.search().configure(QStringLiteral("g1"), true);
    // "Food budget" does not contain fu in one piece, only an f and a later u, yet it is expected
    // as the second match.
    f.type("fu");
    ASSERT_NE(f.panel->columns(), nullptr);
    QList<QWidget*> rows = f.panel->columns()->rows(Column::Budgets);
    ASSERT_EQ(rows.size(), 2);
    // "Fun" matches by prefix, so it comes first.
    auto* calm = rows[0]->findChild<TokenLabel*>("budgetPercent");
    auto* triggered = rows[1]->findChild<TokenLabel*>("budgetPercent");
    ASSERT_TRUE(triggered && calm);
    // Rounded to the nearest whole number: 99.6 becomes 100 and 42.6 becomes 43.
    EXPECT_EQ(triggered->text(), "100%");
    EXPECT_EQ(calm->text(), "43%");
    // The expected colour is resolved against the label itself, so the check holds in whichever
    // appearance is active.
    EXPECT_EQ(colorOf(rows[1], "budgetPercent"), Theme::amountNegative().resolve(triggered));
    EXPECT_EQ(colorOf(rows[0], "budgetPercent"), Theme::secondaryLabel().resolve(calm));
    auto* spent = rows[1]->findChild<TokenLabel*>("budgetSpent");
    EXPECT_EQ(spent->text(), QStringLiteral("€199.20 of €200.00"));
}

TEST(UniversalSuggestions, ANegativeBalanceShowsInTheNegativeColourWithTheAccountsCurrency)
{
    PanelFixture f;
    f.features.service.routes["GET /groups/g1/transactionAccounts"] = json(200,
        R"([{"id":"a1","name":"Cash","currencyId":"c1","lifetimeBalance":-42.5},)"
        R"({"id":"a2","name":"Card","currencyId":"c1","lifetimeBalance":10}])");
    // The context is loaded again after the route is replaced, as the balances come from the
    // session and not from the search service.
    test::awaitVoid(f.features.session().loadGroupContext());
    f.type("ca");
    ASSERT_NE(f.panel->columns(), nullptr);
    const QList<QWidget*> rows = f.panel->columns()->rows(Column::Accounts);
    ASSERT_EQ(rows.size(), 2);
    // Finds the rows by balance, so the test does not depend on the order in which Cash and Card
    // match.
    QWidget* cash = rows[0]->findChild<TokenLabel*>("accountBalance")->text().contains("42.50") ? rows[0] : rows[1];
    QWidget* card = cash == rows[0] ? rows[1] : rows[0];
    auto* negative = cash->findChild<TokenLabel*>("accountBalance");
    // The sign is the typographic minus, not a hyphen, and stands before the currency symbol.
    EXPECT_EQ(negative->text(), QStringLiteral("−€42.50"));
    EXPECT_EQ(colorOf(cash, "accountBalance"), Theme::amountNegative().resolve(negative));
    auto* positive = card->findChild<TokenLabel*>("accountBalance");
    EXPECT_EQ(colorOf(card, "accountBalance"), Theme::secondaryLabel().resolve(positive));
}

TEST(UniversalSuggestions, AnEventsAmountDoesNotOpenTheConverter)
{
    PanelFixture f;
    int handed = 0;
    // The handler is global and refers to a local counter, so it is removed at the end of the
    // test.
    ConverterHandoff::setHandler([&handed](const ConverterHandoff::Seed&) { ++handed; });
    f.service.pages[FakeSearchService::key("g1", "subj", 0)] = { searchEvent("e7") };
    f.type("subj");
    SuggestionRowButton* row = f.rowOf(Column::Events);
    ASSERT_NE(row, nullptr);
    auto* label = row->findChild<EventRowView*>();
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->amountOpensConverter());
    // Kept as a copy because piece points into its list and is used after the loop.
    const EventRowPainter::Cell cell = label->layoutRow().cell;
    const EventRowPainter::Piece* piece = nullptr;
    for (const EventRowPainter::Piece& p : cell.pieces) {
        // Matches the end of the text, so the sign and currency in front do not matter.
        if (p.text.endsWith(QStringLiteral("5.00")))
            piece = &p;
    }
    ASSERT_NE(piece, nullptr);
    // The piece's rectangle is in the label's coordinates, while the click is sent to the row, so
    // the point is translated.
    const QPoint amount = label->mapTo(row, piece->rect.center().toPoint());
    QTest::mouseClick(row, Qt::LeftButton, {}, amount);
    EXPECT_EQ(handed, 0);
    // The amount acts like the rest of the row: the click still goes to the events.
    EXPECT_EQ(f.navigator().section(), AppSection::Events);
    ConverterHandoff::setHandler({});
}
