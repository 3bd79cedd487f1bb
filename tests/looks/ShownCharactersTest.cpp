// A letter followed by a quarter of a million combining marks is one
// character, and another member can log an event, name a group, budget,
// account or tag, or sign up with a name or address that holds one; a service
// can read one off a receipt. Laid out whole it keeps the app busy for seconds
// at every layout and paint, so the screens show each character kept to its
// first 16 UTF-16 units: no label, button, picker item, table cell, action or
// tip holds a longer one and no painter is handed one, while each text still
// shows, cut to what is left of it; the event's editor still gets its texts
// whole. Each case is saved in light and dark under <build>/tests/screenshots
// as long-characters-<name>-<appearance>.png.

#include "core/TextRules.h"
#include "core/events/EventsFeedModel.h"
#include "core/events/EventsStore.h"
#include "core/models/JsonFields.h"
#include "core/models/receipts/ReceiptScanResultDTO.h"
#include "core/overview/DashboardStore.h"
#include "features/Budgets/LimitEditor.h"
#include "features/Budgets/LimitsView.h"
#include "features/Events/EventsSheets.h"
#include "features/Events/EventsTable.h"
#include "features/Events/EventsView.h"
#include "features/Events/FilterMenu.h"
#include "features/Events/SingleEventDetails.h"
#include "features/Groups/GroupsView.h"
#include "features/Inventory/AccountDeleteModel.h"
#include "features/Inventory/DeleteFlows.h"
#include "features/Inventory/InventoryTables.h"
#include "features/Inventory/InventoryView.h"
#include "features/MenuBar/MenuBarPanel.h"
#include "features/MenuBar/MenuBarStore.h"
#include "features/Notifications/NotificationsService.h"
#include "features/Notifications/NotificationsStore.h"
#include "features/Notifications/NotificationsView.h"
#include "features/Overview/OverviewView.h"
#include "features/ReceiptScan/ReceiptSummaryView.h"
#include "features/Reports/DataExport.h"
#include "features/Reports/DataExportSheet.h"
#include "features/Setup/InvitationsSection.h"
#include "features/Setup/SetupModel.h"
#include "features/overview/OverviewFixture.h"
#include "shell/AppSheets.h"
#include "support/AwaitTask.h"
#include "support/DrawnTexts.h"
#include "support/FeatureEnv.h"
#include "support/Screenshots.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QTableView>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

constexpr int kMarks = 250000;

/// One character: `letter` and its marks, as another member sent it.
QString longCharacter(char letter)
{
    return QChar(letter) + QString(kMarks, QChar(0x0301));
}

/// The same character as the app shows it: its first 16 units.
QString shownCharacter(char letter)
{
    return QChar(letter) + QString(TextRules::kLongestCharacterUnits - 1, QChar(0x0301));
}

/// The character as the service's JSON carries it.
std::string wire(char letter)
{
    return longCharacter(letter).toStdString();
}

QByteArray body(const nlohmann::json& value)
{
    return QByteArray::fromStdString(value.dump());
}

// What the member texts start with.
constexpr char kSubject = 'a';
constexpr char kNotes = 'n';
constexpr char kTag = 't';
constexpr char kAccount = 'c';
constexpr char kMember = 'm';
constexpr char kBudget = 'b';
constexpr char kGroup = 'g'; ///< the active group's name
constexpr char kEmail = 'e'; ///< the other member's address
constexpr char kInvitingGroup = 'h'; ///< the name of a group the user is invited to
constexpr char kInviter = 'i';
constexpr char kInvitee = 'o'; ///< the address of one the group invited
// What a receipt's reading starts with.
constexpr char kMerchant = 'r';
constexpr char kAddress = 'd';
constexpr char kReadSubject = 's';
constexpr char kReadItem = 'p';

