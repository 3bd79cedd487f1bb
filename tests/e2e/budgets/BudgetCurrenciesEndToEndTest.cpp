// Budget figures in each reader's own base currency, end to end: Ben, who
// counts in dollars, runs the Budgets screen, the Overview and the search's
// budget rows against the stand-in service; Anna, who counts in euros, reads
// and changes the same budgets through the REST interface. Each reads the
// other's figures converted, and an edit by either keeps both right.

#include "support/e2e/MemberCall.h"
#include "support/e2e/SignedIn.h"

#include "core/Format.h"
#include "core/api/APIClient.h"
#include "core/api/Config.h"
#include "core/auth/AuthService.h"
#include "core/auth/Keychain.h"
#include "core/overview/DashboardStore.h"
#include "core/realtime/RealtimeDispatcher.h"
#include "core/realtime/SignalRSocket.h"
#include "core/session/InvitationsStore.h"
#include "core/session/Session.h"
#include "design/kit/AmountButton.h"
#include "design/kit/TokenLabel.h"
#include "features/Budgets/LimitCard.h"
#include "features/Budgets/LimitEditor.h"
#include "features/Budgets/LimitsView.h"
#include "features/Overview/BudgetsCard.h"
#include "features/Overview/OverviewView.h"
#include "features/Search/SearchColumns.h"
#include "features/Search/UniversalSuggestions.h"
#include "shell/SessionBridge.h"
#include "support/Navigator.h"
#include "support/SearchModel.h"
#include "support/SearchSource.h"
#include "support/ShellNotifications.h"
#include "support/WindowSearchField.h"
#include "support/e2e/LiveChannel.h"

#include <QDate>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>

using namespace pennafor;

