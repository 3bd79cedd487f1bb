#pragma once

// Sheets opened over the main window while the keyboard is in the events
// table, whose answer moves the table: a day picked in the calendar (opened
// with Ctrl+J), a scanned receipt saved. When the sheet closes the keyboard
// comes back to the table, on the row the answer made current (the day's
// header, the receipt's event), or where it was when the jump fails or finds
// no row.

#include "core/events/EventsStore.h"
#include "design/kit/OpenAsSheet.h"
#include "features/Events/CalendarGridView.h"
#include "features/Events/CalendarSheet.h"
#include "features/Events/EventsSheets.h"
#include "features/Events/EventsTable.h"
#include "features/Events/EventsView.h"
#include "features/ReceiptScan/ReceiptScanTypes.h"
#include "shell/AppSheets.h"
#include "shell/RootView.h"
#include "support/AwaitTask.h"
#include "support/FakeEventsServer.h"
#include "support/FeatureEnv.h"

#include <QApplication>
#include <QDate>
#include <QDialog>
#include <QPointer>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pennafor::testing {

/// Six events, one a day from 20 down to 15 November 2026, all on the newest page.
inline void answerSixDays(FeatureEnv& env)
{
    QByteArray items;
    for (int i = 0; i < 6; ++i) {
        items += (i ? "," : "")
            + QStringLiteral(R"({"id":"e%1","userId":"u1","groupId":"g1","transactionAccountId":"a1",)"
                             R"("forDate":"2026-11-%2","createdOn":"2026-11-%2T09:00:00Z","subject":"Bakery %1",)"
                             R"("amount":-%3})")
                  .arg(i)
                  .arg(20 - i)
                  .arg(3.5 + i)
                  .toUtf8();
    }
    auto& routes = env.service.routes;
    routes["GET /groups/g1/transactions/count"] = json(200, "6");
    routes["GET /groups/g1/transactions/paged"] = json(200, R"({"page":0,"size":50,"items":[)" + items + "]}");
    routes["GET /groups/g1/transactions/page-index-by-date"] = json(200, "0");
    routes["GET /groups/g1/calendar"] = json(200,
        R"({"view":"month","year":2026,"month":11,"baseCurrencyCode":"EUR",)"
        R"("cells":[{"key":"2026-11-16","income":0,"outgo":7.5,"balance":-7.5,"count":1}]})");
}

/// The main window on the Events section, with the sheets the app installs;
/// `keep` holds it and puts the sheets back as they were.
inline RootView* eventsWindow(FeatureEnv& env, std::vector<std::shared_ptr<void>>& keep)
{
    auto original = std::make_shared<EventsSheets>(EventsSheets::installed());
    installAppSheets(env.session(), {});
    keep.emplace_back(static_cast<void*>(nullptr), [original](void*) { EventsSheets::install(*original); });
    auto root = std::make_shared<RootView>(env.env());
    keep.push_back(root);
    root->resize(1200, 800);
    env.navigator.setSection(AppSection::Events);
    return root.get();
}

/// The open calendar, moved to the month of `day` with that day under the
/// keyboard, ready for Space; null (and a failure) when it does not get there.
inline CalendarGridView* calendarOnDay(const QString& day)
{
    const auto open = [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* sheet = qobject_cast<CalendarSheet*>(w); sheet && sheet->isVisible())
                return sheet;
        }
        return static_cast<CalendarSheet*>(nullptr);
    };
    CalendarSheet* sheet = nullptr;
    EXPECT_TRUE(test::waitUntil([&] {
        sheet = open();
        return sheet && sheet->grid()->isVisible() && !sheet->store().loading();
    }));
    if (!sheet)
        return nullptr;
    sheet->activateWindow();
    EXPECT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == sheet; }));
    const QDate date = QDate::fromString(day, Qt::ISODate);
    CalendarStore& store = sheet->store();
    if (const int months = date.year() * 12 + date.month() - (store.year() * 12 + store.month()))
        store.shift(months);
    EXPECT_TRUE(test::waitUntil([&] { return !store.loading(); }));
    CalendarGridView* grid = sheet->grid();
    grid->setFocus(Qt::TabFocusReason);
    const auto focusedDay = [grid] {
        return grid->focusedCell() >= 0 ? grid->shownCells().at(grid->focusedCell()).second.key : QString();
    };
    for (int i = 0; i < 42 && focusedDay() != day; ++i)
        QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_EQ(focusedDay(), day);
    return focusedDay() == day ? grid : nullptr;
}

