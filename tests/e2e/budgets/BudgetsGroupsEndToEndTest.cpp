// Budgets and group management end to end: Anna runs the real screens against
// the stand-in service; Ben spends through the REST interface.

#include "support/e2e/MemberCall.h"
#include "support/e2e/SignedIn.h"

#include "core/api/APIClient.h"
#include "core/api/Config.h"
#include "core/auth/AuthService.h"
#include "core/auth/Keychain.h"
#include "core/models/JsonFields.h"
#include "core/realtime/RealtimeDispatcher.h"
#include "core/realtime/SignalRSocket.h"
#include "core/session/InvitationsStore.h"
#include "core/session/Session.h"
#include "design/kit/TokenLabel.h"
#include "features/Budgets/LimitCard.h"
#include "features/Budgets/LimitEditor.h"
#include "features/Budgets/LimitsView.h"
#include "features/EventEditor/TagField.h"
#include "features/Groups/GroupSheets.h"
#include "features/Groups/GroupsView.h"
#include "features/Groups/InviteSheet.h"
#include "shell/SessionBridge.h"
#include "support/AwaitTask.h"
#include "support/Navigator.h"
#include "support/SearchModel.h"
#include "support/ShellNotifications.h"
#include "support/e2e/LiveChannel.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

using namespace pennafor;

