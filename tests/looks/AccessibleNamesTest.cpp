// The words assistive technology reads for the controls that show none, or
// whose title stands beside them or is hidden: icon-only buttons by their help
// text, fields by their title, rows by what they show, pop-up pickers by the
// label they are related to; and the roles that say what a thing is (a badge
// is text, a window a window, the chosen icon a selected item).

#include "core/Discount.h"
#include "core/Format.h"
#include "core/events/CalendarStore.h"
#include "core/models/reports/CalendarDTO.h"
#include "design/kit/AmountButton.h"
#include "design/kit/StatusBadge.h"
#include "features/Budgets/LimitCard.h"
#include "features/Budgets/LimitEditor.h"
#include "features/Charts/ChartsFixtures.h"
#include "features/Charts/ChartsView.h"
#include "features/Charts/TagInsightsPage.h"
#include "features/Converter/ConverterView.h"
#include "features/EventEditor/EventEditorView.h"
#include "features/EventEditor/TransferEditorView.h"
#include "features/Events/CalendarSheet.h"
#include "features/Groups/GroupsView.h"
#include "features/Info/ItemInfoSheet.h"
#include "features/Inventory/TagIconPicker.h"
#include "features/Inventory/TagIconPickerContent.h"
#include "features/MenuBar/MenuBarPanel.h"
#include "features/MenuBar/MenuBarStore.h"
#include "features/Notifications/NotificationsService.h"
#include "features/Notifications/NotificationsStore.h"
#include "features/Notifications/NotificationsView.h"
#include "features/Overview/OverviewView.h"
#include "features/ReceiptScan/ReceiptScanFlow.h"
#include "features/ReceiptScan/ReceiptScanSheet.h"
#include "features/Reports/DataExportSheet.h"
#include "features/Reports/ReportExportSheet.h"
#include "features/Search/GlobalSearchView.h"
#include "features/Search/SuggestionRowButton.h"
#include "features/Settings/GeneralPane.h"
#include "features/Setup/SetupView.h"
#include "features/overview/OverviewFixture.h"
#include "features/search/SearchFixture.h"
#include "looks/CurrencyPopups.h"
#include "shell/AccountFooter.h"
#include "shell/ProfilePopover.h"
#include "support/AwaitTask.h"
#include "support/FeatureEnv.h"
#include "support/GroupPicker.h"
#include "support/PendingReplies.h"
#include "support/ReleasedLastToFirst.h"
#include "support/ShellNotifications.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

// Asks Qt's accessibility layer for the name a screen reader would say. A widget without an
// interface, or a null one, gives the text "<no interface>" instead of an empty string, so a
// failed comparison tells a missing interface from an unnamed control.
QString spokenName(QWidget* widget)
{
    // The interface belongs to Qt's own cache, so callers read from it and must not delete it.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name) : QStringLiteral("<no interface>");
}

/// What one case built: the shown host, and what must outlive it.
struct NamesScene {
    // A plain pointer that owns nothing: the host is deleted through `keep`, where whoever sets
    // this must also put it.
    QWidget* host = nullptr;
    ReleasedLastToFirst keep; ///< released last to first, before the members above
};

// Hands `object` to the scene and returns the same pointer for use. The object must have no other
// owner, such as a parent widget, or it would be deleted twice. Since release runs last to first,
// keep a service before the store that refers to it, and a store before the screen that reads it.
template <typename T>
T* namesKept(NamesScene& scene, T* object)
{
    // The shared pointer is made from the `T*` itself, so its deleter destroys a `T` whatever type
    // the list holds it as.
    scene.keep.emplace_back(std::shared_ptr<T>(object));
    return object;
}

/// Shows the scene's host and waits until `find` finds a shown widget in it; none when it does not.
QWidget* namesShown(NamesScene& scene, const std::function<QWidget*(QWidget*)>& find)
{
    // A widget counts as visible once its ancestors are shown too, so the host has to be shown
    // before the wait can succeed.
    scene.host->show();
    QWidget* found = nullptr;
    // The search runs again on each poll because screens fill in as their replies arrive: a row
    // missing on one pass may exist on the next. A `find` may therefore return null for "not yet",
    // and may also act on the host, as `removeQuestion` does.
    const bool shown = test::waitUntil([&] {
        found = find(scene.host);
        return found && found->isVisible();
    });
    // After a timeout `found` may still point to a hidden widget, so the result depends on the
    // wait and not on the pointer.
    return shown ? found : nullptr;
}

// Finds a descendant by object name at any depth, though not the host itself. It doesn't look at
// visibility: a hidden match is returned and `namesShown` goes on waiting for it to show. The name
// is captured by value because the finder runs long after this call has returned.
std::function<QWidget*(QWidget*)> named(const QString& objectName)
{
    return [objectName](QWidget* host) { return host->findChild<QWidget*>(objectName); };
}

// For buttons told apart by their tooltip. Hidden ones are passed over here, so a hidden button
// with the same tip can't stand in the way of a visible one.
std::function<QWidget*(QWidget*)> byTip(const QString& tip)
{
    return [tip](QWidget* host) -> QWidget* {
        for (auto* button : host->findChildren<QAbstractButton*>()) {
            if (button->toolTip() == tip && button->isVisible())
                return button;
        }
        return nullptr;
    };
}

/// One notification, three unseen, for the profile popover.
class NamesNotifications : public NoNotifications {
public:
    // Differs on purpose from the length of the list below, which is one: the 3 expected in
    // "Notifications, 3, See all" can't come from counting the rows.
    qint64 unseenCount() const override { return 3; }
    QList<NotificationDTO> notifications() const override
    {
        // The id and the time both end up in the expected row name: `describe` gives "Ann changed
        // n1", and the case formats this same timestamp with `Format::relative`. Change them
        // together.
        NotificationDTO n;
        n.id = QStringLiteral("n1");
        n.createdOn = QStringLiteral("2026-11-20T08:30:00Z");
        return { n };
    }
    QString describe(const NotificationDTO& n) const override { return QStringLiteral("Ann changed ") + n.id; }
};

// One row of the name table. `control` labels failures, `find` gets an environment and a scene
// made for this row alone, and `name` is compared whole, with its commas and order.
struct NameCase {
    const char* control;
    std::function<QWidget*(FeatureEnv&, NamesScene&)> find; ///< builds the host and finds the control in it
    QString name;
    /// What it says after its name, where the case asks: nothing that repeats the name, say.
    std::optional<QString> description = std::nullopt;
    /// Whether its name is that of the title the screen shows beside it, its label.
    bool labelledByItsTitle = false;
};