namespace {

const QString kDollars = QStringLiteral("USD");

/// A REST call with a member's own token: the status and the body read as JSON.
std::pair<int, Json> call(const QUrl& origin, const QString& token, const QByteArray& method, const QString& path,
    const QByteArray& body = {})
{
    const e2e::MemberReply reply = e2e::memberCall(origin, token, method, path, body);
    // A reply without a body, as with status 204, becomes a default Json instead of being passed
    // to the parser.
    return { reply.status, reply.body.isEmpty() ? Json() : parseJson(reply.body.toStdString()) };
}

/// A currency's units per US dollar in the demo data.
double rateOf(const Json& seed, const std::string& code)
{
    // Rates are units per US dollar, so dividing the dollar's rate by another currency's gives
    // dollars for one unit of it: with 1 and 0.8 that is 1.25. A missing code throws, so no
    // conversion is made with an invented rate.
    for (const auto& r : seed.at("rates").at("rates"))
        if (r.at("currencyCode") == code)
            return r.at("rateToUsd").get<double>();
    throw std::runtime_error("no rate");
}

std::optional<LimitDTO> withID(const QList<LimitDTO>& limits, const QString& id)
{
    // Returns a copy, which stays usable after the list is reloaded. An empty result is a normal
    // answer here: it shows that a member does not see that budget.
    for (const LimitDTO& l : limits)
        if (l.id == id)
            return l;
    return std::nullopt;
}

using BudgetCurrenciesEndToEnd = e2e::ServiceTest;

// The steps run in order against one service and build on each other. The same comparison is made
// three times: on the seeded data, after Ben saves a budget in dollars and after Anna saves it in
// euros. The Overview and the search are read before the first change, so they can be held against
// the list already loaded.
TEST_F(BudgetCurrenciesEndToEnd, EachMemberReadsBudgetsInHisOwnCurrencyOnEveryScreenWhoeverSavedThem)
{
    if (stopped())
        return;
    QSettings().clear();
    const Json seed = e2e::seedJson();
    const QString password = e2e::demoPassword(seed);
    const QString household = e2e::householdID(seed);
    // Dollars for a euro, at the service's rates.
    const double perEuro = rateOf(seed, "USD") / rateOf(seed, "EUR");

    const auto anna = e2e::signIn(QStringLiteral("anna@pennafor.test"), password);
    const auto ben = e2e::signIn(QStringLiteral("ben@pennafor.test"), password);
    ASSERT_TRUE(anna && ben);
    const QUrl origin = service.origin();
    // Done before the session is restored, so that the preferences it loads already name dollars.
    ASSERT_EQ(call(origin, ben->access_token, "POST", QStringLiteral("/users/me/initial-setup/currency"),
                  R"({"currencyCode":"USD"})")
                  .first,
        204);
    const auto annasBudgets = [&] {
        QList<LimitDTO> out;
        // Each call asks the service again with Anna's token, independent of the app's state, so
        // the result reflects the latest save.
        const auto [status, body] = call(origin, anna->access_token, "GET", "/groups/" + household + "/limits");
        EXPECT_EQ(status, 200);
        for (const auto& l : body)
            out.append(LimitDTO::fromJson(l));
        return out;
    };

    // Ben runs the app.
    e2e::storeTokens(*ben);
    APIClient& api = APIClient::shared();
    // The client is a shared object, so it is pointed at this test's service before the session
    // sends anything through it.
    api.setEndpoints(
        APIClient::Endpoints { service.origin(), Config::OIDC::tokenEndpoint(), Config::OIDC::clientID() });
    e2e::HttpSignInPage page(QStringLiteral("ben@pennafor.test"), password);
    AuthService auth(&page);
    InvitationsStore invitations(api);
    Session session(api, auth, invitations);
    test::awaitVoid(session.restore());
    ASSERT_EQ(session.state(), Session::State::SignedIn);
    session.setActiveGroupID(household);
    // The base currency is part of the condition because the checks below compare text formatted
    // in dollars; tags and members alone could arrive before the preferences.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !session.tags().isEmpty() && !session.members().isEmpty() && session.preferences()
                && session.preferences()->baseCurrency == kDollars;
        },
        test::kWaitLimitMs));

    e2e::LiveChannel live(service.origin(), api);
    live.socket.start();
    // The connection must stand before anything is changed, since Ben's list learns of Anna's save
    // only through it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return live.socket.isConnected(); }, test::kWaitLimitMs));

    SessionBridge bridge(session);
    NoNotifications notifications;
    Navigator navigator;
    SearchModel search;
    search.setSource(std::make_shared<APISearchSource>(api));
    search.setSession(&bridge);
    search.configure(household, true);
    ShellEnvironment env;
    env.session = &bridge;
    env.navigator = &navigator;
    env.notifications = &notifications;
    env.search = &search;
    env.appSession = &session;

    LimitsView budgets(env);
    budgets.resize(1100, 760);
    budgets.show();
    // Only a lower bound that shows the list has arrived; which budgets it must hold is settled by
    // the comparison below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return budgets.limits().size() >= 3; }, test::kWaitLimitMs));

    // Ben's figures are Anna's in dollars (each rounded to the cent on its
    // own), with one share spent for both; his card shows them in dollars.
    // His individual budget is his alone.
    const auto assertEachReadsHisOwn = [&](const std::string& what) {
        // An `ASSERT` inside this lambda leaves only the lambda: the test is marked as failed, but
        // its later steps still run.
        const QList<LimitDTO> hers = annasBudgets();
        ASSERT_EQ(hers.size(), 3) << what;
        for (const LimitDTO& his : budgets.limits()) {
            const auto same = withID(hers, his.id);
            // Works in both directions: a shared budget must be in Anna's list, and an individual
            // one must be missing from it.
            ASSERT_EQ(same.has_value(), his.scope != QLatin1String("individual")) << what;
            const std::string at = what + ": " + his.name.toStdString();
            LimitCard* card = budgets.card(his.id);
            ASSERT_NE(card, nullptr) << at;
            EXPECT_EQ(card->spentButton()->text(), Format::amount(his.currentSpending, kDollars)) << at;
            EXPECT_EQ(card->limitButton()->text(), Format::amount(his.amountLimit, kDollars)) << at;
            // The individual budget has no euro counterpart; its card has been checked by now.
            if (!same)
                continue;
            // Anna's figure may be off by half a cent before it is multiplied, and Ben's by half a
            // cent of his own. At 1.25 dollars a euro that adds up to 0.00625 + 0.005 = 0.01125,
            // within the 0.02 allowed.
            EXPECT_NEAR(his.currentSpending, same->currentSpending * perEuro, 0.02) << at;
            EXPECT_NEAR(his.amountLimit, same->amountLimit * perEuro, 0.02) << at;
            // Compared exactly, unlike the amounts: a share worked out separately from each
            // member's rounded figures could differ slightly.
            EXPECT_EQ(his.currentPercentage, same->currentPercentage) << at;
            EXPECT_EQ(his.isTriggered, same->isTriggered) << at;
        }
    };
    assertEachReadsHisOwn("as seeded");

    // The Overview's budgets: the dashboard's figures, in dollars.
    {
        OverviewView overview(env, nullptr, &api);
        overview.resize(1180, 780);
        overview.show();
        const QDate today = QDate::currentDate();
        overview.store().setMonth({ today.year(), today.month() });
        // Checking `isLoading` as well keeps the test from reading a dashboard that is about to be
        // replaced after the month was set.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return overview.store().dashboard() && !overview.store().isLoading() && overview.budgetsCard(); },
            test::kWaitLimitMs));
        ASSERT_EQ(overview.budgetsCard()->rows().size(), budgets.limits().size());
        for (BudgetRow* row : overview.budgetsCard()->rows()) {
            const auto his = withID(budgets.limits(), row->budget().id);
            ASSERT_TRUE(his);
            // Exact equality is right here, because both figures come from the service in dollars
            // and no conversion lies between them.
            EXPECT_EQ(row->budget().currentSpending, his->currentSpending) << his->name.toStdString();
            EXPECT_EQ(row->budget().amountLimit, his->amountLimit) << his->name.toStdString();
            const QString amounts = Format::amount(his->currentSpending, kDollars) + QStringLiteral(" of ")
                + Format::amount(his->amountLimit, kDollars);
            EXPECT_TRUE(row->accessibleName().contains(amounts)) << row->accessibleName().toStdString();
        }
    }

    // The search's budget rows: spent of limit, in dollars.
    {
        // The lambda refers to the local `env`, so the installed suggestions must not be used
        // after this test. It is set before typing makes the field open its panel.
        UniversalSuggestions::install([&env] { return env; });
        QWidget window;
        window.resize(1000, 640);
        auto* column = new QVBoxLayout(&window);
        auto* field = new WindowSearchField(&search, &navigator, &window);
        column->addWidget(field, 0, Qt::AlignRight);
        column->addStretch();
        window.show();
        field->setFocus();
        // Copied as the expected value for the row. The result is dereferenced directly, so the
        // seeded data has to contain a budget of this name.
        const LimitDTO groceries = *std::find_if(budgets.limits().begin(), budgets.limits().end(),
            [](const LimitDTO& l) { return l.name == QLatin1String("Groceries"); });
        QTest::keyClicks(field, QStringLiteral("Groceries"));
        auto* panel = field->panel()->findChild<UniversalSuggestions*>();
        ASSERT_NE(panel, nullptr);
        // The panel may exist before its columns, and the columns before their results, so both
        // are awaited.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return panel->columns() && !panel->columns()->rows(SearchColumns::Column::Budgets).isEmpty(); },
            test::kWaitLimitMs));
        auto* spent
            = panel->columns()->rows(SearchColumns::Column::Budgets).first()->findChild<TokenLabel*>("budgetSpent");
        ASSERT_NE(spent, nullptr);
        EXPECT_EQ(spent->text(),
            QStringLiteral("%1 of %2")
                .arg(Format::amount(groceries.currentSpending, kDollars),
                    Format::amount(groceries.amountLimit, kDollars)));
        // Empties the factory so that no later search field builds suggestions from this test's
        // environment.
        WindowSearchField::setSuggestionsFactory({});
    }

    // Ben saves his own budget as he reads it, under a new name: it is now
    // in dollars, and Anna reads it in euros.
    const LimitDTO goods = *std::find_if(budgets.limits().begin(), budgets.limits().end(),
        [](const LimitDTO& l) { return l.name == QLatin1String("Household goods"); });
    budgets.openEditor(LimitEditor::Target::edit(goods));
    ASSERT_NE(budgets.editor(), nullptr);
    // The editor must open with the dollar figure Ben reads, since saving sends back whatever
    // stands in this field.
    EXPECT_EQ(budgets.editor()->amountField()->text().toDouble(), goods.amountLimit);
    // Only the name changes, so any shift in the amount would come from saving itself. The new
    // name also tells the wait below that the reloaded list has arrived.
    budgets.editor()->nameField()->setText(QStringLiteral("Household goods, in dollars"));
    budgets.editor()->primaryButton()->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto now = withID(budgets.limits(), goods.id);
            return now && now->name == QLatin1String("Household goods, in dollars");
        },
        test::kWaitLimitMs));
    // Once saved in dollars, the amount needs no conversion for Ben, so it must match to the cent.
    EXPECT_EQ(withID(budgets.limits(), goods.id)->amountLimit, goods.amountLimit);
    assertEachReadsHisOwn("saved by Ben");

    // Anna, an admin, saves it with a new amount in euros: Ben's list follows
    // the live change.
    const LimitDTO now = *withID(budgets.limits(), goods.id);
    // The request carries the whole budget, so the fields that stay the same are copied from Ben's
    // list. They do not depend on currency; the amount does, and 45 counts as euros because Anna's
    // token sends it.
    const SaveLimitRequest annas { now.id, now.groupId, QStringLiteral("Household goods, in euros"), 45,
        now.triggerPercentage, now.startDate, now.endDate, now.scope, now.type, now.transactionAccountIds, now.tagIds };
    ASSERT_EQ(call(origin, anna->access_token, "PUT", "/groups/" + household + "/limits",
                  QByteArray::fromStdString(annas.toJson().dump()))
                  .first,
        204);
    // Nothing here asks the list to reload, so the new name can appear only through the live
    // channel.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto now = withID(budgets.limits(), goods.id);
            return now && now->name == QLatin1String("Household goods, in euros");
        },
        test::kWaitLimitMs));
    EXPECT_EQ(withID(annasBudgets(), goods.id)->amountLimit, 45);
    // The expected dollars are rounded to the cent: at 1.0837 dollars a euro, 45 becomes 48.7665
    // and then 48.77.
    EXPECT_EQ(withID(budgets.limits(), goods.id)->amountLimit, std::round(45 * perEuro * 100) / 100);
    assertEachReadsHisOwn("saved by Anna");

    // Ends the connection while the session and the views are still alive, before the locals are
    // destroyed.
    live.socket.stop();
}

} // namespace
