// What a screen reader finds when it walks each screen, sheet and window
// through the accessibility tree (the interfaces Qt hands the desktop's
// accessibility bus): every element that takes focus has a name, whatever its
// role (a scroll pane the keyboard scrolls included), a pop-up picker (which
// reads its current value as its name) has a label, no name or description
// is an identifier meant for tools, and no element's words (a control's, a
// label's, a question's) carry the directional isolates that only keep a
// member's text apart on screen. The table opens each screen in the states a
// user reaches: sheets mid-way, menus and pop-ups open, an admin's view, a
// question asked. On each of them Tab goes from the first stop to the last and
// Shift+Tab back, and every stop it comes to shows in its window and shows
// that it has the keyboard: more than a caret changes, by at least 3:1.

#include "core/ColorContrast.h"
#include "core/Format.h"
#include "core/events/CalendarStore.h"
#include "core/events/EventsFeedModel.h"
#include "core/models/reports/CalendarDTO.h"
#include "design/keyboard/SpokenRow.h"
#include "design/kit/AmountButton.h"
#include "design/kit/BusySpinner.h"
#include "design/kit/DiscardGuard.h"
#include "design/kit/NotesEdit.h"
#include "design/kit/PlainButton.h"
#include "design/kit/ProminentButton.h"
#include "design/records/PhotoViewer.h"
#include "features/Budgets/LimitEditor.h"
#include "features/Charts/ChartsCommandBar.h"
#include "features/Charts/ChartsFixtures.h"
#include "features/Converter/ConverterView.h"
#include "features/EventEditor/EventEditorView.h"
#include "features/EventEditor/TagField.h"
#include "features/EventEditor/TransferEditorView.h"
#include "features/Events/AttachmentRow.h"
#include "features/Events/CalendarSheet.h"
#include "features/Events/EventsSheets.h"
#include "features/Events/EventsView.h"
#include "features/Events/FilterMenu.h"
#include "features/Events/FilterPillsRow.h"
#include "features/Events/SingleEventDetails.h"
#include "features/Groups/GroupSheets.h"
#include "features/Groups/GroupsView.h"
#include "features/Groups/InviteSheet.h"
#include "features/Info/InfoEventList.h"
#include "features/Info/ItemInfoSheet.h"
#include "features/Inventory/AccountEditor.h"
#include "features/Inventory/DeleteFlows.h"
#include "features/Inventory/TagEditor.h"
#include "features/Inventory/TagIconPicker.h"
#include "features/MenuBar/MenuBarPanel.h"
#include "features/MenuBar/MenuBarStore.h"
#include "features/Notifications/NotificationsService.h"
#include "features/Notifications/NotificationsStore.h"
#include "features/Notifications/NotificationsView.h"
#include "features/ReceiptScan/ReceiptScanBottomBar.h"
#include "features/ReceiptScan/ReceiptScanFlow.h"
#include "features/ReceiptScan/ReceiptScanSheet.h"
#include "features/ReceiptScan/ReceiptScanTermsSheet.h"
#include "features/Reports/DataExportSheet.h"
#include "features/Reports/ReportExportSheet.h"
#include "features/Search/GlobalSearchView.h"
#include "features/Search/SuggestionRowButton.h"
#include "features/Settings/AccountPane.h"
#include "features/Settings/GeneralPane.h"
#include "features/Settings/NotificationsPane.h"
#include "features/Settings/SupportSheet.h"
#include "features/Setup/FreshSetupPage.h"
#include "features/Setup/ResumeSetupPage.h"
#include "features/Setup/SetupView.h"
#include "features/overview/OverviewFixture.h"
#include "features/search/SearchFixture.h"
#include "looks/BackToTheTable.h"
#include "looks/CurrencyPopups.h"
#include "looks/HeardFocusEvents.h"
#include "looks/HeldWork.h"
#include "looks/KeyboardContextMenus.h"
#include "shell/AppSheets.h"
#include "shell/LoginView.h"
#include "shell/ProfilePopover.h"
#include "shell/RootView.h"
#include "shell/TermsView.h"
#include "support/AwaitTask.h"
#include "support/FeatureEnv.h"
#include "support/FocusOrder.h"
#include "support/ImageBytes.h"
#include "support/PendingReplies.h"
#include "support/PixelCounts.h"
#include "support/ReleasedLastToFirst.h"
#include "support/ReplyGate.h"
#include "support/Screenshots.h"
#include "support/ShellNotifications.h"
#include "support/StubShellSession.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QCoro/QCoroSignal>
#include <QDialog>
#include <QHash>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

/// Lower-case words joined by hyphens: how identifiers for tools are written.
const QRegularExpression kWalkIdentifierShape(QStringLiteral("^[a-z]+(-[a-z0-9]+)+$"));

/// Whether the keyboard can give `node` focus: a widget that takes it (a
/// scroll pane or a table as well, whatever its interface says), or a part of
/// one that says it is focusable (a table's cell, a painted day).
bool walkTakesFocus(QAccessibleInterface* node)
{
    if (auto* widget = qobject_cast<QWidget*>(node->object())) {
        // A widget that hands its focus on is read through the one it hands it to.
        if (widget->focusProxy() || !widget->isEnabled())
            return false;
        return widget->focusPolicy() != Qt::NoFocus || node->state().focusable;
    }
    return node->state().focusable;
}

bool walkPressable(QAccessibleInterface* node)
{
    QAccessibleActionInterface* actions = node->actionInterface();
    return actions && actions->actionNames().contains(QAccessibleActionInterface::pressAction());
}

QString walkWhereIs(QAccessibleInterface* node)
{
    if (QObject* object = node->object()) {
        QString where = QString::fromLatin1(object->metaObject()->className());
        if (!object->objectName().isEmpty())
            where += u'#' + object->objectName();
        return where;
    }
    if (QAccessibleTableCellInterface* cell = node->tableCellInterface())
        return QStringLiteral("cell(%1, %2)").arg(cell->rowIndex()).arg(cell->columnIndex());
    return QStringLiteral("part(role 0x%1)").arg(int(node->role()), 0, 16);
}

/// A table cell without text or picture (a tag without a creation day) reads as blank, as it shows.
bool walkShowsNothing(QAccessibleInterface* node)
{
    QAccessibleTableCellInterface* cell = node->tableCellInterface();
    auto* view = cell && cell->table() ? qobject_cast<QAbstractItemView*>(cell->table()->object()) : nullptr;
    if (!view)
        return false;
    const QModelIndex index = view->model()->index(cell->rowIndex(), cell->columnIndex(), view->rootIndex());
    return index.data(Qt::DisplayRole).toString().isEmpty() && index.data(Qt::DecorationRole).isNull();
}

/// Everything a walk of one window's tree found wrong.
class AccessibilityWalk {
public:
    explicit AccessibilityWalk(QWidget* root) { visit(QAccessible::queryAccessibleInterface(root), QString(), 0); }

    QStringList problems;
    int controls = 0; ///< elements that take focus or a press, checked

private:
    void visit(QAccessibleInterface* node, const QString& path, int depth)
    {
        if (!node || !node->isValid() || depth > 80)
            return;
        const QString here = path.isEmpty() ? walkWhereIs(node) : path + QStringLiteral(" > ") + walkWhereIs(node);
        for (QAccessible::Text kind : { QAccessible::Name, QAccessible::Description }) {
            const QString text = node->text(kind);
            if (kWalkIdentifierShape.match(text).hasMatch())
                problems << here + QStringLiteral(": reads the identifier \"") + text + u'"';
        }
        checkPlain(node, here);
        const bool shown = !node->state().invisible;
        // A sheet, titled or not, is announced by its name when it opens.
        if (depth == 0 && qobject_cast<QDialog*>(node->object()) && node->text(QAccessible::Name).trimmed().isEmpty())
            problems << here + QStringLiteral(": a sheet without a name");
        if (shown && walkTakesFocus(node) && !walkShowsNothing(node)) {
            ++controls;
            if (node->role() == QAccessible::ComboBox)
                checkLabel(node, here);
            else if (node->text(QAccessible::Name).trimmed().isEmpty())
                problems << here + QStringLiteral(": no name");
        } else if (shown && walkPressable(node)) {
            // A menu item, or a painted control that a reader presses though the keyboard does not focus it.
            ++controls;
            if (node->text(QAccessible::Name).trimmed().isEmpty())
                problems << here + QStringLiteral(": no name");
        }
        for (int i = 0; i < node->childCount(); ++i)
            visit(node->child(i), here, depth + 1);
    }

    /// Every element's words (a control's, a label's, a question's) are read
    /// as shown, without the isolates that set a member's text apart on screen.
    void checkPlain(QAccessibleInterface* node, const QString& here)
    {
        for (QAccessible::Text kind :
            { QAccessible::Name, QAccessible::Description, QAccessible::Value, QAccessible::Help }) {
            const QString text = node->text(kind);
            if (std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'\u2066' && c <= u'\u2069'; }))
                problems << here + QStringLiteral(": reads directional isolates in \"") + text + u'"';
        }
    }

    /// A pop-up picker reads its value as its name; its title comes from its label.
    void checkLabel(QAccessibleInterface* picker, const QString& here)
    {
        const auto labels = picker->relations(QAccessible::Label);
        for (const auto& [label, relation] : labels) {
            if (label && !label->text(QAccessible::Name).trimmed().isEmpty())
                return;
        }
        problems << here + QStringLiteral(": no label");
    }
};

/// What one case opened: the window to walk, and what must outlive the walk.
struct WalkScene {
    QWidget* window = nullptr;
    /// When the window is ready to walk; by default, once nothing in it is loading.
    std::function<bool()> ready;
    ReleasedLastToFirst keep; ///< released last to first, before the members above
};

struct WalkCase {
    const char* name;
    std::function<void(FeatureEnv&, WalkScene&)> open;
};

template <typename T>
T* walkKept(WalkScene& scene, T* object)
{
    scene.keep.emplace_back(std::shared_ptr<T>(object));
    return object;
}

/// Two notifications for the profile popover, three of them unseen.
class WalkNotifications : public NoNotifications {
public:
    qint64 unseenCount() const override { return 3; }
    QList<NotificationDTO> notifications() const override
    {
        NotificationDTO first;
        first.id = QStringLiteral("n1");
        first.createdOn = QStringLiteral("2026-11-20T08:30:00Z");
        NotificationDTO second = first;
        second.id = QStringLiteral("n2");
        second.isDismissed = true;
        return { first, second };
    }
    QString describe(const NotificationDTO& n) const override { return QStringLiteral("Ann changed ") + n.id; }
};

/// Twelve events over four days; the first holds two photos.
QByteArray walkEventsJson()
{
    QByteArray out = "[";
    for (int i = 0; i < 12; ++i) {
        out += (i ? "," : "")
            + QStringLiteral(R"({"id":"e%1","userId":"u%2","groupId":"g1","transactionAccountId":"a%3",)"
                             R"("forDate":"2026-11-%4","createdOn":"2026-11-%4T09:%5:00Z","subject":"Bakery %1",)"
                             R"("amount":-%6,"tags":["t1"%7]%8})")
                  .arg(i)
                  .arg(1 + i % 2)
                  .arg(1 + i % 2)
                  .arg(20 - i / 3)
                  .arg(10 + i)
                  .arg(3.5 + i)
                  .arg(i % 3 ? "" : R"(,"t2")")
                  .arg(i ? "" : R"(,"attachments":[{"id":"p1","url":"/att/p1"},{"id":"p2","url":"/att/p2"}])")
                  .toUtf8();
    }
    return out + "]";
}

