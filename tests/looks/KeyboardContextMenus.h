#pragma once

// The context menus the keyboard opens, as the looks tests open them: the
// menu of a table's current row, of a budget card and of a search result,
// asked for with the Menu key (which the desktop hands over as a context menu
// request) or with Shift+F10.

#include "features/Budgets/LimitCard.h"
#include "features/Budgets/LimitsView.h"
#include "features/Events/EventsTable.h"
#include "features/Events/EventsView.h"
#include "features/Inventory/InventoryView.h"
#include "features/Search/GlobalSearchView.h"
#include "features/Search/SuggestionRowButton.h"
#include "support/AwaitTask.h"
#include "support/FeatureEnv.h"
#include "support/ReleasedLastToFirst.h"
#include "support/search/FakeSearchSource.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTableView>
#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pennafor::testing {

/// One screen with a context menu: what the keyboard is on, where the menu
/// belongs, and the item it opens on.
struct KeyboardMenuScene {
    QWidget* window = nullptr;
    /// The control the keyboard is on, its row made current; null until it stands.
    std::function<QWidget*()> holder;
    /// The row or the card the menu belongs to, on screen.
    std::function<QRect()> anchor;
    /// The item it opens on; empty: none, all of its items being disabled.
    QString firstItem;
    ReleasedLastToFirst keep; ///< released last to first, before the members above
};

struct KeyboardMenuCase {
    const char* name;
    const char* role; ///< the signed-in member's role in the group
    std::function<void(FeatureEnv&, KeyboardMenuScene&)> open;
};

template <typename T>
T* keptForMenu(KeyboardMenuScene& scene, T* object)
{
    scene.keep.emplace_back(std::shared_ptr<T>(object));
    return object;
}

/// A table's current cell, on screen.
inline QRect currentRowOnScreen(QAbstractItemView* table)
{
    const QRect cell = table->visualRect(table->currentIndex());
    return QRect(table->viewport()->mapToGlobal(cell.topLeft()), cell.size());
}

inline QRect onScreen(QWidget* widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

/// The table once it has rows, its row `row` made current (as the arrows would).
inline QWidget* tableOnRow(QTableView* table, int row)
{
    if (!table || !table->isVisible() || table->model()->rowCount() <= row)
        return nullptr;
    if (table->currentIndex().row() != row)
        table->setCurrentIndex(table->model()->index(row, 0));
    return table;
}

/// The budget "B", made by `creator`.
inline QByteArray budgetMadeBy(const char* creator)
{
    return QByteArray(R"([{"id":"B","createdByUserId":")") + creator
        + R"(","name":"Food","amountLimit":100,"triggerPercentage":80,"type":"monthly","scope":"group",)"
          R"("periodStart":"2026-03-01","periodEnd":"2026-03-31","currentSpending":10,"currentPercentage":10,)"
          R"("isTriggered":false}])";
}

inline void budgetCard(FeatureEnv& env, KeyboardMenuScene& scene, const char* creator)
{
    env.service.routes["GET /groups/g1/limits"] = json(200, budgetMadeBy(creator));
    auto* view = keptForMenu(scene, new LimitsView(env.env()));
    view->resize(640, 420);
    scene.window = view;
    scene.holder = [view]() -> QWidget* {
        LimitCard* card = view->limits().size() == 1 ? view->card(QStringLiteral("B")) : nullptr;
        return card && card->isVisible() ? card : nullptr;
    };
    scene.anchor = [view] { return onScreen(view->card(QStringLiteral("B"))); };
}

/// The events screen on `subjects`' events of 20 November, one a row under the
/// day's header (row 0), the keyboard in the table on row `row`.
inline EventsView* eventsOn(FeatureEnv& env, KeyboardMenuScene& scene, const QStringList& subjects, int row)
{
    QStringList items;
    for (qsizetype i = 0; i < subjects.size(); ++i) {
        items << QStringLiteral(
            R"({"id":"e%1","userId":"u1","groupId":"g1","transactionAccountId":"a1",)"
            R"("forDate":"2026-11-20","createdOn":"2026-11-20T%2:00:00Z","subject":"%3","amount":-3.5})")
                     .arg(i + 1)
                     .arg(9 - i, 2, 10, QLatin1Char('0'))
                     .arg(subjects[i]);
    }
    env.service.routes["GET /groups/g1/transactions/count"] = json(200, QByteArray::number(subjects.size()));
    env.service.routes["GET /groups/g1/transactions/paged"] = json(
        200, (QStringLiteral(R"({"page":0,"size":50,"items":[)") + items.join(u',') + QStringLiteral("]}")).toUtf8());
    auto* view = keptForMenu(scene, new EventsView(env.env()));
    view->resize(760, 460);
    scene.window = view;
    scene.holder = [view, row] { return tableOnRow(view->table(), row); };
    scene.anchor = [view] { return currentRowOnScreen(view->table()); };
    return view;
}