/// Builds the host with `make`, shows it and finds the control with `find`.
template <typename Make>
std::function<QWidget*(FeatureEnv&, NamesScene&)> in(Make make, std::function<QWidget*(QWidget*)> find)
{
    // Both callables are copied into the result, since the table of cases is built first and run
    // later. The result is null when the control doesn't show in time, which the test reports as
    // "not found".
    return [make, find](FeatureEnv& env, NamesScene& scene) -> QWidget* {
        // The host is kept after `make` has returned, so it comes behind whatever `make` kept and
        // is released before it. A screen is thus gone before the stores and services it points
        // to. The cast lets `make` return any widget class.
        scene.host = namesKept(scene, static_cast<QWidget*>(make(env, scene)));
        return namesShown(scene, find);
    };
}

// The popover gets a copy of the environment in which just the notifications are replaced, so the
// header and the row read from `NamesNotifications`.
QWidget* profilePopover(FeatureEnv& env, NamesScene& scene)
{
    ShellEnvironment shell = env.env();
    shell.notifications = namesKept(scene, new NamesNotifications);
    return new ProfilePopover(shell);
}

// Serves one quick-add suggestion. Its parts return in the expected row name "Coffee, Cash, " plus
// the amount: the subject, the name of account a1, and -3.5 as `Format::amount` writes it in
// euros.
QWidget* trayPanel(FeatureEnv& env, NamesScene& scene)
{
    env.service.routes["GET /groups/g1/subjectSuggestions"]
        = json(200, R"([{"subject":"Coffee","amount":-3.5,"transactionAccountId":"a1","tagIds":["t1"],"rating":5}])");
    // The panel takes the store by reference, so the store goes into the scene first and outlives
    // the panel.
    auto* store = namesKept(scene, new MenuBarStore(APIClient::shared()));
    return new MenuBarPanel(env.env(), *store, APIClient::shared());
}

// Opens the calendar on 2026-11-15 with a reply for that same month, view "month", year 2026,
// month 11. The two empty callbacks stand for what the sheet would report back, which these cases
// don't need.
QWidget* calendar(FeatureEnv&, NamesScene& scene)
{
    auto* replies = namesKept(scene, new PendingReplies<CalendarDTO>());
    CalendarDTO month;
    month.view = QStringLiteral("month");
    month.year = 2026;
    month.month = 11;
    // Answered before the store is built, so the month is ready when the store asks for it and no
    // reply has to be timed.
    replies->answerAll(month);
    return new CalendarSheet(
        new CalendarStore(QStringLiteral("g1"), QStringLiteral("2026-11-15"), replies->fetch()), [](const QString&) {},
        [] {});
}

// Shows the euro and the pound together, which gives the two amount fields and the "remove-GBP"
// button their cases look for. The rates list both codes, matching the preferences.
QWidget* converter(FeatureEnv& env, NamesScene&)
{
    env.service.routes["GET /currencies/currentRates"] = json(200,
        R"({"fetchedOn":"2026-12-12T10:00:00Z","rates":[{"currencyCode":"EUR","rateToUsd":0.9},)"
        R"({"currencyCode":"GBP","rateToUsd":0.8}]})");
    // The preferences are set before the view is constructed, so the view starts with both
    // currencies.
    env.session().notePreferencesStored([](UserPreferencesDTO& p) {
        p.preferredCurrencies = { QStringLiteral("EUR"), QStringLiteral("GBP") };
    });
    return new ConverterView(env.env());
}

/// The converter with only the euro shown, so the pound is offered to add.
QWidget* converterAdding(FeatureEnv& env, NamesScene&)
{
    env.answerEuroAndPound();
    // Waits for the currencies before the view exists, so that the pick list has the pound's full
    // name, "GBP Pound Sterling", to offer.
    test::awaitVoid(env.session().loadCurrencies());
    env.session().notePreferencesStored(
        [](UserPreferencesDTO& p) { p.preferredCurrencies = { QStringLiteral("EUR") }; });
    return new ConverterView(env.env());
}

// Looks the amount field up by currency code. The cast is unchecked, so pair this finder only with
// a `make` that returns a `ConverterView`.
std::function<QWidget*(QWidget*)> amountOf(const QString& code)
{
    return [code](QWidget* host) -> QWidget* { return static_cast<ConverterView*>(host)->field(code); };
}

/// `find` inside the converter's "Add currency" pop-up, once it shows.
std::function<QWidget*(QWidget*)> inAddCurrencyPicker(std::function<QWidget*(QWidget*)> find)
{
    // While the pop-up is missing or hidden this gives null, which makes `namesShown` poll again.
    // `find` then searches the pop-up and not the whole converter, so the converter's own fields
    // can't match.
    return [find](QWidget* host) -> QWidget* {
        QWidget* popup = addCurrencyPicker(host);
        return popup && popup->isVisible() ? find(popup) : nullptr;
    };
}

/// Settings with the currencies in, for the base currency's picker.
QWidget* currencyPicking(FeatureEnv& env, NamesScene&)
{
    return generalPaneWithCurrencies(env);
}

// Brings the search to one result without real waiting: it connects the fake source, types the
// query and moves the test clock past the typing pause.
QWidget* searchSheet(FeatureEnv& env, NamesScene& scene)
{
    auto* service = namesKept(scene, new FakeSearchService);
    // The key carries the group given to `configure` and the text typed below. If either changes
    // without the key, the fake has no page for the query and the row isn't found.
    service->pages.insert(QStringLiteral("g1/subject#0"), { searchEvent(QStringLiteral("s0")) });
    auto source = std::make_shared<FakeSearchSource>(*service);
    // The search model is wired up completely, with source, delay, session and group, before the
    // view is made and text is typed, so the query runs against the fake.
    env.search.setSource(source);
    env.search.setDelay(env.clock.delay());
    env.search.setSession(&env.bridge);
    env.search.configure(QStringLiteral("g1"), false);
    auto* view = new GlobalSearchView(env.env(), QSize(1100, 760), nullptr, source);
    view->show();
    view->field()->setText(QStringLiteral("subject"));
    // The delay comes from the test clock, so nothing is searched until the clock is advanced by
    // the model's own pause. Using `kPause` keeps this right if the pause changes.
    env.clock.advance(SearchModel::kPause);
    return view;
}

// Opens the page of tag t1 with seven reports answered, each by the fixture of the same name. The
// Earlier, Later and Close drill-down cases use it, and so does the account filter in the picker
// table.
QWidget* tagInsights(FeatureEnv& env, NamesScene&)
{
    for (const char* report : { "overview", "flow", "patterns", "partners", "income", "currencies", "tags" })
        env.service.routes[QByteArray("GET /groups/g1/reporting/") + report]
            = json(200, chartsFixture(QString::fromLatin1(report), 42));
    return new TagInsightsPage(QStringLiteral("t1"), env.env());
}