/// A receipt read as two events.
const char* kWalkReading = R"({"scanId":"s9","outcome":"ok",
  "receipt":{"merchant":{"value":"Blue Bean Cafe","confidence":"high","needsReview":false},
    "date":{"value":"2026-11-18","confidence":"high","needsReview":false},
    "currency":{"code":"EUR","confidence":"high","needsReview":false,"evidence":"€"},
    "total":{"value":-7.75,"printed":-7.75,"confidence":"high","needsReview":false}},
  "events":[
    {"candidateId":"c1","subject":{"text":"Flat white","isExisting":false,"confidence":"high","needsReview":false},
     "tags":[{"tagId":"t1"}],"amount":{"value":-4.5,"printed":-4.5,"confidence":"high","needsReview":false},
     "items":[{"text":"FLAT WHITE","amount":-4.5}]},
    {"candidateId":"c2","subject":{"text":"Croissant","isExisting":false,"confidence":"high","needsReview":false},
     "tags":[{"proposal":{"name":"Pastries","iconHint":""}}],
     "amount":{"value":-3.25,"printed":-3.25,"confidence":"high","needsReview":false},
     "items":[{"text":"CROISSANT","amount":-3.25}]}],
  "warnings":[]})";

/// A saved scan's two events, edited again as a batch.
const char* kWalkBatch = R"({"scanId":"s1","groupId":"g1","currencyCode":"EUR","receiptTotal":-6,
  "events":[{"id":"e1","userId":"u1","groupId":"g1","transactionAccountId":"a1","forDate":"2026-11-04",
     "subject":"Milk","amount":-1.5,"notes":"","tags":["t1"],"isHidden":false,"receiptScanId":"s1","createdOn":"x"},
    {"id":"e2","userId":"u1","groupId":"g1","transactionAccountId":"a1","forDate":"2026-11-04","subject":"Bread",
     "amount":-4.5,"notes":"Rye","tags":["t1","t2"],"isHidden":false,"receiptScanId":"s1","createdOn":"x"}],
  "receiptAmounts":{"e1":-1.5,"e2":-4.5}})";

/// The routes every screen reads, answered with a little of everything.
void walkAnswerEverything(FeatureEnv& env)
{
    auto& routes = env.service.routes;
    routes["GET /users/u1/dashboard"] = json(200, kHomeDashboard);
    routes["GET /groups/g1/transactions/count"] = json(200, "12");
    routes["GET /groups/g1/transactions/paged"] = json(200, R"({"page":0,"size":50,"items":)" + walkEventsJson() + "}");
    for (const char* report :
        { "overview", "flow", "patterns", "partners", "income", "currencies", "tags", "events/grouped" })
        routes[QByteArray("GET /groups/g1/reporting/") + report]
            = json(200, chartsFixture(QString::fromLatin1(report), 42));
    routes["GET /groups/g1/limits"] = json(200,
        R"([{"id":"b1","createdByUserId":"u1","name":"Groceries","amountLimit":100,"triggerPercentage":80,)"
        R"("type":"monthly","scope":"group","periodStart":"2026-11-01","periodEnd":"2026-11-30",)"
        R"("currentSpending":40,"currentPercentage":40,"isTriggered":false},)"
        R"({"id":"b2","createdByUserId":"u1","name":"Trip","amountLimit":500,"triggerPercentage":80,)"
        R"("type":"fixed","scope":"individual","periodStart":"2026-11-01","periodEnd":"2026-12-31",)"
        R"("currentSpending":450,"currentPercentage":90,"isTriggered":true,"transactionAccountIds":["a1"]}])");
    routes["GET /groups/g1/subjectSuggestions"] = json(200,
        R"([{"subject":"Coffee","amount":-3.5,"transactionAccountId":"a1","tagIds":["t1"],"rating":5},)"
        R"({"subject":"Salary","amount":2000,"transactionAccountId":"a2","tagIds":[],"rating":3}])");
    routes["GET /groups/g1/invitations"] = json(200,
        R"([{"id":"i1","groupId":"g1","groupName":"Home","inviteeEmail":"dora@example.com","role":"contributor",)"
        R"("status":"pending","inviteeRegistered":false}])");
    routes["GET /notifications/count"] = json(200, R"({"count":1})");
    routes["GET /notifications/paged"] = json(200,
        R"([{"id":"n1","groupId":"g1","actorUserId":"u2","action":100,"isDismissed":false,)"
        R"("createdOn":"2026-11-20T08:30:00Z","subjectEntityId":"e1","payload":"{\"actorName\":\"Ann\",)"
        R"(\"subject\":\"Bakery 1\",\"amount\":-4.5,\"currency\":\"EUR\",\"forDate\":\"2026-11-20\"}"},)"
        R"({"id":"n2","groupId":"g1","actorUserId":"u2","action":200,"isDismissed":true,)"
        R"("createdOn":"2026-11-19T08:30:00Z","payload":"{\"actorName\":\"Ann\",\"tagName\":\"Food\"}"}])");
    routes["GET /users/me/export/groups"] = json(200,
        R"([{"id":"g1","name":"Home","role":"admin","canExport":true,"events":12},)"
        R"({"id":"g2","name":"Trip","role":"contributor","canExport":true,"events":3}])");
    for (const char* photo : { "/att/p1", "/att/p2" }) {
        CannedReply picture = json(200, filledImage(64, 48, Qt::darkGreen));
        picture.contentType = "image/png";
        routes[QByteArray("GET ") + photo] = picture;
    }
    routes["GET /groups/g1/transactions/predictions/today"] = json(200,
        R"({"eligibility":{"eligible":true,"totalEvents":90},"predictions":[)"
        R"({"subject":"Rent","expectedAmount":-800,"patternType":"monthly","accountId":"a1","currencyCode":"EUR",)"
        R"("sampleEventId":"s1"},{"subject":"Coffee","expectedAmount":-3,"patternType":"daily","sampleEventId":"s2"}]})");
    routes["PUT /users/u1/preferences"] = json(200, "");
    routes["GET /receipt-scans/s1/events"] = json(200, kWalkBatch);
    routes["POST /receipt-scans"] = json(200, kWalkReading);
}

/// The app's notification store over the service, for the screens that list notifications.
ShellEnvironment walkWithNotifications(FeatureEnv& env, WalkScene& scene)
{
    auto* service = walkKept(scene, new APINotificationsService(APIClient::shared()));
    auto* store = walkKept(scene, new NotificationsStore(*service, nullptr));
    ShellEnvironment shell = env.env();
    shell.notifications = store;
    return shell;
}

/// Whether anything in `window` is still loading.
bool walkStillLoading(QWidget* window)
{
    for (BusySpinner* spinner : window->findChildren<BusySpinner*>()) {
        if (spinner->isVisible())
            return true;
    }
    return false;
}

/// The main window on one section.
std::function<void(FeatureEnv&, WalkScene&)> walkMainWindowOn(AppSection section)
{
    return [section](FeatureEnv& env, WalkScene& scene) {
        auto* root = walkKept(scene, new RootView(walkWithNotifications(env, scene)));
        root->resize(1200, 800);
        env.navigator.setSection(section);
        scene.window = root;
    };
}

std::function<void(FeatureEnv&, WalkScene&)> walkInsightPage(bool tag)
{
    return [tag](FeatureEnv& env, WalkScene& scene) {
        auto* root = walkKept(scene, new RootView(walkWithNotifications(env, scene)));
        root->resize(1200, 800);
        env.navigator.setSection(AppSection::Charts);
        if (tag)
            env.navigator.openTagInsights(QStringLiteral("t1"));
        else
            env.navigator.openAccountInsights(QStringLiteral("a1"));
        scene.window = root;
    };
}

template <typename Make>
std::function<void(FeatureEnv&, WalkScene&)> walkSheet(Make make)
{
    return [make](FeatureEnv& env, WalkScene& scene) { scene.window = walkKept(scene, make(env)); };
}

ReportExportSheet* walkReportSheet(FeatureEnv& env, const Navigator::ExportSheet& request)
{
    return new ReportExportSheet(request, &env.session(), APIClient::shared());
}

InfoTarget walkDiscountedEvent()
{
    InfoTarget t;
    t.kind = InfoTarget::Kind::Event;
    t.id = t.title = QStringLiteral("Corner Bakery");
    t.createdOn = QStringLiteral("2026-11-20T08:30:00Z");
    t.createdByUserID = QStringLiteral("u2");
    t.tagNames = { QStringLiteral("Food") };
    t.quantity = 3;
    t.amount = -14.8;
    t.currencyCode = QStringLiteral("EUR");
    t.receiptScanId = QStringLiteral("scan1");
    t.canEditBatch = true;
    t.groupID = QStringLiteral("g1");
    t.notes = QStringLiteral("Sourdough");
    t.measures = EventMeasuresDTO { 3, 850, std::nullopt };
    t.location = GeoPointDTO { 52.52, 13.405 };
    t.discountPercent = 10;
    return t;
}

/// The events screen with one event in the inspector, and the inspector's and
/// the events' sheets as the app installs them; with `predictions` the
/// preference is on and the cards have come.
std::function<void(FeatureEnv&, WalkScene&)> walkEventsInspecting(const QString& eventID, bool predictions)
{
    return [eventID, predictions](FeatureEnv& env, WalkScene& scene) {
        if (predictions) {
            env.session().savePreferences([](UserPreferencesDTO& p) { p.predictionsEnabled = true; });
            ASSERT_TRUE(test::waitUntil([&] { return !env.session().hasPendingPreferenceSaves(); }));
        }
        auto original = std::make_shared<EventsSheets>(EventsSheets::installed());
        installAppSheets(env.session(), {});
        scene.keep.emplace_back(static_cast<void*>(nullptr), [original](void*) { EventsSheets::install(*original); });
        walkMainWindowOn(AppSection::Events)(env, scene);
        scene.window->show();
        QTableView* table = nullptr;
        int row = -1;
        ASSERT_TRUE(test::waitUntil([&] {
            table = scene.window->findChild<QTableView*>();
            for (int r = 0; table && r < table->model()->rowCount(); ++r) {
                if (table->model()->index(r, 0).data(EventsFeedModel::RowIDRole).toString() == eventID)
                    row = r;
            }
            return row >= 0;
        }));
        table->selectRow(row);
        scene.ready = [window = scene.window, predictions] {
            auto* details = window->findChild<SingleEventDetails*>();
            if (!details || !details->isVisible())
                return false;
            if (!predictions)
                return true;
            const auto photos = window->findChildren<AttachmentRow*>();
            return window->findChildren<QWidget*>(QStringLiteral("predictionCard")).size() == 2 && photos.size() == 2
                && std::all_of(photos.begin(), photos.end(), [](AttachmentRow* r) { return r->hasImage(); });
        };
    };
}

