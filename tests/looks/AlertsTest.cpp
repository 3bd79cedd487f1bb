// Every alert and confirmation is built by the one alert piece: the app's mark
// as its icon, the title over the message, each button with its role and its
// symbol as the screen gives them, a destructive action in the destructive
// look, the default and the Escape button, opened as a sheet of its window.
// Each is saved in light and dark under <build>/tests/screenshots as
// alert-<name>-<appearance>.png.

#include "core/TextRules.h"
#include "core/auth/FakeSecretBackend.h"
#include "core/auth/SecretServiceKeychainStore.h"
#include "design/kit/Alert.h"
#include "design/kit/DestructiveButton.h"
#include "design/kit/DiscardGuard.h"
#include "design/records/PhotoDisclaimer.h"
#include "design/symbols/Symbols.h"
#include "features/Budgets/LimitsView.h"
#include "features/Events/EventsView.h"
#include "features/Groups/GroupsView.h"
#include "features/Inventory/InventoryView.h"
#include "features/Notifications/NotificationsService.h"
#include "features/Notifications/NotificationsStore.h"
#include "features/Notifications/NotificationsView.h"
#include "features/ReceiptScan/ReceiptReviewForm.h"
#include "features/ReceiptScan/ReceiptScanSheet.h"
#include "features/Search/GlobalSearchView.h"
#include "features/Settings/AccountPane.h"
#include "features/search/SearchFixture.h"
#include "shell/KeychainNotices.h"
#include "support/AwaitTask.h"
#include "support/FeatureEnv.h"
#include "support/Screenshots.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace pennafor;
using namespace pennafor::testing;
using pennafor::test::waitUntil;

namespace {

/// A screen, and how to raise its alert on it: called until the alert shows.
struct AlertRaised {
    // The test loop takes ownership of this right after the case builds it, so a case returns a
    // plain new widget without a parent.
    QWidget* screen = nullptr;
    // Polled by waitUntil, so it may run many times. It returns null while the alert does not
    // exist yet, and must not raise a second one on later calls.
    std::function<QMessageBox*()> alert;
};

/// What keeps a case's helpers alive beside its screen.
struct AlertScene {
    // shared_ptr<void> lets helpers of unrelated types share one list: the deleter is fixed while
    // the type is still known, so the right destructor runs for each.
    std::vector<std::shared_ptr<void>> kept;
    // Takes ownership of an object made with new and hands the same pointer back, so a case can
    // create and keep it in one expression. The object lives until the scene goes, which is after
    // the screen.
    template <typename T>
    T* keep(T* object)
    {
        kept.push_back(std::shared_ptr<T>(object));
        return object;
    }
};

/// Raises once with `raise`, then reads the alert with `read`.
std::function<QMessageBox*()> raisedOnce(std::function<void()> raise, std::function<QMessageBox*()> read)
{
    // The flag sits behind a shared pointer because std::function copies its lambda: copies must
    // agree on whether the raise has happened, and a lambda that is not mutable could not change a
    // plain captured bool.
    auto raised = std::make_shared<bool>(false);
    return [raised, raise = std::move(raise), read = std::move(read)]() -> QMessageBox* {
        // The flag is set before the call, so a raise that runs the event loop and gets back here
        // does not raise twice.
        if (!*raised) {
            *raised = true;
            raise();
        }
        // Read on every poll, not just after raising, because an alert that waits for a reply
        // appears some polls later.
        return read();
    };
}

// What one button of an alert must be. The text is also the key by which the test finds the
// button, so texts must differ within a case.
struct AlertButton {
    QString text;
    QMessageBox::ButtonRole role;
    QString symbol; ///< empty: none
};

// The expected titles are compared exactly, so a name inside one has to go through the same
// TextRules::isolated call for its extra characters to match.
QString alertIsolated(const char* text)
{
    return TextRules::isolated(QString::fromUtf8(text));
}

// A 500 reply whose message the alert is expected to show. The text is pasted into the JSON
// without escaping, so it must hold no quote or backslash: "Server down" gives
// {"error":"x","message":"Server down"}.
CannedReply alertRefused(const char* message)
{
    return json(500, QByteArray(R"({"error":"x","message":")") + message + "\"}");
}

// A scanned batch of two events whose amounts, -1.5 and -4.5, add up to the receipt total of -6.
// One case deletes the whole batch and so expects "2 events"; another removes a single row and
// expects "1 events".
const QByteArray kAlertBatch = R"({"scanId":"s1","groupId":"g1","currencyCode":"EUR","receiptTotal":-6,
  "events":[{"id":"e1","userId":"u1","groupId":"g1","transactionAccountId":"a1","forDate":"2026-03-04","subject":"Milk",
     "amount":-1.5,"notes":"","tags":["t1"],"isHidden":false,"receiptScanId":"s1","createdOn":"x"},
    {"id":"e2","userId":"u1","groupId":"g1","transactionAccountId":"a1","forDate":"2026-03-04","subject":"Bread",
     "amount":-4.5,"notes":"","tags":["t1"],"isHidden":false,"receiptScanId":"s1","createdOn":"x"}],
  "receiptAmounts":{"e1":-1.5,"e2":-4.5}})";