/// The Charts screen with every report answered, the members' split among them.
QWidget* chartsAnswered(FeatureEnv& env, NamesScene&)
{
    // Has "events/grouped" in addition to the reports `tagInsights` answers. The name serves both
    // as the end of the route and as the fixture's key, so the two must be spelled alike.
    for (const char* report :
        { "overview", "flow", "patterns", "partners", "income", "currencies", "tags", "events/grouped" })
        env.service.routes[QByteArray("GET /groups/g1/reporting/") + report]
            = json(200, chartsFixture(QString::fromLatin1(report), 42));
    return new ChartsView(env.env());
}

/// The group management screen asking whether to remove Ann.
QWidget* removeQuestion(QWidget* host)
{
    // Works across several polls. The first one that finds Ann's button visible clicks it and
    // returns null; a later one finds the question open and returns its text label. Checking for
    // the question first keeps the button from being clicked again once it's there.
    auto* groups = static_cast<GroupsView*>(host);
    if (!groups->confirmation()) {
        // The button for m2 may not exist or show until the members have loaded, so both are
        // checked before the click.
        if (QToolButton* remove = groups->removeButton(QStringLiteral("m2")); remove && remove->isVisible())
            remove->click();
        return nullptr;
    }
    // "qt_msgbox_label" is the object name Qt itself gives to the label with a message box's main
    // text. The case thus reads the label inside the box, while the box as a whole is read further
    // down.
    return groups->confirmation()->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
}

QWidget* budgetEditor(FeatureEnv& env, NamesScene&)
{
    return new LimitEditor(LimitEditor::Target::create(), env.session(), [] {});
}

QWidget* reportSheet(FeatureEnv& env, NamesScene&)
{
    return new ReportExportSheet(
        Navigator::ExportSheet::of(Navigator::ExportSheet::Kind::Events), &env.session(), APIClient::shared());
}

/// The transfer editor from the euro cash to an account in pounds: "Arrives as" shows.
QWidget* transferAcrossCurrencies(FeatureEnv& env, NamesScene&)
{
    // The replies have to be in place before the loads below, which request them.
    env.answerEuroAndPound();
    // The two accounts have different currency ids, c1 and c2. That difference is what makes the
    // editor show "Arrives as"; with the same currency on both there would be no second amount to
    // find.
    env.service.routes["GET /groups/g1/transactionAccounts"]
        = json(200, R"([{"id":"a1","name":"Cash","currencyId":"c1"},{"id":"a2","name":"Pounds","currencyId":"c2"}])");
    test::awaitVoid(env.session().loadCurrencies());
    test::awaitVoid(env.session().loadGroupContext());
    // Both accounts must be in the session before the editor is built, or the destination picker
    // might lack a2 when it's chosen below.
    test::waitUntil([&env] { return env.session().accounts().size() == 2; });
    auto* editor
        = new TransferEditorView(env.session(), TransferEditorTarget::create(QStringLiteral("g1")), std::nullopt, {});
    QComboBox* to = editor->destinationPicker();
    to->setCurrentIndex(to->findData(QStringLiteral("a2")));
    // `setCurrentIndex` doesn't emit `activated`, which Qt sends for a user's choice. It's emitted
    // by hand so that the editor reacts as it would to someone picking the pounds account.
    Q_EMIT to->activated(to->currentIndex());
    return editor;
}

QWidget* eventEditor(FeatureEnv& env, NamesScene&)
{
    // Written before the editor is constructed, so the details are already open when it's built.
    // The unit and discount pickers are searched for in this editor and have to be visible to be
    // found. Setting it on each build keeps the cases independent of what an earlier one stored.
    QSettings().setValue(EventEditorView::detailsOpenKey, true);
    return new EventEditorView(
        env.session(), EventEditorTarget::create(QStringLiteral("g1"), QStringLiteral("a1")), {});
}

// Takes the first descendant of type W, hidden or not. That suits hosts with one such widget, like
// the budget editor's slider; where hidden ones may come first, use `shownOf`.
template <typename W>
std::function<QWidget*(QWidget*)> firstOf()
{
    return [](QWidget* host) -> QWidget* { return host->findChild<W*>(); };
}

/// The `index`th widget of type W in `host` that is shown.
template <typename W>
std::function<QWidget*(QWidget*)> shownOf(int index)
{
    // `index` counts from 0 among the visible widgets alone.
    return [index](QWidget* host) -> QWidget* {
        int seen = 0;
        for (W* widget : host->findChildren<W*>()) {
            // The order of the two tests matters: `seen` goes up only for a visible widget. With
            // index 1 and three date fields of which the first is hidden, the hidden one is
            // skipped, the second compares 0 with 1, and the third compares 1 with 1 and is
            // returned.
            if (widget->isVisible() && seen++ == index)
                return widget;
        }
        return nullptr;
    };
}

/// Group management, Ada an admin, with an invitation waiting for someone who has not registered.
QWidget* groupsWithAnUnregisteredInvitee(FeatureEnv& env, NamesScene&)
{
    // The id i1 is what the cases pass to `copyButton` and `withdrawButton`, and the address is
    // what both names must end with. "inviteeRegistered" is false so that the copy button is
    // offered.
    env.service.routes["GET /groups/g1/invitations"] = json(200,
        R"([{"id":"i1","groupId":"g1","groupName":"Home","inviteeEmail":"dora@example.com","role":"contributor",)"
        R"("status":"pending","inviteeRegistered":false}])");
    return new GroupsView(env.env());
}

/// The shown button of `host` that shows `text`.
std::function<QWidget*(QWidget*)> buttonShowing(const QString& text)
{
    // Compares the raw button text, in which a shortcut's ampersand would count as a character. It
    // finds a button by what it draws, so the case can then check that the spoken name says more:
    // "Accept" on screen, "Accept, Trip" when read.
    return [text](QWidget* host) -> QWidget* {
        for (auto* button : host->findChildren<QAbstractButton*>()) {
            if (button->isVisible() && button->text() == text)
                return button;
        }
        return nullptr;
    };
}