/// The receipt sheet after reading two photos: on what was read, or on to the review of its two events.
std::function<void(FeatureEnv&, WalkScene&)> walkReceiptScan(bool review)
{
    return [review](FeatureEnv& env, WalkScene& scene) {
        auto folder = std::make_shared<QTemporaryDir>();
        scene.keep.push_back(folder);
        const QString photo = folder->filePath(QStringLiteral("receipt.png"));
        QImage paper(300, 520, QImage::Format_RGB32);
        paper.fill(QColor(246, 243, 236));
        ASSERT_TRUE(paper.save(photo));
        auto* sheet = walkKept(scene,
            new ReceiptScanSheet(
                env.session(), ReceiptScanMode::scan(QStringLiteral("g1")), [](const ReceiptSaveOutcome&) {}));
        sheet->flow()->addPhotos({ QUrl::fromLocalFile(photo), QUrl::fromLocalFile(photo) });
        sheet->show();
        sheet->findChild<QPushButton*>(QStringLiteral("receipt-send"))->click();
        ASSERT_TRUE(test::waitUntil([sheet] { return sheet->pageName() == QLatin1String("summary"); }));
        if (review)
            sheet->findChild<QPushButton*>(QStringLiteral("receipt-review-next"))->click();
        scene.window = sheet;
        const QString page = review ? QStringLiteral("review") : QStringLiteral("summary");
        scene.ready = [sheet, page] { return sheet->pageName() == page && !walkStillLoading(sheet); };
    };
}

/// The Charts screen with one of its command bar's pop-ups open: `open` opens
/// it and returns the window it shows in.
std::function<void(FeatureEnv&, WalkScene&)> walkChartsPopup(std::function<QWidget*(ChartsCommandBar&)> open)
{
    return [open](FeatureEnv& env, WalkScene& scene) {
        walkMainWindowOn(AppSection::Charts)(env, scene);
        QWidget* root = scene.window;
        root->show();
        ChartsCommandBar* bar = nullptr;
        ASSERT_TRUE(test::waitUntil([&] {
            bar = root->findChild<ChartsCommandBar*>();
            return bar && bar->isVisible() && !walkStillLoading(root);
        }));
        scene.window = open(*bar);
        ASSERT_TRUE(scene.window);
        // Closed again before the main window goes.
        scene.keep.emplace_back(static_cast<void*>(nullptr), [popup = QPointer<QWidget>(scene.window)](void*) {
            if (popup)
                popup->close();
        });
    };
}

/// A pop-up over the window `host` opens: once the window is ready, `open`
/// asks for the pop-up until it shows (opening it the first time) and returns it.
std::function<void(FeatureEnv&, WalkScene&)> walkPopup(
    std::function<void(FeatureEnv&, WalkScene&)> host, std::function<QWidget*(QWidget* window)> open)
{
    return [host, open](FeatureEnv& env, WalkScene& scene) {
        host(env, scene);
        QWidget* window = scene.window;
        ASSERT_TRUE(window);
        window->show();
        const std::function<bool()> ready
            = scene.ready ? scene.ready : std::function<bool()>([window] { return !walkStillLoading(window); });
        ASSERT_TRUE(test::waitUntil(ready));
        QWidget* popup = nullptr;
        ASSERT_TRUE(test::waitUntil([&] { return (popup = open(window)) != nullptr && popup->isVisible(); }));
        scene.window = popup;
        scene.ready = {};
        // Closed again before its window goes.
        scene.keep.emplace_back(static_cast<void*>(nullptr), [shown = QPointer<QWidget>(popup)](void*) {
            if (shown)
                shown->close();
        });
    };
}

/// The converter window with the euro and the pound at hand, showing `shown`.
std::function<void(FeatureEnv&, WalkScene&)> walkConverter(QStringList shown)
{
    return [shown](FeatureEnv& env, WalkScene& scene) {
        env.answerEuroAndPound();
        test::awaitVoid(env.session().loadCurrencies());
        test::awaitVoid(env.session().loadRates());
        env.session().notePreferencesStored([shown](UserPreferencesDTO& p) { p.preferredCurrencies = shown; });
        auto* window = walkKept(scene, new ConverterView(env.env()));
        scene.window = window;
        scene.ready = [window, last = shown.last()] {
            QLineEdit* field = window->field(last);
            return field && field->isVisible();
        };
    };
}

/// The group management window; Ada is the admin, so every other member's role is a picker, and
/// Dora, invited before she registered, has a copy button beside her invitation.
void walkGroupManagement(FeatureEnv& env, WalkScene& scene)
{
    auto* window = walkKept(scene, new GroupsView(env.env()));
    window->setWindowTitle(QStringLiteral("Group Management"));
    window->resize(680, 560);
    scene.window = window;
    // Ready once the members' pickers and the pending invitation's buttons stand.
    scene.ready = [window] {
        return !walkStillLoading(window) && !window->findChildren<QComboBox*>().isEmpty()
            && window->copyButton(QStringLiteral("i1"));
    };
}

/// The shown pop-up of the events screen's filter menu `name`, opened once its options are in.
std::function<QWidget*(QWidget*)> walkFilterPopup(const char* name)
{
    return [name](QWidget* window) -> QWidget* {
        auto* menu = window->findChild<FilterMenu*>(QString::fromLatin1(name));
        if (!menu || !menu->isEnabled() || menu->options().isEmpty())
            return nullptr;
        if (!menu->popup() || !menu->popup()->isVisible())
            menu->openPopup();
        return menu->popup();
    };
}

/// A tool button's menu, shown under it.
QWidget* walkOpenMenu(QToolButton* button)
{
    if (!button || !button->menu())
        return nullptr;
    button->menu()->popup(button->mapToGlobal(QPoint(0, button->height())));
    return button->menu();
}

/// The information sheet of the account a1, whose twelve events the service lists over four days.
ItemInfoSheet* walkAccountInfo(FeatureEnv& env)
{
    env.service.routes["GET /groups/g1/reporting/accounts/a1/info"] = json(200,
        R"({"kind":"account","title":"Cash","lifetimeBalance":-12.5,"lifetimeBalanceCurrencyCode":"EUR",)"
        R"("lifetimeTotal":-44.4,"lifetimeTotalBase":-44.4,"lifetimeEventCount":12,"periodTotalBase":-14.8,)"
        R"("periodEventCount":1,"baseCurrencyCode":"EUR","measure":"outgo","dailySpend":[]})");
    InfoTarget t;
    t.kind = InfoTarget::Kind::Account;
    t.id = QStringLiteral("a1");
    t.title = QStringLiteral("Cash");
    t.createdOn = QStringLiteral("2025-03-03T09:00:00Z");
    t.createdByUserID = QStringLiteral("u1");
    return new ItemInfoSheet(t, env.env());
}

EventDTO walkTransferLeg()
{
    EventDTO e;
    e.id = QStringLiteral("c1");
    e.userId = QStringLiteral("u1");
    e.groupId = QStringLiteral("g1");
    e.transactionAccountId = QStringLiteral("a2");
    e.forDate = QStringLiteral("2026-11-04");
    e.subject = QStringLiteral("Transfer");
    e.amount = 40;
    e.notes = QStringLiteral("rent share");
    e.tags = { QStringLiteral("t1") };
    e.transferFromAccountId = QStringLiteral("a1");
    e.transferToAccountId = QStringLiteral("a2");
    return e;
}

