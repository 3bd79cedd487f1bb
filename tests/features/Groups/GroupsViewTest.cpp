/*
 * Drives the group screen and its invite, create and rename sheets through their buttons and
 * fields, with a fake service that answers from a route table and counts requests. A typical test
 * sets its routes, builds the widget, waits for the first load and then checks widgets, request
 * counts and sent bodies. Routes can be replaced midway to change what the next load brings. Since
 * loads and redraws run asynchronously, tests wait for what must happen and then let a short time
 * pass before checking that nothing else did. Widget pointers are compared to tell an updated page
 * from a rebuilt one.
 */
#include "features/Groups/GroupsView.h"
#include "core/AppNotices.h"
#include "core/realtime/DomainBroadcast.h"
#include "core/session/InvitationsStore.h"
#include "core/session/Session.h"
#include "design/keyboard/Announcement.h"
#include "design/kit/DiscardGuard.h"
#include "design/kit/GroupedSection.h"
#include "design/kit/InlineFailure.h"
#include "design/kit/SectionCard.h"
#include "design/kit/TokenLabel.h"
#include "features/Groups/GroupSheets.h"
#include "features/Groups/GroupTexts.h"
#include "features/Groups/InviteSheet.h"
#include "support/AwaitTask.h"
#include "support/FeatureEnv.h"
#include "support/MemberTexts.h"
#include "support/PendingWork.h"
#include "support/ProminentControl.h"
#include "support/SmallControl.h"
#include "support/TitleBarClose.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

// Two pending invitations and an accepted one, which must not be listed. Only i1 says outright
// that its invitee isn't registered; i2 leaves the field out, which counts as registered, so only
// i1 gets the copy button.
const QByteArray kOutgoing = R"([{"id":"i1","groupId":"g1","groupName":"","inviteeEmail":"new@example.com",)"
                             R"("inviteeRegistered":false,"role":"contributor","status":"pending"},)"
                             R"({"id":"i2","groupId":"g1","groupName":"Home","inviteeEmail":"bo@example.com",)"
                             R"("role":"observer","status":"pending"},)"
                             R"({"id":"i3","groupId":"g1","inviteeEmail":"old@example.com","role":"admin",)"
                             R"("status":"accepted"}])";

// Only for checking that something did NOT happen, after waiting for what did.
void settle()
{
    test::waitUntil([] { return false; }, 50);
}

// The view's first invitations load has ended: admins fetch the group's
// outgoing invitations after the user's pending ones.
bool waitForFirstLoad(FeatureEnv& f, int pendingBefore, bool admin)
{
    // Compares with an earlier count because the session may have asked for pending invitations
    // before the view existed; the group's own are counted from zero. It watches requests, not the
    // page, so a widget that depends on the reply needs a wait of its own.
    return test::waitUntil([&] {
        return f.service.count("GET /invitations/pending") > pendingBefore
            && (!admin || f.service.count("GET /groups/g1/invitations") > 0);
    });
}

// The section card `part` sits in, if any.
SectionCard* cardOf(QWidget* part)
{
    for (QWidget* w = part; w; w = w->parentWidget()) {
        if (auto* card = dynamic_cast<SectionCard*>(w))
            return card;
    }
    return nullptr;
}

// Every card the page would show holds something it shows.
void expectNoEmptyCard(GroupsView& view, const std::string& name)
{
    // isVisibleTo asks whether a widget would show if the view were shown, so this also works for
    // tests that never call show(). Hidden cards are skipped; one that shows must have at least
    // one descendant that shows too.
    for (QWidget* w : view.findChildren<QWidget*>()) {
        if (!dynamic_cast<SectionCard*>(w) || !w->isVisibleTo(&view))
            continue;
        const QList<QWidget*> inside = w->findChildren<QWidget*>();
        EXPECT_TRUE(std::any_of(inside.cbegin(), inside.cend(), [&](QWidget* c) { return c->isVisibleTo(&view); }))
            << name << ": an empty card";
    }
}

// Takes the first button that doesn't carry the reject role, so tests need not know the caption.
// Gives null when there is no such button.
QPushButton* confirmButton(QMessageBox* box)
{
    for (QAbstractButton* b : box->buttons())
        if (box->buttonRole(b) != QMessageBox::RejectRole)
            return qobject_cast<QPushButton*>(b);
    return nullptr;
}

