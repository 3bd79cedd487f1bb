// Every list that keeps rows, changed under the keyboard by another member:
// the keyboard stays on the row of its record, wherever the record now
// stands, in sight, and is told nothing again while it reads as before; a
// record that reads otherwise is told once, by its new words, and only when
// the record left does the keyboard go, once, to the record that followed
// it. After each change the list holds every record, in order, each reading
// as it is now.

#include "../features/Charts/ChartsFakeSession.h"
#include "../features/Charts/ChartsFixtures.h"
#include "../features/search/SearchFixture.h"

#include "core/AppNotices.h"
#include "core/api/APIClient.h"
#include "core/api/LoopbackServer.h"
#include "core/auth/Keychain.h"
#include "core/realtime/DomainBroadcast.h"
#include "design/keyboard/Announcement.h"
#include "design/keyboard/KeyboardInView.h"
#include "design/lists/LazyRows.h"
#include "features/Budgets/LimitCard.h"
#include "features/Budgets/LimitsView.h"
#include "features/Charts/ChartsView.h"
#include "features/Charts/EventsSection.h"
#include "features/Inventory/InventoryTables.h"
#include "features/Inventory/InventoryView.h"
#include "features/Notifications/NotificationList.h"
#include "features/Notifications/NotificationsModel.h"
#include "features/Notifications/NotificationsService.h"
#include "features/Notifications/NotificationsStore.h"
#include "features/Notifications/NotificationsView.h"
#include "features/Overview/InvitationsBanner.h"
#include "features/Search/GlobalSearchView.h"
#include "features/Search/SearchColumns.h"
#include "support/AwaitTask.h"
#include "support/FocusOrder.h"
#include "support/ToldToAReader.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QItemSelectionModel>
#include <QListView>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

using namespace pennafor;
using namespace pennafor::testing;
using Column = SearchColumns::Column;