const std::vector<WalkCase>& walkCases()
{
    static const std::vector<WalkCase> cases {
        { "Overview", walkMainWindowOn(AppSection::Overview) },
        { "Events with an event in the inspector", walkEventsInspecting(QStringLiteral("e1"), false) },
        { "Events filtered by a tag, its pill shown",
            [](FeatureEnv& env, WalkScene& scene) {
                walkMainWindowOn(AppSection::Events)(env, scene);
                QWidget* window = scene.window;
                window->show();
                EventsView* events = nullptr;
                ASSERT_TRUE(test::waitUntil([&] {
                    events = window->findChild<EventsView*>();
                    return events && events->isVisible() && !walkStillLoading(window);
                }));
                events->store().setTagFilter({ QStringLiteral("t1") });
                scene.ready = [window] {
                    auto* pill = window->findChild<FilterPill*>();
                    return pill && pill->isVisible() && !walkStillLoading(window);
                };
            } },
        { "Events with predictions on and an event with photos in the inspector",
            walkEventsInspecting(QStringLiteral("e0"), true) },
        { "Events: the question to delete an event",
            walkPopup(walkEventsInspecting(QStringLiteral("e1"), false),
                [](QWidget* window) -> QWidget* {
                    auto* events = window->findChild<EventsView*>();
                    if (!events->messageBox())
                        events->confirmDelete();
                    return events->messageBox();
                }) },
        { "Charts", walkMainWindowOn(AppSection::Charts) },
        { "Charts: custom dates", walkChartsPopup([](ChartsCommandBar& bar) {
             bar.openCustomRange();
             return bar.customRangePopup();
         }) },
        { "Charts: Jump to", walkChartsPopup([](ChartsCommandBar& bar) { return walkOpenMenu(bar.jumpButton()); }) },
        { "Charts: Export", walkChartsPopup([](ChartsCommandBar& bar) {
             return walkOpenMenu(bar.findChild<QToolButton*>(QStringLiteral("exportMenu")));
         }) },
        { "Events: the accounts filter",
            walkPopup(walkMainWindowOn(AppSection::Events), walkFilterPopup("accountsFilter")) },
        { "Events: the tags filter", walkPopup(walkMainWindowOn(AppSection::Events), walkFilterPopup("tagsFilter")) },
        { "Events: the people filter",
            walkPopup(walkMainWindowOn(AppSection::Events), walkFilterPopup("peopleFilter")) },
        { "Accounts & Tags", walkMainWindowOn(AppSection::Inventory) },
        { "Budgets", walkMainWindowOn(AppSection::Limits) },
        { "Notifications",
            [](FeatureEnv& env, WalkScene& scene) {
                walkMainWindowOn(AppSection::Notifications)(env, scene);
                scene.ready = [window = scene.window] {
                    auto* view = window->findChild<NotificationsView*>();
                    return view && view->list()->isVisible() && view->list()->model()->rowCount() >= 2;
                };
            } },
        { "Tag insights", walkInsightPage(true) },
        { "Account insights", walkInsightPage(false) },
        { "Group Management window, as an admin", walkGroupManagement },
        { "Group Management: the question to remove a member",
            walkPopup(walkGroupManagement,
                [](QWidget* window) -> QWidget* {
                    auto* groups = static_cast<GroupsView*>(window);
                    if (!groups->confirmation())
                        groups->removeButton(QStringLiteral("m2"))->click();
                    return groups->confirmation();
                }) },
        { "Currency Converter window", walkConverter({ QStringLiteral("EUR"), QStringLiteral("GBP") }) },
        { "Currency Converter: the add picker",
            walkPopup(walkConverter({ QStringLiteral("EUR") }), addCurrencyPicker) },
        { "tray panel",
            [](FeatureEnv& env, WalkScene& scene) {
                auto* store = walkKept(scene, new MenuBarStore(APIClient::shared()));
                scene.window = walkKept(scene, new MenuBarPanel(env.env(), *store, APIClient::shared()));
            } },
        { "profile popover",
            [](FeatureEnv& env, WalkScene& scene) {
                ShellEnvironment shell = env.env();
                shell.notifications = walkKept(scene, new WalkNotifications);
                scene.window = walkKept(scene, new ProfilePopover(shell));
            } },
        { "event editor", walkSheet([](FeatureEnv& env) {
             QSettings().setValue(EventEditorView::detailsOpenKey, true);
             return new EventEditorView(
                 env.session(), EventEditorTarget::create(QStringLiteral("g1"), QStringLiteral("a1")), {});
         }) },
        { "event editor: the tag field's results",
            [](FeatureEnv& env, WalkScene& scene) {
                auto* editor = walkKept(scene,
                    new EventEditorView(
                        env.session(), EventEditorTarget::create(QStringLiteral("g1"), QStringLiteral("a1")), {}));
                scene.window = editor;
                editor->show();
                editor->activateWindow();
                ASSERT_TRUE(test::waitUntil([editor] { return QApplication::activeWindow() == editor; }));
                auto* tags = editor->findChild<TagField*>();
                ASSERT_TRUE(tags);
                // Typed into the search: matches, and the offer to create one.
                tags->searchField()->setFocus(Qt::TabFocusReason);
                tags->searchField()->setText(QStringLiteral("o"));
                scene.ready = [tags] { return tags->resultsShown() && !tags->resultRows().isEmpty(); };
            } },
        { "transfer editor", walkSheet([](FeatureEnv& env) {
             return new TransferEditorView(
                 env.session(), TransferEditorTarget::create(QStringLiteral("g1")), std::nullopt, {});
         }) },
        { "transfer editor on a saved transfer", walkSheet([](FeatureEnv& env) {
             return new TransferEditorView(
                 env.session(), TransferEditorTarget::edit(walkTransferLeg()), std::nullopt, {});
         }) },
        { "calendar",
            [](FeatureEnv&, WalkScene& scene) {
                auto* replies = walkKept(scene, new PendingReplies<CalendarDTO>());
                CalendarDTO month;
                month.view = QStringLiteral("month");
                month.year = 2026;
                month.month = 11;
                month.cells = { { QStringLiteral("2026-11-03"), 0, 42.5, -42.5, 2, false } };
                replies->answerAll(month);
                auto* store = new CalendarStore(QStringLiteral("g1"), QStringLiteral("2026-11-15"), replies->fetch());
                scene.window = walkKept(scene,
                    new CalendarSheet(
                        store, [](const QString&) {}, [] {}));
            } },
        { "events report", walkSheet([](FeatureEnv& env) {
             return walkReportSheet(env, Navigator::ExportSheet::of(Navigator::ExportSheet::Kind::Events));
         }) },
        { "insights report", walkSheet([](FeatureEnv& env) {
             return walkReportSheet(env, Navigator::ExportSheet::of(Navigator::ExportSheet::Kind::Insights));
         }) },
        { "tag report", walkSheet([](FeatureEnv& env) {
             return walkReportSheet(env, Navigator::ExportSheet::tag(QStringLiteral("t1"), QStringLiteral("Food")));
         }) },
        { "data export", walkSheet([](FeatureEnv&) { return new DataExportSheet(APIClient::shared()); }) },
        { "item information", walkSheet([](FeatureEnv& env) {
             env.service.routes["GET /groups/g1/reporting/events/info"] = json(200,
                 R"({"kind":"event","title":"Corner Bakery","lifetimeTotal":-44.4,"lifetimeTotalBase":-44.4,)"
                 R"("lifetimeEventCount":3,"periodTotalBase":-14.8,"periodEventCount":1,"baseCurrencyCode":"EUR",)"
                 R"("measure":"outgo","dailySpend":[{"date":"2026-11-20","amount":14.8}]})");
             return new ItemInfoSheet(walkDiscountedEvent(), env.env());
         }) },
        { "item information of an account, its events under their days", walkSheet(walkAccountInfo) },
        { "search",
            [](FeatureEnv& env, WalkScene& scene) {
                auto* service = walkKept(scene, new FakeSearchService);
                service->pages.insert(QStringLiteral("g1/food#0"), searchEvents(QStringLiteral("s"), 3));
                auto source = std::make_shared<FakeSearchSource>(*service);
                env.search.setSource(source);
                env.search.setDelay(env.clock.delay());
                env.search.setSession(&env.bridge);
                env.search.configure(QStringLiteral("g1"), false);
                auto* view = walkKept(scene, new GlobalSearchView(env.env(), QSize(1100, 760), nullptr, source));
                view->show();
                view->field()->setText(QStringLiteral("food"));
                env.clock.advance(SearchModel::kPause);
                scene.window = view;
                scene.ready = [view] { return view->findChildren<SuggestionRowButton*>().size() >= 4; };
            } },
        { "receipt scan", walkSheet([](FeatureEnv& env) {
             return new ReceiptScanSheet(
                 env.session(), ReceiptScanMode::scan(QStringLiteral("g1")), [](const ReceiptSaveOutcome&) {});
         }) },
        { "receipt scan: what was read", walkReceiptScan(false) },
        { "receipt scan: two events to review", walkReceiptScan(true) },
        { "receipt batch: two events to review",
            [](FeatureEnv& env, WalkScene& scene) {
                auto* sheet = walkKept(scene,
                    new ReceiptScanSheet(env.session(),
                        ReceiptScanMode::batch(QStringLiteral("s1"), QStringLiteral("g1")),
                        [](const ReceiptSaveOutcome&) {}));
                scene.window = sheet;
                scene.ready = [sheet] { return sheet->reviewForm() && !walkStillLoading(sheet); };
            } },
        { "receipt scan: the terms to agree to first",
            walkSheet([](FeatureEnv& env) { return new ReceiptScanTermsSheet(env.session(), [] {}); }) },
        { "photo viewer", walkSheet([](FeatureEnv&) {
             // Larger than the window: the arrows have a photo to scroll.
             QImage photo(1800, 1400, QImage::Format_RGB32);
             photo.fill(QColor(0xC8, 0x8A, 0x4B));
             return new PhotoViewer(photo, QStringLiteral("Receipt"));
         }) },
        { "support", walkSheet([](FeatureEnv& env) { return new SupportSheet(&env.session(), APIClient::shared()); }) },
        { "tag editor",
            walkSheet([](FeatureEnv& env) { return new TagEditor(TagEditorTarget::create(), &env.session()); }) },
        { "account editor", walkSheet([](FeatureEnv& env) {
             return new AccountEditor(AccountEditorTarget::edit(env.session().accounts().first()), &env.session());
         }) },
        { "account delete", walkSheet([](FeatureEnv& env) {
             env.service.routes["GET /groups/g1/transactionAccounts/a1/deletePreCheck"] = json(200,
                 R"({"eventCount":12,"foreignEventCount":3,"requiresAdmin":false,"hasEvents":true,)"
                 R"("isLastActiveAccount":false})");
             return new AccountDeleteFlow(env.session().accounts().first(), &env.session());
         }) },
        { "tag delete", walkSheet([](FeatureEnv& env) {
             // Events that carry only this tag: the sheet offers to re-tag them or delete them with it.
             const TagDTO tag = env.session().tags().first();
             env.service.routes["GET /groups/g1/tags/" + tag.id.toUtf8() + "/deletePreCheck"]
                 = json(200, R"({"orphanedEventCount":4,"hasOrphanedEvents":true})");
             return new TagDeleteFlow(tag, &env.session());
         }) },
        { "tag icon picker", walkSheet([](FeatureEnv&) { return new TagIconPicker(QStringLiteral("groceries")); }) },
        { "budget editor", walkSheet([](FeatureEnv& env) {
             return new LimitEditor(LimitEditor::Target::create(), env.session(), [] {});
         }) },
        { "invite", walkSheet([](FeatureEnv& env) { return new InviteSheet(env.session(), [] {}); }) },
        { "create group", walkSheet([](FeatureEnv& env) { return new CreateGroupSheet(env.session()); }) },
        { "rename group", walkSheet([](FeatureEnv& env) { return new RenameSheet(env.session()); }) },
        { "settings: general", walkSheet([](FeatureEnv& env) {
             // In its page of the settings window, as the app shows it: scrolled, each row its whole height.
             QScrollArea* page = (new GeneralPane(env.session(), env.env()))->scrolling(nullptr);
             page->setWindowTitle(QStringLiteral("Settings"));
             page->resize(464, 340);
             return page;
         }) },
        { "settings: the base currency's pop-up",
            walkPopup(walkSheet(generalPaneWithCurrencies), baseCurrencyPopover) },
        { "settings: notifications",
            [](FeatureEnv& env, WalkScene& scene) {
                // Without a notification centre the permission keeps its spinner; the switches load.
                auto* pane = walkKept(scene, new NotificationsPane(env.session(), nullptr));
                scene.window = pane;
                scene.ready = [pane] { return pane->switchesSection()->isVisible(); };
            } },
        { "settings: account",
            walkSheet([](FeatureEnv& env) { return new AccountPane(env.session(), APIClient::shared()); }) },
        { "set-up", walkSheet([](FeatureEnv& env) { return new SetupView(env.session(), APIClient::shared()); }) },
        { "set-up, resumed at the tags",
            [](FeatureEnv& env, WalkScene& scene) {
                env.session().setSetupProgress(InitialSetupProgressDTO { true, false, false });
                auto* view = walkKept(scene, new SetupView(env.session(), APIClient::shared()));
                scene.window = view;
                // The group's tags stand as chips, each with its remove button.
                scene.ready = [view] {
                    return view->currentPage() == view->resumePage() && !walkStillLoading(view)
                        && view->resumePage()->findChildren<QToolButton*>().size() >= 2;
                };
            } },
        { "sign-in",
            [](FeatureEnv&, WalkScene& scene) {
                auto* session = walkKept(scene, new StubShellSession);
                scene.window = walkKept(scene, new LoginView(session));
            } },
        { "terms",
            [](FeatureEnv&, WalkScene& scene) {
                auto* session = walkKept(scene, new StubShellSession);
                scene.window = walkKept(scene, new TermsView(session));
            } },
    };
    return cases;
}

/// Opens the case's window as the app shows it, every request answered, and
/// waits until it is ready to walk.
bool openWalkScene(const WalkCase& c, FeatureEnv& env, WalkScene& scene)
{
    walkAnswerEverything(env);
    c.open(env, scene);
    if (!scene.window)
        return false;
    scene.window->show();
    if (!scene.ready)
        scene.ready = [&scene] { return !walkStillLoading(scene.window); };
    return test::waitUntil(scene.ready);
}

/// Opens each case's window in turn as the app shows it, ready to walk, and
/// hands it to `check`; hides it after.
void forEveryWalkScene(const std::function<void(const WalkCase&, WalkScene&)>& check)
{
    for (const WalkCase& c : walkCases()) {
        SCOPED_TRACE(c.name);
        FeatureEnv env;
        WalkScene scene;
        if (!openWalkScene(c, env, scene)) {
            ADD_FAILURE() << "the window did not become ready";
            continue;
        }
        QApplication::processEvents();
        check(c, scene);
        scene.window->hide();
    }
}

} // namespace