/// The full search over `text`, whose events are `events`.
inline GlobalSearchView* searchFor(
    FeatureEnv& env, KeyboardMenuScene& scene, const QString& text, const QList<EventDTO>& events)
{
    auto* service = keptForMenu(scene, new FakeSearchService);
    service->pages.insert(QStringLiteral("g1/") + text + QStringLiteral("#0"), events);
    auto source = std::make_shared<FakeSearchSource>(*service);
    env.search.setSource(source);
    env.search.setDelay(env.clock.delay());
    env.search.setSession(&env.bridge);
    env.search.configure(QStringLiteral("g1"), false);
    auto* view = keptForMenu(scene, new GlobalSearchView(env.env(), QSize(900, 560), nullptr, source));
    view->show(); // it searches once shown
    view->field()->setText(text);
    env.clock.advance(SearchModel::kPause);
    scene.window = view;
    return view;
}

/// The search result whose spoken name starts with `name`.
inline void searchResult(KeyboardMenuScene& scene, GlobalSearchView* view, const QString& name)
{
    const auto row = [view, name]() -> QWidget* {
        for (auto* button : view->findChildren<SuggestionRowButton*>()) {
            if (button->isVisible() && button->accessibleName().startsWith(name))
                return button;
        }
        return nullptr;
    };
    scene.holder = row;
    scene.anchor = [row] { return onScreen(row()); };
}

/// Every screen with context menus, and the item each opens on from the keyboard.
inline const std::vector<KeyboardMenuCase>& keyboardMenuCases()
{
    static const std::vector<KeyboardMenuCase> cases {
        { "Events: the table's current event", "admin",
            [](FeatureEnv& env, KeyboardMenuScene& scene) {
                eventsOn(env, scene, { QStringLiteral("Bakery") }, 1);
                scene.firstItem = QStringLiteral("Edit…");
            } },
        // Several selected: the menu's first item opens a submenu, which stays closed.
        { "Events: a selection of two events", "admin",
            [](FeatureEnv& env, KeyboardMenuScene& scene) {
                EventsView* view = eventsOn(env, scene, { QStringLiteral("Bakery"), QStringLiteral("Grocer") }, 2);
                scene.holder = [view]() -> QWidget* {
                    QWidget* table = tableOnRow(view->table(), 2);
                    if (table)
                        view->setSelection({ QStringLiteral("e1"), QStringLiteral("e2") });
                    return table;
                };
                scene.firstItem = QStringLiteral("Move to Account");
            } },
        { "Budgets: a card", "admin",
            [](FeatureEnv& env, KeyboardMenuScene& scene) {
                budgetCard(env, scene, "u1");
                scene.firstItem = QStringLiteral("Edit…");
            } },
        // Another member's budget, for a contributor: Edit… and Delete… both disabled.
        { "Budgets: a card whose items are all disabled", "contributor",
            [](FeatureEnv& env, KeyboardMenuScene& scene) { budgetCard(env, scene, "u2"); } },
        { "Accounts and tags: the accounts table's current account", "admin",
            [](FeatureEnv& env, KeyboardMenuScene& scene) {
                auto* view = keptForMenu(scene, new InventoryView(env.env()));
                view->resize(720, 480);
                scene.window = view;
                scene.holder = [view] { return tableOnRow(view->accountsTable(), 0); };
                scene.anchor = [view] { return currentRowOnScreen(view->accountsTable()); };
                scene.firstItem = QStringLiteral("Details…");
            } },
        { "Accounts and tags: the tags table's current tag", "admin",
            [](FeatureEnv& env, KeyboardMenuScene& scene) {
                auto* view = keptForMenu(scene, new InventoryView(env.env()));
                view->resize(720, 480);
                scene.window = view;
                scene.holder = [view] { return tableOnRow(view->tagsTable(), 1); };
                scene.anchor = [view] { return currentRowOnScreen(view->tagsTable()); };
                scene.firstItem = QStringLiteral("Details…");
            } },
        { "Search Everywhere: an event result", "admin",
            [](FeatureEnv& env, KeyboardMenuScene& scene) {
                GlobalSearchView* view = searchFor(env, scene, QStringLiteral("food"), searchEvents("s", 2));
                searchResult(scene, view, QStringLiteral("Subject s1"));
                scene.firstItem = QStringLiteral("Show in Events");
            } },
        { "Search Everywhere: a tag result", "admin",
            [](FeatureEnv& env, KeyboardMenuScene& scene) {
                GlobalSearchView* view = searchFor(env, scene, QStringLiteral("food"), searchEvents("s", 2));
                searchResult(scene, view, QStringLiteral("Food"));
                scene.firstItem = QStringLiteral("Details…");
            } },
        { "Search Everywhere: an account result", "admin",
            [](FeatureEnv& env, KeyboardMenuScene& scene) {
                GlobalSearchView* view = searchFor(env, scene, QStringLiteral("cash"), {});
                searchResult(scene, view, QStringLiteral("Cash"));
                scene.firstItem = QStringLiteral("Details…");
            } },
    };
    return cases;
}

