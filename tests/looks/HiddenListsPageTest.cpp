// The lists that fetch their next page as their end comes into view, each
// built hidden under another screen as the window keeps screens (the events
// under a tag's insight page, the search sheet's columns, the item
// information list, the notifications): a list nobody sees asks for no page
// beyond its first, however its rows would lie; shown, it asks as soon as its
// end is on screen, at once when the rows fit and after a scroll when they do
// not. Shown again at the size it had, after a change while it was covered,
// it asks without a resize or a scroll.

#include "features/events/EventsTestEnv.h"
#include "features/search/SearchFixture.h"

#include "core/info/ItemInfoStore.h"
#include "features/Events/EventsTable.h"
#include "features/Info/InfoEventList.h"
#include "features/Notifications/NotificationsService.h"
#include "features/Notifications/NotificationsStore.h"
#include "features/Notifications/NotificationsView.h"
#include "features/Search/SearchColumns.h"
#include "support/AwaitTask.h"
#include "support/FeatureEnv.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTreeView>
#include <QUrlQuery>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

/// One list under test, built inside the window's stack, and what it runs on.
struct PagedList {
    std::shared_ptr<void> env; ///< outlives the window
    QWidget* screen = nullptr;
    std::function<int()> items; ///< the items it holds
    /// The pages beyond the first it has asked for, counted as it asks: a
    /// page asked for counts before the service answers, however late.
    std::function<int()> pagesAsked;
    int firstPage = 0; ///< the items its first page brings
    std::function<void()> scrollToEnd;
    int windowHeight = 600;
};

using Build = std::function<PagedList(QWidget* stack, bool fits)>;

/// Counts each time `loading` turns true, read whenever `changed` is sent.
template <class Store, class Signal>
std::function<int()> countRises(Store* store, Signal changed, std::function<bool()> loading)
{
    struct Rises {
        int count = 0;
        bool was = false;
    };
    auto rises = std::make_shared<Rises>();
    QObject::connect(store, changed, store, [rises, loading] {
        const bool now = loading();
        if (now && !rises->was)
            ++rises->count;
        rises->was = now;
    });
    return [rises] { return rises->count; };
}

/// Two events a day back from 2025-03-31, newest last.
QList<EventDTO> twoADay(int count)
{
    QList<EventDTO> out;
    for (int i = 0; i < count; ++i)
        out.append(makeEvent(QStringLiteral("e%1").arg(i, 4, 10, QLatin1Char('0')),
            QDate(2025, 3, 31).addDays(-(count - 1 - i) / 2).toString(Qt::ISODate),
            QStringLiteral("1%1:00:00").arg(i % 2)));
    return out;
}

PagedList eventsList(QWidget* stack, bool fits)
{
    auto env = std::make_shared<EventsTestEnv>();
    // 51 events: the newest page holds one, shown with the rest of its day.
    env->server.events = twoADay(fits ? 51 : 150);
    auto* view = new EventsView(env->env(), stack);
    PagedList list;
    list.env = env;
    list.screen = view;
    list.items = [view] { return view->store().visibleCount(); };
    EventsStore* store = &view->store();
    list.pagesAsked = countRises(store, &EventsStore::isLoadingMoreChanged, [store] { return store->isLoadingMore(); });
    list.firstPage = fits ? 2 : 50;
    list.scrollToEnd = [view] { view->table()->scrollToBottom(); };
    return list;
}

QWidget* fixedRow(int height, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setFixedHeight(height);
    return row;
}

struct SearchParts {
    FakeSearchService service;
    FakeClock clock;
    SearchModel search;
};