TEST(AccessibilityWalk, EveryFocusableControlIsNamedAndNoIdentifierIsRead)
{
    forEveryWalkScene([](const WalkCase&, WalkScene& scene) {
        AccessibilityWalk walk(scene.window);
        EXPECT_GT(walk.controls, 0);
        EXPECT_TRUE(walk.problems.isEmpty()) << walk.problems.join(u'\n').toStdString();
    });
}

namespace {

/// What a reader hears of each amount shown in `window`'s tree, as "label:
/// figure" lines; every amount without its label's words before its figure,
/// as problems. An amount alone in a group named by its caption (an event's
/// "Amount" card) is heard by the group's name as its label.
void walkAmounts(
    QAccessibleInterface* node, QStringList& read, QStringList& problems, const QString& group = {}, int depth = 0)
{
    if (!node || !node->isValid() || depth > 80 || node->state().invisible)
        return;
    if (auto* amount = qobject_cast<AmountButton*>(node->object())) {
        QString name = node->text(QAccessible::Name);
        const QString figure = spokenText(amount->text()).trimmed();
        if (name == figure && !group.isEmpty())
            name = group + QStringLiteral(": ") + figure;
        const QString label
            = name.endsWith(QStringLiteral(": ") + figure) ? name.left(name.size() - figure.size() - 2) : QString();
        read << name;
        if (label.trimmed().isEmpty())
            problems << QStringLiteral("%1 reads \"%2\", no label before its figure \"%3\"")
                            .arg(amount->objectName(), name, figure);
        // Its help stays its description.
        if (!amount->toolTip().isEmpty() && node->text(QAccessible::Description) != amount->toolTip())
            problems << QStringLiteral("\"%1\" is described as \"%2\"").arg(name, node->text(QAccessible::Description));
    }
    // A group holding an amount and nothing else a reader meets names it.
    QString named;
    if (node->role() == QAccessible::Grouping) {
        QList<QAccessibleInterface*> shown;
        for (int i = 0; i < node->childCount(); ++i) {
            if (QAccessibleInterface* child = node->child(i); child && !child->state().invisible)
                shown << child;
        }
        if (shown.size() == 1 && qobject_cast<AmountButton*>(shown.first()->object()))
            named = node->text(QAccessible::Name);
    }
    for (int i = 0; i < node->childCount(); ++i)
        walkAmounts(node->child(i), read, problems, named, depth + 1);
}

} // namespace

TEST(AccessibilityWalk, EveryFieldsClearButtonIsReadByWhatItDoesOnceItShows)
{
    // A field that offers to clear itself shows its button once it holds a
    // text: a button a reader reaches, named "Clear", pressed as a click.
    QStringList screens;
    forEveryWalkScene([&screens](const WalkCase& c, WalkScene& scene) {
        for (QLineEdit* field : scene.window->findChildren<QLineEdit*>()) {
            if (!field->isVisible() || !field->isClearButtonEnabled() || field->isReadOnly())
                continue;
            field->setText(QStringLiteral("x"));
            QApplication::processEvents();
            // The button Qt shows for the field's own clear action.
            QToolButton* clear = nullptr;
            if (auto* action = field->findChild<QAction*>(QStringLiteral("_q_qlineeditclearaction"))) {
                for (QObject* shown : action->associatedObjects()) {
                    if (auto* button = qobject_cast<QToolButton*>(shown); button && button->isVisible())
                        clear = button;
                }
            }
            QAccessibleInterface* read = QAccessible::queryAccessibleInterface(clear);
            ASSERT_TRUE(read);
            EXPECT_EQ(read->text(QAccessible::Name), QStringLiteral("Clear")) << field->objectName().toStdString();
            EXPECT_EQ(read->role(), QAccessible::Button);
            ASSERT_TRUE(read->actionInterface());
            read->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            EXPECT_TRUE(field->text().isEmpty()) << "pressed, it clears the field";
            screens << QString::fromLatin1(c.name);
        }
    });
    // The window's search field, the currency pickers', the icon picker's and the event list's.
    for (const char* screen :
        { "Overview", "Currency Converter: the add picker", "settings: the base currency's pop-up", "tag icon picker",
            "item information of an account, its events under their days" })
        EXPECT_TRUE(screens.contains(QLatin1String(screen))) << screen << " in " << screens.join(u',').toStdString();
}

TEST(AccessibilityWalk, EveryAmountOnEveryScreenIsReadWithItsLabel)
{
    // Screens whose amounts stand under or beside labels a reader must hear:
    // the label's own words, before the figure.
    const QHash<QString, QStringList> expected {
        { QStringLiteral("Events with an event in the inspector"), { QStringLiteral("Amount") } },
        { QStringLiteral("calendar"),
            { QStringLiteral("Income"), QStringLiteral("Spending"), QStringLiteral("Balance") } },
        { QStringLiteral("tray panel"), { QStringLiteral("Today") } },
        { QStringLiteral("Account insights"), { QStringLiteral("Lifetime balance") } },
        { QStringLiteral("item information"), { QStringLiteral("Amount"), QStringLiteral("Total") } },
    };
    int amounts = 0;
    QStringList screensWithAmounts;
    forEveryWalkScene([&](const WalkCase& c, WalkScene& scene) {
        QStringList read;
        QStringList problems;
        walkAmounts(QAccessible::queryAccessibleInterface(scene.window), read, problems);
        amounts += int(read.size());
        if (!read.isEmpty())
            screensWithAmounts << QString::fromLatin1(c.name);
        EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
        for (const QString& label : expected.value(QString::fromLatin1(c.name))) {
            EXPECT_TRUE(std::any_of(read.begin(), read.end(),
                [&](const QString& name) { return name.startsWith(label + QStringLiteral(": ")); }))
                << "no amount read as " << label.toStdString() << ": " << read.join(QStringLiteral("; ")).toStdString();
        }
    });
    // The walk met amounts on the screens that show them.
    EXPECT_GT(amounts, 20);
    for (const char* screen : { "Overview", "Charts", "Budgets", "Tag insights" })
        EXPECT_TRUE(screensWithAmounts.contains(QLatin1String(screen))) << screen;
}

namespace {

/// The most stops a window's Tab chain may hold before the pass gives up on
/// it coming round: far more than any screen has.
constexpr int kTabMostStops = 400;

QString tabWhereIs(const QWidget* widget)
{
    QString where = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        where += u'#' + widget->objectName();
    if (QAccessibleInterface* read = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(widget))) {
        if (const QString name = read->text(QAccessible::Name); !name.isEmpty())
            where += QStringLiteral(" \"") + name + u'"';
    }
    return where;
}

/// The part of `widget` its window shows, in its own coordinates: its
/// rectangle cut by each widget it lies in. Whether it could show whole
/// there is told in `fits`.
QRect tabShownPart(const QWidget* widget, bool* fits)
{
    QRect shown = widget->rect();
    *fits = true;
    for (const QWidget* inner = widget; !inner->isWindow(); inner = inner->parentWidget()) {
        const QWidget* outer = inner->parentWidget();
        shown &= QRect(widget->mapFrom(outer, QPoint(0, 0)), outer->size());
        *fits = *fits && widget->width() <= outer->width() && widget->height() <= outer->height();
    }
    return shown;
}

/// The stops Tab goes round in the active `window`, from the one it has
/// first in screen order; empty, with the problem told, when it never comes round.
QList<QWidget*> tabRound(QWidget* window, QStringList& problems)
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->window() != window) {
        QTest::keyClick(window, Qt::Key_Tab);
        focus = QApplication::focusWidget();
    }
    if (!focus || focus->window() != window) {
        problems << QStringLiteral("Tab gives no control the keyboard");
        return {};
    }
    const bool alone = FocusOrder::stops(window).size() <= 1;
    QList<QWidget*> seen { focus };
    for (int i = 0; i < kTabMostStops; ++i) {
        QTest::keyClick(focus, Qt::Key_Tab);
        QWidget* next = QApplication::focusWidget();
        if (!next || next->window() != window) {
            problems << QStringLiteral("Tab leaves the window from ") + tabWhereIs(focus);
            return {};
        }
        // A control with parts of its own (a date's day, month and year) goes through them first.
        if (next == focus && !alone)
            continue;
        if (const qsizetype at = seen.indexOf(next); at >= 0) {
            QList<QWidget*> round = seen.mid(at);
            // From the first stop on screen.
            const QList<QWidget*> onScreen = FocusOrder::stops(window);
            if (!onScreen.isEmpty() && round.contains(onScreen.first()))
                std::rotate(round.begin(), round.begin() + round.indexOf(onScreen.first()), round.end());
            return round;
        }
        seen << next;
        focus = next;
    }
    problems << QStringLiteral("Tab never comes round, or stays on ") + tabWhereIs(focus);
    return {};
}

/// The least contrast between a pixel of a focus look and the same pixel
/// without it: what the web's guidelines ask of a focus indicator.
constexpr double kFocusLookContrast = 3.0;

/// What a stop's picture shows of the keyboard's arrival, within `area`: the
/// pixels it changes by at least `kFocusLookContrast` and the box they take.
struct FocusLookChange {
    int strong = 0;
    QRect box;

    /// Whether it is more than a caret: an outline along the box's edges
    /// (round corners may cut a pixel or two from it) or an area filling it,
    /// at least a few pixels across either way. A caret, a line under a
    /// text, a shade too faint to tell are not.
    bool holds() const
    {
        constexpr int kLeastSide = 4;
        if (box.width() < kLeastSide || box.height() < kLeastSide)
            return false;
        const int outline = 2 * (box.width() + box.height()) - 4;
        return 4 * strong >= 3 * outline;
    }
};

FocusLookChange focusLookChange(const QImage& before, const QImage& after, const QRect& area)
{
    FocusLookChange change;
    const QRect inside = area.intersected(after.rect()).intersected(before.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb was = before.pixel(x, y);
            const QRgb is = after.pixel(x, y);
            if (was == is || ColorContrast::ratio(QColor(was), QColor(is)) < kFocusLookContrast)
                continue;
            ++change.strong;
            change.box |= QRect(x, y, 1, 1);
        }
    }
    return change;
}

