// Figures under the currency they were fetched in: after the user changes the
// base currency, the Overview, the Budgets screen and the search's
// suggestions show every figure the service converted under the base
// currency of its reply until a reload brings new figures, and what the app
// converts itself changes number and label together. Each screen is swept
// whole: every text it shows, figure by figure, before and after the change.

#include "core/AppNotices.h"
#include "core/overview/DashboardStore.h"
#include "core/realtime/DomainBroadcast.h"
#include "design/records/EventRowView.h"
#include "features/Budgets/LimitsView.h"
#include "features/Charts/TopEventsList.h"
#include "features/Overview/OverviewView.h"
#include "features/Overview/TagsCard.h"
#include "features/Search/UniversalSuggestions.h"
#include "support/AwaitTask.h"
#include "support/FeatureEnv.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>

namespace pennafor::fetchedcurrency {
namespace {

using testing::FeatureEnv;
using testing::json;

/// "Home" for November, converted by the service into `base`: accounts in
/// euros and pounds, pound events converted at 1.15, and one budget.
QByteArray dashboard(const char* base, double rate)
{
    auto in = [rate](double pounds) { return QByteArray::number(pounds * rate, 'f', 2); };
    return QByteArray(R"({"period":"November 2026","groupName":"Home","baseCurrency":")") + base
        + R"(","totalSpending":)" + in(1060) + R"(,"eventCount":3,"totalEventCount":40,"accountCount":2,)"
        + R"("spendingToday":0,"spendingThisWeek":)" + in(60) + R"(,"spendingThisMonth":)" + in(1060)
        + R"(,"spendingLastMonth":)" + in(900) + R"(,"totalIncome":)" + in(2000) + R"(,"incomeThisMonth":)" + in(2000)
        + R"(,"spendingByTags":[{"tagId":"t1","tagName":"Food","amount":-)" + in(60)
        + R"(},{"tagId":"t2","tagName":"Travel","amount":-)" + in(1000) + R"(}],)"
        + R"("accounts":[{"id":"a1","name":"Cash","currencyCode":"EUR","balance":120.5,"spending":12.5},)"
        + R"({"id":"a2","name":"Card","currencyCode":"GBP","balance":-40,"spending":1060,"income":2000}],)"
        + R"("recentEvents":[{"id":"e1","subject":"Groceries","accountName":"Card","currencyCode":"GBP",)"
        + R"("amount":-40,"forDate":"2026-11-28","tagNames":["Food"]},)"
        + R"({"id":"e3","subject":"Salary","accountName":"Card","currencyCode":"GBP","amount":2000,)"
        + R"("forDate":"2026-11-01","tagNames":[]}],)" + R"("budgets":[{"id":"b1","name":"Cafes","amountLimit":)"
        + in(300) + R"(,"currentSpending":)" + in(360)
        + R"(,"currentPercentage":120,"isTriggered":true,"type":"monthly","periodEnd":"2026-11-30"}],)"
        + R"("topEvents":{"out":[)"
        + R"({"id":"e9","subject":"Rent","accountName":"Card","currencyCode":"GBP","amount":-1000,"baseAmount":-)"
        + in(1000) + R"(,"forDate":"2026-11-02","tagNames":["Travel"]},)"
        + R"({"id":"e1","subject":"Groceries","accountName":"Card","currencyCode":"GBP","amount":-40,"baseAmount":-)"
        + in(40) + R"(,"forDate":"2026-11-28","tagNames":["Food"]},)"
        + R"({"id":"e2","subject":"Groceries","accountName":"Card","currencyCode":"GBP","amount":-20,"baseAmount":-)"
        + in(20) + R"(,"forDate":"2026-11-20","tagNames":["Food"]}],"in":[],"balance":[]}})";
}

/// One budget as the Budgets screen and the search fetch it.
const QByteArray kBudgets
    = R"([{"id":"b1","createdByUserId":"u1","name":"Cafes","amountLimit":330,"triggerPercentage":80,)"
      R"("type":"monthly","scope":"group","periodStart":"2026-11-01","periodEnd":"2026-11-30",)"
      R"("currentSpending":413.75,"currentPercentage":125.4,"isTriggered":true}])";

/// A search finds a pound event on the card.
const QByteArray kFound = R"([{"id":"s1","groupId":"g1","userId":"u1","transactionAccountId":"a2",)"
                          R"("forDate":"2026-11-28","subject":"Cafe latte","amount":-4.5,)"
                          R"("createdOn":"2026-11-28T10:00:00Z","tags":[]}])";

/// Every text `root` shows, in widget order: labels, buttons, event rows as
/// read, and the names of the rows that paint their own texts.
QStringList shownTexts(QWidget* root)
{
    QStringList out;
    const std::function<void(QWidget*)> walk = [&](QWidget* w) {
        if (w != root && !w->isVisibleTo(root))
            return;
        if (auto* row = qobject_cast<EventRowView*>(w))
            out << row->spokenName();
        else if (auto* label = qobject_cast<QLabel*>(w))
            out << label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(w); button && !button->text().isEmpty())
            out << button->text();
        else if (!w->accessibleName().isEmpty())
            out << w->accessibleName();
        for (QObject* child : w->children()) {
            if (auto* widget = qobject_cast<QWidget*>(child))
                walk(widget);
        }
    };
    walk(root);
    return out;
}

