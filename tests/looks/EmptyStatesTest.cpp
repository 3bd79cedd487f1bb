// Every empty and unavailable state of the screens is the one placard, with the
// symbol, title and description its screen gives it. Each case is saved in light
// and dark under <build>/tests/screenshots as empty-<name>-<appearance>.png.

#include "design/keyboard/SpokenRow.h"
#include "design/kit/BusySpinner.h"
#include "design/kit/Placard.h"
#include "features/Budgets/LimitsView.h"
#include "features/Events/EventsView.h"
#include "features/Info/ItemInfoSheet.h"
#include "features/Inventory/InventoryView.h"
#include "features/Notifications/NotificationsService.h"
#include "features/Notifications/NotificationsStore.h"
#include "features/Notifications/NotificationsView.h"
#include "features/Overview/OverviewView.h"
#include "features/Search/GlobalSearchView.h"
#include "features/Settings/SignedOutSettingsPane.h"
#include "features/search/SearchFixture.h"
#include "shell/AccountLoadFailureView.h"
#include "shell/RootView.h"
#include "support/AwaitTask.h"
#include "support/FeatureEnv.h"
#include "support/Screenshots.h"
#include "support/StubShellSession.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace pennafor;
using namespace pennafor::testing;
using pennafor::test::waitUntil;

namespace {

/// What a case keeps alive beside its screen, and when its screen has settled.
struct Scene {
    // Type-erased owners of the sessions, services and stores that a screen is handed as plain
    // pointers or references. They are let go when the scene is destroyed.
    std::vector<std::shared_ptr<void>> kept;
    // Polled along with the placard and the spinners. The default leaves the decision to those
    // two; a case replaces it when its load could start late enough for a quiet screen to be
    // mistaken for a finished one.
    std::function<bool()> settled = [] { return true; };
    // Takes ownership of `object` and gives the same pointer back, so a case can create and pass
    // it on in one expression. The shared pointer is made as `T` before it is stored as `void`,
    // which is what makes the right destructor run. The object must come from `new` and have no
    // other owner, or it is deleted twice.
    template <typename T>
    T* keep(T* object)
    {
        kept.push_back(std::shared_ptr<T>(object));
        return object;
    }
};

// Adds nothing to the stub: the answers it gives by default are what bring up the "No group"
// placard.
class NoGroupSession : public StubShellSession { };

// The text returned here is the one the account case expects as its placard's description, so the
// two change together.
class FailedIdentity : public StubShellSession {
public:
    std::optional<QString> identityLoadError() const override
    {
        return QStringLiteral("The network connection was lost.");
    }
};

// A 500 reply whose `message` the failure cases expect to read back as the description. The text
// goes into the JSON unescaped, so a quote or a backslash in it would break the body.
CannedReply refused(const char* message)
{
    return json(500, QByteArray(R"({"error":"x","message":")") + message + "\"}");
}

// An events screen over an empty page. `count` is the body of the count reply, and an empty one
// makes that request fail instead: "0" is a group without events, `QByteArray()` an error. The
// caller owns the view.
QWidget* eventsWith(FeatureEnv& env, const QByteArray& count, bool filtered)
{
    env.service.routes["GET /groups/g1/transactions/count"]
        = count.isEmpty() ? refused("The events are resting.") : json(200, count);
    env.service.routes["GET /groups/g1/transactions/paged"] = json(200, "[]");
    auto* view = new EventsView(env.env());
    // Set before the screen is shown. The replies are those of the empty group, so the filter
    // alone turns "No events yet" into "No results".
    if (filtered)
        view->store().setAccountFilter({ QStringLiteral("a1") });
    return view;
}

/// An account's info sheet whose figures fail over an empty list, or whose list
/// fails under its figures.
QWidget* infoSheet(FeatureEnv& env, bool listFails)
{
    auto& routes = env.service.routes;
    // Just one of the two requests is refused. With `listFails` false the sheet shows two placards
    // at once, one for the figures and one for the empty list, which is why two cases open the
    // same sheet and differ in the title they look for.
    routes["GET /groups/g1/reporting/accounts/a1/info"] = listFails
        ? json(200, R"({"kind":"account","title":"Cash","baseCurrencyCode":"EUR"})")
        : refused("The figures are resting.");
    routes["GET /groups/g1/transactions/count"] = json(200, "0");
    routes["GET /groups/g1/transactions/paged"]
        = listFails ? refused("The events are resting.") : json(200, R"({"page":0,"size":50,"items":[]})");
    InfoTarget target;
    target.kind = InfoTarget::Kind::Account;
    target.id = QStringLiteral("a1");
    target.title = QStringLiteral("Cash");
    return new ItemInfoSheet(target, env.env());
}

} // namespace