namespace {

QString demoPassword()
{
    return e2e::demoPassword(e2e::seedJson());
}

std::optional<TokenResponse> signIn(const QString& email)
{
    // The result is empty when the sign-in fails, so callers check it before using a token.
    return e2e::signIn(email, demoPassword());
}

/// Ben's POST over plain HTTP with his own token; the status.
int postAsBen(const QUrl& origin, const QString& token, const QString& path, const QByteArray& body)
{
    return e2e::memberCall(origin, token, "POST", path, body).status;
}

std::optional<LimitDTO> named(const QList<LimitDTO>& limits, const QString& name)
{
    // The first match wins, so a name used to follow a budget must be unique in the list. The copy
    // returned stays valid when the list is reloaded.
    for (const LimitDTO& l : limits)
        if (l.name == name)
            return l;
    return std::nullopt;
}

using BudgetsGroupsEndToEnd = e2e::ServiceTest;

// One run through dependent steps: the budget Anna adds is the one Ben's spending must reach, and
// the invitation she sends is the one she withdraws. The group is created last because it replaces
// the Household as the active group, which the earlier steps rely on.
TEST_F(BudgetsGroupsEndToEnd, AnnaAddsABudgetSeesBensSpendingInvitesWithdrawsAndCreatesAGroup)
{
    // The last group id is read from the settings at the end, so a value from an earlier run must
    // not be there to satisfy that check.
    QSettings().clear();

    const auto ben = signIn(QStringLiteral("ben@pennafor.test"));
    const auto anna = signIn(QStringLiteral("anna@pennafor.test"));
    ASSERT_TRUE(anna && ben);
    e2e::storeTokens(*anna);
    APIClient& api = APIClient::shared();
    api.setEndpoints(
        APIClient::Endpoints { service.origin(), Config::OIDC::tokenEndpoint(), Config::OIDC::clientID() });

    e2e::HttpSignInPage page(QStringLiteral("anna@pennafor.test"), demoPassword());
    AuthService auth(&page);
    InvitationsStore invitations(api);
    Session session(api, auth, invitations);
    test::awaitVoid(session.restore());
    ASSERT_EQ(session.state(), Session::State::SignedIn);
    QString household;
    // Finds the id by name, since the session may hold several groups; it stays empty if none
    // matches.
    for (const GroupDTO& g : session.groups())
        if (g.name == QLatin1String("Household"))
            household = g.id;
    session.setActiveGroupID(household);
    // The tags are searched for Groceries further down, so they must have arrived before the
    // editor is used.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !session.tags().isEmpty() && !session.members().isEmpty(); }, test::kWaitLimitMs));

    e2e::LiveChannel live(service.origin(), api);
    live.socket.start();
    // Ben's spending reaches Anna's screen through this connection; a change posted before it
    // stands could go unnoticed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return live.socket.isConnected(); }, test::kWaitLimitMs));

    SessionBridge bridge(session);
    NoNotifications notifications;
    Navigator navigator;
    SearchModel search;
    ShellEnvironment env;
    env.session = &bridge;
    env.navigator = &navigator;
    env.notifications = &notifications;
    env.search = &search;
    env.appSession = &session;

    // Anna lists the Household's shared budgets; Ben's individual one is his alone.
    LimitsView budgets(env);
    budgets.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return budgets.limits().size() >= 3; }, test::kWaitLimitMs));
    // The wait stops at three or more, so this exact count is what catches an extra budget in the
    // list.
    EXPECT_EQ(budgets.limits().size(), 3);
    EXPECT_FALSE(named(budgets.limits(), QStringLiteral("My fuel and transit")).has_value());

    // Anna adds a budget on groceries and sees its card with the service's figures.
    budgets.openEditor(LimitEditor::Target::create());
    ASSERT_NE(budgets.editor(), nullptr);
    QString groceries;
    // The tag field is given an id and not a name, so the id is looked up here. The transaction
    // posted later uses the same id, which ties it to this budget.
    for (const TagDTO& t : session.tags())
        if (t.name == QLatin1String("Groceries"))
            groceries = t.id;
    budgets.editor()->nameField()->setText(QStringLiteral("End-to-end groceries"));
    budgets.editor()->amountField()->setText(QStringLiteral("100000"));
    budgets.editor()->tagField()->choose(groceries);
    budgets.editor()->primaryButton()->click();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return named(budgets.limits(), QStringLiteral("End-to-end groceries")).has_value(); },
            test::kWaitLimitMs));
    // Also the baseline for the spending step: Ben's 25 must come on top of this figure.
    const LimitDTO shown = *named(budgets.limits(), QStringLiteral("End-to-end groceries"));
    // Read straight from the service, so the comparison shows that the card's figures were not
    // made up by the screen.
    const LimitDTO served = *named(test::awaitTask(api.limits(household)), QStringLiteral("End-to-end groceries"));
    EXPECT_EQ(shown.currentSpending, served.currentSpending);
    EXPECT_EQ(shown.periodStart, served.periodStart);
    EXPECT_EQ(shown.periodEnd, served.periodEnd);
    EXPECT_EQ(shown.createdByUserId, session.user()->id);
    ASSERT_NE(budgets.card(shown.id), nullptr);

    // Ben spends on groceries in the window: the live change reloads Anna's budgets.
    const QString event
        = QStringLiteral(R"({"id":"%1","groupId":"%2","transactionAccountId":"%3","forDate":"%4",)"
                         R"("subject":"Market","amount":-25,"notes":"","isHidden":false,"tags":["%5"]})")
              .arg(QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(), household,
                  session.accounts().first().id, served.periodStart, groceries);
    // The transaction is built to fall within the new budget: it carries the budget's tag, and its
    // date is the first day of the period. The amount is -25 because spending is negative here,
    // while the budget counts it as 25 more spent.
    ASSERT_EQ(postAsBen(service.origin(), ben->access_token, QStringLiteral("/transactions"), event.toUtf8()), 200);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto now = named(budgets.limits(), QStringLiteral("End-to-end groceries"));
            // The small allowance absorbs floating-point error: from 310.40 the figure must reach
            // at least 335.399. A lower bound is enough, as it can be met only after the list has
            // reloaded.
            return now && now->currentSpending >= shown.currentSpending + 25 - 0.001;
        },
        test::kWaitLimitMs));

    // Anna invites an address nobody uses yet, sees the nudge, then withdraws the invitation.
    GroupsView groups(env);
    groups.show();
    groups.presentInvite();
    auto* invite = qobject_cast<InviteSheet*>(groups.sheet());
    ASSERT_NE(invite, nullptr);
    invite->emailField()->setText(QStringLiteral("nobody-yet@example.com"));
    invite->sendButton()->click();
    // The sheet moves to page 1 after sending, so Done is pressed only once the request has gone
    // through.
    ASSERT_TRUE(QTest::qWaitFor([&] { return invite->page() == 1; }, test::kWaitLimitMs));
    invite->doneButton()->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const InvitationDTO& i : groups.pendingOutgoing())
                if (i.inviteeEmail == QLatin1String("nobody-yet@example.com"))
                    return true;
            return false;
        },
        test::kWaitLimitMs));
    // Copied out of the list, because its id is still needed after the invitation has disappeared
    // from there.
    InvitationDTO sent;
    for (const InvitationDTO& i : groups.pendingOutgoing())
        if (i.inviteeEmail == QLatin1String("nobody-yet@example.com"))
            sent = i;
    groups.confirmWithdraw(sent);
    ASSERT_NE(groups.confirmation(), nullptr);
    // Chosen by role, so the wording of the button can change without affecting this step.
    for (QAbstractButton* b : groups.confirmation()->buttons())
        if (groups.confirmation()->buttonRole(b) == QMessageBox::DestructiveRole)
            b->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Matches by id, not by address, so another invitation to the same address would not
            // keep the wait going.
            for (const InvitationDTO& i : groups.invitations())
                if (i.id == sent.id)
                    return false;
            return true;
        },
        test::kWaitLimitMs));
    // Asks the service itself, as the screen could have dropped the row on its own. An invitation
    // that is still listed but no longer pending also counts as withdrawn.
    bool stillPending = false;
    for (const InvitationDTO& i : test::awaitTask(api.groupInvitations(household)))
        stillPending = stillPending || (i.id == sent.id && i.isPending());
    EXPECT_FALSE(stillPending);

    // Anna creates a group, which becomes the active one.
    groups.presentCreate();
    auto* create = qobject_cast<CreateGroupSheet*>(groups.sheet());
    ASSERT_NE(create, nullptr);
    create->nameField()->setText(QStringLiteral("Weekend cabin"));
    create->createButton()->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return session.activeGroup() && session.activeGroup()->name == QLatin1String("Weekend cabin"); },
        test::kWaitLimitMs));
    // The new group must also be remembered in the settings, not just held by the session.
    EXPECT_EQ(QSettings().value("pennafor2.lastGroupID").toString(), *session.activeGroupID());
    // The group page follows the switch on its own; nothing here tells it to show the new group.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return groups.nameValue() && groups.nameValue()->text() == "Weekend cabin"; }, test::kWaitLimitMs));

    // Closes the connection before the session and the screens it updates are destroyed.
    live.socket.stop();
}

} // namespace