/// A screen `make` builds while an invitation to the group "Trip" waits for an answer.
template <typename Make>
std::function<QWidget*(FeatureEnv&, NamesScene&)> withAnInvitation(Make make, const QString& button)
{
    return in(
        [make](FeatureEnv& env, NamesScene& scene) {
            // Both replies are set before the refresh, and the refresh is awaited before `make`
            // runs. The screen is therefore built with the invitation already in the session, and
            // the same steps serve the groups, notifications, Overview and set-up screens.
            env.service.routes["GET /invitations/pending"] = json(200, kPendingInvitation);
            env.service.routes["GET /users/u1/dashboard"] = json(200, kHomeDashboard);
            test::awaitVoid(env.session().invitations().refresh());
            return make(env, scene);
        },
        buttonShowing(button));
}

QWidget* groupsScreen(FeatureEnv& env, NamesScene&)
{
    return new GroupsView(env.env());
}

// Uses the real service and store over faked routes. The service is kept first because the store
// refers to it, and the view is kept after both by `in`, so release runs view, store, service.
QWidget* notificationsScreen(FeatureEnv& env, NamesScene& scene)
{
    auto* service = namesKept(scene, new APINotificationsService(APIClient::shared()));
    auto* store = namesKept(scene, new NotificationsStore(*service, nullptr));
    env.service.routes["GET /notifications/count"] = json(200, R"({"count":0})");
    // One notice: without any the screen shows only its placeholder, invitations or not.
    env.service.routes["GET /notifications/paged"] = json(200,
        R"([{"id":"n1","groupId":"g1","actorUserId":"u2","action":200,"isDismissed":false,)"
        R"("createdOn":"2026-11-19T08:30:00Z","payload":"{\"actorName\":\"Ann\",\"tagName\":\"Food\"}"}])");
    // A copy of the environment that carries this store, so the view reads the notice served
    // above.
    ShellEnvironment shell = env.env();
    shell.notifications = store;
    return new NotificationsView(shell);
}

QWidget* overviewScreen(FeatureEnv& env, NamesScene&)
{
    return new OverviewView(env.env());
}

QWidget* setupScreen(FeatureEnv& env, NamesScene&)
{
    return new SetupView(env.session(), APIClient::shared());
}

/// The receipt sheet holding two photos.
QWidget* receiptWithTwoPhotos(FeatureEnv& env, NamesScene& scene)
{
    // The directory deletes its files when it's destroyed. Keeping it in the scene before the
    // sheet leaves the photos on disk for as long as the sheet may read them.
    auto* dir = namesKept(scene, new QTemporaryDir);
    QList<QUrl> photos;
    for (const char* name : { "a.jpg", "b.jpg" }) {
        // Real JPEG files are written so that the sheet has something to load. A new `QImage` has
        // undefined pixels, hence the fill. Two photos are needed for the name "Photo 2 of 2" to
        // show both the position and the total.
        QImage photo(300, 500, QImage::Format_RGB32);
        photo.fill(Qt::white);
        photo.save(dir->filePath(QString::fromLatin1(name)), "JPEG");
        photos << QUrl::fromLocalFile(dir->filePath(QString::fromLatin1(name)));
    }
    auto* sheet = new ReceiptScanSheet(
        env.session(), ReceiptScanMode::scan(QStringLiteral("g1")), [](const ReceiptSaveOutcome&) {});
    sheet->flow()->addPhotos(photos);
    return sheet;
}

} // namespace