// Each case runs through the same steps: open its screen, wait for the placard with its title,
// compare the parts, save the pictures. A placard that never comes ends the whole test, later
// cases included, while a wrong symbol or text is reported and the loop goes on.
TEST(EmptyStates, EachScreenShowsThePlacardWithItsOwnSymbolTitleAndDescription)
{
    using Open = std::function<QWidget*(FeatureEnv&, Scene&)>;
    struct Case {
        const char* name;
        // Returns a screen without an owner; the loop takes it over and deletes it.
        Open open;
        QString symbol;
        // Both the key that finds the placard among those on the screen and the text its label
        // must show.
        QString title;
        // When empty, the placard must hide its description line, not show a blank one.
        QString description;
    };
    const Case cases[] = {
        { "no-group",
            [](FeatureEnv& env, Scene& scene) {
                // A copy, so the session is swapped for this screen alone and `env` keeps its own.
                ShellEnvironment shell = env.env();
                shell.session = scene.keep(new NoGroupSession);
                return new RootView(shell);
            },
            "person.2", "No group", "Create a group to start tracking spending." },
        { "account-load-failure",
            [](FeatureEnv&, Scene& scene) { return new AccountLoadFailureView(scene.keep(new FailedIdentity)); },
            "exclamationmark.triangle", "Couldn't load your account", "The network connection was lost." },
        { "events-error", [](FeatureEnv& env, Scene&) { return eventsWith(env, QByteArray(), false); },
            "exclamationmark.triangle", "Couldn't load events", "The events are resting." },
        { "events-empty", [](FeatureEnv& env, Scene&) { return eventsWith(env, "0", false); }, "tray", "No events yet",
            "Add your first event to start tracking this group." },
        { "events-no-results", [](FeatureEnv& env, Scene&) { return eventsWith(env, "0", true); }, "magnifyingglass",
            "No results", "No events match the current filters." },
        { "tags-failure",
            [](FeatureEnv& env, Scene&) {
                // The refusal has to stand before the group context is loaded, as that load is
                // what asks for the tags. It is awaited, so the view is built on a session that
                // already holds the outcome.
                env.service.routes["GET /groups/g1/tags"] = refused("Tags are unavailable.");
                test::awaitVoid(env.session().loadGroupContext());
                return new InventoryView(env.env());
            },
            "exclamationmark.triangle", "Couldn't load tags", "Tags are unavailable." },
        { "no-tags",
            [](FeatureEnv& env, Scene&) {
                env.service.routes["GET /groups/g1/tags"] = json(200, "[]");
                test::awaitVoid(env.session().loadGroupContext());
                return new InventoryView(env.env());
            },
            "tag", "No tags yet", "Tags say what money was for — one event can carry several." },
        { "budgets-failure",
            [](FeatureEnv& env, Scene&) {
                env.service.routes["GET /groups/g1/limits"] = refused("Budgets are resting.");
                return new LimitsView(env.env());
            },
            "exclamationmark.triangle", "Couldn't load budgets", "Budgets are resting." },
        { "no-budgets",
            [](FeatureEnv& env, Scene&) {
                env.service.routes["GET /groups/g1/limits"] = json(200, "[]");
                return new LimitsView(env.env());
            },
            "gauge.with.needle", "No budgets",
            "Set a monthly or one-off spending budget and Pennafor² tracks it live." },
        { "all-caught-up",
            [](FeatureEnv& env, Scene& scene) {
                env.service.routes["GET /notifications/count"] = json(200, R"({"count":0})");
                env.service.routes["GET /notifications/paged"] = json(200, "[]");
                // The store works on the service by reference, so the scene has to keep both for
                // as long as the view is there.
                auto* service = scene.keep(new APINotificationsService(APIClient::shared()));
                ShellEnvironment shell = env.env();
                auto* store = scene.keep(new NotificationsStore(*service, nullptr));
                shell.notifications = store;
                auto* view = new NotificationsView(shell);
                // Its first page is asked for when it shows.
                scene.settled = [store, view] { return view->isVisible() && !store->isLoading(); };
                return view;
            },
            "bell", "All caught up", "Changes made by other group members land here." },
        { "signed-out", [](FeatureEnv&, Scene&) { return new SignedOutSettingsPane; }, "person.crop.circle.badge.xmark",
            "Not signed in", "Sign in to reach your preferences." },
        { "fresh-start",
            [](FeatureEnv& env, Scene&) {
                // A successful reply with a count of zero, unlike the refusal in the failure case
                // below it.
                env.service.routes["GET /users/u1/dashboard"] = json(
                    200, R"({"period":"December 2026","groupName":"Home","baseCurrency":"EUR","totalEventCount":0})");
                return new OverviewView(env.env());
            },
            "sparkles", "A fresh start",
            "This group has no events yet. Log the first one and the dashboard comes alive." },
        { "overview-failure",
            [](FeatureEnv& env, Scene&) {
                env.service.routes["GET /users/u1/dashboard"] = refused("Overview is down");
                return new OverviewView(env.env());
            },
            "exclamationmark.triangle", "Couldn't load the overview", "Overview is down" },
        { "info-figures-failure", [](FeatureEnv& env, Scene&) { return infoSheet(env, false); },
            "exclamationmark.triangle", "Couldn't load these figures", "" },
        { "info-no-events", [](FeatureEnv& env, Scene&) { return infoSheet(env, false); }, "tray", "No events yet",
            "" },
        { "info-list-failure", [](FeatureEnv& env, Scene&) { return infoSheet(env, true); }, "exclamationmark.triangle",
            "Couldn't load these events", "" },
        { "search-no-results",
            [](FeatureEnv& env, Scene& scene) {
                auto* service = scene.keep(new FakeSearchService);
                auto source = std::make_shared<FakeSearchSource>(*service);
                env.search.setSource(source);
                // The pause after typing runs on the test's clock, so `advance` can end it without
                // real waiting.
                env.search.setDelay(env.clock.delay());
                env.search.setSession(&env.bridge);
                env.search.configure(QStringLiteral("g1"), false);
                auto* view = new GlobalSearchView(env.env(), QSize(1100, 760), nullptr, source);
                view->show();
                // Typing starts the pause, so it comes before the clock moves; advanced first, the
                // clock would leave the search still waiting. The expected title holds this text
                // between U+2068 and U+2069, the invisible Unicode isolates, and the comparison
                // counts them.
                view->field()->setText(QStringLiteral("zqx"));
                env.clock.advance(SearchModel::kPause);
                return view;
            },
            "magnifyingglass", QStringLiteral("No Results for “\u2068zqx\u2069”"),
            "Check the spelling or try a new search." },
    };
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The order of these three matters: they are destroyed in reverse, the screen first, then
        // what the scene keeps for it, then the environment. Declared otherwise, a screen could
        // outlive the session or store it points to.
        FeatureEnv env;
        Scene scene;
        const std::unique_ptr<QWidget> screen(c.open(env, scene));
        if (!qobject_cast<QDialog*>(screen.get())) // sheets keep their own size
            screen->resize(900, 620);
        screen->show();
        // Shown once the screen has settled: no load left running.
        Placard* placard = nullptr;
        // Every poll searches afresh, because a screen may replace its placards while it loads and
        // a pointer from an earlier poll could dangle.
        ASSERT_TRUE(waitUntil([&] {
            placard = nullptr;
            for (Placard* p : screen->findChildren<Placard*>()) {
                // Visible relative to the screen, so a placard on a hidden page is passed over
                // even if its title matches.
                if (p->isVisibleTo(screen.get()) && p->content().label == c.title)
                    placard = p;
            }
            // A screen without spinners passes, and so does one whose spinners are all hidden.
            const auto spinners = screen->findChildren<BusySpinner*>();
            return placard && scene.settled()
                && std::none_of(spinners.begin(), spinners.end(),
                    [&](BusySpinner* spinner) { return spinner->isVisibleTo(screen.get()); });
        })) << "a placard titled "
            << c.title.toStdString();
        // `content()` is what the placard was given and the views are what it displays; the title
        // and description are checked in both.
        EXPECT_EQ(placard->content().symbol, c.symbol);
        EXPECT_EQ(placard->labelView()->text(), c.title);
        EXPECT_EQ(placard->content().description, c.description);
        EXPECT_EQ(placard->descriptionView()->isVisibleTo(placard), !c.description.isEmpty());
        if (!c.description.isEmpty()) {
            EXPECT_EQ(placard->descriptionView()->text(), c.description);
        }
        // A reader coming to an action hears the placard's title and its
        // description: the title names the part it enters, in plain words.
        EXPECT_EQ(placard->accessibleName(), spokenText(c.title));
        // Direct children only: the placard's own actions, not buttons nested deeper. A placard
        // without actions passes.
        for (QPushButton* action : placard->findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly)) {
            SCOPED_TRACE(action->text().toStdString());
            EXPECT_EQ(action->accessibleDescription(), spokenText(c.description));
        }
        for (Appearance appearance : kLightAndDark) {
            // Switches the appearance and returns the file name's suffix. The screen then settles
            // before it is grabbed, so that the picture doesn't catch it halfway through the
            // change.
            const QString suffix = Screenshots::use(appearance);
            Screenshots::settle();
            EXPECT_TRUE(
                screen->grab().save(shots.dir().filePath(QStringLiteral("empty-%1-%2.png").arg(c.name, suffix))));
        }
    }
}