/// The group as the service sends it: named long, the user's first of two,
/// with another member's event of the long subject and notes, in an account,
/// with a tag and by a member whose names (and address) are as long, beside
/// an account of a short name; the dashboard shows the event among the recent
/// and the top ones, the account and the tag among their own, beside a budget
/// of a name as long, which the budgets screen lists too. The user is invited
/// to another group of a long name by a member of one; the group invited one
/// of a long address. The menu-bar panel offers the event's subject again.
void answerLongTexts(FeatureEnv& env)
{
    auto& routes = env.service.routes;
    routes["GET /groups/my"] = json(200,
        body(nlohmann::json::array(
            { { { "id", "g1" }, { "name", wire(kGroup) }, { "createdOn", "2026-01-05T10:00:00Z" } },
                { { "id", "g2" }, { "name", "Trip" }, { "createdOn", "" } } })));
    routes["GET /groups/g1/transactionAccounts"] = json(200,
        body(nlohmann::json::array({ { { "id", "a1" }, { "name", wire(kAccount) }, { "currencyId", "c1" } },
            { { "id", "a2" }, { "name", "Card" }, { "currencyId", "c1" } } })));
    routes["GET /groups/g1/tags"]
        = json(200, body(nlohmann::json::array({ { { "id", "t1" }, { "name", wire(kTag) } } })));
    routes["GET /groups/g1/users"] = json(200,
        body(nlohmann::json::array(
            { { { "id", "m1" }, { "userId", "u1" }, { "groupId", "g1" }, { "role", "admin" }, { "addedOn", "x" },
                  { "user", { { "id", "u1" }, { "name", "Ada" }, { "email", "ada@example.com" } } } },
                { { "id", "m2" }, { "userId", "u2" }, { "groupId", "g1" }, { "role", "contributor" },
                    { "addedOn", "x" },
                    { "user", { { "id", "u2" }, { "name", wire(kMember) }, { "email", wire(kEmail) } } } } })));
    const nlohmann::json event = { { "id", "e1" }, { "userId", "u2" }, { "groupId", "g1" },
        { "transactionAccountId", "a1" }, { "forDate", "2026-11-28" }, { "createdOn", "2026-11-28T09:30:00Z" },
        { "subject", wire(kSubject) }, { "notes", wire(kNotes) }, { "amount", -42.8 }, { "tags", { "t1" } } };
    routes["GET /groups/g1/transactions/count"] = json(200, "1");
    routes["GET /groups/g1/transactions/paged"]
        = json(200, body(nlohmann::json { { "page", 0 }, { "size", 50 }, { "items", { event } } }));

    auto dashboard = nlohmann::json::parse(kHomeDashboard.toStdString());
    dashboard["groupName"] = wire(kGroup);
    auto& recent = dashboard["recentEvents"][0];
    recent["subject"] = wire(kSubject);
    recent["accountName"] = wire(kAccount);
    recent["tagNames"] = { wire(kTag) };
    auto& top = dashboard["topEvents"]["out"][0];
    top["subject"] = wire(kSubject);
    top["notes"] = wire(kNotes);
    top["accountName"] = wire(kAccount);
    top["tagNames"] = { wire(kTag) };
    top["partnerName"] = wire(kMember);
    dashboard["spendingByTags"][0]["tagName"] = wire(kTag);
    dashboard["accounts"][0]["name"] = wire(kAccount);
    dashboard["budgets"][0]["name"] = wire(kBudget);
    routes["GET /users/u1/dashboard"] = json(200, body(dashboard));
    routes["GET /groups/g1/limits"] = json(200,
        body(nlohmann::json::array({ { { "id", "b1" }, { "createdByUserId", "u2" }, { "name", wire(kBudget) },
            { "amountLimit", 330 }, { "triggerPercentage", 80 }, { "type", "monthly" }, { "scope", "group" },
            { "periodStart", "2026-12-01" }, { "periodEnd", "2026-12-31" }, { "transactionAccountIds", { "a1" } },
            { "tagIds", { "t1" } }, { "currentSpending", 413.75 }, { "currentPercentage", 125.38 },
            { "isTriggered", true } } })));
    routes["GET /groups/g1/subjectSuggestions"] = json(200,
        body(nlohmann::json::array({ { { "subject", wire(kSubject) }, { "amount", -42.8 },
            { "transactionAccountId", "a1" }, { "tagIds", { "t1" } }, { "rating", 5 } } })));

    routes["GET /invitations/pending"] = json(200,
        body(nlohmann::json::array({ { { "id", "p1" }, { "groupId", "g9" }, { "groupName", wire(kInvitingGroup) },
            { "role", "contributor" }, { "status", "pending" }, { "inviteeEmail", "ada@example.com" },
            { "invitedByUser", { { "id", "u7" }, { "name", wire(kInviter) }, { "email", "ben@example.com" } } } } })));
    routes["GET /groups/g1/invitations"] = json(200,
        body(nlohmann::json::array({ { { "id", "i1" }, { "groupId", "g1" }, { "inviteeEmail", wire(kInvitee) },
            { "inviteeRegistered", false }, { "role", "observer" }, { "status", "pending" } } })));
    test::awaitVoid(env.session().reloadGroups());
    test::awaitVoid(env.session().loadGroupContext());
}