// Runs each control through the same steps: build its screen, wait for it to show, then compare
// what is read with the expected words. To cover another control, add a row; the loop at the end
// stays as it is.
TEST(AccessibleNames, ControlsThatShowNoTitleReadTheOneTheirScreenGivesThem)
{
    // Expected amounts and dates go through the app's own formatter, so the cases check which
    // parts are read and in what order, not how a number is written. The -3.5 must match the
    // suggestion in `trayPanel`.
    const QString presetAmount = Format::amount(-3.5, QStringLiteral("EUR"));
    // Subject, day and amount have to match what `searchEvent("s0")` fills in. They're joined by
    // commas in the order the row reads them.
    const QString searchRow = QStringLiteral("Subject s0, ") + Format::eventDayLabel(QStringLiteral("2026-03-01"))
        + QStringLiteral(", ") + Format::amount(-5, QStringLiteral("EUR"));
    // Building the table creates no widgets: each row just stores its callables, which run in the
    // loop below.
    const NameCase cases[] = {
        { "the account footer",
            in([](FeatureEnv& env, NamesScene&) { return new AccountFooter(env.env()); },
                [](QWidget* host) { return host; }),
            QStringLiteral("Ada, ada@example.com") },
        { "the profile's notifications header", in(profilePopover, named("notificationsHeader")),
            QStringLiteral("Notifications, 3, See all") },
        { "a profile notification row", in(profilePopover, named("notificationRow")),
            QStringLiteral("Ann changed n1, ") + Format::relative(QStringLiteral("2026-11-20T08:30:00Z")) },
        { "its Dismiss button", in(profilePopover, named("dismissNotification")), QStringLiteral("Dismiss") },
        { "the tray's settings gear", in(trayPanel, named("openSettings")), QStringLiteral("Pennafor² Settings") },
        { "a tray quick-add row", in(trayPanel, named("preset")), QStringLiteral("Coffee, Cash, ") + presetAmount },
        { "the calendar's Previous", in(calendar, named("calendarPrevious")), QStringLiteral("Previous") },
        { "the calendar's Next", in(calendar, named("calendarNext")), QStringLiteral("Next") },
        { "the calendar's Close", in(calendar, named("calendarClose")), QStringLiteral("Close") },
        { "an insight page's Earlier", in(tagInsights, byTip(QStringLiteral("Earlier"))), QStringLiteral("Earlier") },
        { "an insight page's Later", in(tagInsights, byTip(QStringLiteral("Later"))), QStringLiteral("Later") },
        { "the drill-down's Close", in(tagInsights, named("closeDrilldown")), QStringLiteral("Close drill-down") },
        { "the converter's remove", in(converter, named("remove-GBP")),
            QStringLiteral("Remove from your currencies, GBP") },
        { "the converter's first amount", in(converter, amountOf(QStringLiteral("EUR"))),
            QStringLiteral("Amount, EUR") },
        { "the converter's second amount", in(converter, amountOf(QStringLiteral("GBP"))),
            QStringLiteral("Amount, GBP") },
        { "the converter's add picker", in(converterAdding, addCurrencyPicker), QStringLiteral("Add currency") },
        { "its search", in(converterAdding, inAddCurrencyPicker(firstOf<QLineEdit>())),
            QStringLiteral("Search currencies…") },
        // Its name says the currency's name whole; nothing repeats it.
        { "one of its currencies", in(converterAdding, inAddCurrencyPicker(named("pick-GBP"))),
            QStringLiteral("GBP Pound Sterling"), QString() },
        { "the base currency's pop-up", in(currencyPicking, baseCurrencyPopover), QStringLiteral("Base currency") },
        { "its search",
            in(currencyPicking,
                [](QWidget* host) -> QWidget* {
                    // The pop-over may not exist on the first polls; null then means "look again".
                    // The search field is taken from inside it, so that no other line edit of the
                    // pane can match.
                    QWidget* popover = baseCurrencyPopover(host);
                    return popover ? popover->findChild<QLineEdit*>() : nullptr;
                }),
            QStringLiteral("Search currencies…") },
        { "one of its currencies",
            in(currencyPicking,
                [](QWidget* host) -> QWidget* {
                    QWidget* popover = baseCurrencyPopover(host);
                    return popover ? popover->findChild<QWidget*>(QStringLiteral("pick-GBP")) : nullptr;
                }),
            QStringLiteral("GBP Pound Sterling"), QString() },
        { "a member's remove",
            in([](FeatureEnv& env, NamesScene&) { return new GroupsView(env.env()); },
                byTip(QStringLiteral("Remove from group"))),
            QStringLiteral("Remove from group, Ann") },
        { "a pending invitation's copy",
            in(groupsWithAnUnregisteredInvitee,
                [](QWidget* host) -> QWidget* {
                    // The cast holds because this row's host is built by
                    // `groupsWithAnUnregisteredInvitee`, which returns a `GroupsView`.
                    return static_cast<GroupsView*>(host)->copyButton(QStringLiteral("i1"));
                }),
            QStringLiteral("Copy an invite message to send them, dora@example.com") },
        { "its Withdraw",
            in(groupsWithAnUnregisteredInvitee,
                [](QWidget* host) -> QWidget* {
                    return static_cast<GroupsView*>(host)->withdrawButton(QStringLiteral("i1"));
                }),
            QStringLiteral("Withdraw, dora@example.com") },
        // An invitation's answers say which invitation they answer, wherever it waits.
        { "an incoming invitation's Accept", withAnInvitation(groupsScreen, QStringLiteral("Accept")),
            QStringLiteral("Accept, Trip") },
        { "its Decline", withAnInvitation(groupsScreen, QStringLiteral("Decline")), QStringLiteral("Decline, Trip") },
        { "its Block", withAnInvitation(groupsScreen, QStringLiteral("Block")), QStringLiteral("Block, Trip") },
        { "a notifications invitation's Accept", withAnInvitation(notificationsScreen, QStringLiteral("Accept")),
            QStringLiteral("Accept, Trip") },
        { "the Overview banner's Block", withAnInvitation(overviewScreen, QStringLiteral("Block")),
            QStringLiteral("Block, Trip") },
        { "the set-up's Join", withAnInvitation(setupScreen, QStringLiteral("Join")), QStringLiteral("Join, Trip") },
        { "a photo picked for a receipt", in(receiptWithTwoPhotos, named("receipt-thumb-2")),
            QStringLiteral("Photo 2 of 2") },
        { "the tray panel", in(trayPanel, [](QWidget* host) { return host; }), QStringLiteral("Pennafor² Panel") },
        { "the info sheet's Close",
            in(
                [](FeatureEnv& env, NamesScene&) {
                    // The title matches account a1 of the environment, though the case reads just
                    // the Close button, whose name must not take in the item's title.
                    InfoTarget target;
                    target.kind = InfoTarget::Kind::Account;
                    target.id = QStringLiteral("a1");
                    target.title = QStringLiteral("Cash");
                    return new ItemInfoSheet(target, env.env());
                },
                named("info-close")),
            QStringLiteral("Close") },
        { "a search result row", in(searchSheet, firstOf<SuggestionRowButton>()), searchRow },
        { "the editor's amount",
            in(eventEditor,
                [](QWidget* host) -> QWidget* {
                    // The amount field is recognised by its "0.00" placeholder. Its expected name,
                    // "Amount", comes from the title beside it, which is why the row also asks for
                    // the label relation.
                    for (auto* field : host->findChildren<QLineEdit*>())
                        if (field->placeholderText() == QLatin1String("0.00"))
                            return field;
                    return nullptr;
                }),
            QStringLiteral("Amount"), std::nullopt, true },
        { "the transfer editor's amount",
            in(transferAcrossCurrencies,
                [](QWidget* host) -> QWidget* { return static_cast<TransferEditorView*>(host)->amountField(); }),
            QStringLiteral("Amount"), std::nullopt, true },
        { "its Arrives as",
            in(transferAcrossCurrencies,
                [](QWidget* host) -> QWidget* {
                    return static_cast<TransferEditorView*>(host)->destinationAmountField();
                }),
            QStringLiteral("Arrives as"), std::nullopt, true },
        { "the budget editor's start day", in(budgetEditor, shownOf<QDateEdit>(0)), QStringLiteral("Resets on") },
        { "the budget editor's end day",
            [](FeatureEnv& env, NamesScene& scene) -> QWidget* {
                // This row can't use `in`, because the editor has to be operated between being
                // shown and being searched. It therefore does the same work itself: keep the host,
                // set it in the scene, show it, and finish with `namesShown`.
                auto* editor = namesKept(scene, static_cast<QWidget*>(budgetEditor(env, scene)));
                scene.host = editor;
                editor->show();
                // One-off: both days show.
                auto* repeats = editor->findChildren<QComboBox*>().value(0);
                // The entry is chosen by its stored value "fixed" and not by its visible text, so
                // a changed wording doesn't break the case.
                repeats->setCurrentIndex(repeats->findData(QStringLiteral("fixed")));
                // Index 1 is the second visible date field, the end day. The start day's own case
                // takes index 0.
                return namesShown(scene, shownOf<QDateEdit>(1));
            },
            QStringLiteral("To") },
        { "the budget editor's Warn at slider", in(budgetEditor, firstOf<QSlider>()), QStringLiteral("Warn at") },
        { "the budget editor's Warn at field", in(budgetEditor, firstOf<QSpinBox>()), QStringLiteral("Warn at") },
        { "the report's From", in(reportSheet, named("from")), QStringLiteral("From") },
        { "the report's To", in(reportSheet, named("to")), QStringLiteral("To") },
        { "the export password",
            in([](FeatureEnv&, NamesScene&) { return new DataExportSheet(APIClient::shared()); }, named("password")),
            QStringLiteral("Archive password") },
        { "its Show password",
            in([](FeatureEnv&, NamesScene&) { return new DataExportSheet(APIClient::shared()); }, named("reveal")),
            QStringLiteral("Show password") },
        // Labels whose sentence draws a member's text isolated read it plain.
        { "the Charts verdict on the split", in(chartsAnswered, named("partnersVerdict")),
            QStringLiteral("Ada Lovelace spent ") + Format::amount(220, QStringLiteral("EUR"))
                + QStringLiteral(" more than an even split.") },
        { "a tag report's heading",
            in(
                [](FeatureEnv& env, NamesScene&) {
                    return new ReportExportSheet(
                        Navigator::ExportSheet::tag(QStringLiteral("t1"), QStringLiteral("Food")), &env.session(),
                        APIClient::shared());
                },
                named("reportHeader")),
            QStringLiteral("Tag report — Food") },
        { "the question to remove a member",
            in([](FeatureEnv& env, NamesScene&) { return new GroupsView(env.env()); }, removeQuestion),
            QStringLiteral("Remove Ann?") },
        { "the set-up's own tag",
            in([](FeatureEnv& env, NamesScene&) { return new SetupView(env.session(), APIClient::shared()); },
                [](QWidget* host) -> QWidget* {
                    // The placeholder is also the expected name: the field has no title, so its
                    // hint is what a reader should hear.
                    for (auto* field : host->findChildren<QLineEdit*>())
                        if (field->isVisible() && field->placeholderText() == QStringLiteral("Add your own…"))
                            return field;
                    return nullptr;
                }),
            QStringLiteral("Add your own…") },
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.control);
        // Fresh for each row, so routes, preferences and session state don't carry over. The scene
        // is declared after the environment and so destroyed before it, which lets the screens go
        // while the environment they use still exists.
        FeatureEnv env;
        NamesScene scene;
        QWidget* control = c.find(env, scene);
        if (!control) {
            // Records the failure and moves on, so one control that can't be found doesn't hide
            // the results of the rest.
            ADD_FAILURE() << "not found";
            continue;
        }
        EXPECT_EQ(spokenName(control), c.name);
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(control);
        // Unset means the description isn't checked. A set but empty string, as for the "pick-GBP"
        // rows, demands that nothing is read after the name.
        if (c.description) {
            EXPECT_EQ(read->text(QAccessible::Description), *c.description);
        }
        if (c.labelledByItsTitle) {
            // Asks for the things that label this control. Exactly one is required: with none the
            // title isn't tied to the field, and with two a reader would have more than one title
            // to choose from.
            const auto labels = read->relations(QAccessible::Label);
            if (labels.size() != 1) {
                ADD_FAILURE() << labels.size() << " labels";
                continue;
            }
            QAccessibleInterface* title = labels.first().first;
            EXPECT_EQ(title->text(QAccessible::Name), c.name);
            EXPECT_FALSE(title->state().invisible) << "its title is not the one the screen shows";
        }
    }
}

