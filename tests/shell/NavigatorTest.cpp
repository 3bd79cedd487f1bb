/*
 * Checks the Navigator, which holds the chosen section, the insight path, the open sheets and the
 * pending targets that a screen is to pick up. A single open call changes several of these
 * together, and the tests check each part of that, first for direct calls and then for
 * notification destinations. Setters stay silent on an equal value, while hooks, the functions
 * that open windows or focus the search, notify on each write and survive a reset. The table of
 * sections that the navigator chooses from is checked first.
 */
#include "support/Navigator.h"

#include <QSignalSpy>
#include <QWidget>
#include <gtest/gtest.h>

#include <cmath>

using namespace pennafor;

namespace {

TEST(AppSection, TableOfSections)
{
    struct Row {
        AppSection section;
        const char* raw;
        const char* title;
        const char* image;
        char key;
    };
    // Rows stand in the order that all() must return. The stored name and the title can differ:
    // the section stored as "limits" is titled "Budgets".
    const Row rows[] = {
        { AppSection::Overview, "overview", "Overview", "square.grid.2x2", '1' },
        { AppSection::Events, "events", "Events", "list.bullet.rectangle", '2' },
        { AppSection::Charts, "charts", "Charts", "chart.pie", '3' },
        { AppSection::Inventory, "inventory", "Accounts & Tags", "creditcard", '4' },
        { AppSection::Limits, "limits", "Budgets", "gauge.with.needle", '5' },
        { AppSection::Groups, "groups", "Group", "person.2", '6' },
        { AppSection::Notifications, "notifications", "Notifications", "bell", '7' },
    };
    // Fatal on purpose, because the loop reads all() at the indexes 0 to 6.
    ASSERT_EQ(AppSections::all().size(), 7);
    for (int i = 0; i < 7; ++i) {
        const Row& row = rows[i];
        EXPECT_EQ(AppSections::all()[i], row.section);
        EXPECT_EQ(AppSections::rawValue(row.section), QLatin1String(row.raw));
        EXPECT_EQ(AppSections::title(row.section), QString::fromUtf8(row.title));
        EXPECT_EQ(AppSections::systemImage(row.section), QLatin1String(row.image));
        EXPECT_EQ(AppSections::shortcutKey(row.section), QChar::fromLatin1(row.key));
        // The stored name has to lead back to the same section, so a saved choice can be restored.
        EXPECT_EQ(AppSections::fromRaw(QLatin1String(row.raw)), row.section);
    }
    // Names are matched with their case: "limits" is known, "Limits" is not, and an unknown name
    // gives no section instead of a default one.
    EXPECT_EQ(AppSections::fromRaw(QStringLiteral("Limits")), std::nullopt);
    EXPECT_EQ(AppSections::fromRaw(QString()), std::nullopt);
}

TEST(Navigator, EqualWriteIsSilentAndDifferentWriteNotifiesOnce)
{
    Navigator nav;
    QSignalSpy section(&nav, &Navigator::sectionChanged);
    // Overview is where a new navigator starts, so this write changes nothing.
    nav.setSection(AppSection::Overview);
    EXPECT_EQ(section.count(), 0);
    nav.setSection(AppSection::Charts);
    EXPECT_EQ(section.count(), 1);

    QSignalSpy seed(&nav, &Navigator::converterSeedChanged);
    nav.setConverterSeed(Navigator::ConverterSeed { 12.5, QStringLiteral("EUR") });
    nav.setConverterSeed(Navigator::ConverterSeed { 12.5, QStringLiteral("EUR") });
    EXPECT_EQ(seed.count(), 1);
    // Going from 12.5 EUR to 0 is the second notice; -0.0 after it compares equal and adds none.
    nav.setConverterSeed(Navigator::ConverterSeed { 0.0, std::nullopt });
    nav.setConverterSeed(Navigator::ConverterSeed { -0.0, std::nullopt }); // 0 equals -0
    EXPECT_EQ(seed.count(), 2);
    // Each NaN write counts as a change, even right after another NaN, which takes the count from
    // 2 to 4.
    nav.setConverterSeed(Navigator::ConverterSeed { std::nan(""), std::nullopt });
    nav.setConverterSeed(Navigator::ConverterSeed { std::nan(""), std::nullopt }); // NaN equals nothing
    EXPECT_EQ(seed.count(), 4);

    QSignalSpy filter(&nav, &Navigator::pendingFeedFilterChanged);
    // The same two ids in another order make an equal filter, so only the first write is
    // announced.
    nav.setPendingFeedFilter(Navigator::FeedFilter { { QStringLiteral("a"), QStringLiteral("b") }, {} });
    nav.setPendingFeedFilter(Navigator::FeedFilter { { QStringLiteral("b"), QStringLiteral("a") }, {} });
    EXPECT_EQ(filter.count(), 1); // sets compare by membership

    QSignalSpy hook(&nav, &Navigator::focusWindowSearchChanged);
    // Two functions cannot be compared for equality, so the setter has no way to skip a repeated
    // write, not even an empty one.
    nav.setFocusWindowSearch({});
    nav.setFocusWindowSearch({});
    EXPECT_EQ(hook.count(), 2); // hooks always notify
}

TEST(Navigator, InsightPagesAppendAndKeepTheSection)
{
    Navigator nav;
    nav.setSection(AppSection::Charts);
    nav.setSearchPresented(true);
    QSignalSpy path(&nav, &Navigator::insightPathChanged);
    nav.openTagInsights(QStringLiteral("t1"));
    // Pages are appended without a check for duplicates: two equal entries, two notices, and two
    // steps to go back.
    nav.openTagInsights(QStringLiteral("t1"));
    EXPECT_EQ(path.count(), 2);
    ASSERT_EQ(nav.insightPath().size(), 2);
    EXPECT_EQ(nav.insightPath()[0], nav.insightPath()[1]);
    EXPECT_EQ(nav.section(), AppSection::Charts);
    // The search was opened above; going to a page closes it, as it would otherwise lie over the
    // page.
    EXPECT_FALSE(nav.searchPresented());
    nav.openAccountInsights(QStringLiteral("a1"));
    EXPECT_EQ(nav.insightPath().last(), (Navigator::InsightPage { Navigator::InsightPage::Kind::Account, "a1" }));
}

TEST(Navigator, OpenEventEmptiesPathSelectsEventsClosesSearch)
{
    Navigator nav;
    nav.openTagInsights(QStringLiteral("t"));
    nav.setSearchPresented(true);
    nav.openEvent(QStringLiteral("e1"), QStringLiteral("2026-03-04"));
    // The open page has to go, or it would cover the Events screen that is to show the event.
    EXPECT_TRUE(nav.insightPath().isEmpty());
    EXPECT_EQ(nav.section(), AppSection::Events);
    EXPECT_FALSE(nav.searchPresented());
    // The target is left as a pending value that holds both the event and its day.
    EXPECT_EQ(nav.pendingFocus(), (Navigator::EventFocus { "e1", "2026-03-04" }));
}

TEST(Navigator, OpenBudgetInventoryAndReceiptBatch)
{
    Navigator nav;
    nav.setSearchPresented(true);
    nav.openBudget(QStringLiteral("b1"));
    EXPECT_EQ(nav.pendingBudgetFocus(), QStringLiteral("b1"));
    EXPECT_EQ(nav.section(), AppSection::Limits);
    EXPECT_FALSE(nav.searchPresented());

    // With neither a tag nor an account the focus is still set, to an empty value, which is not
    // the same as having no focus.
    nav.openInventory(std::nullopt, std::nullopt);
    EXPECT_EQ(nav.pendingInventoryFocus(), (Navigator::InventoryFocus {}));
    EXPECT_EQ(nav.section(), AppSection::Inventory);

    // An open info sheet gives the next call something to close, so the check on it below means
    // something.
    nav.setInfoSheet(InfoTarget { InfoTarget::Kind::Event, QStringLiteral("r"), QStringLiteral("R") });
    nav.openReceiptBatch(QStringLiteral("s1"), QStringLiteral("g1"));
    EXPECT_EQ(nav.pendingReceiptBatch(), (Navigator::ReceiptBatchFocus { "s1", "g1" }));
    EXPECT_FALSE(nav.infoSheet().has_value());
    EXPECT_EQ(nav.section(), AppSection::Events);
}

TEST(Navigator, ExportSheetIdentities)
{
    using E = Navigator::ExportSheet;
    // The identity is the kind and the id, "tag-t9"; the name "Food" is left out of it, so two
    // sheets for tags of the same name stay apart.
    EXPECT_EQ(E::tag(QStringLiteral("t9"), QStringLiteral("Food")).identity(), QStringLiteral("tag-t9"));
    EXPECT_EQ(E::forDay(QStringLiteral("2026-01-02")).identity(), QStringLiteral("day-2026-01-02"));
    EXPECT_EQ(E::of(E::Kind::Events).identity(), QStringLiteral("events"));
    EXPECT_EQ(E::of(E::Kind::Insights).identity(), QStringLiteral("insights"));
    EXPECT_EQ(E::of(E::Kind::Data).identity(), QStringLiteral("data"));
}

TEST(Navigator, NotificationDestinations)
{
    using Kind = NotificationDestination::Kind;
    // `pathKept` and `searchKept` are read against the loop's starting point, where one page and
    // the search are both open.
    struct Case {
        const char* name;
        // No destination at all is a case of its own and must leave everything as it was.
        std::optional<NotificationDestination> destination;
        std::optional<QString> forDate;
        AppSection section;
        bool pathKept;
        bool searchKept;
    };
    // What is closed depends on the target. Events and a feed with a day empty the path and close
    // the search; tags, accounts and a budget with an id close only the search; a budget without
    // an id or a feed without a day just changes the section and keeps both.
    const Case cases[] = {
        { "event with its own day", NotificationDestination { Kind::Event, "e1", "2026-02-02" }, "2026-09-09",
            AppSection::Events, false, false },
        { "event without day uses today", NotificationDestination { Kind::Event, "e1", std::nullopt }, "2026-09-09",
            AppSection::Events, false, false },
        { "tag without id", NotificationDestination { Kind::InventoryTag, std::nullopt, std::nullopt }, std::nullopt,
            AppSection::Inventory, true, false },
        { "account", NotificationDestination { Kind::InventoryAccount, "a1", std::nullopt }, std::nullopt,
            AppSection::Inventory, true, false },
        { "budget with id", NotificationDestination { Kind::Budget, "b1", std::nullopt }, std::nullopt,
            AppSection::Limits, true, false },
        { "budget without id", NotificationDestination { Kind::Budget, std::nullopt, std::nullopt }, std::nullopt,
            AppSection::Limits, true, true },
        { "feed without day", NotificationDestination { Kind::EventsFeed, std::nullopt, std::nullopt }, std::nullopt,
            AppSection::Events, true, true },
        { "feed with day", NotificationDestination { Kind::EventsFeed, std::nullopt, std::nullopt }, "2026-05-05",
            AppSection::Events, false, false },
        { "notifications", NotificationDestination { Kind::Notifications, std::nullopt, std::nullopt }, std::nullopt,
            AppSection::Notifications, true, true },
        { "groups without hook", NotificationDestination { Kind::Groups, std::nullopt, std::nullopt }, std::nullopt,
            AppSection::Overview, true, true },
        { "absent", std::nullopt, "2026-05-05", AppSection::Overview, true, true },
    };
    // A new navigator for each row starts on Overview, so the rows for an absent destination and
    // for groups without a hook expect to stay there.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Navigator nav;
        // A fixed day keeps the result independent of the date on which the test runs.
        nav.setToday([] { return QDate(2026, 7, 1); });
        nav.openTagInsights(QStringLiteral("t"));
        nav.setSearchPresented(true);
        nav.open(c.destination, c.forDate);
        EXPECT_EQ(nav.section(), c.section);
        EXPECT_EQ(!nav.insightPath().isEmpty(), c.pathKept);
        EXPECT_EQ(nav.searchPresented(), c.searchKept);
    }

