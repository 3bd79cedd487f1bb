// A sheet of the group window closed from the keyboard gives it back once,
// to the button that opened it, in the group window: also where the page
// under the sheet was built anew meanwhile (the button is a new one then),
// and where the window system makes the main window active as the sheet
// goes, before the keyboard's way back has run. The main window's control
// is not heard on the way.

#include "core/AppNotices.h"
#include "core/realtime/DomainBroadcast.h"
#include "design/keyboard/Announcement.h"
#include "design/kit/InlineFailure.h"
#include "features/Groups/GroupSheets.h"
#include "features/Groups/GroupsView.h"
#include "features/Groups/InviteSheet.h"
#include "looks/HeldWork.h"
#include "support/FeatureEnv.h"
#include "support/PendingWork.h"
#include "support/ToldToAReader.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace pennafor;
using namespace pennafor::testing;

namespace pennafor::groupsheetswayback {

/// A sheet of the group window: the button opening it, what is typed into
/// its field, and the button that sends it.
struct GroupSheet {
    const char* name;
    // A function rather than a stored button, because a page built anew holds a different button;
    // calling it again gives the one that is there now.
    std::function<QPushButton*(GroupsView&)> opener;
    QString typed;
    // The sheet comes as a plain QDialog and the functions below cast it with static_cast, which
    // checks nothing. The opener, field and primary of one entry must therefore all belong to the
    // same sheet class.
    std::function<QLineEdit*(QDialog*)> field;
    std::function<QPushButton*(QDialog*)> primary;
};

const GroupSheet kCreate { "New Group", [](GroupsView& groups) { return groups.newGroupButton(); },
    QStringLiteral("Family budget"), [](QDialog* sheet) { return static_cast<CreateGroupSheet*>(sheet)->nameField(); },
    [](QDialog* sheet) { return static_cast<CreateGroupSheet*>(sheet)->createButton(); } };
const GroupSheet kRename { "Rename", [](GroupsView& groups) { return groups.renameButton(); },
    QStringLiteral(" sweet home"), [](QDialog* sheet) { return static_cast<RenameSheet*>(sheet)->nameField(); },
    [](QDialog* sheet) { return static_cast<RenameSheet*>(sheet)->renameButton(); } };
const GroupSheet kInvite { "Invite", [](GroupsView& groups) { return groups.inviteButton(); },
    QStringLiteral("partner@example.com"),
    [](QDialog* sheet) { return static_cast<InviteSheet*>(sheet)->emailField(); },
    [](QDialog* sheet) { return static_cast<InviteSheet*>(sheet)->sendButton(); } };

// Gives "nothing" for a null object or one without an accessible interface, so it can be streamed
// into a failure message even when no widget has the focus.
QString accessibleNameOf(QObject* object)
{
    QAccessibleInterface* accessible = object ? QAccessible::queryAccessibleInterface(object) : nullptr;
    return accessible ? accessible->text(QAccessible::Name) : QStringLiteral("nothing");
}

// Null while no question is up, which lets callers poll it. A box that is hidden but not yet
// destroyed is still among the top-level widgets, hence the check for visibility.
QMessageBox* discardQuestion()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            return box;
    }
    return nullptr;
}

/// The main window, its keyboard on a card, and the group window over it.
struct TwoWindows {
    explicit TwoWindows(FeatureEnv& env)
        : card(new QPushButton(QStringLiteral("Groceries budget"), &main))
        , groups(env.env())
    {
        (new QVBoxLayout(&main))->addWidget(card);
        main.resize(600, 400);
        groups.resize(680, 560);
    }

    /// Brings up the main window with the keyboard on its card, then the group window.
    bool shown()
    {
        // The main window has to come first: the card takes the focus while its window is active,
        // and it stays that window's focus widget when the group window goes in front. Activating
        // the main window later therefore puts the keyboard on the card again, which is the pull
        // both tests work against.
        if (!bringToFront(&main))
            return false;
        card->setFocus(Qt::TabFocusReason);
        return bringToFront(&groups);
    }

    // Declared before the card, which is created as its child, and before the group window.
    // Members are destroyed in reverse, so the group window goes first and the main window then
    // deletes the card; nothing else may delete it.
    QWidget main;
    QPushButton* card;
    GroupsView groups;
};

} // namespace pennafor::groupsheetswayback

using namespace pennafor::groupsheetswayback;