/// Moves the keyboard from the control that has it with `key` and checks
/// that it lands on `stop`, which shows whole in its window and shows that it
/// has the keyboard: the pixels its arrival changes form more than a caret
/// and differ from what they were by at least 3:1.
bool tabOnto(QWidget* stop, Qt::Key key, QStringList& problems)
{
    const QString where = tabWhereIs(stop);
    // As between a user's keys: the layouts the last one set off stand.
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QImage before = stop->grab().toImage();
    QWidget* from = QApplication::focusWidget();
    if (from == stop) {
        // Its window's only stop: the keyboard comes to it from nowhere.
        from->clearFocus();
        from = stop->window();
    }
    QTest::keyClick(from, key);
    // Out of a control with parts of its own once it has gone through them.
    for (int i = 0; i < kTabMostStops && from != stop && QApplication::focusWidget() == from; ++i)
        QTest::keyClick(from, key);
    if (QApplication::focusWidget() != stop) {
        problems << QStringLiteral("%1 goes to %2, not to %3 as before")
                        .arg(key == Qt::Key_Tab ? QStringLiteral("Tab") : QStringLiteral("Shift+Tab"),
                            QApplication::focusWidget() ? tabWhereIs(QApplication::focusWidget())
                                                        : QStringLiteral("nothing"),
                            where);
        return false;
    }
    bool fits = true;
    const QRect shown = tabShownPart(stop, &fits);
    if (!stop->isVisible() || shown.isEmpty()) {
        problems << where + QStringLiteral(": has the keyboard but is not shown");
        return true;
    }
    if (fits && shown != stop->rect())
        problems << where
                + QStringLiteral(": has the keyboard but shows only in part, at %1,%2 %3x%4 of %5x%6")
                      .arg(shown.x())
                      .arg(shown.y())
                      .arg(shown.width())
                      .arg(shown.height())
                      .arg(stop->width())
                      .arg(stop->height());
    const QRect inWindow(stop->mapTo(stop->window(), QPoint(0, 0)), stop->size());
    if (fits && !stop->window()->rect().contains(inWindow))
        problems << where + QStringLiteral(": stands outside its window");
    // What the keyboard's arrival draws shows in the part on screen.
    QImage after = stop->grab().toImage();
    const auto changed = [&] {
        if (after.size() != before.size())
            return true;
        const qreal scale = after.devicePixelRatio();
        const QRect area(shown.topLeft() * scale, shown.size() * scale);
        return test::differences(before, after, area).inside;
    };
    if (!changed()) {
        // A picture held back a moment is waited for: a page holding its
        // paints while it settles, a look that eases in.
        (void)test::waitUntil([&] {
            after = stop->grab().toImage();
            return changed();
        });
    }
    if (!changed()) {
        problems << where + QStringLiteral(": looks the same with the keyboard as without");
        return true;
    }
    const qreal scale = after.devicePixelRatio();
    const FocusLookChange look = focusLookChange(before, after, QRect(shown.topLeft() * scale, shown.size() * scale));
    if (!look.holds())
        problems << where
                + QStringLiteral(": its focus look is too faint or too small to see: %1 pixels changed by 3:1 or "
                                 "more, in a box of %2x%3")
                      .arg(look.strong)
                      .arg(look.box.width())
                      .arg(look.box.height());
    return true;
}

/// Walks Tab from the first stop of the active `window` to the last, and
/// Shift+Tab back, checking every stop on the way.
QStringList tabPass(QWidget* window)
{
    QStringList problems;
    const QList<QWidget*> round = tabRound(window, problems);
    if (round.isEmpty())
        return problems;
    // On to the last stop, from which Tab goes to the first.
    for (int i = 0; i < kTabMostStops && round.size() > 1 && QApplication::focusWidget() != round.last(); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    for (QWidget* stop : round) {
        if (!tabOnto(stop, Qt::Key_Tab, problems))
            return problems;
    }
    for (qsizetype i = round.size() - 2; i >= -1; --i) {
        if (!tabOnto(round[(i + round.size()) % round.size()], Qt::Key_Backtab, problems))
            return problems;
    }
    return problems;
}

/// Walks Tab down a menu's items and Shift+Tab back up, as the menu moves
/// over them: each item the keyboard comes to shows it as a stop does.
QStringList tabPassOverMenu(QMenu* menu)
{
    QStringList problems;
    const QList<QAction*> actions = menu->actions();
    const auto items = std::count_if(actions.begin(), actions.end(),
        [](const QAction* a) { return a->isVisible() && a->isEnabled() && !a->isSeparator(); });
    for (const Qt::Key key : { Qt::Key_Tab, Qt::Key_Backtab }) {
        for (qsizetype i = 0; i < items; ++i) {
            const QImage before = menu->grab().toImage();
            QTest::keyClick(menu, key);
            const QAction* active = menu->activeAction();
            if (!active) {
                problems << QStringLiteral("Tab leaves the menu's items");
                return problems;
            }
            const QImage after = menu->grab().toImage();
            const qreal scale = after.devicePixelRatio();
            const QRect item = menu->actionGeometry(const_cast<QAction*>(active));
            if (after == before)
                problems << active->text() + QStringLiteral(": looks the same with the keyboard as without");
            else if (!focusLookChange(before, after, QRect(item.topLeft() * scale, item.size() * scale)).holds())
                problems << active->text() + QStringLiteral(": its focus look is too faint or too small to see");
        }
    }
    return problems;
}

/// Brings `window` to the front, its keyboard its own: a pop-up as the
/// active pop-up, any other window as the active window.
bool tabFront(QWidget* window)
{
    if (window->windowType() == Qt::Popup)
        return test::waitUntil([window] { return QApplication::activePopupWidget() == window; });
    return bringToFront(window);
}

} // namespace

namespace {

/// One screen of the walk's cases in one appearance: twice its place among
/// them, one more in the dark.
class AccessibilityTabPass : public ::testing::TestWithParam<std::size_t> { };

const WalkCase& tabPassCase(std::size_t param)
{
    return walkCases().at(param / 2);
}

Appearance tabPassAppearance(std::size_t param)
{
    return param % 2 == 0 ? Appearance::Light : Appearance::Dark;
}

} // namespace

TEST_P(AccessibilityTabPass, TabGoesFromTheFirstStopToTheLastAndBackAndEachStopShowsItHasTheKeyboard)
{
    const WalkCase& c = tabPassCase(GetParam());
    SCOPED_TRACE(c.name);
    // In the app's look, in each appearance: a focus look holds in both.
    Screenshots look;
    Screenshots::useAppLook();
    Screenshots::use(tabPassAppearance(GetParam()));
    FocusOrder::install(); // as the app's screens have it
    FeatureEnv env;
    WalkScene scene;
    ASSERT_TRUE(openWalkScene(c, env, scene));
    ASSERT_TRUE(tabFront(scene.window));
    QApplication::processEvents();

    // A menu's items are no widgets: the keyboard moves over them by the menu's own rules.
    auto* menu = qobject_cast<QMenu*>(scene.window);
    const QStringList problems = menu ? tabPassOverMenu(menu) : tabPass(scene.window);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    scene.window->hide();
}

namespace {

/// A case's name as a test's: its words run together, each capitalised, then its appearance.
std::string tabPassName(const ::testing::TestParamInfo<std::size_t>& info)
{
    std::string name;
    bool capital = true;
    const std::string words = std::string(tabPassCase(info.param).name)
        + (tabPassAppearance(info.param) == Appearance::Light ? " in light" : " in dark");
    for (const char* c = words.c_str(); *c; ++c) {
        if (!std::isalnum(static_cast<unsigned char>(*c))) {
            capital = true;
            continue;
        }
        name += capital ? char(std::toupper(static_cast<unsigned char>(*c))) : *c;
        capital = false;
    }
    return name;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(
    EveryScreen, AccessibilityTabPass, ::testing::Range<std::size_t>(0, 2 * walkCases().size()), tabPassName);

namespace {

/// A stop that shows the keyboard only by a shade 20/255 darker than its ground.
class FaintlyShadedStop : public QWidget {
public:
    explicit FaintlyShadedStop(QWidget* parent)
        : QWidget(parent)
    {
        setFocusPolicy(Qt::StrongFocus);
        setFixedSize(200, 28);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QColor ground(0xF0, 0xF0, 0xF0);
        if (hasFocus())
            ground = QColor(0xF0 - 20, 0xF0 - 20, 0xF0 - 20);
        painter.fillRect(rect(), ground);
    }
};

} // namespace

TEST(AccessibilityWalk, TheTabPassNamesEveryStopWhoseFocusLookIsOnlyACaretOrTooFaint)
{
    Screenshots look;
    Screenshots::useAppLook();
    FocusOrder::install(); // as the app's screens have it
    for (const Appearance appearance : kLightAndDark) {
        SCOPED_TRACE(Screenshots::use(appearance).toStdString());
        QWidget window;
        window.setWindowTitle(QStringLiteral("Focus looks"));
        auto* column = new QVBoxLayout(&window);
        auto* caretOnly = new QLineEdit(&window);
        caretOnly->setObjectName(QStringLiteral("caretOnly"));
        caretOnly->setAccessibleName(QStringLiteral("Subject"));
        caretOnly->setFrame(false);
        column->addWidget(caretOnly);
        auto* faint = new FaintlyShadedStop(&window);
        faint->setObjectName(QStringLiteral("faintRow"));
        faint->setAccessibleName(QStringLiteral("Groceries"));
        column->addWidget(faint);
        auto* ringed = new PlainButton(QIcon(), QStringLiteral("Continue"), &window);
        ringed->setObjectName(QStringLiteral("ringed"));
        ringed->setPadding(QMargins(8, 4, 8, 4));
        column->addWidget(ringed);
        window.show();
        ASSERT_TRUE(bringToFront(&window));

        const QStringList problems = tabPass(&window);
        QStringList named;
        for (const char* stop : { "caretOnly", "faintRow", "ringed" }) {
            const QString mark = u'#' + QLatin1String(stop) + u' ';
            if (std::any_of(problems.begin(), problems.end(), [&](const QString& p) { return p.contains(mark); }))
                named << QLatin1String(stop);
        }
        EXPECT_EQ(named, QStringList({ QStringLiteral("caretOnly"), QStringLiteral("faintRow") }))
            << problems.join(u'\n').toStdString();
        // Each is named for what its look lacks, on the way down and on the way back.
        EXPECT_EQ(problems.size(), 4) << problems.join(u'\n').toStdString();
        for (const QString& problem : problems)
            EXPECT_TRUE(problem.contains(QLatin1String("too faint or too small"))) << problem.toStdString();
    }
}

TEST(AccessibilityWalk, ControlsWhoseFocusLookOnceFellShortRingItInLightAndDark)
{
    struct Shot {
        const char* screen; ///< the walk's case
        const char* file;
        std::function<QWidget*(QWidget*)> control; ///< in its window
    };
    const auto named = [](const char* name) {
        return [name](QWidget* window) -> QWidget* {
            for (QWidget* found : window->findChildren<QWidget*>(QString::fromLatin1(name))) {
                if (found->isVisible())
                    return found;
            }
            return nullptr;
        };
    };
    const auto inEditor = [](QWidget* (*control)(EventEditorView&)) {
        return [control](QWidget* window) { return control(*static_cast<EventEditorView*>(window)); };
    };
    const Shot shots[] {
        { "Events filtered by a tag, its pill shown", "focus-filter-pill", named("pill") },
        { "Currency Converter: the add picker", "focus-converter-add-row", named("pick-GBP") },
        { "Events with an event in the inspector", "focus-inspector-tag", named("tagButton") },
        { "receipt scan: what was read", "focus-receipt-photo", named("receipt-photo-1") },
        // Once a caret, a shade or an outline too faint to tell.
        { "event editor", "focus-notes", [](QWidget* window) -> QWidget* { return window->findChild<NotesEdit*>(); } },
        { "event editor", "focus-field",
            inEditor([](EventEditorView& editor) -> QWidget* { return editor.subjectField(); }) },
        { "event editor", "focus-picker",
            inEditor([](EventEditorView& editor) -> QWidget* { return editor.accountPicker(); }) },
        { "event editor", "focus-bordered-button",
            inEditor([](EventEditorView& editor) -> QWidget* { return editor.cancelButton(); }) },
        { "Overview", "focus-sidebar", named("sidebar") },
        { "Overview", "focus-account-row", named("accountRow") },
        // Panes that took the keyboard and drew nothing.
        { "photo viewer", "focus-photo-pane", named("photo-viewer-photo") },
        { "receipt scan: the terms to agree to first", "focus-terms-pane", named("receipt-terms-text") },
    };
    Screenshots screenshots;
    ASSERT_TRUE(screenshots.prepare());
    FocusOrder::install(); // as the app's screens have it
    for (const Appearance appearance : kLightAndDark) {
        const QString suffix = Screenshots::use(appearance);
        for (const Shot& shot : shots) {
            SCOPED_TRACE(shot.file);
            const auto c = std::find_if(walkCases().begin(), walkCases().end(),
                [&shot](const WalkCase& w) { return QLatin1String(w.name) == QLatin1String(shot.screen); });
            ASSERT_NE(c, walkCases().end());
            FeatureEnv env;
            WalkScene scene;
            ASSERT_TRUE(openWalkScene(*c, env, scene));
            ASSERT_TRUE(tabFront(scene.window));
            QWidget* control = shot.control(scene.window);
            ASSERT_TRUE(control);
            // Brought there by Tab, even when the window opened with the keyboard on it.
            for (int i = 0; i < kTabMostStops && (i == 0 || QApplication::focusWidget() != control); ++i)
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : scene.window, Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), control);
            const QRect around = QRect(control->mapTo(scene.window, QPoint(0, 0)), control->size())
                                     .adjusted(-40, -24, 40, 24)
                                     .intersected(scene.window->rect());
            EXPECT_TRUE(scene.window->grab(around).save(
                screenshots.dir().filePath(QStringLiteral("%1-%2.png").arg(QLatin1String(shot.file), suffix))));
            scene.window->hide();
        }
    }
    Screenshots::use(Appearance::Light);
}