// Builds the screen for each role and tells apart what is absent from what is merely disabled:
// non-admins get no invite button, pickers or sent invitations, while Rename and Leave exist for
// everyone and are switched off where they don't apply.
TEST(GroupsView, WhatEachRoleSees)
{
    struct Case {
        QString role;
        bool creator;
        bool notice;
        bool renameEnabled;
        QString renameTip;
        bool invite;
        bool pickers;
        bool outgoing;
        bool leaveEnabled;
    };
    const QString observer = "You're an observer in this group — viewing only. Ask a group admin to raise your role.";
    const Case cases[] = {
        { "admin", true, false, true, "", true, true, true, false },
        { "admin", false, false, true, "", true, true, true, true },
        { "contributor", false, false, false, "Only a group admin can do this.", false, false, false, true },
        { "observer", false, true, false, observer, false, false, false, true },
    };
    for (const Case& c : cases) {
        FeatureEnv f(c.role, c.creator);
        f.service.routes["GET /groups/g1/invitations"] = json(200, kOutgoing);
        // Read after the environment is set up and before the view exists, so that the view's own
        // request is what raises it.
        const int pendingBefore = f.service.count("GET /invitations/pending");
        GroupsView view(f.env());
        const std::string name = c.role.toStdString() + (c.creator ? " creator" : "");
        ASSERT_TRUE(waitForFirstLoad(f, pendingBefore, c.outgoing)) << name;
        // Where the section must come, wait for it; where it must not, there is nothing to wait
        // for, so give a wrong request or redraw time to show up.
        if (c.outgoing)
            ASSERT_TRUE(test::waitUntil([&] { return view.outgoingSection() != nullptr; })) << name;
        else
            settle();
        EXPECT_EQ(view.observerNotice() != nullptr, c.notice) << name;
        EXPECT_EQ(view.renameButton()->isEnabled(), c.renameEnabled) << name;
        EXPECT_EQ(view.renameButton()->toolTip(), c.renameTip) << name;
        EXPECT_EQ(view.inviteButton() != nullptr, c.invite) << name;
        // m2 is another member, m1 the user's own row. The own row shows the role as text even to
        // an admin, who therefore can't change it there.
        EXPECT_EQ(view.rolePicker("m2") != nullptr, c.pickers) << name;
        EXPECT_EQ(view.removeButton("m2") != nullptr, c.pickers) << name;
        EXPECT_EQ(view.rolePicker("m1"), nullptr) << "never on one's own row";
        EXPECT_EQ(view.memberRoleText("m1")->text(), GroupTexts::capitalised(c.role));
        EXPECT_EQ(view.roleValue()->text(), GroupTexts::capitalised(c.role));
        EXPECT_EQ(view.outgoingSection() != nullptr, c.outgoing) << name;
        // One request for an admin, none for the rest: the others aren't merely denied the
        // section, the group's invitations aren't asked for.
        EXPECT_EQ(f.service.count("GET /groups/g1/invitations"), c.outgoing ? 1 : 0) << name;
        EXPECT_EQ(view.leaveButton()->isEnabled(), c.leaveEnabled) << name;
        EXPECT_EQ(view.leaveButton()->toolTip(), "The group's creator can't leave it.");
        EXPECT_TRUE(view.newGroupButton()->isEnabled());
        EXPECT_EQ(view.nameValue()->text(), "Home");
        EXPECT_NE(view.createdValue(), nullptr);
        // The failure line exists from the start and is hidden, so the check is on visibility and
        // not on null.
        EXPECT_FALSE(view.failure()->isVisibleTo(&view)) << name;
        expectNoEmptyCard(view, name);
    }
}