/// A text the screen holds or draws, and where.
struct HeldText {
    QString where;
    QString text;
};

QString placeOf(const char* kind, const QObject* object)
{
    return QString::fromLatin1(kind) + u' ' + object->objectName();
}

/// Every text a label, button, picker item, item view's cell or tip, action
/// or tip under `root` holds, and every run of text that painting `root` and
/// the windows it opened (a popup, a menu) hands the painter. The hidden
/// labels that only name a control to a reader are left out: they are never
/// laid out.
QList<HeldText> heldTexts(QWidget& root)
{
    QList<HeldText> held;
    QList<QWidget*> widgets = root.findChildren<QWidget*>();
    widgets.prepend(&root);
    for (const QLabel* label : root.findChildren<QLabel*>()) {
        if (label->objectName() != QLatin1String("hiddenControlLabel"))
            held.append({ placeOf("label", label), label->text() });
    }
    for (const QAbstractButton* button : root.findChildren<QAbstractButton*>())
        held.append({ placeOf("button", button), button->text() });
    for (const QComboBox* picker : root.findChildren<QComboBox*>()) {
        for (int i = 0; i < picker->count(); ++i)
            held.append({ placeOf("picker", picker), picker->itemText(i) });
    }
    for (const QAbstractItemView* view : root.findChildren<QAbstractItemView*>()) {
        const QAbstractItemModel* model = view->model();
        const QModelIndex top = view->rootIndex();
        for (int row = 0; model && row < model->rowCount(top); ++row) {
            for (int column = 0; column < model->columnCount(top); ++column) {
                for (const int role : { int(Qt::DisplayRole), int(Qt::ToolTipRole) })
                    held.append({ placeOf("cell of", view), model->index(row, column, top).data(role).toString() });
            }
        }
    }
    for (const QAction* action : root.findChildren<QAction*>()) {
        held.append({ placeOf("action", action), action->text() });
        held.append({ placeOf("tip of action", action), action->toolTip() });
    }
    for (QWidget* widget : std::as_const(widgets)) {
        held.append({ placeOf("tip of", widget), widget->toolTip() });
        if (widget != &root && !(widget->isWindow() && widget->isVisible()))
            continue;
        for (const DrawnText& run : drawnTexts(widget->size(), [widget](QPainter& p) { widget->render(&p); }))
            held.append({ placeOf("drawn in", widget), run.text });
    }
    return held;
}

/// A screen as a case opens it, with what it reads that is not the session's,
/// kept until the screen has gone.
struct OpenScreen {
    OpenScreen(std::unique_ptr<QWidget> screen, std::shared_ptr<void> beside = nullptr)
        : beside(std::move(beside))
        , screen(std::move(screen))
    { }

    std::shared_ptr<void> beside;
    std::unique_ptr<QWidget> screen;
};

struct LongCharactersCase {
    const char* name; ///< also the screenshot's
    /// The screen, shown and settled.
    std::function<OpenScreen(FeatureEnv&)> open;
    /// The member texts it shows, by their first letter.
    QList<char> shown;
};

/// `widget` at `size`, shown once `ready`.
template <typename Widget>
std::unique_ptr<Widget> shownAt(std::unique_ptr<Widget> widget, QSize size, const std::function<bool()>& ready)
{
    widget->resize(size);
    widget->show();
    EXPECT_TRUE(test::waitUntil(ready));
    return widget;
}

