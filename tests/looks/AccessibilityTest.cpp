// What assistive technology reads of the shared controls where the screens
// place them: every segmented picker as a named group of radio buttons that
// announces a new selection, the labels of painted or composed controls, and
// which toggles are switches and which stay check boxes.

#include "core/events/CalendarStore.h"
#include "core/models/reports/CalendarDTO.h"
#include "design/kit/IconSegmentedPicker.h"
#include "design/kit/ToggleSwitch.h"
#include "design/kit/WebLink.h"
#include "features/Charts/CategoriesSection.h"
#include "features/Charts/ChartsView.h"
#include "features/Charts/TagInsightsPage.h"
#include "features/EventEditor/EventEditorView.h"
#include "features/Events/CalendarGridView.h"
#include "features/Events/CalendarSheet.h"
#include "features/Events/EventOverviewPanel.h"
#include "features/Info/ItemInfoSheet.h"
#include "features/Inventory/AccountEditor.h"
#include "features/Inventory/InventoryView.h"
#include "features/Inventory/TagEditor.h"
#include "features/Inventory/TagKindPicker.h"
#include "features/Overview/OverviewHero.h"
#include "features/Reports/DataExportSheet.h"
#include "features/Reports/ReportExportSheet.h"
#include "features/Settings/GeneralPane.h"
#include "features/Settings/NotificationsPane.h"
#include "shell/ProfilePopover.h"
#include "shell/TermsView.h"
#include "support/AwaitTask.h"
#include "support/FeatureEnv.h"
#include "support/FocusOrder.h"
#include "support/PendingReplies.h"
#include "support/StubShellSession.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

/// What the controls told assistive technology while it was listening.
class HeardAccessibility {
public:
    // Events are copied out field by field because the event object need not outlive the handler
    // call. `object` and `accessible` own nothing: follow them only while the widget they came
    // from is alive.
    struct Heard {
        QObject* object;
        // Index of the part within `object`, such as 2 for a picker's third segment. Qt gives -1
        // when the event is about the object itself.
        int child;
        QAccessible::Event type;
        // Tells that the checked flag flipped, not which way, so the tests read the new value from
        // the interface's state. It stays false for events other than StateChanged.
        bool checkedChanged;
        QAccessibleInterface* accessible = nullptr; ///< what the event is about: a widget, or an item in it
        bool byFocusOrder = false; ///< announced by FocusOrder after a focus-in, not by Qt
    };

    HeardAccessibility()
    {
        // The list is static and outlives each instance, so what an earlier test or host left
        // there is dropped first.
        s_heard.clear();
        m_previous = QAccessible::installUpdateHandler(&HeardAccessibility::record);
        // FocusOrder reports through a listener of its own, which is how `byFocusOrder` can tell
        // its announcements from those that reach the Qt handler.
        FocusOrder::setAnnouncementListener([](QAccessibleEvent* event) { record(event, true); });
        // Switched on last, when both handlers are in place to record what this sets off.
        QAccessible::setActive(true);
    }
    ~HeardAccessibility()
    {
        // Undone in the reverse order of the constructor. FocusOrder's listener is cleared rather
        // than put back, and the list is shared, so keep one instance alive at a time.
        QAccessible::setActive(false);
        FocusOrder::setAnnouncementListener(nullptr);
        QAccessible::installUpdateHandler(m_previous);
    }

    // A reference to the live list: handling events can append to it, so don't hold an iterator
    // across a wait or processEvents().
    static const QList<Heard>& heard() { return s_heard; }
    /// Qt passes its own events on only while a platform bridge is active,
    /// which the offscreen platform has none of; under a desktop session it
    /// has. FocusOrder's are heard either way.
    static bool listens() { return QAccessible::isActive(); }
    // Called right before the action under test, so that events from building and showing the
    // window can't satisfy a check.
    static void clear() { s_heard.clear(); }