// Checks the small and prominent looks across the screen and its three sheets. A false column
// means that the look isn't checked for that control, not that it must be absent.
TEST(GroupsView, ControlsTakeTheirSizeAndStyle)
{
    FeatureEnv f;
    f.service.routes["GET /invitations/pending"] = json(200,
        R"([{"id":"p1","groupId":"g9","groupName":"Lake","role":"contributor","status":"pending",)"
        R"("inviteeEmail":"ada@example.com","invitedByUser":{"id":"u7","name":"Ben","email":"ben@example.com"}}])");
    f.service.routes["GET /groups/g1/invitations"] = json(200, kOutgoing);
    GroupsView view(f.env());
    view.show();
    ASSERT_TRUE(
        test::waitUntil([&] { return view.incomingSection() && view.outgoingSection() && view.withdrawButton("i1"); },
            test::kWaitLimitMs));
    // Finds a row's button by its caption. The cast at the end keeps both returns the same type,
    // which the lambda's deduced return type needs.
    const auto incoming = [&](const char* title) {
        for (QPushButton* button : view.incomingSection()->findChildren<QPushButton*>()) {
            if (button->text() == QLatin1String(title))
                return button;
        }
        return static_cast<QPushButton*>(nullptr);
    };
    InviteSheet invite(f.session(), [] {});
    // A valid address enables Send Invitation and a name enables Create, so both are examined in
    // their enabled state.
    invite.emailField()->setText(QStringLiteral("dora@example.com"));
    invite.show();
    RenameSheet rename(f.session());
    rename.show();
    CreateGroupSheet create(f.session());
    create.nameField()->setText(QStringLiteral("Lake house"));
    create.show();
    // Holds plain pointers to the buttons, so it is filled only after the sections have arrived
    // and while the sheets are alive.
    const struct {
        const char* control;
        QPushButton* button;
        bool small;
        bool prominent;
    } cases[] = {
        { "Accept", incoming("Accept"), true, true },
        { "Decline", incoming("Decline"), true, false },
        { "Block", incoming("Block"), true, false },
        { "Rename…", view.renameButton(), true, false },
        { "Invite…", view.inviteButton(), true, false },
        { "Withdraw", view.withdrawButton("i1"), true, false },
        { "Send Invitation", invite.sendButton(), false, true },
        { "Rename", rename.renameButton(), false, true },
        { "Create", create.createButton(), false, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        ASSERT_TRUE(c.button);
        if (c.small) {
            EXPECT_TRUE(isSmallControl(c.button));
        }
        if (c.prominent) {
            EXPECT_TRUE(isProminent(c.button));
        }
    }
}

// The environment starts out with the user as an admin; the members are then loaded again as an
// empty list, so the session knows the user but finds no role for them.
TEST(GroupsView, AUserMissingFromTheMembersIsNoAdmin)
{
    FeatureEnv f("admin");
    f.service.routes["GET /groups/g1/users"] = json(200, "[]");
    test::awaitVoid(f.session().loadGroupContext());
    const int pendingBefore = f.service.count("GET /invitations/pending");
    GroupsView view(f.env());
    ASSERT_TRUE(waitForFirstLoad(f, pendingBefore, false));
    settle();
    EXPECT_EQ(view.myRole(), "—");
    EXPECT_EQ(view.roleValue()->text(), "—");
    // Without a known role even leaving is off, and no observer notice appears: unknown isn't
    // treated as observer.
    EXPECT_FALSE(view.leaveButton()->isEnabled());
    EXPECT_FALSE(view.renameButton()->isEnabled());
    EXPECT_EQ(view.observerNotice(), nullptr);
    EXPECT_EQ(f.service.count("GET /groups/g1/invitations"), 0);
}

// Follows both pending invitations to their end: i1 is withdrawn and vanishes without a reload, i2
// is refused by the service and stays, with the reason shown in a card of its own.
TEST(GroupsView, OutgoingRowsCopyTheInviteMessageAndWithdrawLocally)
{
    FeatureEnv f("admin");
    f.service.routes["GET /groups/g1/invitations"] = json(200, kOutgoing);
    GroupsView view(f.env());
    ASSERT_TRUE(test::waitUntil([&] { return view.copyButton("i1") != nullptr; }));
    ASSERT_EQ(view.pendingOutgoing().size(), 2);
    EXPECT_EQ(view.outgoingLines("i1")[1], "hasn't registered yet — attaches at sign-up");
    EXPECT_EQ(view.outgoingLines("i2")[1], "invited as observer");
    EXPECT_EQ(view.copyButton("i2"), nullptr);
    ASSERT_NE(view.copyButton("i1"), nullptr);

    view.copyButton("i1")->click();
    const QString message = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(message.startsWith("Join me on Pennafor² — we're sharing the “Home” budget there. Sign up with "
                                   "new@example.com and my invitation will be waiting for you.\nWeb: "));
    EXPECT_TRUE(message.contains("\niPhone: "));
    EXPECT_FALSE(message.endsWith("\n"));
    // Looks the button up on each call, as a redraw may replace it; the empty result covers a
    // moment without one.
    const auto copySymbol
        = [&] { return view.copyButton("i1") ? view.copyButton("i1")->property("symbol").toString() : QString(); };
    EXPECT_TRUE(test::waitUntil([&] { return copySymbol() == "checkmark"; }));
    // The checkmark's time runs on the environment's clock, so moving that clock by two seconds
    // brings the copy symbol back without a real wait.
    f.clock.advance(std::chrono::seconds(2));
    EXPECT_TRUE(test::waitUntil([&] { return copySymbol() == "doc.on.doc"; }));

    f.service.routes["DELETE /groups/g1/invitations/i1"] = json(204, "");
    EXPECT_TRUE(pennafor::testing::isSmallControl(view.withdrawButton("i1")));
    view.withdrawButton("i1")->click();
    ASSERT_NE(view.confirmation(), nullptr);
    EXPECT_EQ(
        view.confirmation()->text(), isolating(QStringLiteral("Withdraw the invitation to {{new@example.com}}?")));
    EXPECT_EQ(view.confirmation()->windowTitle(), "Withdraw Invitation");
    const int loads = f.service.count("GET /groups/g1/invitations");
    confirmButton(view.confirmation())->click();
    ASSERT_TRUE(test::waitUntil([&] { return view.pendingOutgoing().size() == 1; }));
    EXPECT_EQ(f.service.count("GET /groups/g1/invitations"), loads) << "nothing reloaded";

    f.service.routes["DELETE /groups/g1/invitations/i2"] = json(404, R"({"error":"x","message":"Gone already"})");
    // The list may shrink before the rows are redrawn. Clicking earlier could meet an i2 button
    // that is about to be replaced.
    ASSERT_TRUE(test::waitUntil([&] { return view.withdrawButton("i1") == nullptr && view.withdrawButton("i2"); }));
    view.withdrawButton("i2")->click();
    confirmButton(view.confirmation())->click();
    ASSERT_TRUE(test::waitUntil([&] { return view.error().has_value(); }));
    ASSERT_TRUE(test::waitUntil([&] { return view.failure() && view.failure()->text() == "Gone already"; }));
    EXPECT_EQ(view.pendingOutgoing().size(), 1);
    // In a card of its own, below the group buttons' card.
    SectionCard* card = cardOf(view.failure());
    ASSERT_TRUE(card);
    EXPECT_TRUE(view.failure()->isVisibleTo(&view));
    EXPECT_NE(card, cardOf(view.leaveButton()));
    // A card sits in a section widget, and it is the section that the page's layout holds, so
    // positions are compared one level up.
    const auto placeOnThePage = [](SectionCard* c) {
        QWidget* section = c->parentWidget();
        return section->parentWidget()->layout()->indexOf(section);
    };
    EXPECT_EQ(placeOnThePage(card), placeOnThePage(cardOf(view.leaveButton())) + 1);
    expectNoEmptyCard(view, "with the failure");
}

// Keeps pointers to widgets across several changes and compares them to see whether a widget was
// kept or built anew. Answering or receiving an invitation touches single rows; a renamed group
// rebuilds the page but carries the incoming section over.
TEST(GroupsView, AChangeOfInvitationsTouchesOnlyTheirRows)
{
    // Joins one object per id into a JSON array. The comma depends on the length: after the
    // opening bracket alone the size is 1 and none is written, from the second object on one is.
    // There is no invitedByUser, hence the "from someone" expected below.
    const auto pending = [](const QStringList& ids) -> QByteArray {
        QByteArray out = "[";
        for (const QString& id : ids)
            out += (out.size() > 1 ? "," : "") + QByteArray(R"({"id":")") + id.toUtf8()
                + R"(","groupId":"g9","groupName":"Lake )" + id.toUtf8()
                + R"(","role":"contributor","status":"pending","inviteeEmail":"ada@example.com"})";
        return out + "]";
    };
    FeatureEnv f("admin");
    f.service.routes["GET /invitations/pending"] = json(200, pending({ "p1", "p2", "p3" }));
    f.service.routes["POST /invitations/p2/respond"] = json(204, "");
    f.service.routes["GET /groups/g1/invitations"] = json(200, kOutgoing);
    GroupsView view(f.env());
    view.show();
    ASSERT_TRUE(test::waitUntil([&] { return view.incomingRow("p3") && view.outgoingSection(); }));
    // Lets late redraws pass first, or one of them could replace the widgets whose pointers are
    // taken next.
    settle();
    QWidget* section = view.incomingSection();
    QWidget* name = view.nameValue();
    QWidget* first = view.incomingRow("p1");
    QWidget* third = view.incomingRow("p3");
    // Both heights are measured in the parent of the section. The lambda captures by reference, so
    // when name is set to the rebuilt label further down, it measures the new one.
    const auto onTop = [&] { return section->y() < name->mapTo(section->parentWidget(), QPoint(0, 0)).y(); };

    // Declining one removes its row alone; the page is not built again.
    QPointer<QWidget> answered = view.incomingRow("p2");
    for (QPushButton* button : answered->findChildren<QPushButton*>()) {
        if (button->text() == QLatin1String("Decline"))
            button->click();
    }
    // answered is a QPointer and turns null once the row is deleted, so this waits for both the
    // shorter list, three down to two, and the end of the row.
    ASSERT_TRUE(test::waitUntil([&] { return f.session().invitations().pending().size() == 2 && !answered; }));
    settle();
    EXPECT_EQ(view.incomingRow("p1"), first);
    EXPECT_EQ(view.incomingRow("p3"), third);
    EXPECT_TRUE(view.incomingLines("p2").isEmpty());
    EXPECT_EQ(view.incomingLines("p3"), QStringList({ "Lake p3", "from someone · as contributor" }));
    EXPECT_EQ(view.nameValue(), name) << "the page was built again";

    // A new invitation adds its row; a render for another reason keeps the section and its rows on top.
    f.service.routes["GET /invitations/pending"] = json(200, pending({ "p1", "p3", "p4" }));
    test::awaitVoid(f.session().invitations().refresh());
    ASSERT_TRUE(view.incomingRow("p4"));
    EXPECT_EQ(view.incomingRow("p1"), first);
    EXPECT_EQ(view.nameValue(), name) << "the page was built again";
    // A new group name changes the page itself, so this is a render whose reason isn't the
    // invitations.
    f.service.routes["GET /groups/my"] = json(200,
        R"([{"id":"g1","name":"Home by the lake","createdOn":"2026-01-05T10:00:00Z"},)"
        R"({"id":"g2","name":"Trip","createdOn":""}])");
    test::awaitVoid(f.session().reloadGroups());
    ASSERT_TRUE(test::waitUntil([&] { return view.nameValue() != name; }));
    EXPECT_EQ(view.incomingSection(), section);
    EXPECT_EQ(view.incomingRow("p3"), third);
    // The old label belongs to the page that was replaced, so later comparisons and onTop need the
    // new one.
    name = view.nameValue();
    EXPECT_TRUE(test::waitUntil([&] { return section->isVisible() && onTop(); }));

    // None left: the section goes.
    f.service.routes["GET /invitations/pending"] = json(200, "[]");
    test::awaitVoid(f.session().invitations().refresh());
    EXPECT_EQ(view.incomingSection(), nullptr);
    EXPECT_EQ(view.incomingRow("p1"), nullptr);
    EXPECT_EQ(view.nameValue(), name);
}