OpenScreen overview(FeatureEnv& env)
{
    auto view = std::make_unique<OverviewView>(env.env());
    const OverviewView* shown = view.get();
    // Tall enough that every card shows whole.
    return OpenScreen(shownAt(std::move(view), QSize(1180, 1300), [shown] {
        return shown->state() == OverviewView::State::Populated && !shown->store().isLoading()
            && !shown->isBuildingRest();
    }));
}

/// The events screen once it lists the event; `selected`: with the event
/// selected, its details in the inspector.
std::unique_ptr<EventsView> events(FeatureEnv& env, bool selected)
{
    auto view = std::make_unique<EventsView>(env.env());
    view->resize(1300, 900);
    view->show();
    EventsTable* table = view->table();
    int row = -1;
    EXPECT_TRUE(test::waitUntil([&] {
        row = table->feedModel().store().tableRowIndex(QStringLiteral("e1")).value_or(-1);
        return row >= 0;
    }));
    if (selected && row >= 0) {
        table->selectRow(row);
        EXPECT_TRUE(test::waitUntil([&view] {
            const auto* details = view->findChild<SingleEventDetails*>();
            return details && details->isVisible();
        }));
    }
    return view;
}

/// The events screen filtered by the account, the tag and the member, their
/// pills above the list, with the filter menu `menu` opened.
OpenScreen filteredEvents(FeatureEnv& env, FilterMenu* (EventsView::*menu)() const)
{
    std::unique_ptr<EventsView> view = events(env, false);
    view->store().setAccountFilter({ QStringLiteral("a1") });
    view->store().setTagFilter({ QStringLiteral("t1") });
    view->store().setUserFilter({ QStringLiteral("u2") });
    FilterMenu* opened = (view.get()->*menu)();
    opened->openPopup();
    EXPECT_TRUE(test::waitUntil([opened] { return opened->popup() && opened->popup()->isVisible(); }));
    return OpenScreen(std::move(view));
}

/// The events screen with the event's menu open, and in it the accounts it can move to.
OpenScreen eventMenu(FeatureEnv& env)
{
    std::unique_ptr<EventsView> view = events(env, true);
    QMenu* menu = view->contextMenu({ QStringLiteral("e1") }, view.get());
    menu->popup(view->mapToGlobal(QPoint(300, 200)));
    auto* move = menu->findChild<QMenu*>(QStringLiteral("moveToAccount"));
    EXPECT_TRUE(move);
    if (move)
        move->popup(view->mapToGlobal(QPoint(300 + menu->sizeHint().width(), 200)));
    EXPECT_TRUE(test::waitUntil([menu, move] { return menu->isVisible() && move && move->isVisible(); }));
    return OpenScreen(std::move(view));
}

std::unique_ptr<LimitsView> budgets(FeatureEnv& env)
{
    auto view = std::make_unique<LimitsView>(env.env());
    const LimitsView* shown = view.get();
    return shownAt(std::move(view), QSize(980, 560), [shown] { return shown->cards().size() == 1; });
}

/// The budgets screen with the editor of a new budget open over it, which
/// offers the accounts it may count.
std::unique_ptr<LimitsView> budgetsWithEditor(FeatureEnv& env)
{
    std::unique_ptr<LimitsView> view = budgets(env);
    view->newBudgetButton()->click();
    const LimitsView* shown = view.get();
    EXPECT_TRUE(test::waitUntil([shown] { return shown->editor() && shown->editor()->isVisible(); }));
    return view;
}

OpenScreen people(FeatureEnv& env)
{
    auto view = std::make_unique<GroupsView>(env.env());
    const GroupsView* shown = view.get();
    return OpenScreen(shownAt(std::move(view), QSize(720, 720),
        [shown] { return shown->outgoingSection() != nullptr && shown->incomingSection() != nullptr; }));
}

OpenScreen inventory(FeatureEnv& env)
{
    auto view = std::make_unique<InventoryView>(env.env());
    const InventoryView* shown = view.get();
    return OpenScreen(shownAt(std::move(view), QSize(980, 560), [shown] {
        return shown->accountsTable()->model()->rowCount() == 2 && shown->tagsTable()->model()->rowCount() == 1;
    }));
}