TEST(AccessibilityWalk, AContextMenuFromTheKeyboardReadsAsFocusedOnItsFirstItem)
{
    forEveryKeyboardMenu([](KeyboardMenuScene& scene, QWidget*, QMenu* menu) {
        // What a reader finds focused in it: its first item, or none when every item is disabled.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(menu);
        QStringList focused;
        for (int i = 0; i < accessible->childCount(); ++i) {
            if (QAccessibleInterface* item = accessible->child(i); item && item->state().focused)
                focused << item->text(QAccessible::Name);
        }
        EXPECT_EQ(focused, scene.firstItem.isEmpty() ? QStringList() : QStringList { scene.firstItem });
        AccessibilityWalk walk(menu);
        EXPECT_GT(walk.controls, 0);
        EXPECT_TRUE(walk.problems.isEmpty()) << walk.problems.join(u'\n').toStdString();
        menu->close();
    });
}

TEST(AccessibilityWalk, AContextMenuWhoseItemsAreAllDisabledTellsItsFirstItem)
{
    // Nothing to start on, yet the reader hears the menu opened: its first
    // item, dimmed. A menu with an item to start on tells of it itself.
    for (const KeyboardMenuCase& c : keyboardMenuCases()) {
        SCOPED_TRACE(c.name);
        FeatureEnv env(QString::fromLatin1(c.role));
        KeyboardMenuScene scene;
        QWidget* holder = keyboardOnMenuHolder(c, env, scene);
        ASSERT_TRUE(holder);
        HeardFocusEvents listening;
        QMenu* menu = menuFromTheKeyboard(holder, MenuKey::ShiftF10);
        ASSERT_TRUE(menu);
        const auto toldOfTheMenu = [&] {
            QStringList told;
            for (const HeardFocusEvents::Heard& h : HeardFocusEvents::heard()) {
                if (h.object == menu)
                    told << h.name;
            }
            return told;
        };
        if (scene.firstItem.isEmpty()) {
            ASSERT_TRUE(test::waitUntil([&] { return !toldOfTheMenu().isEmpty(); })) << "nothing told";
            QAction* first = menu->actions().first();
            EXPECT_FALSE(first->isEnabled());
            EXPECT_EQ(toldOfTheMenu(), QStringList { first->text() });
        } else {
            for (int round = 0; round < 3; ++round)
                QApplication::processEvents();
            EXPECT_EQ(toldOfTheMenu(), QStringList());
        }
        menu->close();
        scene.window->hide();
    }
}

namespace {

/// The main window on the Events section, its keyboard in the table after a
/// first day picked there, every focus event heard.
struct WalkedTable {
    WalkedTable()
    {
        walkAnswerEverything(env);
        events = eventsAfterAFirstPick(env, keep);
    }
    FeatureEnv env;
    std::vector<std::shared_ptr<void>> keep;
    HeardFocusEvents listening;
    EventsView* events = nullptr;
};

} // namespace

TEST(AccessibilityWalk, ASheetOpenedFromTheTableClosesOnOneRowAnnounced)
{
    // The table used to announce the row it had, then, once the answer came,
    // the one made current: now only the one the keyboard goes on from.
    for (const BackToTheTable& way : backToTheTable()) {
        SCOPED_TRACE(way.name);
        WalkedTable walked;
        EventsView* events = walked.events;
        ASSERT_TRUE(events);
        EventsTable* table = events->table();
        const int before = table->currentIndex().row();

        way.act(walked.env, events, [] { HeardFocusEvents::clear(); });
        ASSERT_TRUE(test::waitUntil([&] { return pickSettled(events); }));
        // What the focus-in queued is told too.
        QApplication::processEvents();

        const std::optional<int> row = way.landsOn(events, before);
        ASSERT_TRUE(row);
        EXPECT_EQ(HeardFocusEvents::rowsOf(table), QList<int> { *row });
    }
}

TEST(AccessibilityWalk, AMoveToAnotherAccountFromTheRowsMenuAnnouncesTheRowOnceItsReloadIsIn)
{
    // The menu gives the table back the keyboard as it closes and its item
    // sends the move, which reloads the feed: the row the keyboard is on is
    // announced once, found anew by what it shows, when the reload is in.
    WalkedTable walked;
    EventsView* events = walked.events;
    ASSERT_TRUE(events);
    EventsTable* table = events->table();
    // The events of 18 and 17 November selected, the keyboard on the second.
    const auto before = events->store().tableRowIndex(QStringLiteral("e3"));
    ASSERT_TRUE(before);
    table->makeCurrent(*before);
    events->setSelection({ QStringLiteral("e2"), QStringLiteral("e3") });
    ASSERT_EQ(table->currentKey()->id, QStringLiteral("e3"));
    // Meanwhile a new event above: the rows below it are numbered anew.
    auto& routes = walked.env.service.routes;
    routes["POST /groups/g1/transactions/bulkActions"] = json(200, "");
    routes["GET /groups/g1/transactions/count"] = json(200, "7");
    QByteArray page = routes["GET /groups/g1/transactions/paged"].body;
    page.replace("[{",
        R"([{"id":"n1","userId":"u1","groupId":"g1","transactionAccountId":"a1","forDate":"2026-11-20",)"
        R"("createdOn":"2026-11-20T18:00:00Z","subject":"Newer","amount":-2},{)");
    routes["GET /groups/g1/transactions/paged"] = json(200, page);

    QMenu* menu = events->contextMenu(events->selection());
    QMenu* move = menu->findChild<QMenu*>(QStringLiteral("moveToAccount"));
    ASSERT_TRUE(move && !move->actions().isEmpty());
    ASSERT_TRUE(table->hasFocus());
    HeardFocusEvents::clear();
    // As the menu runs its item, in one turn: closed first, which gives the
    // table the keyboard back, then the action.
    QFocusEvent back(QEvent::FocusIn, Qt::PopupFocusReason);
    QApplication::sendEvent(table, &back);
    move->actions().last()->trigger();
    ASSERT_TRUE(test::waitUntil([&] {
        return events->store().tableRowIndex(QStringLiteral("n1")) && !events->store().isLoading()
            && !table->awaitsCurrent();
    }));
    QApplication::processEvents();
    delete menu;

    const auto row = events->store().tableRowIndex(QStringLiteral("e3"));
    ASSERT_TRUE(row);
    EXPECT_EQ(table->currentIndex().row(), *row);
    EXPECT_EQ(events->selection(), QSet<QString>({ QStringLiteral("e2"), QStringLiteral("e3") }));
    EXPECT_EQ(HeardFocusEvents::rowsOf(table), QList<int> { *row });
    EXPECT_EQ(QApplication::focusWidget(), table);
}

namespace {

/// The element the bus tells a screen reader has the keyboard: the deepest
/// focused one in the tree under `node`.
QAccessibleInterface* walkFocused(QAccessibleInterface* node, int depth = 0)
{
    if (!node || !node->isValid() || depth > 80)
        return nullptr;
    for (int i = 0; i < node->childCount(); ++i) {
        if (QAccessibleInterface* found = walkFocused(node->child(i), depth + 1))
            return found;
    }
    return node->state().focused ? node : nullptr;
}

QString walkFocusedName(QWidget* window)
{
    QAccessibleInterface* focused = walkFocused(QAccessible::queryAccessibleInterface(window));
    return focused ? focused->text(QAccessible::Name) : QStringLiteral("nothing focused");
}

/// A signed-in user yet to accept the terms, whose acceptance the service
/// answers, with a refusal, once the test opens the gate.
class WalkHeldTerms : public StubShellSession {
public:
    bool termsAccepted() const override { return false; }
    QCoro::Task<> acceptTerms() override { co_await qCoro(&gate, &ReplyGate::opened); }
    ReplyGate gate;
};

/// A screen whose button's request is held, then refused: the button, where
/// the keyboard comes back to, and how the request ends.
struct WalkHeld {
    QWidget* window = nullptr;
    std::function<QPushButton*()> button;
    std::function<void()> end;
    QString waitsAs;
};

struct WalkHeldCase {
    const char* name;
    std::function<void(FeatureEnv&, WalkScene&, WalkHeld&)> open;
};

} // namespace