// Role changes and removals go through a confirmation first. The widgets are keyed by the member
// id m2, while the requests carry the user id u2, and the routes below are reachable only with the
// latter.
TEST(GroupsView, RoleChangeAsksFirstAndSendsTheUserId)
{
    FeatureEnv f("admin");
    const int pendingBefore = f.service.count("GET /invitations/pending");
    GroupsView view(f.env());
    ASSERT_TRUE(waitForFirstLoad(f, pendingBefore, true));
    const GroupUserDTO ann = f.session().members()[1];
    view.pickRole(ann, "contributor");
    EXPECT_EQ(view.confirmation(), nullptr) << "the same role asks nothing";
    view.pickRole(ann, "observer");
    ASSERT_NE(view.confirmation(), nullptr);
    EXPECT_EQ(view.confirmation()->text(), isolating(QStringLiteral("Change {{Ann}} from Contributor to Observer?")));
    EXPECT_EQ(view.confirmation()->informativeText(), "As an Observer they see everything but can change nothing.");
    const auto pickedForAnn
        = [&] { return view.rolePicker("m2") ? view.rolePicker("m2")->currentData().toString() : QString(); };
    // While the question is open the picker already shows the new role; rejecting puts it back and
    // clears the pending change.
    EXPECT_TRUE(test::waitUntil([&] { return pickedForAnn() == "observer"; }));
    view.confirmation()->reject();
    EXPECT_TRUE(test::waitUntil([&] { return pickedForAnn() == "contributor"; }));
    EXPECT_FALSE(view.roleChange());

    f.service.routes["PUT /groups/g1/users/u2/role"] = json(403, R"({"error":"x","message":"Refused"})");
    view.pickRole(ann, "admin");
    confirmButton(view.confirmation())->click();
    ASSERT_TRUE(test::waitUntil([&] { return view.error() == QStringLiteral("Refused"); }));
    const auto sent = f.service.last("PUT /groups/g1/users/u2/role");
    ASSERT_TRUE(sent);
    EXPECT_EQ(QJsonDocument::fromJson(sent->body).object()["role"].toString(), "admin");

    f.service.routes["DELETE /groups/g1/users/u2"] = json(204, "");
    const int contextLoads = f.service.count("GET /groups/g1/users");
    view.confirmRemove(ann);
    EXPECT_EQ(view.confirmation()->text(), isolating(QStringLiteral("Remove {{Ann}}?")));
    confirmButton(view.confirmation())->click();
    ASSERT_TRUE(test::waitUntil([&] { return f.service.count("GET /groups/g1/users") == contextLoads + 1; }));
    settle();
    EXPECT_EQ(view.failure()->text(), "Refused") << "an old failure stays after a success";
    // An unknown role gets the same description as an observer, while its name is shown as it
    // came, with a capital first letter.
    EXPECT_EQ(GroupTexts::roleConsequence("owner"), GroupTexts::roleConsequence("observer"));
    EXPECT_EQ(GroupTexts::capitalised("owner"), "Owner");
}