// QIcon has no equality of its own, so both icons are rendered at 16 by 16 and compared pixel by
// pixel.
bool alertSamePicture(const QIcon& shown, const QIcon& wanted)
{
    return shown.pixmap(16, 16).toImage() == wanted.pixmap(16, 16).toImage();
}

// Shared by the group cases, which differ only in the question they ask: builds the view, asks on
// the first poll and then reads the view's confirmation. The lambdas hold their own copy of ask,
// as they outlive this call.
AlertRaised groupsAsking(FeatureEnv& env, std::function<void(GroupsView*)> ask)
{
    auto* view = new GroupsView(env.env());
    return { view, raisedOnce([view, ask] { ask(view); }, [view] { return view->confirmation(); }) };
}

} // namespace

// Runs a table of cases through one set of checks. A case builds its screen and says how to raise
// the alert; the loop then shows the screen, polls until the alert is visible, compares it with
// the expected values, saves its pictures and dismisses it.
TEST(Alerts, EachIsTheOneAlertWithItsOwnTextsButtonsRolesAndSymbols)
{
    using Raise = std::function<AlertRaised(FeatureEnv&, AlertScene&)>;
    struct Case {
        const char* name;
        // Called once per case. It sets up canned replies before building the screen, so that
        // requests made while the screen is being built already find them.
        Raise raise;
        QString title;
        QString message;
        // Compared as a set: the count must match and each text must be found, but the order is
        // not checked, since QMessageBox arranges buttons by role in the way of the platform's
        // style.
        QList<AlertButton> buttons;
        QString defaultButton; ///< empty: none chosen
        QString escapeButton;
    };
    // The buttons that several cases share. A case that expects another text, role or symbol
    // spells its button out in place.
    const AlertButton deleteTrash { "Delete", QMessageBox::DestructiveRole, "trash" };
    const AlertButton cancelXmark { "Cancel", QMessageBox::RejectRole, "xmark" };
    const AlertButton ok { "OK", QMessageBox::AcceptRole, "checkmark" };
    const AlertButton gotIt { "Got it", QMessageBox::AcceptRole, "" };
    const Case cases[] = {
        { "events-delete",
            [](FeatureEnv& env, AlertScene&) {
                auto* view = new EventsView(env.env());
                return AlertRaised { view,
                    raisedOnce(
                        [view] {
                            // confirmDelete takes no argument and works on the selection, so the
                            // selection comes first. One selected id gives the 1 in "Delete 1
                            // events?".
                            view->setSelection({ QStringLiteral("e1") });
                            view->confirmDelete();
                        },
                        [view] { return view->messageBox(); }) };
            },
            "Delete 1 events?", "This can't be undone.", { deleteTrash, cancelXmark }, "Cancel", "Cancel" },
        { "events-scanned-batch",
            [](FeatureEnv& env, AlertScene&) {
                // The count in the expected message comes from this reply: its two events give "2
                // events from this scanned batch".
                env.service.routes["GET /receipt-scans/s1/events"] = json(200, kAlertBatch);
                auto* view = new EventsView(env.env());
                return AlertRaised { view,
                    raisedOnce([view] { view->requestBatchDeletion(QStringLiteral("s1")); },
                        [view] { return view->messageBox(); }) };
            },
            "Delete this scanned batch?", "2 events from this scanned batch will be deleted. This can't be undone.",
            { deleteTrash, cancelXmark }, "Cancel", "Cancel" },
        { "events-scanning-unavailable",
            [](FeatureEnv& env, AlertScene&) {
                // The paused state leads to the alert instead of a scan, and the reply's own
                // message becomes the text under the title.
                env.service.routes["GET /receipt-scans/availability"]
                    = json(200, R"({"state":"paused","termsAccepted":true,"message":"Back tomorrow."})");
                auto* view = new EventsView(env.env());
                return AlertRaised { view,
                    raisedOnce([view] { view->scanReceipt(); }, [view] { return view->messageBox(); }) };
            },
            "Receipt scanning is temporarily disabled", "Back tomorrow.", { gotIt }, "", "Got it" },
        { "search-delete",
            [](FeatureEnv& env, AlertScene& scene) {
                // The scene keeps the fake service, so it outlives the view whose search source is
                // built on it.
                auto* service = scene.keep(new FakeSearchService);
                auto* view = new GlobalSearchView(
                    env.env(), QSize(900, 600), nullptr, std::make_shared<FakeSearchSource>(*service));
                EventDTO lunch;
                lunch.id = QStringLiteral("e1");
                lunch.subject = QStringLiteral("Lunch");
                lunch.userId = QStringLiteral("u1");
                // openSheet can hold a sheet of another kind or none. The cast turns both into
                // null, and the polling simply goes on.
                return AlertRaised { view,
                    raisedOnce([view, lunch] { view->confirmDelete(lunch); },
                        [view] { return qobject_cast<QMessageBox*>(view->openSheet()); }) };
            },
            QStringLiteral("Delete “") + alertIsolated("Lunch") + QStringLiteral("”?"), "This can't be undone.",
            // The platform's own Cancel.
            { deleteTrash, { "Cancel", QMessageBox::RejectRole, "" } }, "Cancel", "Cancel" },
        { "keychain-not-remembered",
            [](FeatureEnv& env, AlertScene& scene) {
                auto* keychainService = scene.keep(new test::FakeSecretBackend::Shared);
                // Set before the store loads, so that load meets a keychain that is not there.
                keychainService->unavailable = true;
                auto* store = scene.keep(
                    new SecretServiceKeychainStore(std::make_unique<test::FakeSecretBackend>(keychainService)));
                auto* screen = new QWidget;
                // The notices have to exist before the raise loads the store, because they are
                // what turns the failed load into an alert on the screen.
                new KeychainNotices(
                    *store, env.session(), [screen] { return screen; }, screen);
                // Nothing here hands out the alert, so it is looked up among the screen's children
                // after the load has been awaited.
                return AlertRaised { screen,
                    raisedOnce([store] { test::awaitVoid(store->load()); },
                        [screen] { return screen->findChild<QMessageBox*>(); }) };
            },
            "Pennafor²",
            "The desktop keychain is not available, so your sign-in is kept only until Pennafor² quits. You will need "
            "to sign in again next time.",
            { ok }, "", "OK" },
        { "search-failure",
            [](FeatureEnv& env, AlertScene& scene) {
                auto* service = scene.keep(new FakeSearchService);
                auto* view = new GlobalSearchView(
                    env.env(), QSize(900, 600), nullptr, std::make_shared<FakeSearchSource>(*service));
                // The text given to showError is expected unchanged as the message, under the
                // general failure title.
                return AlertRaised { view,
                    raisedOnce([view] { view->showError(QStringLiteral("The event is locked.")); },
                        [view] { return qobject_cast<QMessageBox*>(view->openSheet()); }) };
            },
            "Something went wrong", "The event is locked.", { ok }, "", "OK" },
        { "inventory-failure",
            [](FeatureEnv& env, AlertScene&) {
                // Only the archive request is refused, so the alert's message can be traced to
                // this reply.
                env.service.routes["PUT /groups/g1/transactionAccounts/a1/archive"]
                    = alertRefused("The service is down.");
                auto* view = new InventoryView(env.env());
                return AlertRaised { view,
                    raisedOnce(
                        [view] {
                            // The menu is never opened: its action is found by text and triggered
                            // directly. The caller owns the menu, so it is released when the raise
                            // ends, while the alert is read from the view.
                            std::unique_ptr<QMenu> menu(view->accountMenu(QStringLiteral("a1")));
                            for (QAction* action : menu->actions()) {
                                if (action->text() == QLatin1String("Archive"))
                                    action->trigger();
                            }
                        },
                        [view] { return view->errorAlert(); }) };
            },
            "Something went wrong", "The service is down.", { ok }, "", "OK" },
        { "notifications-failure",
            [](FeatureEnv& env, AlertScene& scene) {
                // One notification is served so that there is something to clear, and the request
                // to clear is refused.
                env.service.routes["GET /notifications/count"] = json(200, R"({"count":1})");
                env.service.routes["GET /notifications/paged"] = json(200,
                    R"([{"id":"n1","groupId":"g1","actorUserId":"u2","action":200,"isDismissed":false,)"
                    R"("createdOn":"2026-11-19T08:30:00Z","payload":"{\"actorName\":\"Ann\",\"tagName\":\"Food\"}"}])");
                env.service.routes["POST /notifications/dismissAll"] = alertRefused("Server down");
                auto* service = scene.keep(new APINotificationsService(APIClient::shared()));
                auto* store = scene.keep(new NotificationsStore(*service, nullptr));
                ShellEnvironment shell = env.env();
                // The view gets a store the case made itself, so the lambda below can watch that
                // store's loading state.
                shell.notifications = store;
                auto* view = new NotificationsView(shell);
                auto cleared = std::make_shared<bool>(false);
                return AlertRaised { view, [view, store, cleared]() -> QMessageBox* {
                                        // raisedOnce would click on the first poll, when the list
                                        // may still be empty. This waits until the notification
                                        // has arrived and loading has ended, then clicks once.
                                        if (!*cleared && !store->notifications().isEmpty() && !store->isLoading()) {
                                            *cleared = true;
                                            view->clearAllButton()->click();
                                        }
                                        return view->alert();
                                    } };
            },
            "Something went wrong", "Server down", { ok }, "", "OK" },
        { "budget-delete",
            [](FeatureEnv& env, AlertScene&) {
                // The list may stay empty, as the budget to delete is passed to confirmDelete
                // directly.
                env.service.routes["GET /groups/g1/limits"] = json(200, "[]");
                auto* view = new LimitsView(env.env());
                LimitDTO food;
                food.id = QStringLiteral("b1");
                food.name = QStringLiteral("Food");
                return AlertRaised { view,
                    raisedOnce(
                        [view, food] { view->confirmDelete(food); }, [view] { return view->deleteConfirmation(); }) };
            },
            QStringLiteral("Delete “") + alertIsolated("Food") + QStringLiteral("”?"),
            "Only the budget is removed — events are untouched.", { deleteTrash, cancelXmark }, "Cancel", "Cancel" },
        { "group-leave",
            [](FeatureEnv& env, AlertScene&) { return groupsAsking(env, [](GroupsView* v) { v->confirmLeave(); }); },
            QStringLiteral("Leave “") + alertIsolated("Home") + QStringLiteral("”?"),
            "Your events stay in the group. An admin can invite you back later.",
            { { "Leave", QMessageBox::DestructiveRole, "rectangle.portrait.and.arrow.right" }, cancelXmark }, "Cancel",
            "Cancel" },
        { "group-role-change",
            [](FeatureEnv& env, AlertScene&) {
                // Depends on the environment's second member being Ann, a Contributor: the title
                // expects both. The member is copied, so the lambda does not refer back into the
                // session's list.
                const GroupUserDTO ann = env.session().members().at(1);
                return groupsAsking(env, [ann](GroupsView* v) { v->pickRole(ann, QStringLiteral("observer")); });
            },
            QStringLiteral("Change ") + alertIsolated("Ann") + QStringLiteral(" from Contributor to Observer?"),
            "As an Observer they see everything but can change nothing.",
            { { "Change Role", QMessageBox::AcceptRole, "person.badge.shield.checkmark" }, cancelXmark }, "Cancel",
            "Cancel" },
        { "group-remove",
            [](FeatureEnv& env, AlertScene&) {
                const GroupUserDTO ann = env.session().members().at(1);
                return groupsAsking(env, [ann](GroupsView* v) { v->confirmRemove(ann); });
            },
            QStringLiteral("Remove ") + alertIsolated("Ann") + QStringLiteral("?"), "Their events stay in the group.",
            { { "Remove", QMessageBox::DestructiveRole, "minus.circle" }, cancelXmark }, "Cancel", "Cancel" },
        { "group-withdraw",
            [](FeatureEnv& env, AlertScene&) {
                // Built by hand and passed straight to the question, so no invitation has to be
                // served. The address is what the title shows.
                InvitationDTO invitation;
                invitation.id = QStringLiteral("i1");
                invitation.inviteeEmail = QStringLiteral("new@example.com");
                return groupsAsking(env, [invitation](GroupsView* v) { v->confirmWithdraw(invitation); });
            },
            QStringLiteral("Withdraw the invitation to ") + alertIsolated("new@example.com") + QStringLiteral("?"),
            "They won't be able to join with this invitation any more.",
            { { "Withdraw", QMessageBox::DestructiveRole, "arrow.uturn.left" }, cancelXmark }, "Cancel", "Cancel" },
        { "account-delete",
            [](FeatureEnv& env, AlertScene&) {
                auto* pane = new AccountPane(env.session(), APIClient::shared());
                return AlertRaised { pane,
                    raisedOnce([pane] { pane->deleteButton()->click(); }, [pane] { return pane->confirmation(); }) };
            },
            "Delete your account?", "This is permanent. Your events, attachments and preferences are removed.",
            { { "Delete Everything", QMessageBox::DestructiveRole, "trash" }, cancelXmark }, "Cancel", "Cancel" },
        { "discard-changes",
            [](FeatureEnv&, AlertScene&) {
                auto* host = new QWidget;
                host->resize(420, 240);
                // The first callback answers that there are changes, so the click asks before
                // leaving. The empty callback means that nothing happens beyond the question.
                auto* cancel = new DiscardGuardButton([] { return true; }, nullptr, [] {}, host);
                return AlertRaised { host,
                    raisedOnce([cancel] { cancel->click(); }, [cancel] { return cancel->dialog(); }) };
            },
            "Discard unsaved changes?", "Your edits haven't been saved.",
            { { "Discard", QMessageBox::DestructiveRole, "" }, { "Keep Editing", QMessageBox::RejectRole, "" } },
            "Keep Editing", "Keep Editing" },
        { "photo-disclaimer",
            [](FeatureEnv&, AlertScene&) {
                auto* host = new QWidget;
                host->resize(420, 240);
                // One lambda stores the box and the other reads it, so both share this pointer. It
                // is null until the raise has run, and QPointer makes it null again if the box is
                // deleted.
                auto box = std::make_shared<QPointer<QMessageBox>>();
                return AlertRaised { host,
                    raisedOnce([host, box] { *box = PhotoDisclaimer::present(host, [](bool) {}); },
                        [box] { return box->data(); }) };
            },
            "Photos attach to this event for everyone in the group.",
            "Images are stored encrypted and visible to all group members. Faces, documents and card numbers are "
            "yours to blur before adding.",
            { { "I understand", QMessageBox::AcceptRole, "checkmark" }, cancelXmark }, "I understand", "Cancel" },
        { "receipt-batch-unreadable",
            [](FeatureEnv& env, AlertScene&) {
                env.service.routes["GET /receipt-scans/s1/events"] = alertRefused("The batch is archived.");
                auto* sheet = new ReceiptScanSheet(
                    env.session(), ReceiptScanMode::batch("s1", "g1"), [](const ReceiptSaveOutcome&) {});
                // Nothing to raise: the sheet asks for its batch by itself, and the refused reply
                // brings up the alert.
                return AlertRaised { sheet, [sheet] { return sheet->alertBox(); } };
            },
            "Couldn't open the scanned batch", "The batch is archived.", { gotIt }, "", "Got it" },
        { "receipt-deletions",
            [](FeatureEnv& env, AlertScene&) {
                env.service.routes["GET /receipt-scans/s1/events"] = json(200, kAlertBatch);
                auto* sheet = new ReceiptScanSheet(
                    env.session(), ReceiptScanMode::batch("s1", "g1"), [](const ReceiptSaveOutcome&) {});
                auto removed = std::make_shared<bool>(false);
                return AlertRaised { sheet, [sheet, removed]() -> QMessageBox* {
                                        auto* remove = sheet->findChild<QAbstractButton*>(
                                            QStringLiteral("receipt-edit-delete-1"));
                                        // The row's remove button is visible only once the batch
                                        // has been loaded and the sheet is on screen, so earlier
                                        // polls skip this block.
                                        if (!*removed && remove && remove->isVisible()) {
                                            *removed = true;
                                            remove->click();
                                            // Removing the row only marks it; the question comes
                                            // on saving. One of the two events was removed, hence
                                            // "1 events" in the texts.
                                            sheet->findChild<QPushButton*>(QStringLiteral("receipt-save"))->click();
                                        }
                                        return sheet->deletionsBox();
                                    } };
            },
            "Delete 1 events?", "The 1 events you removed from this receipt will be deleted. This can't be undone.",
            { deleteTrash, cancelXmark }, "Cancel", "Cancel" },
    };
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new environment per case, so canned replies set by one case cannot answer another.
        FeatureEnv env;
        AlertScene scene;
        AlertRaised raised = c.raise(env, scene);
        // Declared last so that it is destroyed first: the screen goes while the helpers in the
        // scene and the environment it uses are still alive.
        const std::unique_ptr<QWidget> screen(raised.screen);
        // A widget that was never sized reports 640 by 480, which is how an untouched screen is
        // recognised. Dialogs and hosts with a size of their own, such as 420 by 240, keep it.
        if (!qobject_cast<QDialog*>(screen.get()) && screen->size() == QSize(640, 480))
            screen->resize(900, 620);
        // Shown before the first poll, because the alert opens as a sheet of this window and one
        // case waits for a button in it to become visible.
        screen->show();
        QMessageBox* box = nullptr;
        // Assigns box as it tests it, so the checks below use the alert that was seen visible. A
        // timeout ends the whole test, including the cases still to come.
        ASSERT_TRUE(waitUntil([&] { return (box = raised.alert()) && box->isVisible(); })) << "the alert shows";

        // A sheet of its window, named after what it asks or tells.
        EXPECT_EQ(box->windowModality(), Qt::WindowModal);
        // Asserted, not just expected, because the next line follows this pointer.
        ASSERT_TRUE(box->parentWidget());
        EXPECT_EQ(box->parentWidget()->window(), screen->window());
        EXPECT_FALSE(box->windowTitle().isEmpty());
        // The one icon: the app's mark.
        EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
        // The mark is drawn again at the style's icon size and the box's pixel ratio; at another
        // size or ratio the images could not be equal.
        const int side = box->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, box);
        EXPECT_EQ(box->iconPixmap().toImage(), Alert::mark(side, box->devicePixelRatio()).toImage());
        // The title over the message, as they stand.
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        EXPECT_EQ(box->text(), c.title);
        EXPECT_EQ(box->informativeText(), c.message);

        const QList<QAbstractButton*> shown = box->buttons();
        // Checked before the lookup: with equal counts and distinct texts, finding each wanted
        // button also proves that there is no extra one.
        ASSERT_EQ(shown.size(), c.buttons.size());
        for (const AlertButton& wanted : c.buttons) {
            SCOPED_TRACE(wanted.text.toStdString());
            QAbstractButton* button = nullptr;
            for (QAbstractButton* b : shown) {
                // An exact match, so a stray shortcut mark or space in a button's text fails here.
                if (b->text() == wanted.text)
                    button = b;
            }
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(box->buttonRole(button), wanted.role);
            // Checked in both directions: "Leave" must be a DestructiveButton, while "Change
            // Role", which has the accept role, must not be.
            EXPECT_EQ(qobject_cast<DestructiveButton*>(button) != nullptr, wanted.role == QMessageBox::DestructiveRole)
                << "the destructive look on the destructive action, on no other";
            // A button without a symbol must have no icon at all, so one added by the platform's
            // style would fail as well.
            if (wanted.symbol.isEmpty())
                EXPECT_TRUE(button->icon().isNull()) << "no symbol";
            else
                EXPECT_TRUE(alertSamePicture(button->icon(), Symbols::icon(wanted.symbol)))
                    << wanted.symbol.toStdString();
        }
        // A missing default button is read as an empty text, which equals the empty defaultButton
        // of the cases that expect none.
        EXPECT_EQ(box->defaultButton() ? box->defaultButton()->text() : QString(), c.defaultButton);
        ASSERT_TRUE(box->escapeButton());
        EXPECT_EQ(box->escapeButton()->text(), c.escapeButton);

        for (Appearance appearance : kLightAndDark) {
            // Switches the whole application's look and returns the suffix for the file name.
            // Settling afterwards lets the change reach the box before it is grabbed.
            const QString suffix = Screenshots::use(appearance);
            Screenshots::settle();
            // Grabs the alert alone, without the screen behind it. The case's name is part of the
            // file name, so two cases with the same name would overwrite each other's pictures.
            EXPECT_TRUE(box->grab().save(shots.dir().filePath(QStringLiteral("alert-%1-%2.png").arg(c.name, suffix))));
        }
        // The appearance is shared by the whole run, so it is set back before the next case builds
        // its screen and compares its icons.
        Screenshots::use(Appearance::Light);
        // Dismisses the alert without pressing a button, so nothing is confirmed. The events this
        // leaves behind are handled while the screen and its helpers still exist.
        box->reject();
        QApplication::processEvents();
    }
}