    /// Whether segment `child` of `object` was told to have changed its checked state.
    static bool checkedChanged(QObject* object, int child)
    {
        for (const Heard& h : s_heard) {
            if (h.object == object && h.child == child && h.type == QAccessible::StateChanged && h.checkedChanged)
                return true;
        }
        return false;
    }

private:
    // installUpdateHandler() takes a plain function with one argument, and the overload set
    // resolves to this one there. That is also why recording is static and keeps no instance.
    static void record(QAccessibleEvent* event) { record(event, false); }
    static void record(QAccessibleEvent* event, bool byFocusOrder)
    {
        bool checked = false;
        // A StateChanged event is the kind that can be cast to QAccessibleStateChangeEvent, so the
        // type is tested before the cast. changedStates() holds the flags that flipped, not their
        // new values.
        if (event->type() == QAccessible::StateChanged)
            checked = static_cast<QAccessibleStateChangeEvent*>(event)->changedStates().checked;
        // The interface is resolved now, while the event exists. For an event about a part it is
        // the part's interface, which the focus test later compares by pointer with focusChild().
        s_heard.append(
            { event->object(), event->child(), event->type(), checked, event->accessibleInterface(), byFocusOrder });
    }

    static inline QList<Heard> s_heard;
    QAccessible::UpdateHandler m_previous = nullptr;
};

// Asks the interface rather than accessibleName(), so names Qt derives, such as a button's text,
// count too. A widget without an interface also gives an empty string, so a check for emptiness
// must first make sure the widget exists.
QString nameOf(QWidget* widget)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

// One row of the table of hosts. `build` returns a new widget that the caller takes ownership of.
struct PickerHost {
    const char* name;
    std::function<QWidget*(FeatureEnv&)> build;
    QStringList pickers; ///< the names of the pickers it holds, in the order they are made
};

} // namespace

