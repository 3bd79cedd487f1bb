/*
 * Draws the budgets grid and the budget editor from canned service replies and saves them as PNG
 * files, once in each appearance. The checks cover setup, loading and saving of the files; how the
 * pictures look is left to the eye. Each pass sets the appearance, builds a fresh environment,
 * fills its routes, loads the group context and then shows the view. The editor comes last,
 * because it opens on a budget taken from the loaded view.
 */
#include "design/theme/BrandFonts.h"
#include "design/theme/DesignResources.h"
#include "design/theme/Theme.h"
#include "features/Budgets/LimitEditor.h"
#include "features/Budgets/LimitsView.h"
#include "support/AwaitTask.h"
#include "support/FeatureEnv.h"

#include <QApplication>
#include <QDir>
#include <QStyleFactory>

#include "support/Screenshots.h"

#include <gtest/gtest.h>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

// The percentages are given, not worked out here, so keep them in step with spending and limit by
// hand: 413.75 of 330 is 125.38%. Budget b3 also names accounts "x" and "y", which the accounts
// reply below does not hold.
const QByteArray kBudgets
    = R"([{"id":"b1","createdByUserId":"u1","name":"Groceries","amountLimit":330,"triggerPercentage":80,"type":"monthly",)"
      R"("scope":"group","periodStart":"2026-12-01","periodEnd":"2026-12-31","transactionAccountIds":[],"tagIds":["t1"],)"
      R"("currentSpending":413.75,"currentPercentage":125.38,"isTriggered":true},)"
      R"({"id":"b2","createdByUserId":"u1","name":"Eating out","amountLimit":510,"triggerPercentage":75,"type":"monthly",)"
      R"("scope":"group","periodStart":"2026-12-01","periodEnd":"2026-12-31","transactionAccountIds":["a1","a2"],)"
      R"("tagIds":["t1","t2"],"currentSpending":429.97,"currentPercentage":84.31,"isTriggered":true},)"
      R"({"id":"b3","createdByUserId":"u2","name":"My fuel and transit","amountLimit":360,"triggerPercentage":90,)"
      R"("type":"monthly","scope":"individual","periodStart":"2026-11-15","periodEnd":"2026-12-14",)"
      R"("transactionAccountIds":["a1","a2","a3","x","y"],"tagIds":[],"currentSpending":217.1,"currentPercentage":60.31,)"
      R"("isTriggered":false},)"
      R"({"id":"b4","createdByUserId":"u2","name":"Household goods","amountLimit":40,"triggerPercentage":80,"type":"fixed",)"
      R"("scope":"group","periodStart":"2026-12-01","periodEnd":"2027-01-31","transactionAccountIds":[],"tagIds":[],)"
      R"("currentSpending":13.21,"currentPercentage":33.03,"isTriggered":false}])";

/// The budgets grid and the budget editor in light and dark, for a look by eye.
TEST(Screenshots, BudgetsGridAndEditorInLightAndDark)
{
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    const QDir& dir = shots.dir();
    for (Appearance appearance : kLightAndDark) {
        // Runs before a widget is built in this pass, and the suffix keeps the second pass from
        // overwriting the pictures of the first.
        const QString suffix = Screenshots::use(appearance);
        FeatureEnv f;
        f.service.routes["GET /groups/g1/limits"] = json(200, kBudgets);
        // Account pills of a long name and of one with a line break, cut to one line.
        f.service.routes["GET /groups/g1/transactionAccounts"] = json(200,
            R"([{"id":"a1","name":"Joint\nsavings","currencyId":"c1"},)"
            R"({"id":"a2","name":"SharedhouseholdgroceriesandutilitiesSharedhouseholdgroceries","currencyId":"c1"},)"
            R"({"id":"a3","name":"Old","currencyId":"c1","archived":true}])");
        // The account names come from the route set above, so the routes have to be in place
        // before this call.
        test::awaitVoid(f.session().loadGroupContext());
        LimitsView view(f.env());
        view.resize(980, 560);
        view.show();
        ASSERT_TRUE(test::waitUntil([&] { return view.limits().size() == 4; }));
        f.navigator.openBudget(QStringLiteral("b3"));
        // The condition never holds, so this waits out its 500 ms and gives the view time to act
        // on the opened budget before the grab.
        test::waitUntil([] { return false; }, 500);
        EXPECT_TRUE(view.grab().toImage().save(dir.filePath(QStringLiteral("budgets-") + suffix + ".png")));
        // The screen in the smallest window: one column.
        view.resize(646, 520);
        test::waitUntil([] { return false; }, 50);
        EXPECT_TRUE(view.grab().toImage().save(dir.filePath(QStringLiteral("budgets-smallest-") + suffix + ".png")));

        LimitDTO limit = view.limits()[1];
        // The canned budgets carry a period but no start or end date, so this copy gets both
        // before the editor is seeded from it.
        limit.startDate = QStringLiteral("2026-12-01");
        limit.endDate = QStringLiteral("2026-12-01");
        LimitEditor editor(LimitEditor::Target::edit(limit), f.session(), [] {});
        editor.show();
        test::waitUntil([] { return false; }, 50);
        EXPECT_TRUE(editor.grab().toImage().save(dir.filePath(QStringLiteral("budget-editor-") + suffix + ".png")));
    }
}

} // namespace