// The user is a contributor who didn't create the group, so leaving is allowed. Afterwards the
// reloaded list holds only g2, which becomes active, is remembered in the settings and is drawn by
// the same view.
TEST(GroupsView, LeaveReloadsTheGroupsAndTheFirstBecomesActive)
{
    FeatureEnv f("contributor", false);
    const int pendingBefore = f.service.count("GET /invitations/pending");
    GroupsView view(f.env());
    ASSERT_TRUE(waitForFirstLoad(f, pendingBefore, false));
    f.service.routes["POST /groups/g1/leave"] = json(204, "");
    f.service.routes["GET /groups/my"] = json(200, R"([{"id":"g2","name":"Trip","createdOn":""}])");
    view.confirmLeave();
    EXPECT_EQ(view.confirmation()->text(), isolating(QStringLiteral("Leave “{{Home}}”?")));
    confirmButton(view.confirmation())->click();
    ASSERT_TRUE(test::waitUntil([&] { return f.session().activeGroupID() == QStringLiteral("g2"); }));
    EXPECT_EQ(QSettings().value("pennafor2.lastGroupID").toString(), "g2");
    ASSERT_TRUE(test::waitUntil([&] { return view.nameValue() && view.nameValue()->text() == "Trip"; }));
    EXPECT_EQ(view.createdValue(), nullptr) << "no creation day for an empty createdOn";
}

// Loads the same data twice and checks that the page's sections outlive it. A section joins only
// when the first load brings pending invitations; a later load with equal content must not touch
// the page.
TEST(GroupsView, LoadsThatBringNothingNewLeaveThePageStanding)
{
    const auto sectionsOf = [](GroupsView& view) {
        QList<QWidget*> out;
        for (auto* section : view.findChildren<GroupedSection*>())
            out << section;
        return out;
    };
    struct Case {
        const char* name;
        QByteArray outgoing; ///< the group's invitations, as each load answers
    };
    const Case cases[] {
        { "no invitations sent: the page as it opened stays", "[]" },
        { "invitations sent, some pending: only their section joins, and then the page stays", kOutgoing },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool noneSent = c.outgoing == "[]";
        FeatureEnv f("admin");
        f.service.routes["GET /groups/g1/invitations"] = json(200, c.outgoing);
        const int pendingBefore = f.service.count("GET /invitations/pending");
        GroupsView view(f.env());
        view.show();
        QList<QWidget*> before = sectionsOf(view);
        ASSERT_FALSE(before.isEmpty());
        // QPointers turn null when a section is deleted. Plain addresses alone could mislead,
        // since a new widget may get the address of a deleted one.
        QList<QPointer<QWidget>> kept(before.begin(), before.end());
        ASSERT_TRUE(waitForFirstLoad(f, pendingBefore, true));
        // Reads as: the section is there exactly when something was sent. With none sent, noneSent
        // is true and the section has to be missing.
        ASSERT_TRUE(test::waitUntil([&] { return (view.outgoingSection() != nullptr) != noneSent; }));
        ASSERT_TRUE(test::settledAfterPendingWork(&view));
        if (!noneSent) {
            // What the first load brought joins the page in its place, between
            // the members and the group's buttons; what stood before stays.
            for (const QPointer<QWidget>& section : kept)
                EXPECT_TRUE(section) << "a section was built again as the sent invitations came";
            EXPECT_LT(view.outgoingSection()->mapTo(&view, QPoint()).y(),
                view.newGroupButton()->mapTo(&view, QPoint()).y())
                << "the invitations above the group's buttons";
            // The sent invitations have added a section, so the baseline is taken again before the
            // second load.
            before = sectionsOf(view);
            kept = QList<QPointer<QWidget>>(before.begin(), before.end());
        }

        // The group and its invitations loaded again, unchanged.
        const int users = f.service.count("GET /groups/g1/users");
        const int invitations = f.service.count("GET /groups/g1/invitations");
        AppNotices::instance().postDomain(DomainBroadcast::resync(QStringLiteral("g1")));
        ASSERT_TRUE(test::waitUntil([&] {
            return f.service.count("GET /groups/g1/users") > users
                && f.service.count("GET /groups/g1/invitations") > invitations;
        }));
        ASSERT_TRUE(test::settledAfterPendingWork(&view));
        for (const QPointer<QWidget>& section : kept)
            EXPECT_TRUE(section) << "a section was built again";
        // The same widgets and no others: this also catches an extra section, which the QPointers
        // would miss.
        EXPECT_EQ(sectionsOf(view), before);
    }
}