/// A figure as shown: its currency's mark and its digits.
struct Figure {
    QString currency;
    QString number;
};

QList<Figure> figuresIn(const QString& text)
{
    static const QRegularExpression amount(QStringLiteral("(€|\\$|£|CHF )?(\\d[\\d,]*\\.\\d\\d)"));
    QList<Figure> out;
    for (auto it = amount.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        out.append({ match.captured(1), match.captured(2) });
    }
    return out;
}

/// What a sweep found: how many figures, how many changed currency.
struct Sweep {
    int figures = 0;
    int relabelled = 0;
};

/// Compares every figure `before` and `after` show in the same place: none
/// takes another currency's mark with its number unchanged.
Sweep expectNoLabelChangesAlone(const QStringList& before, const QStringList& after)
{
    Sweep sweep;
    EXPECT_EQ(before.size(), after.size()) << before.join(" ¦ ").toStdString() << "\n"
                                           << after.join(" ¦ ").toStdString();
    for (qsizetype i = 0; i < std::min(before.size(), after.size()); ++i) {
        const QList<Figure> was = figuresIn(before[i]);
        const QList<Figure> is = figuresIn(after[i]);
        EXPECT_EQ(was.size(), is.size()) << before[i].toStdString() << " → " << after[i].toStdString();
        for (qsizetype j = 0; j < std::min(was.size(), is.size()); ++j) {
            ++sweep.figures;
            if (was[j].currency == is[j].currency)
                continue;
            ++sweep.relabelled;
            EXPECT_EQ(is[j].currency, "$") << after[i].toStdString();
            EXPECT_NE(was[j].number, is[j].number)
                << "relabelled without its number: " << before[i].toStdString() << " → " << after[i].toStdString();
        }
    }
    return sweep;
}

struct Screens {
    Screens()
    {
        auto& routes = f.service.routes;
        routes["GET /currencies"] = json(200,
            R"([{"id":"c1","code":"EUR","description":"Euro","decimalDigits":2},)"
            R"({"id":"c2","code":"GBP","description":"Pound Sterling","decimalDigits":2},)"
            R"({"id":"c3","code":"USD","description":"US Dollar","decimalDigits":2}])");
        routes["GET /currencies/currentRates"] = json(200,
            R"({"fetchedOn":"2026-12-12T10:00:00Z","rates":[{"currencyCode":"EUR","rateToUsd":0.9},)"
            R"({"currencyCode":"GBP","rateToUsd":0.8},{"currencyCode":"USD","rateToUsd":1}]})");
        routes["GET /groups/g1/transactionAccounts"] = json(200,
            R"([{"id":"a1","name":"Cash","currencyId":"c1"},{"id":"a2","name":"Card","currencyId":"c2"},)"
            R"({"id":"a3","name":"Old","currencyId":"c1","archived":true}])");
        routes["GET /users/u1/dashboard"] = json(200, dashboard("EUR", 1.125));
        routes["GET /groups/g1/limits"] = json(200, kBudgets);
        routes["GET /groups/g1/transactions/search"] = json(200, kFound);
        routes["PUT /users/u1/preferences"] = json(200, "");
        test::awaitVoid(f.session().loadCurrencies());
        test::awaitVoid(f.session().loadRates());
        test::awaitVoid(f.session().loadGroupContext());
        f.search.setDelay(f.clock.delay());
        f.search.setSession(&f.bridge);
        f.search.configure(QStringLiteral("g1"), true);
    }

    void showAll()
    {
        overview = std::make_unique<OverviewView>(f.env());
        overview->resize(1200, 900);
        overview->show();
        budgets = std::make_unique<LimitsView>(f.env());
        budgets->resize(900, 600);
        budgets->show();
        suggestions = std::make_unique<UniversalSuggestions>(f.env(), [](int) {});
        suggestions->resize(830, 400);
        suggestions->show();
        // The budgets are matched by name once they are in.
        ASSERT_TRUE(test::waitUntil([&] { return !f.search.limits().isEmpty(); }));
        f.search.setText(QStringLiteral("ca"));
        f.clock.advance(SearchModel::kPause);
        ASSERT_TRUE(test::waitUntil([&] {
            return overview->topEventsCard() && !overview->store().isLoading() && !overview->isBuildingRest()
                && budgets->limits().size() == 1 && f.search.results().query == QLatin1String("ca")
                && !f.search.results().events.isEmpty() && !f.search.results().budgets.isEmpty();
        }));
        // The group of two pound events open: its events' rows too.
        TopEventsList* top = overview->topEventsCard()->list();
        for (qsizetype i = 0; i < top->groups().size(); ++i) {
            if (top->groups().at(i).eventIndexes.size() > 1)
                top->toggle(top->groups().at(i).id);
        }
        ASSERT_EQ(top->expandedGroups().size(), 1);
        settle();
    }