TEST(Accessibility, EverySegmentedPickerIsANamedGroupOfRadioButtonsThatAnnouncesItsSelection)
{
    // The order of the expected names matters: Charts has Period before Measure, the info sheet
    // Measure before Period. A new picker on one of these screens needs its name added at its
    // place.
    const PickerHost hosts[] = {
        { "Overview's mode picker", [](FeatureEnv&) { return new OverviewModePicker(DashboardMode::Out); },
            { "Measure" } },
        { "Charts' period and measure", [](FeatureEnv& f) { return new ChartsView(f.env()); },
            { "Period", "Measure" } },
        { "an insight page's period and measure",
            [](FeatureEnv& f) { return new TagInsightsPage(QStringLiteral("t1"), f.env()); }, { "Period", "Measure" } },
        { "the categories chart",
            [](FeatureEnv&) {
                CategoriesSection::Inputs inputs;
                inputs.overview = OverviewReportDTO {};
                return new CategoriesSection(inputs, {}, {}, {});
            },
            { "View" } },
        { "the info sheet's measure and period",
            [](FeatureEnv& f) {
                InfoTarget target;
                target.kind = InfoTarget::Kind::Account;
                target.id = QStringLiteral("a1");
                target.title = QStringLiteral("Cash");
                return new ItemInfoSheet(target, f.env());
            },
            { "Measure", "Period" } },
        { "the calendar's view",
            [](FeatureEnv&) {
                // Static because the store gets a fetch made from these replies and goes on using
                // it after this lambda has returned. Nothing answers them in this test, so the
                // picker is checked without a month loaded.
                static PendingReplies<CalendarDTO> replies;
                auto* store = new CalendarStore(QStringLiteral("g1"), QStringLiteral("2024-03-15"), replies.fetch());
                return new CalendarSheet(
                    store, [](const QString&) {}, [] {});
            },
            { "View" } },
        { "the inspector's range", [](FeatureEnv& f) { return new EventOverviewPanel(f.session()); }, { "Range" } },
        { "the editor's Spent and Received",
            [](FeatureEnv& f) {
                return new EventEditorView(
                    f.session(), EventEditorTarget::create(QStringLiteral("g1"), QStringLiteral("a1")), {});
            },
            // Spent and Received: its own label is hidden; it reads as part of the "Amount" row it stands in.
            { "Amount", "Kind" } },
        { "the report sheet's report and range",
            [](FeatureEnv& f) {
                return new ReportExportSheet(Navigator::ExportSheet::of(Navigator::ExportSheet::Kind::Events),
                    &f.session(), APIClient::shared());
            },
            { "Report", "Range" } },
        { "the tag kind picker", [](FeatureEnv&) { return new TagKindPicker(TagKind::Category); }, { "Kind" } },
        { "the profile popover's appearance", [](FeatureEnv& f) { return new ProfilePopover(f.env()); },
            { "Appearance" } },
    };
    for (const PickerHost& host : hosts) {
        SCOPED_TRACE(host.name);
        // Declared before the widget and so destroyed after it: the widget can still reach its
        // environment while it goes, and the handlers are still installed then.
        FeatureEnv env;
        HeardAccessibility listening;
        std::unique_ptr<QWidget> widget(host.build(env));
        widget->show();
        // Lets posted events, such as the layouts that showing sets off, run before the tree is
        // read.
        QApplication::processEvents();
        QList<IconSegmentedPicker*> pickers = widget->findChildren<IconSegmentedPicker*>();
        // findChildren() looks below the widget, not at it, so a host that is itself a picker has
        // to be added by hand.
        if (auto* self = qobject_cast<IconSegmentedPicker*>(widget.get()))
            pickers.prepend(self);
        QStringList names;
        for (IconSegmentedPicker* picker : pickers)
            names.append(nameOf(picker));
        // Compares whole lists, so a missing, extra, unnamed or misplaced picker fails. The checks
        // below still run on whatever pickers were found.
        EXPECT_EQ(names, host.pickers);

        for (IconSegmentedPicker* picker : pickers) {
            SCOPED_TRACE(picker->accessibleName().toStdString());
            QAccessibleInterface* group = QAccessible::queryAccessibleInterface(picker);
            ASSERT_TRUE(group);
            EXPECT_EQ(group->role(), QAccessible::Grouping);
            // Each title is read once, by its own segment.
            EXPECT_TRUE(group->text(QAccessible::Description).isEmpty());
            // Stops here on a mismatch, because the loop counts by children but indexes
            // segments(): one child too many would read past the end.
            ASSERT_EQ(group->childCount(), picker->segments().size());
            for (int i = 0; i < group->childCount(); ++i) {
                QAccessibleInterface* segment = group->child(i);
                ASSERT_TRUE(segment);
                EXPECT_EQ(segment->text(QAccessible::Name), picker->segments().at(i).title);
                EXPECT_EQ(segment->role(), QAccessible::RadioButton);
                EXPECT_TRUE(segment->state().checkable);
                // With no selection, an index of -1, this requires every segment to be unchecked.
                // The cast turns the one-bit flag into a plain bool for the comparison.
                EXPECT_EQ(bool(segment->state().checked), i == picker->selectedIndex()) << i;
                // Parent and child must agree in both directions, as a reader walks up the tree as
                // well as down. Both checks compare pointers, so child() has to hand out the same
                // interface for a segment each time.
                EXPECT_EQ(group->indexOfChild(segment), i);
                EXPECT_EQ(segment->parent(), group);
            }

            // Picking another segment through its action selects it and says so.
            const int from = picker->selectedIndex();
            // Wraps round: with three segments, 2 goes to (2 + 1) % 3 = 0, and no selection (-1)
            // goes to 0 as well. It needs at least two segments; with one, `to` would equal `from`
            // and the check that `from` is unchecked would fail.
            const int to = (from + 1) % int(picker->segments().size());
            HeardAccessibility::clear();
            QAccessibleInterface* target = group->child(to);
            ASSERT_TRUE(target->actionInterface());
            // Goes through the accessibility action, the way a reader operates the segment,
            // instead of a mouse click or setValue().
            target->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
            EXPECT_EQ(picker->selectedIndex(), to);
            EXPECT_TRUE(target->state().checked);
            // Without an earlier selection there is no segment to be unchecked, and child(-1) must
            // not be asked for.
            if (from >= 0) {
                EXPECT_FALSE(group->child(from)->state().checked);
            }
            // The selection itself is checked on every platform; whether it was announced can be
            // checked only where Qt passes its events on.
            if (HeardAccessibility::listens()) {
                EXPECT_TRUE(HeardAccessibility::checkedChanged(picker, to));
                if (from >= 0) {
                    EXPECT_TRUE(HeardAccessibility::checkedChanged(picker, from));
                }
            }
        }
    }
}