// Runs each of the three sheets through every mix of three switches, 3 x 2 x 2 x 2 = 24 rounds. A
// round opens the sheet by key, types into it, leaves by Escape and Discard, and then checks where
// the focus is and what a reader was told.
TEST(WayBackFromGroupSheets, EscapeAndDiscardPutTheKeyboardOnceOnTheOpenerInTheGroupWindow)
{
    for (const GroupSheet& kind : { kCreate, kRename, kInvite }) {
        for (const bool rebuilt : { false, true }) {
            for (const bool fromPrimary : { false, true }) {
                for (const bool takenInAtOnce : { false, true }) {
                    SCOPED_TRACE(std::string(kind.name) + (rebuilt ? ", the page built anew under it" : "")
                        + (fromPrimary ? ", Escape on its refused button" : ", Escape in its field")
                        + (takenInAtOnce ? ", the main window made active at once"
                                         : ", the main window's activation asked"));
                    // New for each round, since a round with a rebuilt page changes the routes and
                    // would otherwise pass its extra member and invitations on to the next.
                    FeatureEnv env;
                    env.service.routes["GET /groups/g1/invitations"] = json(200, "[]");
                    // Whatever the sheets send is refused.
                    env.service.server.setHandler([&env](const RecordedRequest& r) {
                        // The key has the form of the route names, such as "GET /groups/g1/users".
                        // Routes are looked up when a request arrives, so changes made to them
                        // further down are served from then on. Anything but a GET gets the 400,
                        // even if a route exists for it.
                        const QByteArray key = r.method + ' ' + r.path();
                        if (r.method == "GET")
                            return env.service.routes.value(
                                key, json(404, R"({"error":"not_found","message":"No route"})"));
                        return json(400, R"({"error":"validation","message":"Not now."})");
                    });

                    TwoWindows windows(env);
                    ASSERT_TRUE(windows.shown());
                    QWidget& main = windows.main;
                    QPushButton* card = windows.card;
                    GroupsView& groups = windows.groups;
                    groups.setAttribute(Qt::WA_KeyboardFocusChange);
                    ASSERT_TRUE(test::settledAfterPendingWork(&groups));
                    // Held by QPointer because it turns null once the button is destroyed; that is
                    // how the rebuild is recognised further down.
                    QPointer<QPushButton> opener
                        = keyboardOn<QPushButton>([&]() -> QPushButton* { return kind.opener(groups); });
                    ASSERT_TRUE(opener);
                    // Taken now, as this button may be gone by the end. The one that replaces it
                    // is expected to be told under the same name.
                    const QString openerName = accessibleNameOf(opener);

                    QTest::keyClick(opener, Qt::Key_Space);
                    QPointer<QDialog> sheet;
                    // The predicate also stores the sheet. The QPointer turns null again when the
                    // sheet is deleted, which the landing check relies on.
                    ASSERT_TRUE(test::waitUntil([&] { return (sheet = groups.sheet()) != nullptr; }));
                    sheet->activateWindow();
                    ASSERT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == sheet; }));
                    sheet->setAttribute(Qt::WA_KeyboardFocusChange);
                    QLineEdit* field = kind.field(sheet);
                    ASSERT_TRUE(keyboardOn<QWidget>([field]() -> QWidget* { return field; }));
                    QTest::keyClicks(field, kind.typed);
                    QWidget* escapeFrom = field;
                    if (fromPrimary) {
                        QPushButton* primary = kind.primary(sheet);
                        ASSERT_TRUE(keyboardOn<QWidget>([primary]() -> QWidget* { return primary; }));
                        QTest::keyClick(primary, Qt::Key_Space);
                        const auto failureShows = [&] {
                            const QList<InlineFailure*> failures = sheet->findChildren<InlineFailure*>();
                            return std::any_of(
                                failures.begin(), failures.end(), [](InlineFailure* f) { return f->isVisible(); });
                        };
                        // A visible failure alone does not show that the button can be used again.
                        // Escape is to come from a button that is enabled and has the focus, so
                        // all three are awaited.
                        ASSERT_TRUE(test::waitUntil([&] {
                            return failureShows() && primary->isEnabled() && primary->hasFocus();
                        })) << "the keyboard is on "
                            << accessibleNameOf(QApplication::focusWidget()).toStdString();
                        escapeFrom = primary;
                    }
                    if (rebuilt) {
                        // A member joined meanwhile, and invitations were sent, by
                        // another admin and to the member: the page is shown anew,
                        // its buttons new and lower down than the ones the sheet
                        // was opened from.
                        CannedReply& members = env.service.routes["GET /groups/g1/users"];
                        // Cuts the closing bracket off the JSON array so that one more element can
                        // be appended: [{A}] becomes [{A} and then [{A},{m7}]. This needs a list
                        // that is not empty and a body that ends exactly in the bracket.
                        members.body.chop(1);
                        members.body += R"(,{"id":"m7","userId":"u7","groupId":"g1","addedByUserId":"u1",)"
                                        R"("role":"observer","addedOn":"x",)"
                                        R"("user":{"id":"u7","name":"Bo","email":"bo@example.com"}}])";
                        env.service.routes["GET /groups/g1/invitations"] = json(200,
                            R"([{"id":"i7","groupId":"g1","inviteeEmail":"bo@example.com",)"
                            R"("role":"observer","status":"pending"}])");
                        env.service.routes["GET /invitations/pending"] = json(200,
                            R"([{"id":"p1","groupId":"g9","groupName":"Lake","role":"contributor",)"
                            R"("status":"pending","inviteeEmail":"ada@example.com"}])");
                        // Sent only after the routes are changed, so that what the page fetches in
                        // answer already holds the new member and both invitations.
                        AppNotices::instance().postDomain(DomainBroadcast::resync(QStringLiteral("g1")));
                        ASSERT_TRUE(test::waitUntil([&] {
                            // The old button being gone shows that the page was replaced; the two
                            // sections show that the new one was built from the changed replies.
                            return !opener && groups.outgoingSection() && groups.incomingSection();
                        })) << "the page was not built anew";
                        ASSERT_TRUE(test::settledAfterPendingWork(&groups));
                    }

                    QTest::keyClick(escapeFrom, Qt::Key_Escape);
                    QMessageBox* box = nullptr;
                    ASSERT_TRUE(test::waitUntil([&] { return (box = discardQuestion()) != nullptr; }));
                    box->activateWindow();
                    ASSERT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == box; }));
                    QAbstractButton* discard = nullptr;
                    for (QAbstractButton* button : box->buttons()) {
                        // Compared with the exact text, so a mnemonic ampersand in the label would
                        // leave this null and stop the test at the check below.
                        if (button->text() == QLatin1String("Discard"))
                            discard = button;
                    }
                    ASSERT_TRUE(discard);
                    ASSERT_TRUE(keyboardOn<QWidget>([discard]() -> QWidget* { return discard; }));

                    // As the sheet goes, before the way back into the group window
                    // runs, the window system hands the keyboard to the main window:
                    // its word taken in at once, or on its way.
                    QObject::connect(sheet, &QDialog::finished, &main, [&main, takenInAtOnce] {
                        // setActiveWindow changes what Qt holds to be the active window within
                        // this call. activateWindow only asks the window system, and Qt learns of
                        // the change from a later event. The way back has to win in both orders.
                        if (takenInAtOnce)
                            QApplication::setActiveWindow(&main);
                        else
                            main.activateWindow();
                    });
                    // Created only now, so that the focus moves needed to reach Discard are not
                    // among what is checked below.
                    ToldToAReader told;
                    QTest::keyClick(discard, Qt::Key_Space);
                    // In the group window as the window system has it too, and heard there.
                    const auto landed = [&] {
                        // Asked for at every poll, since the opener may be a new button. Qt's
                        // active window and the focus window are both compared because
                        // setActiveWindow can make the two differ for a while.
                        QPushButton* now = kind.opener(groups);
                        return !sheet && now && QApplication::activeWindow() == &groups
                            && QGuiApplication::focusWindow() == groups.windowHandle()
                            && QApplication::focusWidget() == now;
                    };
                    // Also waits for something to be told, which may come later than the focus
                    // itself.
                    EXPECT_TRUE(test::waitUntil([&] { return landed() && !ToldToAReader::focus().isEmpty(); }))
                        << "the keyboard is on " << accessibleNameOf(QApplication::focusWidget()).toStdString()
                        << " in " << (QApplication::activeWindow() == &main ? "the main window" : "another window");
                    ASSERT_TRUE(test::settledAfterPendingWork(&groups));
                    // Looked at again once queued work has run, because an activation still on its
                    // way could take the keyboard off after a first good landing.
                    EXPECT_TRUE(landed()) << "it did not stay";

                    QPushButton* now = kind.opener(groups);
                    // Comparing the whole list catches a second telling as well: the same name
                    // twice would fail. The count for the present button then ties that one
                    // telling to the live widget, not to an old button of the same name.
                    EXPECT_EQ(ToldToAReader::focus(), QStringList { openerName })
                        << ToldToAReader::focus().join(QStringLiteral(" | ")).toStdString();
                    EXPECT_EQ(ToldToAReader::focusOn(now), 1);
                    EXPECT_EQ(ToldToAReader::focusOn(card), 0) << "the main window's card was heard";
                    groups.hide();
                    main.hide();
                }
            }
        }
    }
}