/// The two keys that ask for the context menu of what the keyboard is on.
enum class MenuKey { Menu, ShiftF10 };

inline const char* menuKeyName(MenuKey key)
{
    return key == MenuKey::Menu ? "the Menu key" : "Shift+F10";
}

/// Presses `key` on the focused control. The desktop hands the Menu key over
/// as a context menu request to the focused widget, at the place it gives for
/// its text cursor (a table: its current cell).
inline void pressMenuKey(QWidget* focused, MenuKey key)
{
    if (key == MenuKey::ShiftF10) {
        QTest::keyClick(focused, Qt::Key_F10, Qt::ShiftModifier);
        return;
    }
    const QPoint at = focused->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    QContextMenuEvent request(QContextMenuEvent::Keyboard, at, focused->mapToGlobal(at));
    QApplication::sendEvent(focused, &request);
}

/// Builds the case's screen, shows it and gives the keyboard (as a Tab
/// would) to the control whose menu is asked for; null, and a failure, when
/// that never stands.
inline QWidget* keyboardOnMenuHolder(const KeyboardMenuCase& c, FeatureEnv& env, KeyboardMenuScene& scene)
{
    c.open(env, scene);
    scene.window->show();
    scene.window->activateWindow();
    QWidget* holder = nullptr;
    const bool ready = test::waitUntil(
        [&] { return QApplication::activeWindow() == scene.window && (holder = scene.holder()) != nullptr; });
    EXPECT_TRUE(ready) << "the screen or its control never stood";
    if (!ready)
        return nullptr;
    scene.window->setAttribute(Qt::WA_KeyboardFocusChange);
    holder->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(test::waitUntil([&] { return holder->hasFocus(); }));
    return holder;
}

/// Presses `key` on `holder` and waits for the menu it opens; null, and a failure, when none opens.
inline QMenu* menuFromTheKeyboard(QWidget* holder, MenuKey key)
{
    pressMenuKey(holder, key);
    QMenu* menu = nullptr;
    EXPECT_TRUE(test::waitUntil([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }))
        << "no menu opened";
    return menu;
}

/// Every case's menu asked for with the Menu key and then with Shift+F10,
/// each on a fresh screen: `check` gets it open (it may close it), and the
/// screen is hidden after.
inline void forEveryKeyboardMenu(const std::function<void(KeyboardMenuScene&, QWidget* holder, QMenu*)>& check)
{
    for (const KeyboardMenuCase& c : keyboardMenuCases()) {
        for (MenuKey key : { MenuKey::Menu, MenuKey::ShiftF10 }) {
            SCOPED_TRACE(std::string(c.name) + ", " + menuKeyName(key));
            FeatureEnv env(QString::fromLatin1(c.role));
            KeyboardMenuScene scene;
            QWidget* holder = keyboardOnMenuHolder(c, env, scene);
            ASSERT_TRUE(holder);
            QMenu* menu = menuFromTheKeyboard(holder, key);
            ASSERT_TRUE(menu);
            check(scene, holder, menu);
            scene.window->hide();
        }
    }
}

/// The first item a keyboard user can act on.
inline QAction* firstEnabledItem(QMenu* menu)
{
    for (QAction* action : menu->actions()) {
        if (action->isVisible() && action->isEnabled() && !action->isSeparator())
            return action;
    }
    return nullptr;
}

/// Whether the menu opened at `anchor`: it touches it from below (or, with no
/// room below, from above), starting within its width, or pushed in from the
/// screen's right edge over it.
inline bool openedAt(const QMenu* menu, const QRect& anchor)
{
    const QRect m = menu->geometry();
    const bool across = (m.left() >= anchor.left() && m.left() <= anchor.right())
        || (m.right() == menu->screen()->geometry().right() && m.left() <= anchor.right());
    return across && m.top() <= anchor.bottom() + 2 && m.bottom() >= anchor.top() - 2;
}

} // namespace pennafor::testing