    void settle()
    {
        ASSERT_TRUE(test::waitUntil([&] { return !overview->store().isLoading() && !overview->isBuildingRest(); }));
        QApplication::processEvents();
    }

    QList<QWidget*> screens() const { return { overview.get(), budgets.get(), suggestions.get() }; }

    FeatureEnv f;
    std::unique_ptr<OverviewView> overview;
    std::unique_ptr<LimitsView> budgets;
    std::unique_ptr<UniversalSuggestions> suggestions;
};

TEST(FetchedCurrency, ABaseCurrencyChangeRelabelsNoFigureWhoseNumberStays)
{
    Screens s;
    s.showAll();
    std::vector<QStringList> before;
    for (QWidget* screen : s.screens())
        before.push_back(shownTexts(screen));

    const int dashboards = s.f.service.count("GET /users/u1/dashboard");
    const int limits = s.f.service.count("GET /groups/g1/limits");
    s.f.session().savePreferences([](UserPreferencesDTO& p) { p.baseCurrency = QStringLiteral("USD"); });
    ASSERT_TRUE(test::waitUntil([&] { return !s.f.session().hasPendingPreferenceSaves(); }));
    s.settle();

    const char* names[] = { "Overview", "Budgets", "Search" };
    Sweep all;
    for (size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(names[i]);
        const Sweep sweep = expectNoLabelChangesAlone(before[i], shownTexts(s.screens()[int(i)]));
        EXPECT_GT(sweep.figures, 0);
        all.figures += sweep.figures;
        all.relabelled += sweep.relabelled;
    }
    // Every figure of the three screens was looked at; those the app converts
    // itself (the pound events' base amounts) are now in dollars.
    EXPECT_GE(all.figures, 25);
    EXPECT_GE(all.relabelled, 3);
    // The figures the service converted keep their currency; nothing was fetched again.
    EXPECT_EQ(s.f.service.count("GET /users/u1/dashboard"), dashboards);
    EXPECT_EQ(s.f.service.count("GET /groups/g1/limits"), limits);
    const QString rent = shownTexts(s.overview->topEventsCard()).filter(QStringLiteral("Rent")).value(0);
    EXPECT_TRUE(rent.contains(QStringLiteral("−£1,000.00")) && rent.contains(QStringLiteral("≈ −€1,125.00")))
        << rent.toStdString();
    EXPECT_TRUE(shownTexts(s.budgets.get()).contains(QStringLiteral("€413.75")));
    EXPECT_TRUE(shownTexts(s.suggestions.get()).contains(QStringLiteral("€413.75 of €330.00")));
}

TEST(FetchedCurrency, FiguresFetchedAfterTheChangeAreInTheNewBaseCurrency)
{
    Screens s;
    s.showAll();
    s.f.session().savePreferences([](UserPreferencesDTO& p) { p.baseCurrency = QStringLiteral("USD"); });
    ASSERT_TRUE(test::waitUntil([&] { return !s.f.session().hasPendingPreferenceSaves(); }));
    // The service converts into dollars now; a change elsewhere reloads the
    // Overview and the Budgets screen, a group change the search's budgets.
    s.f.service.routes["GET /users/u1/dashboard"] = json(200, dashboard("USD", 1.25));
    s.f.service.routes["GET /groups/g1/limits"] = json(200, QByteArray(kBudgets).replace("413.75", "459.72"));
    AppNotices::instance().postDomain(DomainBroadcast::resync(QStringLiteral("g1")));
    s.f.search.configure(std::nullopt, false);
    s.f.search.configure(QStringLiteral("g1"), true);
    ASSERT_TRUE(test::waitUntil([&] { return !s.f.search.limits().isEmpty(); }));
    s.f.search.setText(QString());
    s.f.search.setText(QStringLiteral("ca"));
    s.f.clock.advance(SearchModel::kPause);
    ASSERT_TRUE(test::waitUntil([&] {
        return s.overview->store().dashboard()->baseCurrency == QLatin1String("USD") && !s.budgets->limits().isEmpty()
            && s.budgets->limits().first().currentSpending > 459 && !s.f.search.results().budgets.isEmpty()
            && !s.f.search.results().events.isEmpty();
    }));
    s.settle();
    const QString rent = shownTexts(s.overview->topEventsCard()).filter(QStringLiteral("Rent")).value(0);
    EXPECT_TRUE(rent.contains(QStringLiteral("≈ −$1,250.00"))) << rent.toStdString();
    EXPECT_TRUE(shownTexts(s.overview->hero()).join(' ').contains(QStringLiteral("$1,325.00")))
        << shownTexts(s.overview->hero()).join(' ').toStdString();
    EXPECT_TRUE(shownTexts(s.budgets.get()).contains(QStringLiteral("$459.72")));
    EXPECT_TRUE(shownTexts(s.suggestions.get()).contains(QStringLiteral("$459.72 of $330.00")));
}

} // namespace
} // namespace pennafor::fetchedcurrency