namespace {

// Unlike in `NameCase`, the expected words here aren't the control's own name but that of the
// label related to it.
struct LabelCase {
    const char* picker;
    std::function<QWidget*(FeatureEnv&, NamesScene&)> find;
    QString label;
    std::optional<bool> hidden; ///< whether the label is hidden, where the screen says
};

/// The shown pop-up picker of `host` whose current text is `value`.
std::function<QWidget*(QWidget*)> pickerShowing(const QString& value)
{
    // Finds a picker by the value it currently shows, so these cases rely on the starting values:
    // "All accounts", "g", "ml", "%" and "Contributor". The value also tells apart several pickers
    // on one screen, such as the weight and volume units.
    return [value](QWidget* host) -> QWidget* {
        for (auto* combo : host->findChildren<QComboBox*>())
            if (combo->isVisible() && combo->currentText() == value)
                return combo;
        return nullptr;
    };
}

} // namespace

// A picker's name is taken up by its current value, so its title has to reach the reader through
// the label relation. The test checks both halves: the name equals the current text, and one label
// carries the title.
TEST(AccessibleNames, PopUpPickersReadTheirValueAndTakeTheirTitleFromTheirLabel)
{
    const LabelCase cases[] = {
        { "the group picker",
            in(
                [](FeatureEnv& env, NamesScene&) {
                    // The bare widget is the parent of the picker and deletes it, so keeping the
                    // host in the scene is enough.
                    auto* host = new QWidget;
                    new GroupPicker(&env.bridge, host);
                    return host;
                },
                firstOf<GroupPicker>()),
            QStringLiteral("Group"), true },
        { "Charts' account filter",
            in([](FeatureEnv& env, NamesScene&) { return new ChartsView(env.env()); },
                pickerShowing(QStringLiteral("All accounts"))),
            QStringLiteral("Account"), std::nullopt },
        { "an insight page's account filter", in(tagInsights, pickerShowing(QStringLiteral("All accounts"))),
            QStringLiteral("Account"), false },
        { "the editor's weight unit", in(eventEditor, pickerShowing(QStringLiteral("g"))), QStringLiteral("Unit"),
            true },
        { "the editor's volume unit", in(eventEditor, pickerShowing(QStringLiteral("ml"))), QStringLiteral("Unit"),
            true },
        { "the discount mode", in(eventEditor, pickerShowing(QStringLiteral("%"))),
            QStringLiteral("Percentage or amount"), true },
        { "a member's role",
            in([](FeatureEnv& env, NamesScene&) { return new GroupsView(env.env()); },
                pickerShowing(QStringLiteral("Contributor"))),
            QStringLiteral("Ann"), true },
        { "Settings' language",
            in([](FeatureEnv& env, NamesScene&) { return new GeneralPane(env.session(), env.env()); },
                named("language")),
            QStringLiteral("Language"), false },
        { "Settings' units",
            in([](FeatureEnv& env, NamesScene&) { return new GeneralPane(env.session(), env.env()); }, named("units")),
            QStringLiteral("Units of measure"), false },
        { "Settings' receipt language",
            in([](FeatureEnv& env, NamesScene&) { return new GeneralPane(env.session(), env.env()); },
                named("receiptLanguage")),
            QStringLiteral("Parse receipt entries in this language"), false },
        { "the data export's format",
            in([](FeatureEnv&, NamesScene&) { return new DataExportSheet(APIClient::shared()); }, named("format")),
            QStringLiteral("Format"), false },
    };
    for (const LabelCase& c : cases) {
        SCOPED_TRACE(c.picker);
        FeatureEnv env;
        NamesScene scene;
        // The cast gives null both when nothing was found and when the widget found isn't a combo
        // box, so either one is reported as "not found".
        auto* picker = qobject_cast<QComboBox*>(c.find(env, scene));
        if (!picker) {
            ADD_FAILURE() << "not found";
            continue;
        }
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(picker);
        EXPECT_EQ(accessible->role(), QAccessible::ComboBox);
        // On the desktop's bus a pop-up picker's name is its value.
        EXPECT_EQ(accessible->text(QAccessible::Name), picker->currentText());
        const auto labels = accessible->relations(QAccessible::Label);
        // Checked before the first element is read, as the list may be empty.
        if (labels.size() != 1) {
            ADD_FAILURE() << labels.size() << " labels";
            continue;
        }
        QAccessibleInterface* label = labels.first().first;
        EXPECT_EQ(label->text(QAccessible::Name), c.label);
        if (c.hidden) {
            // The state flag is a bit-field; made a `bool`, it's compared and printed as the same
            // type as the expectation. Most rows give a value; where it's unset, as for Charts'
            // account filter, visibility isn't checked.
            EXPECT_EQ(bool(label->state().invisible), *c.hidden);
        }
    }
}