// The counterpart of the test above: here the sheet closes by itself when its request succeeds,
// while another window is in use, so the keyboard must not be brought back to the opener.
TEST(WayBackFromGroupSheets, ASheetClosingWhileTheMemberWorksInAnotherWindowLeavesTheKeyboardThere)
{
    FeatureEnv env;
    env.service.routes["GET /groups/g1/invitations"] = json(200, "[]");
    auto hold = std::make_shared<ReplyHold>();
    CannedReply made = json(200, R"({"id":"g9","name":"Family budget","createdOn":"2026-11-20T09:00:00Z"})");
    // Set before the reply is copied into the routes. The copy shares the same hold, so releasing
    // it later lets the waiting answer go.
    made.hold = hold;
    env.service.routes["POST /groups"] = made;
    env.service.routes["GET /groups/my"] = json(200,
        R"([{"id":"g1","name":"Home","createdOn":"2026-01-05T10:00:00Z"},)"
        R"({"id":"g9","name":"Family budget","createdOn":"2026-11-20T09:00:00Z"}])");
    // The new group's lists are all empty; the keys come out as "GET /groups/g9/tags" and the
    // like.
    for (const char* part : { "transactionAccounts", "tags", "users", "invitations" })
        env.service.routes[QByteArray("GET /groups/g9/") + part] = json(200, "[]");

    TwoWindows windows(env);
    ASSERT_TRUE(windows.shown());
    QWidget& main = windows.main;
    QPushButton* card = windows.card;
    GroupsView& groups = windows.groups;
    ASSERT_TRUE(test::settledAfterPendingWork(&groups));
    QPushButton* opener = keyboardOn<QPushButton>([&]() -> QPushButton* { return groups.newGroupButton(); });
    ASSERT_TRUE(opener);
    QTest::keyClick(opener, Qt::Key_Space);
    QPointer<QDialog> sheet;
    ASSERT_TRUE(test::waitUntil([&] { return (sheet = groups.sheet()) != nullptr; }));
    sheet->activateWindow();
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == sheet; }));
    auto* create = static_cast<CreateGroupSheet*>(sheet.data());
    QTest::keyClicks(create->nameField(), QStringLiteral("Family budget"));
    QTest::keyClick(create->createButton(), Qt::Key_Space);
    // The request must have reached the server before the windows change; otherwise the sheet
    // might not yet be waiting for its answer.
    ASSERT_TRUE(test::waitUntil([&] { return env.service.count("POST /groups") == 1; }));

    // While the group is being made, the member goes back to the main window.
    ASSERT_TRUE(bringToFront(&main));
    // Nothing sets this focus here: the main window gives it back to the card, which had it when
    // the group window came up.
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == card; }));
    // Begun after the card has the focus, or the card's own telling would break the check for an
    // empty list at the end.
    ToldToAReader told;
    hold->release();
    ASSERT_TRUE(test::waitUntil([&] { return !sheet && env.session().activeGroupID() == QStringLiteral("g9"); }));
    // Both windows are settled before looking, so that a late move of the keyboard queued by
    // either one has had its chance to show.
    ASSERT_TRUE(test::settledAfterPendingWork(&groups));
    ASSERT_TRUE(test::settledAfterPendingWork(&main));
    EXPECT_EQ(QApplication::activeWindow(), &main);
    EXPECT_EQ(QApplication::focusWidget(), card);
    EXPECT_TRUE(ToldToAReader::focus().isEmpty()) << ToldToAReader::focus().join(QStringLiteral(" | ")).toStdString();
    groups.hide();
    main.hide();
}