PagedList searchColumnsList(QWidget* stack, bool fits)
{
    auto env = std::make_shared<SearchParts>();
    env->search.configure(QStringLiteral("g1"), false);
    env->search.setSource(std::make_shared<FakeSearchSource>(env->service));
    env->search.setDelay(env->clock.delay());
    for (int page = 0; page < 3; ++page)
        env->service.pages[FakeSearchService::key("g1", "ab", page)]
            = searchEvents(QStringLiteral("p%1-").arg(page), SearchModel::kPageSize);
    const int height = fits ? 8 : 60;
    SearchColumns::RowBuilders rows {
        [height](const EventDTO&, QWidget* p) { return fixedRow(height, p); },
        [](const LimitDTO&, QWidget* p) { return fixedRow(20, p); },
        [](const TagDTO&, QWidget* p) { return fixedRow(20, p); },
        [](const TransactionAccountDTO&, QWidget* p) { return fixedRow(20, p); },
    };
    auto* columns = new SearchColumns(
        &env->search, std::move(rows), [](int) {}, stack);
    env->search.setText(QStringLiteral("ab"));
    env->clock.advance(SearchModel::kPause);
    PagedList list;
    list.env = env;
    list.screen = columns;
    SearchModel* search = &env->search;
    list.items = [search] { return int(search->results().events.size()); };
    list.pagesAsked = countRises(
        search, &SearchModel::isLoadingMoreEventsChanged, [search] { return search->isLoadingMoreEvents(); });
    list.firstPage = SearchModel::kPageSize;
    list.scrollToEnd = [columns] { scrollToEnd(columns->scrollArea(SearchColumns::Column::Events)); };
    return list;
}

/// `count` events of account a1 as the service pages them, oldest first.
QByteArray infoPage(int from, int count)
{
    QByteArray items = "[";
    for (int i = from; i < from + count; ++i) {
        items += (i > from ? "," : "")
            + QStringLiteral(R"({"id":"e%1","userId":"u1","groupId":"g1","transactionAccountId":"a1",)"
                             R"("forDate":"%2","subject":"Bakery %1","amount":-%1})")
                  .arg(i)
                  .arg(QDate(2026, 1, 1).addDays(i / 2).toString(Qt::ISODate))
                  .toUtf8();
    }
    return R"({"page":0,"size":50,"items":)" + items + "]}";
}

/// The service of `env` answers pages of `total` events by their index, and
/// whatever else from its routes.
void pageEvents(FeatureEnv& env, int total, qint64 pageSize)
{
    env.service.routes["GET /groups/g1/transactions/count"] = json(200, QByteArray::number(total));
    auto& routes = env.service.routes;
    env.service.server.setHandler([&routes, total, pageSize](const RecordedRequest& r) {
        if (r.path() == "/groups/g1/transactions/paged") {
            const QUrlQuery query(QUrl(QStringLiteral("http://x") + QString::fromUtf8(r.target)));
            const int index = query.queryItemValue(QStringLiteral("pageIndex")).toInt();
            const int from = int(index * pageSize);
            return json(200, infoPage(from, std::max(0, std::min(int(pageSize), total - from))));
        }
        return routes.value(r.method + ' ' + r.path(), json(404, R"({"error":"not_found","message":"No route"})"));
    });
}

struct InfoParts {
    FeatureEnv features;
    std::unique_ptr<ItemInfoStore> store;
};

PagedList infoList(QWidget* stack, bool fits)
{
    auto env = std::make_shared<InfoParts>();
    pageEvents(env->features, fits ? 51 : 150, ItemInfoStore::kPageSize);
    InfoTarget target;
    target.kind = InfoTarget::Kind::Account;
    target.id = QStringLiteral("a1");
    target.title = QStringLiteral("Cash");
    env->store = std::make_unique<ItemInfoStore>(
        APIClient::shared(), target, [] { return std::optional<QString>(QStringLiteral("g1")); });
    auto* view = new InfoEventList(
        *env->store, &env->features.feed, &env->features.navigator, [] {}, stack);
    env->store->loadList();
    PagedList list;
    list.env = env;
    list.screen = view;
    ItemInfoStore* store = env->store.get();
    list.items = [store] { return int(store->events().size()); };
    list.pagesAsked = countRises(store, &ItemInfoStore::listChanged, [store] { return store->loadingMore(); });
    list.firstPage = fits ? 1 : 50;
    list.scrollToEnd = [view] { view->view()->scrollToBottom(); };
    return list;
}

struct NotificationParts {
    FeatureEnv features;
    std::unique_ptr<APINotificationsService> service;
    std::unique_ptr<NotificationsStore> store;
};