// Checks that painted badges appear to a reader as static text. The widgets aren't shown, since
// role and name are read without that.
TEST(AccessibleRoles, PaintedBadgesReadAsTheirText)
{
    FeatureEnv env;
    // The type "monthly" should give the badge "Monthly" and the scope "group" the badge "All
    // accounts"; both are looked for below.
    LimitDTO limit;
    limit.id = QStringLiteral("b1");
    limit.name = QStringLiteral("Groceries");
    limit.type = QStringLiteral("monthly");
    limit.scope = QStringLiteral("group");
    limit.amountLimit = 100;
    LimitCard card(limit, LimitCard::Context {});
    InfoTarget discounted;
    discounted.kind = InfoTarget::Kind::Event;
    discounted.id = discounted.title = QStringLiteral("Bread");
    // Gives the info sheet its discount badge, expected as "discounted " followed by 10 in the
    // app's percent format.
    discounted.discountPercent = 10;
    ItemInfoSheet info(discounted, env.env());
    StatusBadge badge(QStringLiteral("Experimental"));

    // Collects the names of the host and its descendants that have the static text role. Those
    // with another role or without an interface are left out.
    const auto texts = [](QWidget* host) {
        QStringList read;
        QList<QWidget*> widgets = host->findChildren<QWidget*>();
        // `findChildren` doesn't include the widget it's called on. Without this the lone
        // `StatusBadge`, which is itself the host, would be missed.
        widgets.prepend(host);
        for (QWidget* widget : widgets) {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
            if (accessible && accessible->role() == QAccessible::StaticText)
                read << accessible->text(QAccessible::Name);
        }
        return read;
    };
    EXPECT_TRUE(texts(&card).contains(QStringLiteral("Monthly")));
    EXPECT_TRUE(texts(&card).contains(QStringLiteral("All accounts")));
    EXPECT_TRUE(texts(&info).contains(QStringLiteral("discounted ") + Discount::formatPercent(10)));
    // Compared as a whole list, so the badge must be read exactly once, and in the capitals it
    // draws. The card and the sheet have other labels too, so for them it's enough that the text
    // is among those read.
    EXPECT_EQ(texts(&badge), QStringList { QStringLiteral("EXPERIMENTAL") });
}

// The same screen class has two roles depending on its parent: built without one it reads as a
// window, built inside another widget it reads as a part of it.
TEST(AccessibleRoles, TheConverterGroupManagementAndTrayPanelReadAsWindows)
{
    FeatureEnv env;
    MenuBarStore store(APIClient::shared());
    ConverterView converter(env.env());
    GroupsView groups(env.env());
    MenuBarPanel panel(env.env(), store, APIClient::shared());
    // The element type is spelled out because the three pointers have different classes and the
    // list couldn't be deduced from them. The class name is added to a failure to say which screen
    // it was.
    for (QWidget* window : std::initializer_list<QWidget*> { &converter, &groups, &panel })
        EXPECT_EQ(QAccessible::queryAccessibleInterface(window)->role(), QAccessible::Window)
            << window->metaObject()->className();

    // As the main window's section the groups screen is a part of that window.
    QWidget host;
    // Owned by `host` through its parent, so it isn't deleted here.
    auto* section = new GroupsView(env.env(), &host);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(section)->role(), QAccessible::Client);
}

// Compares the selection a reader is told of with the one the picker's content builder computes
// for the same icon, "groceries".
TEST(AccessibleRoles, TheChosenIconIsTheSelectedRow)
{
    TagIconPicker picker(QStringLiteral("groceries"));
    picker.show();
    auto* list = picker.findChild<QListWidget*>();
    ASSERT_TRUE(list);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(list);
    // Qt exposes a list as a table with one column, so the rows are reached through the table
    // interface as cells of column 0. The loop below can't run without it, hence the assertion.
    ASSERT_TRUE(accessible && accessible->tableInterface());
    QStringList selected;
    int rows = 0;
    for (int row = 0; row < list->count(); ++row) {
        QAccessibleInterface* cell = accessible->tableInterface()->cellAt(row, 0);
        ASSERT_TRUE(cell);
        ++rows;
        if (cell->state().selected)
            selected << cell->text(QAccessible::Name);
        // A row's name should say it all; a description would be read in addition to it.
        EXPECT_TRUE(cell->text(QAccessible::Description).isEmpty()) << row;
    }
    // Guards against an empty or nearly empty list, where the checks in the loop would pass
    // without having looked at much.
    EXPECT_GT(rows, 2);
    QStringList chosen;
    // Built with an empty first argument and the same chosen icon as the picker. The labels are
    // gathered in section order, and the comparison below depends on that order as well.
    for (const auto& section : TagIconPickerContent::build(QString(), QStringLiteral("groceries")).sections)
        for (const auto& row : section.rows)
            if (row.selected)
                chosen << row.label;
    EXPECT_EQ(selected, chosen);

    // Moving through the list selects nothing else.
    list->setCurrentRow(list->count() - 1);
    // Makes the last row the current one, then checks that exactly one item is selected, so the
    // check also fails if the selection was lost.
    EXPECT_EQ(list->selectedItems().size(), 1);
}

namespace {

/// What a reader is given of a label or a question box.
struct ReadCase {
    // The expectations for one widget. `make` must give its widget the passed host as parent,
    // since the host is what deletes it. Fields a row leaves out stay empty strings and are
    // compared as such, so leaving one out means "nothing is read here", not "unchecked".
    const char* shown;
    std::function<QWidget*(QWidget* host)> make;
    QAccessible::Role role;
    QString name;
    QString description;
    QString value; ///< a question's text
    QString help; ///< a question's further text
};

/// `text` as the app draws a member's name inside its own words.
QString isolatedName(const QString& text)
{
    // U+2068 and U+2069 are Unicode's first strong isolate and pop directional isolate. They're
    // invisible and keep a name's writing direction from disturbing the words around it. "Anna
    // Weber" grows from 10 to 12 characters, and the test expects the reader to get the 10.
    return QChar(0x2068) + text + QChar(0x2069);
}

} // namespace