/// The sheet deleting the short-named account, which offers to move its
/// events to the long-named one.
OpenScreen accountDelete(FeatureEnv& env)
{
    env.service.routes["GET /groups/g1/transactionAccounts/a2/deletePreCheck"] = json(200,
        R"({"eventCount":12,"foreignEventCount":3,"requiresAdmin":false,"hasEvents":true,"isLastActiveAccount":false})");
    auto sheet = std::make_unique<AccountDeleteFlow>(*env.session().account(QStringLiteral("a2")), &env.session());
    const AccountDeleteFlow* shown = sheet.get();
    return OpenScreen(shownAt(std::move(sheet), QSize(420, 300),
        [shown] { return shown->model()->status() == AccountDeleteModel::Status::HasEvents; }));
}

/// The user's notifications, as the service sends them.
struct ServedNotifications {
    APINotificationsService service { APIClient::shared() };
    NotificationsStore store { service, nullptr };
};

/// The notifications screen: the invitation above a notification of the
/// member's, which names the tag.
OpenScreen notifications(FeatureEnv& env)
{
    env.service.routes["GET /notifications/count"] = json(200, R"({"count":1})");
    env.service.routes["GET /notifications/paged"] = json(200,
        body(nlohmann::json::array({ { { "id", "n1" }, { "groupId", "g1" }, { "actorUserId", "u2" }, { "action", 200 },
            { "isDismissed", false }, { "createdOn", "2026-11-19T08:30:00Z" },
            { "payload", nlohmann::json { { "actorName", wire(kMember) }, { "tagName", wire(kTag) } }.dump() } } })));
    auto served = std::make_shared<ServedNotifications>();
    ShellEnvironment shell = env.env();
    shell.notifications = &served->store;
    auto view = std::make_unique<NotificationsView>(shell);
    const NotificationsView* shown = view.get();
    const NotificationsStore* loading = &served->store;
    return OpenScreen(shownAt(std::move(view), QSize(720, 520),
                          [shown, loading] {
                              return shown->invitationRowOf(QStringLiteral("p1")) != nullptr && !loading->isLoading()
                                  && loading->notifications().size() == 1 && !shown->showsPlaceholder();
                          }),
        std::move(served));
}

/// The first-run screen's invitations, of a user who has a group already.
OpenScreen setupInvitations(FeatureEnv& env)
{
    auto model = std::make_unique<SetupModel>(env.session(), APIClient::shared());
    test::awaitVoid(model->start());
    auto section = std::make_unique<InvitationsSection>(model.get());
    const InvitationsSection* shown = section.get();
    const QSize size(520, section->sizeHint().height());
    return OpenScreen(
        shownAt(std::move(section), size, [shown] { return shown->joinButtons().size() == 1; }), std::move(model));
}

/// The menu-bar panel with its one preset, the event's subject in its account.
OpenScreen menuBarPanel(FeatureEnv& env)
{
    auto store = std::make_unique<MenuBarStore>(APIClient::shared());
    auto panel = std::make_unique<MenuBarPanel>(env.env(), *store, APIClient::shared());
    const MenuBarPanel* shown = panel.get();
    const MenuBarStore* loading = store.get();
    return OpenScreen(shownAt(std::move(panel), QSize(340, 420),
                          [shown, loading] {
                              return !loading->isLoading() && loading->suggestionsLoaded()
                                  && shown->presetRows().size() == 1;
                          }),
        std::move(store));
}

OpenScreen exportSheet(FeatureEnv& env)
{
    env.service.routes["GET /users/me/export/groups"] = json(200,
        body(nlohmann::json::array({ { { "id", "g1" }, { "name", wire(kGroup) }, { "role", "admin" },
            { "canExport", true }, { "events", 1 } } })));
    auto sheet = std::make_unique<DataExportSheet>(APIClient::shared());
    const DataExportSheet* shown = sheet.get();
    return OpenScreen(shownAt(std::move(sheet), QSize(460, 520), [shown] { return shown->model()->groupsLoaded(); }));
}