PagedList notificationsList(QWidget* stack, bool fits)
{
    auto env = std::make_shared<NotificationParts>();
    auto& routes = env->features.service.routes;
    routes["GET /notifications/count"] = json(200, R"({"count":0})");
    routes["PATCH /notifications/n0-0/markSeen"] = json(204, "");
    env->features.service.server.setHandler([&routes](const RecordedRequest& r) {
        if (r.path() == "/notifications/paged") {
            const QUrlQuery query(QUrl(QStringLiteral("http://x") + QString::fromUtf8(r.target)));
            const int index = query.queryItemValue(QStringLiteral("pageIndex")).toInt();
            QByteArray page = "[";
            for (int i = 0; i < NotificationsStore::pageSize && index < 3; ++i)
                page += (i > 0 ? "," : "")
                    + QStringLiteral(R"({"id":"n%1-%2","action":100,"createdOn":"2026-12-01T10:00:00Z"})")
                          .arg(index)
                          .arg(i)
                          .toUtf8();
            return json(200, page + "]");
        }
        return routes.value(r.method + ' ' + r.path(), json(404, R"({"error":"not_found","message":"No route"})"));
    });
    env->service = std::make_unique<APINotificationsService>(APIClient::shared());
    env->store = std::make_unique<NotificationsStore>(*env->service, nullptr);
    // The app-wide store has its first page already, as after a change notice.
    test::awaitVoid(env->store->loadFirstPage());
    ShellEnvironment shell = env->features.env();
    shell.notifications = env->store.get();
    auto* view = new NotificationsView(shell, stack);
    PagedList list;
    list.env = env;
    list.screen = view;
    NotificationsStore* store = env->store.get();
    list.items = [store] { return int(store->notifications().size()); };
    list.pagesAsked = countRises(store, &NotificationsStore::isLoadingChanged, [store] { return store->isLoading(); });
    list.firstPage = int(NotificationsStore::pageSize);
    list.scrollToEnd = [view] {
        QScrollBar* bar = view->scrollArea()->verticalScrollBar();
        bar->setValue(bar->maximum());
    };
    // A window where the whole first page fits, or one where it does not.
    list.windowHeight = fits ? 3000 : 600;
    return list;
}

struct ListCase {
    const char* what;
    Build build;
    /// Shown again, it is where it was; the notifications start each showing
    /// afresh from their first page, at the top.
    bool keepsItsPlace;
};

const ListCase kLists[] = {
    { "the events", eventsList, true },
    { "the search sheet's columns", searchColumnsList, true },
    { "the item information list", infoList, true },
    { "the notifications", notificationsList, false },
};

/// A window whose screens stack as the main window's do, with another
/// screen over the list.
struct Covered {
    Covered()
        : stack(new QStackedWidget(&window))
        , cover(new QWidget(stack))
    {
        (new QVBoxLayout(&window))->addWidget(stack);
        stack->addWidget(cover);
    }
    /// The list goes under the cover, and the window shows.
    void place(const PagedList& list)
    {
        stack->addWidget(list.screen);
        stack->setCurrentWidget(cover);
        window.resize(1000, list.windowHeight);
        window.show();
    }

    QWidget window;
    QStackedWidget* stack;
    QWidget* cover;
};

/// Runs the event loop for a while in which `list` is to ask for no page;
/// true when it asked none. A page asked for ends the wait at once, whenever
/// the service would answer it.
bool asksNothing(const PagedList& list)
{
    const int before = list.pagesAsked();
    test::waitUntil([&] { return list.pagesAsked() > before; }, 150);
    return list.pagesAsked() == before;
}

} // namespace