/// The first day picked, from the table, before the one under test.
inline const QString kFirstPick = QStringLiteral("2026-11-19");

/// Ctrl+J, as the window's menu command runs it: the calendar over the window.
inline void openCalendarFromTheTable(EventsView* events)
{
    const EventsActions actions = events->actions();
    ASSERT_TRUE(actions.jumpToDate);
    actions.jumpToDate();
}

/// The pick has had its effect: the calendar is gone, the jump over, the
/// keyboard back in the table and the table no longer waiting for a row.
inline bool pickSettled(EventsView* events)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<CalendarSheet*>(w) && w->isVisible())
            return false;
    }
    return !events->store().isLoading() && events->table()->hasFocus() && !events->table()->awaitsCurrent();
}

/// The Events screen of `window` once its rows stand, the keyboard in its
/// table, which has made `kFirstPick` its current day from the calendar.
inline EventsView* tableAfterAFirstPick(QWidget* window)
{
    EventsView* events = nullptr;
    EXPECT_TRUE(test::waitUntil([&] {
        events = window->findChild<EventsView*>();
        return events && events->table()->isVisible() && events->store().tableRowIndexOfDay(kFirstPick);
    }));
    if (!events)
        return nullptr;
    window->setAttribute(Qt::WA_KeyboardFocusChange);
    events->table()->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(test::waitUntil([&] { return events->table()->hasFocus(); }));
    openCalendarFromTheTable(events);
    if (CalendarGridView* grid = calendarOnDay(kFirstPick))
        QTest::keyClick(grid, Qt::Key_Space);
    const auto row = [events] { return events->store().tableRowIndexOfDay(kFirstPick); };
    EXPECT_TRUE(test::waitUntil(
        [&] { return pickSettled(events) && row() && events->table()->currentIndex().row() == *row(); }));
    return events;
}

/// The main window on the Events section, shown, its keyboard in the table
/// after a first day picked from it; null, and a failure, when it does not get there.
inline EventsView* eventsAfterAFirstPick(FeatureEnv& env, std::vector<std::shared_ptr<void>>& keep)
{
    answerSixDays(env);
    RootView* window = eventsWindow(env, keep);
    window->show();
    window->activateWindow();
    EXPECT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == window; }));
    return tableAfterAFirstPick(window);
}

/// A way the keyboard leaves the table for a sheet and comes back: `act`
/// opens the sheet from the table and, once `listen` has been called, makes
/// the move that closes it.
struct BackToTheTable {
    const char* name;
    std::function<void(FeatureEnv&, EventsView*, const std::function<void()>& listen)> act;
    /// The row the keyboard goes on from after it, given the one it was on.
    std::function<std::optional<int>(EventsView*, int before)> landsOn;
};

/// A day picked in the calendar opened from the table.
inline void pickFromTheTable(EventsView* events, const QString& day, const std::function<void()>& listen)
{
    openCalendarFromTheTable(events);
    CalendarGridView* grid = calendarOnDay(day);
    ASSERT_TRUE(grid);
    listen();
    QTest::keyClick(grid, Qt::Key_Space);
}

inline std::optional<int> headerOf(EventsView* events, const QString& day)
{
    return events->store().tableRowIndexOfDay(day);
}