TEST(AccessibilityWalk, WhileAPressedButtonsRequestRunsTheFocusedElementIsTheNamedHolderThenTheButtonAgain)
{
    const WalkHeldCase cases[] {
        { "terms: Accept & Continue",
            [](FeatureEnv&, WalkScene& scene, WalkHeld& held) {
                auto* session = walkKept(scene, new WalkHeldTerms);
                auto* view = walkKept(scene, new TermsView(session));
                view->privacySwitch()->setChecked(true);
                view->termsSwitch()->setChecked(true);
                scene.window = view;
                held.button = [view] { return view->acceptButton(); };
                held.end = [session] { session->gate.open(); };
                held.waitsAs = QStringLiteral("One moment…");
            } },
        { "set-up: Start Tracking",
            [](FeatureEnv& env, WalkScene& scene, WalkHeld& held) {
                auto hold = std::make_shared<ReplyHold>();
                scene.keep.push_back(hold);
                holdTheFirstGroup(env, hold, false);
                auto* view = walkKept(scene, new SetupView(env.session(), APIClient::shared()));
                scene.window = view;
                held.button = [&env, view]() -> QPushButton* {
                    // Once the start-up task has asked for the invitations and the page still is the first run's.
                    QPushButton* start = view->freshPage()->startButton();
                    return env.service.count("GET /invitations/pending") > 0 && !walkStillLoading(view)
                            && view->currentPage() == view->freshPage() && start->isEnabled()
                        ? start
                        : nullptr;
                };
                held.end = [&env, hold] { releaseTheFirstGroup(env, *hold, false); };
                held.waitsAs = QStringLiteral("Setting up…");
            } },
    };
    for (const WalkHeldCase& c : cases) {
        SCOPED_TRACE(c.name);
        FeatureEnv env;
        WalkScene scene;
        WalkHeld held;
        c.open(env, scene, held);
        ASSERT_TRUE(bringToFront(scene.window));
        QPushButton* button = keyboardOn(held.button);
        ASSERT_TRUE(button);
        QTest::keyClick(button, Qt::Key_Space);
        // Read by the words of the work, as no button: the keyboard waits on no action.
        EXPECT_TRUE(test::waitUntil([&] { return walkFocusedName(scene.window) == held.waitsAs; }))
            << "the bus reads the focused element as " << walkFocusedName(scene.window).toStdString();
        QAccessibleInterface* waiting = walkFocused(QAccessible::queryAccessibleInterface(scene.window));
        ASSERT_TRUE(waiting);
        EXPECT_FALSE(waiting->actionInterface()
            && waiting->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        AccessibilityWalk walk(scene.window);
        EXPECT_TRUE(walk.problems.isEmpty()) << walk.problems.join(u'\n').toStdString();

        // Refused: back on the button that was pressed.
        held.end();
        EXPECT_TRUE(test::waitUntil([&] {
            QAccessibleInterface* focused = walkFocused(QAccessible::queryAccessibleInterface(scene.window));
            return focused && focused->object() == button;
        })) << "the bus reads the focused element as "
            << walkFocusedName(scene.window).toStdString();
        scene.window->hide();
    }
}

TEST(AccessibilityWalk, ARefusedReceiptSaveFocusesTheFieldAtFaultWhichDescribesTheProblem)
{
    FeatureEnv env;
    walkAnswerEverything(env);
    WalkScene scene;
    walkReceiptScan(true)(env, scene);
    auto* sheet = static_cast<ReceiptScanSheet*>(scene.window);
    ASSERT_TRUE(test::waitUntil(scene.ready));
    // A receipt in dollars on the account in euros, with nothing charged typed.
    sheet->flow()->editDraft([](ReceiptDraft& d) {
        d.accountId = QStringLiteral("a1");
        d.receiptCurrency = QStringLiteral("USD");
    });
    ASSERT_TRUE(bringToFront(sheet));
    // The bar is drawn anew for the changed draft: its Save as it stands then.
    QPushButton* save = keyboardOn<QPushButton>([sheet] { return sheet->bottomBar()->defaultButton(); });
    ASSERT_TRUE(save);
    QTest::keyClick(save, Qt::Key_Space);
    QAccessibleInterface* focused = nullptr;
    EXPECT_TRUE(test::waitUntil([&] {
        focused = walkFocused(QAccessible::queryAccessibleInterface(sheet));
        return focused && focused->object()
            && focused->object()->objectName() == QLatin1String("receipt-edit-charged-amount");
    })) << "the bus reads the focused element as "
        << walkFocusedName(sheet).toStdString();
    ASSERT_TRUE(focused);
    EXPECT_EQ(focused->text(QAccessible::Name), QStringLiteral("Charged to Cash"));
    EXPECT_EQ(focused->text(QAccessible::Description), QStringLiteral("Enter what Cash was charged."));
    AccessibilityWalk walk(sheet);
    EXPECT_TRUE(walk.problems.isEmpty()) << walk.problems.join(u'\n').toStdString();
}

TEST(AccessibilityWalk, TheChosenCurrencyOfACurrencyPickerReadsChecked)
{
    FeatureEnv env;
    WalkScene scene;
    walkPopup(walkSheet(generalPaneWithCurrencies), baseCurrencyPopover)(env, scene);
    ASSERT_TRUE(scene.window);
    QAccessibleInterface* popup = QAccessible::queryAccessibleInterface(scene.window);
    ASSERT_TRUE(popup);
    // Every currency as a radio button; only the chosen one, the euro, checked.
    QStringList read;
    std::function<void(QAccessibleInterface*)> visit = [&](QAccessibleInterface* node) {
        if (!node || !node->isValid())
            return;
        if (node->role() == QAccessible::RadioButton) {
            const QAccessible::State state = node->state();
            EXPECT_TRUE(state.checkable) << node->text(QAccessible::Name).toStdString();
            read << node->text(QAccessible::Name) + (state.checked ? QStringLiteral(" (checked)") : QString());
        }
        for (int i = 0; i < node->childCount(); ++i)
            visit(node->child(i));
    };
    visit(popup);
    EXPECT_EQ(read, QStringList({ QStringLiteral("EUR Euro (checked)"), QStringLiteral("GBP Pound Sterling") }));
    AccessibilityWalk walk(scene.window);
    EXPECT_TRUE(walk.problems.isEmpty()) << walk.problems.join(u'\n').toStdString();
}

TEST(AccessibilityWalk, TheItemInformationListReadsEachDayHeaderAsAHeading)
{
    FocusOrder::install(); // as the app's screens have it
    FeatureEnv env;
    walkAnswerEverything(env);
    std::unique_ptr<ItemInfoSheet> sheet(walkAccountInfo(env));
    ASSERT_TRUE(bringToFront(sheet.get()));
    InfoEventList* list = sheet->list();
    ASSERT_TRUE(list);
    QTreeView* view = list->view();
    ASSERT_TRUE(test::waitUntil([&] { return list->body() == InfoEventList::Body::List && view->isVisible(); }));
    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(view);
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->role(), QAccessible::Tree);
    ASSERT_TRUE(tree->tableInterface());
    const QAbstractItemModel* model = view->model();
    ASSERT_EQ(tree->tableInterface()->rowCount(), model->rowCount());
    // Four days of three events, oldest first as the service pages them: a
    // heading named by its day over each.
    QStringList read;
    for (int row = 0; row < model->rowCount(); ++row) {
        QAccessibleInterface* item = tree->tableInterface()->cellAt(row, 0);
        ASSERT_TRUE(item);
        const bool header = InfoEventList::RowKind(model->index(row, 0).data(InfoEventList::KindRole).toInt())
            == InfoEventList::RowKind::Header;
        EXPECT_EQ(item->role(), header ? QAccessible::Heading : QAccessible::TreeItem) << row;
        // A header takes no keyboard of its own; an event row does.
        EXPECT_EQ(item->state().focusable, !header) << row;
        EXPECT_FALSE(item->state().selected) << row;
        read << (header ? QStringLiteral("# ") : QString()) + item->text(QAccessible::Name);
    }
    // An event reads as its row shows it: subject, day, account, member, tags, amount.
    EXPECT_EQ(read.mid(0, 4),
        QStringList({ QStringLiteral("# ") + Format::dayLabel(QStringLiteral("2026-11-17")),
            QStringLiteral("Bakery 11, Tue, Nov 17, 2026, Card, Ann, Food, −€14.50"),
            QStringLiteral("Bakery 10, Tue, Nov 17, 2026, Cash, Ada, Food, −€13.50"),
            QStringLiteral("Bakery 9, Tue, Nov 17, 2026, Card, Ann, Food, Travel, −€12.50") }));
    EXPECT_EQ(read.filter(QRegularExpression(QStringLiteral("^# "))).size(), 4);
    // Still nothing is selected, nor can be: a header is not selectable.
    EXPECT_EQ(view->selectionMode(), QAbstractItemView::NoSelection);
    EXPECT_FALSE(model->index(0, 0).flags() & Qt::ItemIsSelectable);

    // The keyboard comes to the list (from the search field over it) on a header: read as a heading.
    list->searchField()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(test::waitUntil([&] { return list->searchField()->hasFocus(); }));
    HeardFocusEvents heard;
    view->setCurrentIndex(model->index(0, 0));
    view->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(test::waitUntil([&] { return view->hasFocus(); }));
    QList<std::pair<QAccessible::Role, QString>> told;
    const auto readRows = [&] {
        told.clear();
        for (const HeardFocusEvents::Heard& h : HeardFocusEvents::heard()) {
            if (h.object == view && h.row >= 0)
                told.append({ h.role, h.name });
        }
        return !told.isEmpty();
    };
    // What the focus-in queued is told too.
    EXPECT_TRUE(test::waitUntil(readRows));
    const std::pair<QAccessible::Role, QString> firstDay { QAccessible::Heading,
        Format::dayLabel(QStringLiteral("2026-11-17")) };
    EXPECT_EQ(told, (QList { firstDay }));
    // Down to the event under it: the focused element is that event, as an item.
    QTest::keyClick(view, Qt::Key_Down);
    QAccessibleInterface* focused = tree->focusChild();
    ASSERT_TRUE(focused);
    EXPECT_EQ(focused->role(), QAccessible::TreeItem);
    EXPECT_EQ(
        focused->text(QAccessible::Name), QStringLiteral("Bakery 11, Tue, Nov 17, 2026, Card, Ann, Food, −€14.50"));
    EXPECT_TRUE(focused->state().focused);
    // As the view numbers a row in its own focus events: after the hidden column header.
    for (int row : { 0, 1 }) {
        QAccessibleEvent event(view, QAccessible::Focus);
        event.setChild(row + 1);
        ASSERT_TRUE(event.accessibleInterface());
        EXPECT_EQ(event.accessibleInterface()->tableCellInterface()->rowIndex(), row);
    }
    AccessibilityWalk walk(sheet.get());
    EXPECT_TRUE(walk.problems.isEmpty()) << walk.problems.join(u'\n').toStdString();
}

TEST(AccessibilityWalk, EscapeFromAMenuTheKeyboardOpenedReadsItsControlAgainOnce)
{
    // The keyboard is back on the control (a table's row, a budget card, a
    // search result), and a reader that was on the menu's item is told so.
    forEveryKeyboardMenu([](KeyboardMenuScene& scene, QWidget* holder, QMenu* menu) {
        HeardFocusEvents heard;
        QTest::keyClick(menu, Qt::Key_Escape);
        ASSERT_TRUE(test::waitUntil([] { return !QApplication::activePopupWidget(); }));
        // The offscreen platform keeps a closed pop-up as the active window; the desktop gives the window back.
        scene.window->activateWindow();
        ASSERT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == holder; }));
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        QStringList told;
        int aboutTheControl = 0;
        for (const HeardFocusEvents::Heard& h : HeardFocusEvents::heard()) {
            told << h.name;
            aboutTheControl += h.object == holder ? 1 : 0;
        }
        EXPECT_GE(aboutTheControl, 1) << told.join(QStringLiteral("; ")).toStdString();
        EXPECT_EQ(told.size(), aboutTheControl) << told.join(QStringLiteral("; ")).toStdString();
    });
}