TEST(HiddenListsPage, AListBuiltHiddenFetchesItsFirstPageOnlyAndPagesOnceShownWithItsEndInView)
{
    for (const ListCase& c : kLists) {
        for (const bool fits : { true, false }) {
            SCOPED_TRACE(
                QStringLiteral("%1, %2").arg(c.what, fits ? "its rows fitting" : "scrolled to its end").toStdString());
            PagedList list;
            Covered window;
            list = c.build(window.stack, fits);
            window.place(list);

            // Hidden: the first page, and nothing more however long the wait.
            EXPECT_TRUE(test::waitUntil([&] { return list.items() >= list.firstPage; }));
            EXPECT_TRUE(asksNothing(list)) << "hidden, it asked for a page past its first";
            EXPECT_EQ(list.pagesAsked(), 0) << "hidden, it asked for a page past its first";
            EXPECT_EQ(list.items(), list.firstPage);

            window.stack->setCurrentWidget(list.screen);
            if (!fits) {
                EXPECT_TRUE(asksNothing(list)) << "its end is not in view yet";
                list.scrollToEnd();
            }
            EXPECT_TRUE(test::waitUntil([&] { return list.items() > list.firstPage; }))
                << "shown with its end in view, it did not page";
        }
    }
}

// Scrolled to just short of its oldest day, covered, and meanwhile another
// member deletes events shown under the top row: the rows below move up, and
// the oldest day's last rows are now in view. Shown again at the size it had,
// the table gets no resize and no scroll, yet it asks for the next page.
TEST(HiddenListsPage, EventsShownAgainAtTheirSizeWithTheirEndNowInViewPage)
{
    PagedList list;
    Covered window;
    list = eventsList(window.stack, false);
    window.place(list);
    window.stack->setCurrentWidget(list.screen);
    ASSERT_TRUE(test::waitUntil([&] { return list.items() == list.firstPage; }));
    auto* view = static_cast<EventsView*>(list.screen);
    EventsTable* table = view->table();
    QScrollBar* bar = table->verticalScrollBar();
    bar->setValue(bar->maximum() - 4 * EventsTable::kEventRowHeight);
    ASSERT_TRUE(asksNothing(list)) << "the oldest day is below the view";
    ASSERT_EQ(list.items(), list.firstPage);

    window.stack->setCurrentWidget(window.cover);
    const EventsStore& store = view->store();
    // Not those of the top row's day: the row on top stays, as does the place.
    const int top = table->rowAt(0);
    const int topSection = store.tableRow(top).section;
    QSet<QString> gone;
    for (int row = top + 1; row < top + 9; ++row) {
        const EventsStore::TableRow shown = store.tableRow(row);
        if (shown.kind == EventsStore::TableRow::Kind::Event && shown.section != topSection)
            gone.insert(store.rowID(row));
    }
    ASSERT_GE(gone.size(), 3);
    view->store().remove(gone);
    EXPECT_TRUE(asksNothing(list)) << "covered, it asked for the next page";
    const int left = list.firstPage - int(gone.size());
    EXPECT_EQ(list.items(), left);

    const QSize viewport = table->viewport()->size();
    window.stack->setCurrentWidget(list.screen);
    EXPECT_TRUE(test::waitUntil([&] { return list.items() > left; })) << "shown again with its end in view";
    EXPECT_EQ(table->viewport()->size(), viewport) << "shown at the size it had";
}

// Shown with its end out of view, covered, and meanwhile brought to its end,
// as a change above its rows would move them: covered, it asks for nothing;
// shown again at the size it had, with no resize and no scroll, it asks.
TEST(HiddenListsPage, AListShownAgainAtItsSizeWithItsEndNowInViewPages)
{
    for (const ListCase& c : kLists) {
        if (!c.keepsItsPlace)
            continue;
        SCOPED_TRACE(c.what);
        PagedList list;
        Covered window;
        list = c.build(window.stack, false);
        window.place(list);
        window.stack->setCurrentWidget(list.screen);
        ASSERT_TRUE(test::waitUntil([&] { return list.items() >= list.firstPage; }));
        ASSERT_TRUE(asksNothing(list)) << "its end is not in view yet";
        ASSERT_EQ(list.items(), list.firstPage);

        window.stack->setCurrentWidget(window.cover);
        const QSize size = list.screen->size();
        list.scrollToEnd();
        EXPECT_TRUE(asksNothing(list)) << "covered, it asked for the next page";
        EXPECT_EQ(list.items(), list.firstPage);

        window.stack->setCurrentWidget(list.screen);
        EXPECT_TRUE(test::waitUntil([&] { return list.items() > list.firstPage; }))
            << "shown again with its end in view, it did not page";
        EXPECT_EQ(list.screen->size(), size) << "shown at the size it had";
    }
}