TEST(Accessibility, ASelectionSetFromOutsideIsAnnouncedAndKeyboardFocusFollowsIt)
{
    HeardAccessibility listening;
    TagKindPicker host(TagKind::Category);
    host.show();
    auto* picker = host.findChild<IconSegmentedPicker*>();
    ASSERT_TRUE(picker);
    QAccessibleInterface* group = QAccessible::queryAccessibleInterface(picker);

    HeardAccessibility::clear();
    // The value is the enum as an int, while the checks go by position: Place is expected at index
    // 2 and Category, the starting kind, at 0.
    picker->setValue(QVariant::fromValue(int(TagKind::Place)));
    EXPECT_TRUE(group->child(2)->state().checked);
    EXPECT_FALSE(group->child(0)->state().checked);
    if (HeardAccessibility::listens()) {
        EXPECT_TRUE(HeardAccessibility::checkedChanged(picker, 2));
        EXPECT_TRUE(HeardAccessibility::checkedChanged(picker, 0));
        HeardAccessibility::clear();
        picker->setValue(QVariant::fromValue(int(TagKind::Place)));
        // Demands that nothing at all was heard, so a repeated focus or name event would fail here
        // too, not just a repeated selection.
        EXPECT_TRUE(HeardAccessibility::heard().isEmpty()) << "the same value changes nothing";
    }

    // A widget gets keyboard focus only in the active window, so activation is asked for first and
    // the focus then waited for.
    host.activateWindow();
    picker->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(test::waitUntil([&] { return picker->hasFocus(); }));
    EXPECT_EQ(group->focusChild(), group->child(2));
    EXPECT_TRUE(group->child(2)->state().focused);
    HeardAccessibility::clear();
    // One step left from segment 2 must put the focus on segment 1.
    QTest::keyClick(picker, Qt::Key_Left);
    EXPECT_EQ(group->focusChild(), group->child(1));
    if (HeardAccessibility::listens()) {
        bool focusHeard = false;
        // Collected over the whole list, since other events may stand before or after the one
        // looked for.
        for (const auto& h : HeardAccessibility::heard())
            focusHeard |= h.object == picker && h.child == 1 && h.type == QAccessible::Focus;
        EXPECT_TRUE(focusHeard);
    }
}

TEST(Accessibility, TheTermsSwitchesReadWithTheirLinks)
{
    StubShellSession session;
    TermsView terms(&session);
    const struct {
        QCheckBox* box;
        const char* name;
    } cases[] = {
        { terms.privacySwitch(), "I accept the Privacy Policy" },
        { terms.termsSwitch(), "I accept the Terms of Use" },
    };
    for (const auto& c : cases) {
        // How the control is drawn and what it is read as are checked apart: it must be a
        // ToggleSwitch by class, yet keep the role of a check box.
        EXPECT_TRUE(qobject_cast<ToggleSwitch*>(c.box)) << c.name;
        EXPECT_EQ(nameOf(c.box), c.name);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(c.box)->role(), QAccessible::CheckBox) << c.name;
    }
}