TEST(GroupsView, GroupChangesAndResyncReloadMembersAndInvitations)
{
    FeatureEnv f("admin");
    f.service.routes["GET /groups/g1/invitations"] = json(200, kOutgoing);
    const int pendingBefore = f.service.count("GET /invitations/pending");
    GroupsView view(f.env());
    ASSERT_TRUE(waitForFirstLoad(f, pendingBefore, true));
    // LimitChanged is the counterexample: it is posted in the same way but must cause no request.
    for (DomainEventType type :
        { DomainEventType::GroupChanged, DomainEventType::Resync, DomainEventType::LimitChanged }) {
        const int users = f.service.count("GET /groups/g1/users");
        const int invitations = f.service.count("GET /groups/g1/invitations");
        AppNotices::instance().postDomain(DomainBroadcast { type, {}, {}, {}, {} });
        const bool reloads = type != DomainEventType::LimitChanged;
        if (reloads) {
            // The invitations load follows the members' reply.
            EXPECT_TRUE(test::waitUntil([&] { return f.service.count("GET /groups/g1/invitations") > invitations; }));
        }
        // Also the only wait for LimitChanged; for the other two it gives a second, unwanted
        // reload time to be counted.
        settle();
        EXPECT_EQ(f.service.count("GET /groups/g1/users"), users + (reloads ? 1 : 0));
        EXPECT_EQ(f.service.count("GET /groups/g1/invitations"), invitations + (reloads ? 1 : 0));
    }

    // A burst of them while the first reload runs shares one more reload.
    const int users = f.service.count("GET /groups/g1/users");
    const int invitations = f.service.count("GET /groups/g1/invitations");
    // All six are posted without waiting. The first starts a reload, the other five share the one
    // that follows, so each count grows by 1 + 1 = 2 and not by 6.
    for (int i = 0; i < 6; ++i)
        AppNotices::instance().postDomain(DomainBroadcast::resync(QStringLiteral("g1")));
    EXPECT_TRUE(test::waitUntil([&] { return f.service.count("GET /groups/g1/invitations") >= invitations + 2; }));
    test::pause(300); // a further reload would have asked by now
    EXPECT_EQ(f.service.count("GET /groups/g1/users"), users + 2);
    EXPECT_EQ(f.service.count("GET /groups/g1/invitations"), invitations + 2);
}

// The rows fit one rule: a single @ with text before it, no white space, and in the domain a dot
// with at least one character before it and two after it. Those two may be dots themselves: "b..."
// is b, a dot and two more characters, while "b.." leaves only one. In "ex.a.b" the first dot has
// "a.b" after it, three characters.
TEST(InviteSheet, EmailShapes)
{
    struct Case {
        QString email;
        bool valid;
    };
    const Case cases[] = {
        { "", false },
        { "ann@example.com", true },
        { "ann@example.c", false },
        { "ann@ex.a.b", true },
        { "ann@b...", true },
        { "ann@b..", false },
        { " ann@example.com", false },
        { "ann@example.com ", false },
        { "ann@example.com\n", false },
        { "an@n@example.com", false },
        { "ann@examplecom", false },
        // White space of every kind, not only ASCII's.
        { QStringLiteral("ann\u00A0x@example.com"), false },
        { QStringLiteral("ann@example.com\u00A0"), false },
        { QStringLiteral("ann@exa\u2003mple.com"), false },
        { QStringLiteral("ann@example.com\u2028"), false },
        { QStringLiteral("ann@example.com\u0085"), false },
        { QStringLiteral("ann@\u3000example.com"), false },
        { QStringLiteral("anné@exämple.com"), true },
    };
    SignedInService service;
    InviteSheet sheet(*service.session, [] {});
    // One sheet serves all rows, so each text also replaces the one before it, and the button and
    // warning must follow in both directions.
    for (const Case& c : cases) {
        EXPECT_EQ(GroupTexts::emailValid(c.email), c.valid) << c.email.toStdString();
        sheet.emailField()->setText(c.email);
        EXPECT_EQ(sheet.sendButton()->isEnabled(), c.valid) << c.email.toStdString();
        // An empty field blocks sending but shows no warning. isHidden is used because the sheet
        // is never shown, so isVisible would be false throughout.
        EXPECT_EQ(!sheet.emailWarning()->isHidden(), !c.email.isEmpty() && !c.valid) << c.email.toStdString();
    }
}