/// What a receipt's reading shows before its events are gone through: the
/// merchant and the place, and an event of a long subject, a line printed and
/// a note, in the long-named tag.
OpenScreen receiptSummary(FeatureEnv& env)
{
    const nlohmann::json reading = { { "scanId", "s1" }, { "outcome", "ok" },
        { "receipt",
            { { "merchant", { { "value", wire(kMerchant) }, { "confidence", "high" }, { "needsReview", false } } },
                { "date", { { "value", "2026-12-08" }, { "confidence", "high" }, { "needsReview", false } } },
                { "total",
                    { { "value", -4.5 }, { "printed", -4.5 }, { "confidence", "high" }, { "needsReview", false } } },
                { "location",
                    { { "latitude", 40.7243 }, { "longitude", -74.008 }, { "address", wire(kAddress) },
                        { "attribution", "x" } } } } },
        { "events",
            { { { "candidateId", "c1" },
                { "subject",
                    { { "text", wire(kReadSubject) }, { "isExisting", false }, { "confidence", "low" },
                        { "needsReview", true } } },
                { "tags", { { { "tagId", "t1" } } } },
                { "amount",
                    { { "value", -4.5 }, { "printed", -4.5 }, { "confidence", "high" }, { "needsReview", false } } },
                { "notes", wire(kNotes) }, { "items", { { { "text", wire(kReadItem) }, { "amount", -4.5 } } } } } } },
        { "warnings", nlohmann::json::array() } };
    auto view = std::make_unique<ReceiptSummaryView>(
        ReceiptScanResultDTO::fromJson(Json::parse(reading.dump())), env.session().tags(), MeasurementSystem::metric);
    return OpenScreen(shownAt(std::move(view), QSize(556, 700), [] { return true; }));
}

const LongCharactersCase kLongCharactersCases[] {
    { "overview", overview, { kSubject, kTag, kAccount, kMember, kBudget, kGroup } },
    { "events", [](FeatureEnv& env) { return OpenScreen(events(env, false)); },
        { kSubject, kNotes, kAccount, kMember, kGroup } },
    { "event-details", [](FeatureEnv& env) { return OpenScreen(events(env, true)); },
        { kSubject, kNotes, kTag, kAccount, kMember, kGroup } },
    { "event-filters", [](FeatureEnv& env) { return filteredEvents(env, &EventsView::accountsMenu); },
        { kAccount, kTag, kMember } },
    { "event-people-filter", [](FeatureEnv& env) { return filteredEvents(env, &EventsView::peopleMenu); },
        { kMember } },
    { "event-menu", eventMenu, { kAccount } },
    { "budgets", [](FeatureEnv& env) { return OpenScreen(budgets(env)); }, { kBudget, kAccount, kTag, kGroup } },
    { "budget-editor", [](FeatureEnv& env) { return OpenScreen(budgetsWithEditor(env)); }, { kAccount, kTag } },
    { "people", people, { kGroup, kMember, kEmail, kInvitingGroup, kInviter, kInvitee } },
    { "inventory", inventory, { kAccount, kTag, kGroup } },
    { "account-delete", accountDelete, { kAccount } },
    { "notifications", notifications, { kInvitingGroup, kInviter, kGroup, kMember, kTag } },
    { "setup-invitations", setupInvitations, { kInvitingGroup, kInviter } },
    { "menu-bar-panel", menuBarPanel, { kGroup, kSubject, kAccount } },
    { "data-export", exportSheet, { kGroup } },
    { "receipt-summary", receiptSummary, { kMerchant, kAddress, kReadSubject, kReadItem, kNotes, kTag } },
};

/// A case as a failure names it.
void PrintTo(const LongCharactersCase& c, std::ostream* out)
{
    *out << c.name;
}

class LongCharacters : public ::testing::TestWithParam<LongCharactersCase> { };

/// The case's name as a test's: "event-menu" runs as "event_menu".
std::string caseName(const ::testing::TestParamInfo<LongCharactersCase>& info)
{
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

} // namespace