inline const std::vector<BackToTheTable>& backToTheTable()
{
    static const std::vector<BackToTheTable> ways {
        { "a second day picked in the calendar",
            [](FeatureEnv&, EventsView* events, const std::function<void()>& listen) {
                pickFromTheTable(events, QStringLiteral("2026-11-16"), listen);
            },
            [](EventsView* events, int) { return headerOf(events, QStringLiteral("2026-11-16")); } },
        { "a second day picked, the jump failing",
            [](FeatureEnv& env, EventsView* events, const std::function<void()>& listen) {
                env.service.routes["GET /groups/g1/transactions/page-index-by-date"]
                    = json(500, R"({"error":"server","message":"Server down"})");
                pickFromTheTable(events, QStringLiteral("2026-11-16"), listen);
            },
            [](EventsView*, int before) { return std::optional<int>(before); } },
        // Older than every loaded day: the jump finds no row for it.
        { "a second day picked, one without a row",
            [](FeatureEnv&, EventsView* events, const std::function<void()>& listen) {
                pickFromTheTable(events, QStringLiteral("2026-11-02"), listen);
            },
            [](EventsView* events, int before) {
                return headerOf(events, QStringLiteral("2026-11-02")) ? std::nullopt : std::optional<int>(before);
            } },
        // The scan sheet hands the screen what it saved, then closes (here a
        // stand-in for it, opened as the screen opens its sheets).
        { "a scanned receipt saved",
            [](FeatureEnv& env, EventsView* events, const std::function<void()>& listen) {
                // As the service lists it on its page below.
                EventDTO groceries = makeEvent(QStringLiteral("r1"), QStringLiteral("2026-11-17"),
                    QStringLiteral("18:00:00"), -23.4, QStringLiteral("a1"), QStringLiteral("u1"));
                groceries.groupId = QStringLiteral("g1");
                groceries.subject = QStringLiteral("Groceries");
                auto& routes = env.service.routes;
                routes["GET /groups/g1/transactions/r1/page-index"] = json(200, "0");
                routes["GET /groups/g1/transactions/count"] = json(200, "7");
                QByteArray page = routes["GET /groups/g1/transactions/paged"].body;
                page.replace("[{",
                    R"([{"id":"r1","userId":"u1","groupId":"g1","transactionAccountId":"a1",)"
                    R"("forDate":"2026-11-17","createdOn":"2026-11-17T18:00:00Z",)"
                    R"("subject":"Groceries","amount":-23.4},{)");
                routes["GET /groups/g1/transactions/paged"] = json(200, page);
                auto* sheet = new QDialog(events);
                sheet->setAccessibleName(QStringLiteral("Scan Receipt"));
                openAsSheet(sheet);
                sheet->activateWindow();
                ASSERT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == sheet; }));
                listen();
                events->apply(
                    ReceiptSaveOutcome::saved({ groceries }, LandingEvent { groceries.id, groceries.forDate }));
                sheet->accept();
            },
            [](EventsView* events, int) { return events->store().tableRowIndex(QStringLiteral("r1")); } },
        // The transfer editor hands the screen its save, then closes (here a
        // stand-in for it, opened as the screen opens it): the feed is loaded
        // anew, and the keyboard goes on from the row it was on.
        { "a transfer saved",
            [](FeatureEnv& env, EventsView* events, const std::function<void()>& listen) {
                // The transfer's two legs, as the service lists them after: the newest, above the row.
                auto& routes = env.service.routes;
                routes["GET /groups/g1/transactions/count"] = json(200, "8");
                QByteArray page = routes["GET /groups/g1/transactions/paged"].body;
                page.replace("[{",
                    R"([{"id":"x1","userId":"u1","groupId":"g1","transactionAccountId":"a1",)"
                    R"("forDate":"2026-11-20","createdOn":"2026-11-20T18:00:00Z","subject":"To savings",)"
                    R"("amount":-50,"transferToAccountId":"a2"},)"
                    R"({"id":"x2","userId":"u1","groupId":"g1","transactionAccountId":"a2",)"
                    R"("forDate":"2026-11-20","createdOn":"2026-11-20T18:00:00Z","subject":"To savings",)"
                    R"("amount":50,"transferFromAccountId":"a1"},{)");
                routes["GET /groups/g1/transactions/paged"] = json(200, page);
                auto saved = std::make_shared<std::function<void()>>();
                auto sheet = std::make_shared<QPointer<QDialog>>();
                EventsSheets sheets = EventsSheets::installed();
                sheets.transferEditor = [saved, sheet](const TransferEditorTarget&, std::optional<EventDTO>,
                                            std::function<void()> onSaved, QWidget* parent) {
                    *saved = std::move(onSaved);
                    auto* editor = new QDialog(parent);
                    editor->setAccessibleName(QStringLiteral("New Transfer"));
                    *sheet = editor;
                    return editor;
                };
                EventsSheets::install(sheets);
                events->actions().newTransfer();
                ASSERT_TRUE(*sheet);
                (*sheet)->activateWindow();
                ASSERT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == sheet->data(); }));
                listen();
                (*saved)();
                (*sheet)->accept();
            },
            [](EventsView* events, int) { return headerOf(events, kFirstPick); } },
    };
    return ways;
}

} // namespace pennafor::testing