// Each reply leads to one of three ends: the sheet closes and reports at once, it turns to the
// nudge view and reports later, or it stays open with the service's message.
TEST(InviteSheet, SendOutcomes)
{
    struct Case {
        CannedReply reply;
        int sent;
        bool closed;
        bool nudge;
        QString failure;
    };
    // The second row leaves inviteeRegistered out, which counts as registered. In the third, sent
    // is 0 because the callback waits until the nudge view is left.
    const Case cases[] = {
        { json(200, R"({"id":"i9","inviteeEmail":"ann@example.com","inviteeRegistered":true})"), 1, true, false, "" },
        { json(200, R"({"id":"i9","inviteeEmail":"ann@example.com"})"), 1, true, false, "" },
        { json(200, R"({"id":"i9","inviteeEmail":"Ann@Example.com","inviteeRegistered":false})"), 0, false, true, "" },
        { json(409, R"({"error":"x","message":"Already invited"})"), 0, false, false, "Already invited" },
    };
    for (const Case& c : cases) {
        SignedInService service;
        service.routes["POST /groups/g1/invitations"] = c.reply;
        int sent = 0;
        InviteSheet sheet(*service.session, [&] { ++sent; });
        sheet.show();
        sheet.emailField()->setText("  ann@example.com\t");
        sheet.emailField()->setText("ann@example.com");
        sheet.setRole("observer");
        sheet.sendButton()->click();
        ASSERT_TRUE(test::waitUntil([&] { return !sheet.isSending(); }));
        const auto request = service.last("POST /groups/g1/invitations");
        ASSERT_TRUE(request);
        const QJsonObject body = QJsonDocument::fromJson(request->body).object();
        EXPECT_EQ(body["email"].toString(), "ann@example.com");
        EXPECT_EQ(body["role"].toString(), "observer");
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(!sheet.isVisible(), c.closed);
        EXPECT_EQ(sheet.page() == 1, c.nudge);
        EXPECT_EQ(sheet.failure()->text(), c.failure);
        if (c.nudge) {
            // The title uses the address as the service returned it, with its capitals, not the
            // one typed in.
            EXPECT_EQ(
                sheet.nudgeTitle()->text(), isolating(QStringLiteral("{{Ann@Example.com}} isn't on Pennafor² yet")));
            sheet.copyButton()->click();
            sheet.copyButton()->click();
            EXPECT_EQ(sheet.copyButton()->text(), "Copied");
            EXPECT_EQ(QGuiApplication::clipboard()->text(), GroupTexts::inviteShareMessage("Home", "Ann@Example.com"));
            sheet.doneButton()->click();
            EXPECT_EQ(sent, 1);
            EXPECT_FALSE(sheet.isVisible());
        }
    }
}

TEST(InviteSheet, LeavingTheNudgeViewAnyWayDoesWhatDoneDoes)
{
    // The invitation is saved by then: the group screen's pending list reloads once, however it is left.
    struct Case {
        const char* how;
        std::function<void(InviteSheet&)> leave;
    };
    const Case cases[] = {
        { "Escape", [](InviteSheet& sheet) { QTest::keyClick(&sheet, Qt::Key_Escape); } },
        { "close button", [](InviteSheet& sheet) { closeFromTitleBar(&sheet); } },
        { "Done", [](InviteSheet& sheet) { sheet.doneButton()->click(); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        SignedInService service;
        service.routes["POST /groups/g1/invitations"]
            = json(200, R"({"id":"i9","inviteeEmail":"ann@example.com","inviteeRegistered":false})");
        int sent = 0;
        InviteSheet sheet(*service.session, [&] { ++sent; });
        sheet.show();
        QTest::keyClicks(sheet.emailField(), "ann@example.com");
        sheet.sendButton()->click();
        ASSERT_TRUE(test::waitUntil([&] { return sheet.page() == 1; }));
        EXPECT_EQ(sent, 0);
        c.leave(sheet);
        EXPECT_FALSE(sheet.isVisible());
        EXPECT_FALSE(sheet.cancelButton()->dialog()); // no question: nothing is lost here
        EXPECT_EQ(sent, 1);
        // Both are further ways to close, tried on a sheet that is already closed; the callback
        // must not run a second time.
        sheet.reject();
        sheet.close();
        EXPECT_EQ(sent, 1);
    }
}

// The group disappears only after the nudge view is open, so the copied text shows that the
// group's name is looked up when copying and not when sending.
TEST(InviteSheet, WithoutAnActiveGroupTheMessageSaysOurGroup)
{
    EXPECT_TRUE(GroupTexts::inviteShareMessage(QCoreApplication::translate("InviteSheet", "our group"), "x@y.zz")
                    .contains("“our group”"));
    SignedInService service;
    service.routes["POST /groups/g1/invitations"]
        = json(200, R"({"id":"i9","inviteeEmail":"x@y.zz","inviteeRegistered":false})");
    InviteSheet sheet(*service.session, [] {});
    sheet.emailField()->setText("x@y.zz");
    sheet.sendButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return sheet.page() == 1; }));
    service.routes["GET /groups/my"] = json(200, "[]");
    test::awaitVoid(service.session->reloadGroups());
    ASSERT_FALSE(service.session->activeGroupID());
    sheet.copyButton()->click();
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains("“our group”"));
}