TEST(Accessibility, TabCrossesTheTermsAsTheyStand)
{
    // Each switch, then the link it accepts; then Accept, once both are on; then Decline.
    StubShellSession session;
    TermsView terms(&session);
    terms.resize(600, 600);
    terms.show();
    terms.activateWindow();
    // Key clicks and focusWidget() depend on the window being active, so the test stops here if it
    // doesn't become so.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&terms));
    // The expected orders take links[0] to be the privacy link and links[1] the terms link, which
    // rests on the order in which findChildren() returns them.
    const QList<WebLink*> links = terms.findChildren<WebLink*>();
    ASSERT_EQ(links.size(), 2);
    QWidget* accept = terms.acceptButton();
    QWidget* decline = terms.declineButton();
    // Presses Tab from the privacy switch until the focus is back there, and returns each stop on
    // the way once.
    const auto tabbed = [&] {
        terms.privacySwitch()->setFocus(Qt::TabFocusReason);
        QList<QWidget*> order { QApplication::focusWidget() };
        // Six presses are enough for the longest round expected: with six stops, five presses add
        // a stop each and the sixth returns to the first. A stray extra stop shows up as a seventh
        // entry instead of looping on.
        for (int i = 0; i < 6 && order.size() < 7; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            if (QApplication::focusWidget() == order.first())
                break;
            order << QApplication::focusWidget();
        }
        return order;
    };
    EXPECT_EQ(tabbed(), (QList<QWidget*> { terms.privacySwitch(), links[0], terms.termsSwitch(), links[1], decline }));
    terms.privacySwitch()->setChecked(true);
    terms.termsSwitch()->setChecked(true);
    EXPECT_EQ(tabbed(),
        (QList<QWidget*> { terms.privacySwitch(), links[0], terms.termsSwitch(), links[1], accept, decline }));
}

TEST(Accessibility, SwitchesWhereTheScreensHaveSwitchesAndCheckBoxesElsewhere)
{
    FeatureEnv env;
    TagEditor tagEditor(TagEditorTarget::create(), &env.session());
    GeneralPane general(env.session(), env.env());
    NotificationsPane notifications(env.session(), nullptr);
    // Takes the first account, so the environment's session must come with at least one.
    AccountEditor accountEditor(AccountEditorTarget::edit(env.session().accounts().first()), &env.session());
    StubShellSession stub;
    TermsView terms(&stub);

    // ToggleSwitch is a QCheckBox too, so this finds both kinds. The count catches a toggle added
    // or lost, the loop below one of the wrong kind.
    const QList<QCheckBox*> generalToggles = general.findChildren<QCheckBox*>();
    EXPECT_EQ(generalToggles.size(), 8) << "the menu-bar switch and seven preference switches";
    // The strings serve only to name the control in a failure message; they are not compared with
    // what is read.
    QList<std::pair<QString, QCheckBox*>> switches {
        { "privacy", terms.privacySwitch() },
        { "terms", terms.termsSwitch() },
        { "icon priority", tagEditor.priorityToggle() },
    };
    for (QCheckBox* box : generalToggles)
        switches.append({ box->text(), box });
    ASSERT_EQ(notifications.switches().size(), 5);
    for (QCheckBox* box : notifications.switches())
        switches.append({ box->text(), box });
    for (const auto& [name, box] : switches) {
        EXPECT_TRUE(qobject_cast<ToggleSwitch*>(box)) << name.toStdString();
        EXPECT_EQ(QAccessible::queryAccessibleInterface(box)->role(), QAccessible::CheckBox) << name.toStdString();
    }
    EXPECT_EQ(nameOf(tagEditor.priorityToggle()), "Icon priority");

    // Must be an assertion: casting a null pointer also gives null, so a missing toggle would pass
    // the next check.
    ASSERT_TRUE(accountEditor.archivedToggle());
    EXPECT_FALSE(qobject_cast<ToggleSwitch*>(accountEditor.archivedToggle())) << "Archived";
}