    Navigator nav;
    nav.setToday([] { return QDate(2026, 7, 1); });
    // The destination has no day of its own, so the focus takes today, 2026-07-01, and the date
    // passed beside it, 2026-09-09, is not used.
    nav.open(NotificationDestination { Kind::Event, "e1", std::nullopt }, QStringLiteral("2026-09-09"));
    EXPECT_EQ(nav.pendingFocus(), (Navigator::EventFocus { "e1", "2026-07-01" }));
    // For the feed it is the other way round: the date passed beside the destination is the day to
    // show.
    nav.open(NotificationDestination { Kind::EventsFeed, std::nullopt, std::nullopt }, QStringLiteral("2026-05-05"));
    EXPECT_EQ(nav.pendingFeedDate(), QStringLiteral("2026-05-05"));
    // Without an id there is no budget to point at, so only the section changes.
    nav.open(NotificationDestination { Kind::Budget, std::nullopt, std::nullopt }, std::nullopt);
    EXPECT_FALSE(nav.pendingBudgetFocus().has_value());

    int opened = 0;
    nav.setOpenGroupWindow([&] { ++opened; });
    // With the hook set, a groups destination runs it once; the "groups without hook" row above
    // shows that otherwise nothing happens.
    nav.open(NotificationDestination { Kind::Groups, std::nullopt, std::nullopt }, std::nullopt);
    EXPECT_EQ(opened, 1);
}