// Follows creation through its steps: one POST with the trimmed name, a reload of the group list,
// then the new group becomes active, has its members loaded and is remembered in the settings.
TEST(GroupSheets, CreateReloadsActivatesAndRemembersTheNewGroupAndSendsOnce)
{
    SignedInService service;
    service.routes["POST /groups"] = json(200, R"({"id":"g3","name":"Lake","createdOn":""})");
    // The new group is second in the list, so its activation can't come from simply taking the
    // first.
    service.routes["GET /groups/my"]
        = json(200, R"([{"id":"g1","name":"Home","createdOn":""},{"id":"g3","name":"Lake","createdOn":""}])");
    service.routes["GET /groups/g3/users"] = json(200, "[]");
    service.routes["GET /groups/g3/tags"] = json(200, "[]");
    service.routes["GET /groups/g3/transactionAccounts"] = json(200, "[]");
    CreateGroupSheet sheet(*service.session);
    sheet.show();
    sheet.nameField()->setText("   ");
    EXPECT_FALSE(sheet.createButton()->isEnabled());
    EXPECT_TRUE(sheet.hasChanges());
    sheet.nameField()->setText(QStringLiteral("\u00A0\u00A0\u2003")); // no-break and em spaces are blanks too
    EXPECT_FALSE(sheet.createButton()->isEnabled());
    // Blanks of several kinds are cut off at both ends; the one inside "Lake house" stays.
    sheet.nameField()->setText(QStringLiteral(" \u00A0Lake house\t\u3000"));
    sheet.createButton()->click();
    EXPECT_FALSE(sheet.createButton()->isEnabled()) << "disabled while the request runs";
    // The button is disabled by now, so this press does nothing and the count below remains 1.
    sheet.createButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return service.session->activeGroupID() == QStringLiteral("g3"); }));
    EXPECT_EQ(service.count("POST /groups"), 1);
    EXPECT_EQ(QJsonDocument::fromJson(service.last("POST /groups")->body).object()["name"].toString(), "Lake house");
    ASSERT_TRUE(test::waitUntil([&] { return service.count("GET /groups/g3/users") == 1; }));
    // The order matters: the group list must be reloaded before g3's members are fetched. The wait
    // above makes sure that the second request is there to be found.
    const QList<QByteArray> sent = service.sent();
    EXPECT_LT(sent.lastIndexOf("GET /groups/my"), sent.lastIndexOf("GET /groups/g3/users"));
    EXPECT_EQ(QSettings().value("pennafor2.lastGroupID").toString(), "g3");
    EXPECT_FALSE(sheet.isVisible());
}

// First a refused rename, then an accepted one from the same open sheet, so the second try shows
// that a failure leaves the sheet usable.
TEST(GroupSheets, RenameSendsTheTrimmedNameAndShowsFailures)
{
    SignedInService service;
    RenameSheet sheet(*service.session);
    sheet.show();
    EXPECT_EQ(sheet.nameField()->text(), "Home");
    EXPECT_FALSE(sheet.hasChanges());
    EXPECT_TRUE(sheet.renameButton()->isEnabled());
    sheet.nameField()->setText(QStringLiteral("\u00A0"));
    EXPECT_FALSE(sheet.renameButton()->isEnabled());
    sheet.nameField()->setText(QStringLiteral(" Home sweet\t\u00A0"));
    EXPECT_TRUE(sheet.hasChanges());
    service.routes["PUT /groups/g1"] = json(400, R"({"error":"x","message":"Too long"})");
    sheet.renameButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return sheet.failure()->text() == "Too long"; }));
    // Trimming applies to what is sent; the field keeps the text as typed so that it can be
    // corrected.
    EXPECT_EQ(sheet.nameField()->text(), QStringLiteral(" Home sweet\t\u00A0"));
    service.routes["PUT /groups/g1"] = json(200, R"({"id":"g1","name":"Home sweet","createdOn":""})");
    // Counted after the refused try, so the sums below cover the second try alone.
    const int reloads = service.count("GET /groups/my");
    const int renames = service.count("PUT /groups/g1");
    sheet.renameButton()->click();
    // One request at a time: the button waits while it runs, and a second press sends nothing.
    EXPECT_FALSE(sheet.renameButton()->isEnabled()) << "enabled while the request runs";
    sheet.renameButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !sheet.isVisible(); }));
    ASSERT_TRUE(test::waitUntil([&] { return service.count("GET /groups/my") == reloads + 1; }));
    EXPECT_EQ(service.count("PUT /groups/g1"), renames + 1);
    EXPECT_EQ(QJsonDocument::fromJson(service.last("PUT /groups/g1")->body).object()["name"].toString(), "Home sweet");
}

} // namespace