TEST(Accessibility, TheExportSheetNamesThePackagesGroupPickerAndKeepsCheckBoxes)
{
    FeatureEnv env;
    // Answered before the sheet is made, so that its request for the groups finds a reply.
    env.service.routes["GET /users/me/export/groups"] = json(200,
        R"([{"id":"A","name":"Home","role":"admin","canExport":true,"events":12},)"
        R"({"id":"B","name":"Trip","role":"contributor","canExport":true,"events":3}])");
    DataExportSheet sheet(APIClient::shared());
    sheet.show();
    ASSERT_TRUE(test::waitUntil([&] { return sheet.model()->groupsLoaded(); }));
    QApplication::processEvents();

    // The host of the group rows: each button stands in a row of its own there.
    auto groupsHost = [&]() -> QWidget* {
        // Looked up anew on each call, because choosing another format puts radio buttons where
        // check boxes stood and an old pointer might no longer hold. From a button, the first
        // parent is its row and the second the host.
        const auto buttons = sheet.findChildren<QAbstractButton*>(QRegularExpression(QStringLiteral("^group-")));
        return buttons.isEmpty() ? nullptr : buttons.first()->parentWidget()->parentWidget();
    };
    const auto boxes = sheet.findChildren<QCheckBox*>();
    // Guards the loop below, which would pass without checking anything on an empty list.
    ASSERT_FALSE(boxes.isEmpty());
    for (QCheckBox* box : boxes)
        EXPECT_FALSE(qobject_cast<ToggleSwitch*>(box)) << box->text().toStdString();
    ASSERT_TRUE(groupsHost());
    EXPECT_TRUE(nameOf(groupsHost()).isEmpty()) << "the archive's check boxes have no group name";

    auto* combo = sheet.findChild<QComboBox*>(QStringLiteral("format"));
    const int package = combo->findData(QStringLiteral("kvpk"));
    combo->setCurrentIndex(package);
    // setCurrentIndex() doesn't emit activated(), which Qt sends for a choice made by the user, so
    // it is emitted by hand to stand for that choice.
    Q_EMIT combo->activated(package);
    ASSERT_TRUE(test::waitUntil([&] { return !sheet.findChildren<QRadioButton*>().isEmpty(); }));
    QApplication::processEvents();
    ASSERT_TRUE(groupsHost());
    EXPECT_EQ(nameOf(groupsHost()), "Group");
}