TEST(Navigator, ResetClearsEverythingButKeepsTheHooks)
{
    Navigator nav;
    int calls = 0;
    nav.setOpenConverterWindow([&] { ++calls; });
    nav.setFocusWindowSearch([&] { ++calls; });
    nav.setOpenGroupWindow([&] { ++calls; });
    nav.setOpenMainWindow([&] { ++calls; });
    // Opening an event empties the insight path, so it comes before the page opened further down,
    // which must still be in the path when reset() runs.
    nav.openEvent(QStringLiteral("e"), QStringLiteral("2026-01-01"));
    nav.setSupportPresented(true);
    nav.setSearchPresented(true);
    nav.setConverterSeed(Navigator::ConverterSeed { 1, std::nullopt });
    nav.setExportSheet(Navigator::ExportSheet::of(Navigator::ExportSheet::Kind::Data));
    nav.setInfoSheet(InfoTarget { InfoTarget::Kind::Tag, QStringLiteral("i"), QStringLiteral("t") });
    nav.setSpotlightSection(AppSection::Limits);
    nav.setPendingFeedFilter(Navigator::FeedFilter {});
    nav.setPendingReceiptBatch(Navigator::ReceiptBatchFocus {});
    nav.openTagInsights(QStringLiteral("t"));
    nav.openBudget(QStringLiteral("b"));
    nav.openInventory(QStringLiteral("t"), std::nullopt);
    nav.setPendingFeedDate(QStringLiteral("2026-01-01"));

    nav.reset();
    EXPECT_EQ(nav.section(), AppSection::Overview);
    // The optionals and flags are joined with "or", so a single value left over fails the check.
    EXPECT_FALSE(nav.pendingFocus() || nav.searchPresented() || nav.supportPresented() || nav.converterSeed()
        || nav.exportSheet() || nav.infoSheet() || nav.spotlightSection() || nav.pendingFeedFilter()
        || nav.pendingReceiptBatch() || nav.pendingBudgetFocus() || nav.pendingInventoryFocus()
        || nav.pendingFeedDate());
    EXPECT_TRUE(nav.insightPath().isEmpty());
    // The hooks are wiring between the navigator and the windows, not part of what the user has
    // open, so reset() leaves them in place. Running all four raises the counter by one each, to
    // 4.
    nav.openConverterWindow()();
    nav.focusWindowSearch()();
    nav.openGroupWindow()();
    nav.openMainWindow()();
    EXPECT_EQ(calls, 4);
}

TEST(Navigator, ShowMainWindowFallsBackToTheHook)
{
    Navigator nav;
    nav.showMainWindow(); // no window, no hook: nothing happens
    int opened = 0;
    nav.setOpenMainWindow([&] { ++opened; });
    nav.showMainWindow();
    EXPECT_EQ(opened, 1);
    // A plain widget starts hidden, so it is visible at the end only if showMainWindow() showed
    // it.
    QWidget window;
    // The name is what makes this the main window to the navigator; nothing else is passed to it.
    window.setObjectName(QStringLiteral("main"));
    nav.showMainWindow();
    // Still 1: an existing window is shown directly and the hook, which would open another, is not
    // run again.
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(window.isVisible());
}

} // namespace
