// The tray panel end to end against the stand-in service, signed in as Anna:
// a quick add of a spending shows in today's figure.

#include "support/e2e/SignedIn.h"

#include "core/api/APIClient.h"
#include "core/api/Config.h"
#include "core/auth/Keychain.h"
#include "core/session/InvitationsStore.h"
#include "core/session/Session.h"
#include "features/EventEditor/EventEditorView.h"
#include "features/MenuBar/MenuBarPanel.h"
#include "features/MenuBar/MenuBarStore.h"
#include "support/Navigator.h"

#include <QCheckBox>
#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace pennafor {
namespace {

using namespace std::chrono_literals;

using e2e::finish;
using MenuBarEndToEndTest = e2e::SignedInTest;

TEST_F(MenuBarEndToEndTest, AQuickAddOfASpendingGrowsTodaysFigure)
{
    // The shell environment gets only the navigator and the signed-in session. Both must outlive
    // the panel built from it below.
    ShellEnvironment env;
    env.navigator = &Navigator::shared();
    env.appSession = session.get();
    // Preferences arrive asynchronously after sign-in, and the next line reads through the
    // optional, so the wait must come first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return session->preferences().has_value(); }, test::kWaitLimitMs));
    const QString base = session->preferences()->baseCurrency.value_or(QStringLiteral("USD"));
    std::optional<QString> account;
    for (const TransactionAccountDTO& a : session->selectableAccounts(std::optional<QString>())) {
        // Takes the first selectable account held in the base currency, so the amount added below
        // counts towards the figure at face value, with no conversion between the two.
        if (!account && session->currencyCode(a.id) == base)
            account = a.id;
    }
    ASSERT_TRUE(account) << "an account in the base currency";

    MenuBarStore store(*api);
    MenuBarPanel panel(env, store, *api);
    panel.show();
    // All three conditions are needed before the starting figure is read: a load still running
    // could replace the dashboard after it was noted.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return store.dashboard() && store.suggestionsLoaded() && !store.isLoading(); }, test::kWaitLimitMs));
    EXPECT_EQ(store.dashboard()->baseCurrency, base);
    EXPECT_FALSE(panel.presetRows().isEmpty());
    const double before = store.dashboard()->spendingToday;

    SubjectSuggestionDTO coffee;
    coffee.subject = QStringLiteral("Coffee");
    // Spending is a negative amount; the check at the end compares magnitudes.
    coffee.amount = -12.5;
    coffee.transactionAccountId = *account;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !session->tags().isEmpty(); }, test::kWaitLimitMs));
    coffee.tagIds = session->tags().isEmpty() ? QStringList() : QStringList { session->tags().first().id };
    panel.beginQuickAdd(coffee);
    ASSERT_TRUE(panel.editor());
    ASSERT_TRUE(panel.editor()->saveButton()->isEnabled());
    panel.editor()->saveButton()->click();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return panel.justAdded() == std::optional<QString>("Coffee"); }, test::kWaitLimitMs));
    // The figure changes only once the dashboard is refreshed, so it is polled. Taking absolute
    // values makes the check independent of the sign the service reports: from 30 to 42.5, or from
    // -30 to -42.5, both leave 42.5 - 30 - 12.5 = 0. The tolerance of half a cent absorbs rounding
    // in doubles.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return std::abs(std::abs(store.dashboard()->spendingToday) - std::abs(before) - 12.5) < 0.005; },
        test::kWaitLimitMs))
        << store.dashboard()->spendingToday << " after " << before;
}

} // namespace
} // namespace pennafor