// The marks are placed in turn in a label's text, tooltip and accessible name, in rich text, and
// in a question's text and further text. The other rows check that what Qt reads by itself, such
// as a plain ampersand, stays as it was.
TEST(AccessibleRoles, LabelsAndQuestionsReadWhatQtReadsOfThemWithoutIsolates)
{
    const QString anna = isolatedName(QStringLiteral("Anna Weber"));
    const ReadCase cases[] = {
        { "a sentence with a member's name and a tip",
            [&](QWidget* host) {
                // The marks stand both in the sentence and in the tip. The tip is what comes back
                // as the description.
                auto* label = new QLabel(anna + QStringLiteral(" spent €5.00 more than an even split."), host);
                label->setToolTip(QStringLiteral("Shares of ") + anna);
                return label;
            },
            QAccessible::StaticText, QStringLiteral("Anna Weber spent €5.00 more than an even split."),
            QStringLiteral("Shares of Anna Weber") },
        { "an ampersand the label draws",
            [](QWidget* host) { return new QLabel(QStringLiteral("Rent & utilities"), host); }, QAccessible::StaticText,
            QStringLiteral("Rent & utilities") },
        { "a name set for the reader",
            [&](QWidget* host) {
                auto* label = new QLabel(QStringLiteral("€5.00"), host);
                // An accessible name set by the app takes the place of the text, so "€5.00" isn't
                // expected in the name. The marks have to be removed from this name too.
                label->setAccessibleName(QStringLiteral("Owed to ") + anna);
                return label;
            },
            QAccessible::StaticText, QStringLiteral("Owed to Anna Weber") },
        { "rich text", [&](QWidget* host) { return new QLabel(QStringLiteral("<b>Paid</b> by ") + anna, host); },
            QAccessible::StaticText, QStringLiteral("Paid by Anna Weber") },
        { "a picture with a tip",
            [&](QWidget* host) {
                // A label with a picture has the graphic role and no name of its own, so the tip
                // is all that says what it is. The 12 by 8 size is compared again through the
                // image interface below.
                auto* label = new QLabel(host);
                QPixmap picture(12, 8);
                picture.fill(Qt::darkGreen);
                label->setPixmap(picture);
                label->setToolTip(anna);
                return label;
            },
            QAccessible::Graphic, QString(), QStringLiteral("Anna Weber") },
        { "a question with a window title",
            [&](QWidget* host) {
                // With a window title the parts are kept apart: the title is the name, the
                // question is the value, and the informative text is the help.
                auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Remove Member"),
                    QStringLiteral("Remove ") + anna + u'?', QMessageBox::Cancel, host);
                box->setInformativeText(anna + QStringLiteral("'s events stay in the group."));
                return box;
            },
            QAccessible::AlertMessage, QStringLiteral("Remove Member"), QString(), QStringLiteral("Remove Anna Weber?"),
            QStringLiteral("Anna Weber's events stay in the group.") },
        { "a question without one",
            [&](QWidget* host) {
                // Without a window title the question itself becomes the name. It's still given as
                // the value too, so the same words are expected in both.
                return new QMessageBox(QMessageBox::Warning, QString(), QStringLiteral("Remove ") + anna + u'?',
                    QMessageBox::Cancel, host);
            },
            QAccessible::AlertMessage, QStringLiteral("Remove Anna Weber?"), QString(),
            QStringLiteral("Remove Anna Weber?") },
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.shown);
        // Made anew for each row and destroyed at the end of it, taking the widget under test
        // along as its child.
        QWidget host;
        QWidget* shown = c.make(&host);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(shown);
        // Ends the whole test on failure, unlike the tables above, because the checks that follow
        // read through this pointer.
        ASSERT_TRUE(accessible);
        EXPECT_EQ(accessible->role(), c.role);
        EXPECT_EQ(accessible->text(QAccessible::Name), c.name);
        EXPECT_EQ(accessible->text(QAccessible::Description), c.description);
        EXPECT_EQ(accessible->text(QAccessible::Value), c.value);
        EXPECT_EQ(accessible->text(QAccessible::Help), c.help);
        // The image checks apply to labels alone; for a message box the cast gives null and
        // they're skipped.
        if (auto* label = qobject_cast<QLabel*>(shown)) {
            EXPECT_TRUE(accessible->state().readOnly);
            // `interface_cast` returns an untyped pointer, so the cast must name the class that
            // belongs to the requested interface.
            auto* image
                = static_cast<QAccessibleImageInterface*>(accessible->interface_cast(QAccessible::ImageInterface));
            ASSERT_TRUE(image);
            // Holds for text labels as well: they have no picture, so the label's pixmap is null
            // and both sizes should be 0 by 0. The image's description has to match the tooltip
            // text, again without the marks.
            EXPECT_EQ(image->imageSize(), label->pixmap().size());
            EXPECT_EQ(image->imageDescription(), c.description);
        }
    }
}

// Checks the tie between a title and its field from both ends: the title names the field it
// labels, and the field names the title that labels it.
TEST(AccessibleRoles, AFieldsTitleNamesItAndSaysWhichFieldItLabels)
{
    QWidget form;
    // With a buddy set, the ampersand marks S as the shortcut key and must not be read. In a label
    // without a buddy it's an ordinary character, as "Rent & utilities" shows above.
    auto* title = new QLabel(QStringLiteral("&Subject"), &form);
    auto* field = new QLineEdit(&form);
    // This one call is what relates the two: the field gets no accessible name of its own, so the
    // "Subject" expected of it below has to come from the title.
    title->setBuddy(field);

    QAccessibleInterface* titleRead = QAccessible::queryAccessibleInterface(title);
    EXPECT_EQ(titleRead->text(QAccessible::Name), QStringLiteral("Subject"));
    const auto labelled = titleRead->relations(QAccessible::Labelled);
    // Stops here if the relation is missing, as the next line reads the first entry.
    ASSERT_EQ(labelled.size(), 1);
    EXPECT_EQ(labelled.first().first->object(), field);

    QAccessibleInterface* fieldRead = QAccessible::queryAccessibleInterface(field);
    EXPECT_EQ(fieldRead->text(QAccessible::Name), QStringLiteral("Subject"));
    const auto labels = fieldRead->relations(QAccessible::Label);
    ASSERT_EQ(labels.size(), 1);
    // Compares the object behind the interface, so another label that happens to read "Subject"
    // wouldn't pass.
    EXPECT_EQ(labels.first().first->object(), title);
}