// Named: the test programs are built sixteen files at once.
namespace keptrows {

/// One record as a case gives it: its id, where it stands (`rank`, lowest
/// first) and how often another member edited it.
struct Rec {
    QString id;
    int rank = 0;
    int version = 0;
};

/// What a reader reads of `widget`.
QString readingOf(QWidget* widget)
{
    QAccessibleInterface* accessible = widget ? QAccessible::queryAccessibleInterface(widget) : nullptr;
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

/// The record id a row's words carry ("r04", "n00").
QString idIn(const QString& text)
{
    static const QRegularExpression id(QStringLiteral("\\b([rn]\\d\\d)\\b"));
    const QRegularExpressionMatch match = id.match(text);
    return match.hasMatch() ? match.captured(1) : QString();
}

QString jsonList(const QList<Rec>& records, const std::function<QString(const Rec&)>& item)
{
    QStringList items;
    for (const Rec& r : records)
        items << item(r);
    return QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
}

/// A list that keeps rows, on its own screen in an active window.
class KeptList {
public:
    virtual ~KeptList() = default;

    /// How many records the list starts with: more than a lazy list builds at first.
    virtual int size() const { return 28; }
    /// Whether the list orders its records itself (by name, by share): a
    /// record moves only by reading otherwise.
    virtual bool ordersItself() const { return false; }
    /// What the row of `r` reads.
    virtual QString label(const Rec& r) const
    {
        QString text = QStringLiteral("Discount ");
        if (ordersItself())
            text += QString::number(r.rank).rightJustified(4, QLatin1Char('0')) + QLatin1Char(' ');
        text += r.id;
        if (r.version > 0)
            text += QStringLiteral(" edited %1").arg(r.version);
        return text;
    }

    /// Another member's change makes the list `records`, on its way as it comes in the app.
    virtual void change(const QList<Rec>& records) = 0;
    /// The ids of the records the screen holds now, in order (its data, no row built for them).
    virtual QStringList heldIds() = 0;
    /// Puts the keyboard on the row of `id` (or the table with that row current).
    virtual void focus(const QString& id) = 0;
    /// The record the keyboard is on; empty when none.
    virtual QString focusedId() = 0;
    /// Every row's words, in order, building those not built yet.
    virtual QStringList readings() = 0;
    /// Whether the list's last row is built (lists that build only near the view).
    virtual std::optional<bool> lastRowBuilt() { return std::nullopt; }
    virtual QWidget* window() = 0;
    /// The table whose current row the keyboard is on, for lists that are one.
    virtual QAbstractItemView* itemView() { return nullptr; }
};

/// The focus events a screen reader hears while a change comes in: one for
/// each move of the keyboard not made quietly, and one for each move of a
/// focused table's current row, which Qt tells as a focus event of its cell.
class HeardOverAChange {
public:
    explicit HeardOverAChange(QAbstractItemView* table)
    {
        // Whether a move is hushed tells only where someone listens.
        Announcement::setListener([](QAccessibleEvent*) {});
        QObject::connect(qApp, &QApplication::focusChanged, &m_context, [this](QWidget*, QWidget* now) {
            if (now ? Announcement::heardOn(now) : Announcement::heard())
                m_heard << (now ? readingOf(now) : QStringLiteral("nothing"));
        });
        if (table) {
            QObject::connect(table->selectionModel(), &QItemSelectionModel::currentChanged, &m_context,
                [this, table](const QModelIndex& current) {
                    if (current.isValid() && table->hasFocus())
                        m_heard << current.data().toString();
                });
        }
    }
    ~HeardOverAChange() { Announcement::setListener(nullptr); }
    HeardOverAChange(const HeardOverAChange&) = delete;
    HeardOverAChange& operator=(const HeardOverAChange&) = delete;

    /// What each event told, in order.
    const QStringList& heard() const { return m_heard; }

private:
    QObject m_context;
    QStringList m_heard;
};

void activate(QWidget* window)
{
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
}

/// The control holding the keyboard in `window`, inside `list`.
QWidget* focusIn(QWidget* window, const QWidget* list)
{
    QWidget* focused = window->focusWidget();
    return focused && list->isAncestorOf(focused) ? focused : nullptr;
}

// ---- The full search sheet: "Discount" finds the records in one column.

class SearchColumn : public KeptList {
public:
    explicit SearchColumn(Column column)
        : m_column(column)
    {
        env.features.service.routes["GET /groups/g1/limits"] = json(200, "[]");
    }
    ~SearchColumn() override { delete view; }

    void change(const QList<Rec>& records) override
    {
        const bool first = !view;
        switch (m_column) {
        case Column::Events: {
            QList<EventDTO> events;
            for (const Rec& r : records) {
                EventDTO e = searchEvent(r.id, label(r));
                e.amount = -(10 + r.version);
                events << e;
            }
            env.service.pages[FakeSearchService::key("g1", "Discount", 0)] = events;
            break;
        }
        case Column::Budgets:
            env.features.service.routes["GET /groups/g1/limits"] = json(200, jsonList(records, [this](const Rec& r) {
                return QStringLiteral(R"({"id":"%1","name":"%2","amountLimit":100,"currentPercentage":%3})")
                    .arg(r.id, label(r))
                    .arg(10 + r.version);
            }).toUtf8());
            break;
        case Column::Tags:
            env.features.service.routes["GET /groups/g1/tags"] = json(200, jsonList(records, [this](const Rec& r) {
                return QStringLiteral(R"({"id":"%1","name":"%2"})").arg(r.id, label(r));
            }).toUtf8());
            break;
        case Column::Accounts:
            env.features.service.routes["GET /groups/g1/transactionAccounts"]
                = json(200, jsonList(records, [this](const Rec& r) {
                      return QStringLiteral(R"({"id":"%1","name":"%2","currencyId":"c1"})").arg(r.id, label(r));
                  }).toUtf8());
            break;
        }
        if (first) {
            if (m_column == Column::Tags || m_column == Column::Accounts)
                test::awaitVoid(env.features.session().loadGroupContext());
            view = new GlobalSearchView(env.env(), QSize(860, 520), nullptr, env.source);
            activate(view);
            view->field()->setText(QStringLiteral("Discount"));
            env.features.clock.advance(SearchModel::kPause);
            return;
        }
        // As the app hears another member's change.
        switch (m_column) {
        case Column::Events:
            AppNotices::instance().postDomain({ DomainEventType::EventCreated, QString("g1"), {}, {}, {} });
            env.features.clock.advance(SearchModel::kPause);
            break;
        case Column::Budgets:
            AppNotices::instance().postDomain({ DomainEventType::LimitChanged, QString("g1"), {}, {}, {} });
            break;
        case Column::Tags:
        case Column::Accounts:
            test::awaitVoid(env.features.session().loadGroupContext());
            break;
        }
    }
    QStringList heldIds() override
    {
        QStringList ids;
        if (!view || !view->columns())
            return ids;
        switch (m_column) {
        case Column::Events:
            for (const EventDTO& e : view->search().results().events)
                ids << e.id;
            break;
        case Column::Budgets:
            for (const LimitDTO& b : view->matchingBudgets())
                ids << b.id;
            break;
        case Column::Tags:
            for (const TagDTO& t : view->matchingTags())
                ids << t.id;
            break;
        case Column::Accounts:
            for (const TransactionAccountDTO& a : view->matchingAccounts())
                ids << a.id;
            break;
        }
        return ids;
    }
    void focus(const QString& id) override
    {
        for (QWidget* row : view->columns()->builtRows(m_column)) {
            if (idIn(readingOf(row)) == id)
                row->setFocus(Qt::TabFocusReason);
        }
    }
    QString focusedId() override
    {
        QWidget* focused = focusIn(view, view->columns()->scrollArea(m_column));
        return focused ? idIn(readingOf(focused)) : QString();
    }
    QStringList readings() override
    {
        QStringList out;
        for (QWidget* row : view->columns()->rows(m_column)) {
            EXPECT_EQ(row->objectName(), "suggestionRow");
            out << readingOf(row);
        }
        return out;
    }
    std::optional<bool> lastRowBuilt() override
    {
        const QList<QWidget*> built = view->columns()->builtRows(m_column);
        const QStringList held = heldIds();
        return std::any_of(
            built.begin(), built.end(), [&](QWidget* row) { return idIn(readingOf(row)) == held.last(); });
    }
    QWidget* window() override { return view; }

    SearchEnv env;
    GlobalSearchView* view = nullptr;

private:
    Column m_column;
};

// ---- Charts, "By events": the rows of the opened group "FreshMart".

class ChartsGroupRows : public KeptList {
public:
    ChartsGroupRows()
    {
        Keychain::setStore(&keychain);
        Keychain::set(QStringLiteral("access"), Keychain::Key::AccessToken);
        Keychain::set(QString::number(QDateTime::currentSecsSinceEpoch() + 3600), Keychain::Key::ExpiresAt);
        server.setHandler([this](const RecordedRequest& r) {
            const QString report = QString::fromUtf8(r.path()).section(QStringLiteral("/reporting/"), 1);
            CannedReply out;
            out.status = 200;
            out.body = report == "events/grouped/items" ? m_items : chartsFixture(report);
            return out;
        });
        api = std::make_unique<APIClient>(
            APIClient::Endpoints { server.baseURL(), server.baseURL().resolved(QUrl("/token")), "client" });
        t.session.setActiveGroupID(QString("g1"));
    }
    ~ChartsGroupRows() override
    {
        view.reset();
        Keychain::setStore(nullptr);
    }

    int size() const override { return 60; }
    void change(const QList<Rec>& records) override
    {
        m_items = jsonList(records, [this](const Rec& r) {
            return QStringLiteral(R"({"id":"%1","subject":"%2","forDate":"2025-01-%3","amount":%4,)"
                                  R"("currencyCode":"EUR","amountBase":%4})")
                .arg(r.id, label(r))
                .arg(10 + r.id.mid(1).toInt() % 20)
                .arg(-(10 + r.version));
        }).toUtf8();
        if (view) {
            // Another member's change: the screen loads its reports again.
            view->apply(DomainBroadcast { DomainEventType::EventCreated, QString("g1"), {}, {}, {} });
            return;
        }
        view = std::make_unique<ChartsView>(t.env(), nullptr, api.get());
        view->resize(1100, 800);
        view->choices().setPeriod(ChartsPeriod(QDateTime(QDate(2025, 1, 15), QTime(12, 0))));
        activate(view.get());
        ASSERT_TRUE(test::waitUntil([&] { return !view->store().firstLoad() && !view->store().refreshing(); }));
        section()->toggle(view->store().eventGroups()->items.first());
    }
    EventsSection* section() const { return view->findChild<EventsSection*>(); }
    LazyRows* rows() const { return section()->itemRows(QStringLiteral("FreshMart")); }
    QStringList heldIds() override
    {
        QStringList ids;
        if (view && rows()) {
            for (const TagTransactionItem& item : section()->items().value(QStringLiteral("FreshMart")))
                ids << item.id;
        }
        return ids;
    }
    void focus(const QString& id) override
    {
        const qsizetype at = heldIds().indexOf(id);
        rows()->row(at)->setFocus(Qt::TabFocusReason);
    }
    QString focusedId() override
    {
        QWidget* focused = view && rows() ? focusIn(view.get(), rows()) : nullptr;
        return focused ? idIn(readingOf(focused)) : QString();
    }
    QStringList readings() override
    {
        QStringList out;
        for (qsizetype i = 0; i < rows()->count(); ++i) {
            EXPECT_EQ(rows()->row(i)->objectName(), "eventRow");
            out << readingOf(rows()->row(i));
        }
        return out;
    }
    std::optional<bool> lastRowBuilt() override
    {
        const QList<QWidget*> built = rows()->builtRows();
        return !built.isEmpty() && rows()->indexOfItem(built.last()) == rows()->count() - 1;
    }
    QWidget* window() override { return view.get(); }

private:
    MemoryKeychainStore keychain;
    LoopbackServer server;
    std::unique_ptr<APIClient> api;
    ChartsTestEnv t;
    std::unique_ptr<ChartsView> view;
    QByteArray m_items;
};

// ---- Budgets: the cards of the grid, ordered by how much of each is spent.

class BudgetCards : public KeptList {
public:
    ~BudgetCards() override { host.reset(); }

    bool ordersItself() const override { return true; }
    void change(const QList<Rec>& records) override
    {
        env.service.routes["GET /groups/g1/limits"] = json(200, jsonList(records, [this](const Rec& r) {
            // The first records the most spent: the grid leads with them.
            return QStringLiteral(R"({"id":"%1","createdByUserId":"u1","name":"%2","amountLimit":1000,)"
                                  R"("triggerPercentage":100,"type":"monthly","scope":"group",)"
                                  R"("periodStart":"2026-03-01","periodEnd":"2026-03-31",)"
                                  R"("currentSpending":%3,"currentPercentage":%4,"isTriggered":false})")
                .arg(r.id, label(r))
                .arg(900 - r.rank)
                .arg((900 - r.rank) / 10.0);
        }).toUtf8());
        if (view) {
            AppNotices::instance().postDomain({ DomainEventType::LimitChanged, QString("g1"), {}, {}, {} });
            return;
        }
        host = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(host.get());
        column->setContentsMargins(0, 0, 0, 0);
        view = new LimitsView(env.env(), host.get());
        column->addWidget(view);
        host->resize(900, 600);
        activate(host.get());
    }
    QStringList heldIds() override
    {
        QStringList ids;
        for (const LimitDTO& l : view->limits())
            ids << l.id;
        return ids;
    }
    LimitCard* builtCard(const QString& id) const
    {
        for (LimitCard* card : view->builtCards()) {
            if (card->limit().id == id)
                return card;
        }
        return nullptr;
    }
    void focus(const QString& id) override { builtCard(id)->setFocus(Qt::TabFocusReason); }
    QString focusedId() override
    {
        QWidget* focused = focusIn(host.get(), view);
        for (QWidget* w = focused; w; w = w->parentWidget()) {
            if (auto* card = qobject_cast<LimitCard*>(w))
                return card->limit().id;
        }
        return {};
    }
    QStringList readings() override
    {
        QStringList out;
        for (LimitCard* card : view->cards())
            out << readingOf(card);
        return out;
    }
    std::optional<bool> lastRowBuilt() override { return builtCard(heldIds().last()) != nullptr; }
    QWidget* window() override { return host.get(); }

private:
    FeatureEnv env;
    std::unique_ptr<QWidget> host;
    LimitsView* view = nullptr;
};

// ---- The Overview's invitations: keyed rows, the keyboard on a "Decline".

class InvitationItems : public KeptList {
public:
    int size() const override { return 12; }
    void change(const QList<Rec>& records) override
    {
        QList<InvitationDTO> pending;
        for (const Rec& r : records) {
            InvitationDTO invitation;
            invitation.id = r.id;
            invitation.groupId = QStringLiteral("g-") + r.id;
            invitation.groupName = label(r);
            invitation.role = QStringLiteral("contributor");
            invitation.status = QStringLiteral("pending");
            pending << invitation;
        }
        if (banner) {
            banner->setPending(pending);
            return;
        }
        host = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(host.get());
        banner = new InvitationsBanner(
            pending, [](const InvitationDTO&, bool, bool) {}, host.get());
        column->addWidget(banner);
        column->addStretch(1);
        host->resize(900, 700);
        activate(host.get());
    }
    QStringList heldIds() override
    {
        QStringList ids;
        for (const InvitationsBanner::Item& item : banner->items())
            ids << item.id;
        return ids;
    }
    void focus(const QString& id) override
    {
        for (const InvitationsBanner::Item& item : banner->items()) {
            if (item.id == id)
                item.decline->setFocus(Qt::TabFocusReason);
        }
    }
    QString focusedId() override
    {
        QWidget* focused = focusIn(host.get(), banner);
        if (!focused)
            return {};
        EXPECT_EQ(focused->objectName(), "decline");
        return idIn(readingOf(focused));
    }
    QStringList readings() override
    {
        QStringList out;
        for (const InvitationsBanner::Item& item : banner->items())
            out << readingOf(item.decline);
        return out;
    }
    QWidget* window() override { return host.get(); }

private:
    std::unique_ptr<QWidget> host;
    InvitationsBanner* banner = nullptr;
};

// ---- Accounts & Tags: the two tables, the keyboard on a current row.

class InventoryTable : public KeptList {
public:
    explicit InventoryTable(bool tags)
        : m_tags(tags)
    { }
    ~InventoryTable() override { view.reset(); }

    // More than the table's view shows: a record moved to the end moves out of sight.
    int size() const override { return 40; }
    bool ordersItself() const override { return m_tags; } // by name
    void change(const QList<Rec>& records) override
    {
        if (m_tags) {
            env.service.routes["GET /groups/g1/tags"] = json(200, jsonList(records, [this](const Rec& r) {
                return QStringLiteral(R"({"id":"%1","name":"%2","createdOn":"2026-02-03T10:00:00Z",)"
                                      R"("createdByUserId":"u1","kind":"category"})")
                    .arg(r.id, label(r));
            }).toUtf8());
        } else {
            env.service.routes["GET /groups/g1/transactionAccounts"]
                = json(200, jsonList(records, [this](const Rec& r) {
                      return QStringLiteral(R"({"id":"%1","name":"%2","currencyId":"c1",)"
                                            R"("createdOn":"2026-01-02T10:00:00Z","createdByUserId":"u1"})")
                          .arg(r.id, label(r));
                  }).toUtf8());
        }
        test::awaitVoid(env.session().loadGroupContext());
        if (view)
            return;
        view = std::make_unique<InventoryView>(env.env());
        view->resize(1000, 700);
        activate(view.get());
    }
    QTableView* table() const { return m_tags ? view->tagsTable() : view->accountsTable(); }
    QAbstractItemView* itemView() override { return table(); }
    QStringList heldIds() override
    {
        QStringList ids;
        for (int row = 0; row < table()->model()->rowCount(); ++row)
            ids << table()->model()->index(row, 0).data(InventoryRoles::Id).toString();
        return ids;
    }
    void focus(const QString& id) override
    {
        table()->setFocus(Qt::TabFocusReason);
        table()->setCurrentIndex(table()->model()->index(int(heldIds().indexOf(id)), 0));
    }
    QString focusedId() override
    {
        return view->focusWidget() == table() ? table()->currentIndex().data(InventoryRoles::Id).toString() : QString();
    }
    QStringList readings() override
    {
        QStringList out;
        for (int row = 0; row < table()->model()->rowCount(); ++row)
            out << table()->model()->index(row, 0).data().toString();
        return out;
    }
    QWidget* window() override { return view.get(); }

private:
    bool m_tags;
    FeatureEnv env;
    std::unique_ptr<InventoryView> view;
};

struct ListCase {
    const char* name;
    std::function<std::unique_ptr<KeptList>()> make;
};

void PrintTo(const ListCase& list, std::ostream* out)
{
    *out << list.name;
}

/// What another member's change makes of the list, the keyboard on r04.
struct Change {
    /// What becomes of r04.
    enum class Focused { Stays, MovesFar, Leaves, Edited };
    const char* what;
    std::function<void(QList<Rec>&)> apply;
    Focused focused;
    QString landsOn; ///< the record the keyboard is on after it
};

QList<Rec> startingList(int size)
{
    QList<Rec> records;
    for (int i = 1; i <= size; ++i)
        records << Rec { QStringLiteral("r%1").arg(i, 2, 10, QLatin1Char('0')), 10 * i, 0 };
    return records;
}

Rec& record(QList<Rec>& records, const QString& id)
{
    return *std::find_if(records.begin(), records.end(), [&](const Rec& r) { return r.id == id; });
}

void sortByRank(QList<Rec>& records)
{
    std::stable_sort(records.begin(), records.end(), [](const Rec& a, const Rec& b) { return a.rank < b.rank; });
}

/// Lets what a change set off run out: only to check that nothing more is told.
void settle()
{
    test::waitUntil([] { return false; }, 80);
}

QStringList idsOf(const QList<Rec>& records)
{
    QStringList ids;
    for (const Rec& r : records)
        ids << r.id;
    return ids;
}

/// On a list freshly shown as `start`, the keyboard on r04, another member's `change`.
void walk(const ListCase& listCase, const Change& change)
{
    using Focused = Change::Focused;
    const std::unique_ptr<KeptList> made = listCase.make();
    KeptList& list = *made;
    const QList<Rec> start = startingList(list.size());
    list.change(start);
    ASSERT_TRUE(test::waitUntil([&] { return list.heldIds() == idsOf(start); }));
    // Its row may still be waiting to be built, or its window to become active.
    ASSERT_TRUE(test::waitUntil([&] {
        list.focus(QStringLiteral("r04"));
        return list.focusedId() == "r04";
    }));
    settle();
    QList<Rec> after = start;
    change.apply(after);
    sortByRank(after);
    if (change.focused == Focused::MovesFar && list.lastRowBuilt()) {
        // The row's new place is one the list has not built.
        ASSERT_FALSE(*list.lastRowBuilt());
    }
    // A row that reads otherwise is told once, by its new words: a new
    // control as the keyboard comes to it, a table's row as it is current again.
    const bool reads
        = change.focused == Focused::Edited || (change.focused == Focused::MovesFar && list.ordersItself());
    const int told = change.focused == Focused::Leaves || reads ? 1 : 0;
    // A table's last row in sight before the change.
    QAbstractItemView* table = list.itemView();
    std::optional<int> lastInSight;
    if (table) {
        const QModelIndex bottom = table->indexAt(QPoint(1, table->viewport()->height() - 1));
        lastInSight = bottom.isValid() ? bottom.row() : table->model()->rowCount() - 1;
    }

    const HeardOverAChange heard(list.itemView());
    list.change(after);
    ASSERT_TRUE(test::waitUntil([&] { return list.heldIds() == idsOf(after); }));
    ASSERT_TRUE(test::waitUntil([&] { return list.focusedId() == change.landsOn; }))
        << "the keyboard is on " << list.focusedId().toStdString();
    settle();

    EXPECT_EQ(list.focusedId(), change.landsOn);
    EXPECT_EQ(heard.heard().size(), told) << heard.heard().join(QStringLiteral("; ")).toStdString();
    if (reads && !heard.heard().isEmpty()) {
        EXPECT_TRUE(heard.heard().first().contains(list.label(record(after, change.landsOn))))
            << "told by its new words, not " << heard.heard().first().toStdString();
    }
    QWidget* focused = list.window()->focusWidget();
    ASSERT_TRUE(focused);
    if (table) {
        // Its current row, not the whole table: whole inside the table's view.
        const QRect row = table->visualRect(table->currentIndex());
        EXPECT_TRUE(table->viewport()->rect().contains(row))
            << "the keyboard's row at y=" << row.y() << " in a view " << table->viewport()->height() << " high";
        if (change.focused == Focused::MovesFar) {
            EXPECT_GT(table->currentIndex().row(), *lastInSight) << "the record moved out of sight";
        }
    } else {
        EXPECT_FALSE(KeyboardInView::shownPart(focused).isEmpty()) << "the keyboard's row is in view";
    }
    // As complete as a fresh load: every record, in order, reading as it is now.
    const QStringList readings = list.readings();
    ASSERT_EQ(readings.size(), after.size());
    for (qsizetype i = 0; i < after.size(); ++i) {
        EXPECT_EQ(idIn(readings[i]), after[i].id) << i;
        EXPECT_TRUE(readings[i].contains(list.label(after[i]))) << readings[i].toStdString();
    }
}

const ListCase kLists[] = {
    { "SearchEvents", [] { return std::make_unique<SearchColumn>(Column::Events); } },
    { "SearchBudgets", [] { return std::make_unique<SearchColumn>(Column::Budgets); } },
    { "SearchTags", [] { return std::make_unique<SearchColumn>(Column::Tags); } },
    { "SearchAccounts", [] { return std::make_unique<SearchColumn>(Column::Accounts); } },
    { "ChartsOpenedGroup", [] { return std::make_unique<ChartsGroupRows>(); } },
    { "BudgetCards", [] { return std::make_unique<BudgetCards>(); } },
    { "OverviewInvitations", [] { return std::make_unique<InvitationItems>(); } },
    { "InventoryAccountsTable", [] { return std::make_unique<InventoryTable>(false); } },
    { "InventoryTagsTable", [] { return std::make_unique<InventoryTable>(true); } },
};

class KeyboardStaysOnItsRecord : public ::testing::TestWithParam<ListCase> { };

} // namespace keptrows

using keptrows::KeyboardStaysOnItsRecord;

// Each list freshly shown for each change, as a user meets it.
TEST_P(KeyboardStaysOnItsRecord, WhateverAnotherMembersChangeDoesToTheList)
{
    using namespace keptrows;
    using Focused = Change::Focused;
    FocusOrder::install(); // as the app's screens have it
    const Change changes[] = {
        { "the focused one moved outside the built range",
            [](QList<Rec>& l) { record(l, QStringLiteral("r04")).rank = 10 * int(l.size()) + 5; }, Focused::MovesFar,
            "r04" },
        { "a new record above",
            [](QList<Rec>& l) {
                l.prepend({ QStringLiteral("n00"), 5, 0 });
            },
            Focused::Stays, "r04" },
        { "one removed above", [](QList<Rec>& l) { l.removeAt(1); }, Focused::Stays, "r04" },
        { "the focused one removed", [](QList<Rec>& l) { l.removeAt(3); }, Focused::Leaves, "r05" },
        { "the focused one changed and moved",
            [](QList<Rec>& l) {
                Rec& r04 = record(l, QStringLiteral("r04"));
                r04.version = 1;
                r04.rank = 85; // after r08
            },
            Focused::Edited, "r04" },
        { "the same list again", [](QList<Rec>&) {}, Focused::Stays, "r04" },
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        walk(GetParam(), change);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryListThatKeepsRows, KeyboardStaysOnItsRecord, ::testing::ValuesIn(keptrows::kLists),
    [](const ::testing::TestParamInfo<keptrows::ListCase>& info) { return std::string(info.param.name); });

namespace keptrows {

/// The user's notifications, newest first; another member's change puts a new one on top.
class GrowingNotifications : public NotificationsService {
public:
    QStringList ids { QStringLiteral("n0"), QStringLiteral("n1"), QStringLiteral("n2"), QStringLiteral("n3"),
        QStringLiteral("n4") };

    QCoro::Task<qint64> count() override { co_return ids.size(); }
    QCoro::Task<QList<NotificationDTO>> page(qint64 pageIndex, qint64) override
    {
        QList<NotificationDTO> rows;
        for (const QString& id : pageIndex == 0 ? ids : QStringList()) {
            NotificationDTO n;
            n.id = id;
            n.action = 100;
            n.createdOn = QStringLiteral("2026-11-20T08:30:00Z");
            n.payload
                = QStringLiteral(R"({"actorName":"Ann","subject":"Bakery %1","amount":-4.5,"currency":"EUR"})").arg(id);
            rows.append(n);
        }
        co_return rows;
    }
    QCoro::Task<> markSeen(QString) override { co_return; }
    QCoro::Task<> dismiss(QString) override { co_return; }
    QCoro::Task<> dismissAll() override { co_return; }
};

} // namespace keptrows

// The list empties at once on a new notification and fills again with the
// first page: the keyboard's notification is current again, wherever it now
// stands, in sight, and nothing is told of it.
TEST(KeyboardStaysOnItsRecordOfNotifications, ANewNotificationLeavesTheKeyboardOnItsNotificationUntold)
{
    using namespace keptrows;
    FocusOrder::install(); // as the app's screens have it
    FeatureEnv env;
    GrowingNotifications service;
    NotificationsStore store(service, nullptr);
    ShellEnvironment shell = env.env();
    shell.notifications = &store;
    NotificationsView view(shell);
    view.resize(800, 600);
    keptrows::activate(&view);
    QListView* list = view.list();
    ASSERT_TRUE(
        test::waitUntil([&] { return list->isVisible() && list->model()->rowCount() == 5 && !store.isLoading(); }));
    view.setAttribute(Qt::WA_KeyboardFocusChange);
    list->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(test::waitUntil([&] { return list->hasFocus(); }));
    // Down to the third notification, as a user reads on.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    const auto currentID = [&] { return list->currentIndex().data(NotificationsModel::IdRole).toString(); };
    ASSERT_EQ(currentID(), "n2");
    keptrows::settle();

    const ToldToAReader told;
    service.ids.prepend(QStringLiteral("n9"));
    DomainBroadcast notice;
    notice.type = DomainEventType::Notification;
    store.apply(notice);
    ASSERT_TRUE(test::waitUntil([&] { return list->model()->rowCount() == 6 && !store.isLoading(); }));
    keptrows::settle();

    EXPECT_TRUE(list->hasFocus());
    EXPECT_EQ(currentID(), "n2");
    EXPECT_EQ(list->currentIndex().row(), 3);
    EXPECT_EQ(ToldToAReader::focusOn(list), 0) << ToldToAReader::focus().join(QStringLiteral("; ")).toStdString();
    // On down the list from it, not from its top.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(currentID(), "n3");
}