TEST(Accessibility, AWidgetTakingFocusOnAnItemHasTheItemAnnouncedLast)
{
    // Qt announces a widget that takes focus after its own focus-in: a reader
    // would hear the day, cell or segment and then the bare widget. Under a
    // desktop session's bridge Qt's own announcements are heard too.
    FocusOrder::install(); // as the app's screens have it
    HeardAccessibility listening;
    FeatureEnv env;
    env.service.routes["GET /groups/g1/transactions/count"] = json(200, "0");
    // Declared outside the table because a row's lambda captures it by reference; it has to
    // outlive the windows made in the loop.
    PendingReplies<CalendarDTO> days;
    struct Holder {
        const char* name;
        std::function<std::shared_ptr<QWidget>()> window;
        std::function<QWidget*(QWidget* window)> holder; ///< null until it shows its items
        QString item; ///< the focused item's name
    };
    const Holder holders[] = {
        { "the calendar's day",
            [&] {
                auto* store = new CalendarStore(QStringLiteral("g1"), QStringLiteral("2024-03-15"), days.fetch());
                CalendarDTO march;
                march.view = QStringLiteral("month");
                march.year = 2024;
                march.month = 3;
                days.answerAll(march);
                return std::shared_ptr<QWidget>(new CalendarSheet(
                    store, [](const QString&) {}, [] {}));
            },
            [](QWidget* window) -> QWidget* {
                // The cast relies on the `window` function of the same row having made a
                // CalendarSheet; the two must be changed together.
                auto* sheet = static_cast<CalendarSheet*>(window);
                // Null while no month is loaded keeps the wait in the loop polling instead of
                // focusing a grid without days.
                return sheet->store().current() ? sheet->grid() : nullptr;
            },
            QStringLiteral("1") },
        { "the editor's Spent/Received picker",
            [&] {
                return std::shared_ptr<QWidget>(new EventEditorView(
                    env.session(), EventEditorTarget::create(QStringLiteral("g1"), QStringLiteral("a1")), {}));
            },
            [](QWidget* window) -> QWidget* {
                // The editor holds two pickers, so the right one is told by its first segment's
                // title. Pickers without segments are passed over before first() is called.
                for (auto* picker : window->findChildren<IconSegmentedPicker*>()) {
                    if (!picker->segments().isEmpty() && picker->segments().first().title == "Spent")
                        return picker;
                }
                return nullptr;
            },
            QStringLiteral("Spent") },
        { "the accounts table's cell", [&] { return std::shared_ptr<QWidget>(new InventoryView(env.env())); },
            [](QWidget* window) -> QWidget* {
                QTableView* table = static_cast<InventoryView*>(window)->accountsTable();
                // A table without rows has no cell to take the focus, so it counts as not ready.
                return table->model()->rowCount() > 0 ? table : nullptr;
            },
            QStringLiteral("Cash") },
    };
    for (const Holder& h : holders) {
        SCOPED_TRACE(h.name);
        const std::shared_ptr<QWidget> window = h.window();
        window->show();
        window->activateWindow();
        QWidget* holder = nullptr;
        // The predicate also stores what it finds, so `holder` is set and visible once the wait
        // succeeds.
        ASSERT_TRUE(test::waitUntil([&] { return (holder = h.holder(window.get())) && holder->isVisible(); }));
        ASSERT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == window.get(); }));
        HeardAccessibility::clear();
        holder->setFocus(Qt::TabFocusReason);
        // Qt announces the widget before setFocus returns: the item must come after that.
        EXPECT_TRUE(std::none_of(HeardAccessibility::heard().begin(), HeardAccessibility::heard().end(),
            [](const auto& heard) { return heard.byFocusOrder; }))
            << "announced within the focus-in, before Qt's announcement of the widget";
        // The item the holder itself reports as focused; the announcement is compared with this
        // same interface further down.
        QAccessibleInterface* item = QAccessible::queryAccessibleInterface(holder)->focusChild();
        ASSERT_TRUE(item);
        EXPECT_TRUE(item->text(QAccessible::Name).contains(h.item)) << item->text(QAccessible::Name).toStdString();
        // Runs through the whole list so that the latest focus event wins, whoever sent it. Null
        // means none was heard.
        const auto lastFocus = [] {
            QAccessibleInterface* last = nullptr;
            for (const auto& heard : HeardAccessibility::heard()) {
                if (heard.type == QAccessible::Focus)
                    last = heard.accessible;
            }
            return last;
        };
        // Waits because the item's announcement is due only after setFocus() has returned. If the
        // bare widget were announced after the item, lastFocus() would give the widget and the
        // wait would fail.
        EXPECT_TRUE(test::waitUntil([&] { return lastFocus() == item; }))
            << "last heard: " << (lastFocus() ? lastFocus()->text(QAccessible::Name).toStdString() : "nothing");
    }
}

TEST(Accessibility, MoreDetailsReadsAsAButtonThatExpandsAndCollapses)
{
    FeatureEnv env;
    EventEditorView editor(env.session(), EventEditorTarget::create(QStringLiteral("g1"), QStringLiteral("a1")), {});
    auto* toggle = editor.findChild<QAbstractButton*>(QStringLiteral("event-details-section"));
    ASSERT_TRUE(toggle);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(toggle);
    EXPECT_EQ(accessible->role(), QAccessible::Button);
    EXPECT_EQ(accessible->text(QAccessible::Name), "More details");
    EXPECT_TRUE(accessible->state().expandable);
    // The starting state is read, not assumed, so the test holds whether the section starts open
    // or closed.
    const bool open = toggle->isChecked();
    EXPECT_EQ(accessible->state().expanded, open);
    EXPECT_EQ(accessible->state().collapsed, !open);
    // The button keeps its open state in isChecked(), but a reader should hear expanded or
    // collapsed and not checked as well.
    EXPECT_FALSE(accessible->state().checked) << "no check box's state";
    ASSERT_TRUE(accessible->actionInterface());
    accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(toggle->isChecked(), !open);
    // Calls state() again, since the value read earlier is a copy that doesn't follow the button.
    EXPECT_EQ(accessible->state().expanded, !open);
}