TEST_P(LongCharacters, NoLabelPickerCellActionTipOrPainterHoldsACharacterOfMoreThanSixteenUnits)
{
    const LongCharactersCase& c = GetParam();
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    for (Appearance appearance : kLightAndDark) {
        const QString suffix = Screenshots::use(appearance);
        SCOPED_TRACE(std::string(c.name) + ' ' + suffix.toStdString());
        FeatureEnv env;
        answerLongTexts(env);
        // The events screen's inspector column as the app has it.
        const EventsSheets original = EventsSheets::installed();
        const std::shared_ptr<void> restore(nullptr, [&original](void*) { EventsSheets::install(original); });
        installAppSheets(env.session(), {});
        const OpenScreen open = c.open(env);
        QWidget& screen = *open.screen;
        Screenshots::settle();

        QSet<QString> seen;
        for (const HeldText& held : heldTexts(screen)) {
            for (const QStringView character : TextRules::characters(held.text)) {
                EXPECT_LE(character.size(), TextRules::kLongestCharacterUnits)
                    << held.where.toStdString() << " holds a character of " << character.size() << " units, "
                    << character.left(1).toString().toStdString() << " and its marks";
                seen.insert(character.toString());
            }
        }
        for (const char letter : c.shown)
            EXPECT_TRUE(seen.contains(shownCharacter(letter))) << "shows no " << letter << " cut to its first units";

        EXPECT_TRUE(screen.grab().toImage().save(shots.dir().filePath(
            QStringLiteral("long-characters-%1-%2.png").arg(QString::fromLatin1(c.name), suffix))));
        // And the popups and menus it opened, each in a picture of its own.
        int window = 0;
        for (QWidget* child : screen.findChildren<QWidget*>()) {
            if (!child->isWindow() || !child->isVisible())
                continue;
            EXPECT_TRUE(child->grab().toImage().save(
                shots.dir().filePath(QStringLiteral("long-characters-%1-window%2-%3.png")
                                         .arg(QString::fromLatin1(c.name), QString::number(++window), suffix))));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, LongCharacters, ::testing::ValuesIn(kLongCharactersCases), caseName);

TEST(ShownCharacters, TheEditorIsHandedTheEventsTextsWhole)
{
    FeatureEnv env;
    answerLongTexts(env);
    const EventsSheets original = EventsSheets::installed();
    const std::shared_ptr<void> restore(nullptr, [&original](void*) { EventsSheets::install(original); });
    installAppSheets(env.session(), {});
    // What the app hands its editor, kept instead of opened.
    std::optional<EventEditorTarget> handed;
    EventsSheets sheets = EventsSheets::installed();
    sheets.eventEditor
        = [&handed](const EventEditorTarget& target, std::function<void(const EventDTO&)>, QWidget* parent) {
              handed = target;
              return new QDialog(parent);
          };
    EventsSheets::install(sheets);

    const std::unique_ptr<QWidget> screen = events(env, true);
    auto* edit = screen->findChild<QPushButton*>(QStringLiteral("editEvent"));
    ASSERT_TRUE(edit);
    ASSERT_TRUE(edit->isEnabled());
    edit->click();
    ASSERT_TRUE(test::waitUntil([&handed] { return handed.has_value(); }));
    EXPECT_EQ(handed->kind, EventEditorTarget::Kind::Edit);
    // Saved again, the event keeps what its member wrote.
    EXPECT_EQ(handed->event.subject, longCharacter(kSubject));
    EXPECT_EQ(handed->event.notes, longCharacter(kNotes));
}

TEST(ShownCharacters, TheInventoryShowsATagsNameCutAndKeepsItWholeForItsColour)
{
    // The colour a tag's chips take everywhere follows its name as typed: the
    // table shows the name cut, and its dot takes the colour of the whole.
    TagDTO tag;
    tag.id = QStringLiteral("t1");
    tag.name = longCharacter(kTag);
    TagsTableModel model;
    model.setTags({ tag });
    const QModelIndex name = model.index(0, TagsTableModel::Name);
    EXPECT_EQ(name.data().toString(), shownCharacter(kTag));
    EXPECT_EQ(name.data(InventoryRoles::WholeName).toString(), longCharacter(kTag));
}
