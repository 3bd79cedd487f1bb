/*
 * Drives the tag field the way a user does, with key presses, clicks and focus moves, and then
 * reads its selection, chips and results panel. Tags come from tagList, which derives ids from
 * names, so a selection can be checked by name. Tests that need the panel use Focused or repeat
 * its steps by hand: show, activate the window, wait until it is active, then focus the search,
 * because the results open under a focused search. Creation goes through a callback returning an
 * optional id, where an empty one means failure; one test runs the whole editor view against a
 * service route instead.
 */
#include "features/EventEditor/TagField.h"
#include "design/kit/PickerRow.h"
#include "design/kit/TokenLabel.h"
#include "features/EventEditor/EventEditorModel.h"
#include "features/EventEditor/EventEditorView.h"
#include "features/Inventory/TagKindPicker.h"
#include "support/AwaitTask.h"
#include "support/FocusOrder.h"
#include "support/MemberTexts.h"
#include "support/SignedInService.h"
#include "support/WaitLimit.h"

#include <QAccessible>
#include <QApplication>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

using namespace pennafor;
using pennafor::testing::isolating;
using pennafor::testing::json;
using pennafor::testing::SignedInService;

namespace {

// Ids are "id-" plus the name, so "Food" becomes "id-Food". Names have to be distinct within a
// list, or two tags would share an id.
QList<TagDTO> tagList(const QStringList& names)
{
    QList<TagDTO> tags;
    for (const QString& n : names) {
        TagDTO t;
        t.id = QStringLiteral("id-") + n;
        t.name = n;
        tags << t;
    }
    return tags;
}

// Keeps the order of its input, so comparing the result also checks the sorting.
QStringList names(const QList<TagDTO>& tags)
{
    QStringList out;
    for (const auto& t : tags)
        out << t.name;
    return out;
}

} // namespace

TEST(TagField, MatchesAreTheBestFiveByNameAndCodePointOrder)
{
    TagField field(
        tagList({ "Food 6", "Food 2", "Food 3", "Food 4", "Food 5", "Food 1", "apple", "Apple", "Bus" }), { "id-Bus" });
    // Six tags match. Sorting comes before the cut to five, so "Food 6" drops out although it was
    // given first.
    EXPECT_EQ(names(field.matches("food")), (QStringList { "Food 1", "Food 2", "Food 3", "Food 4", "Food 5" }));
    // "A" (U+0041) sorts before "a" (U+0061), so case decides between two names that fold to the
    // same text.
    EXPECT_EQ(names(field.matches("appl")), (QStringList { "Apple", "apple" }));
    // Blank input counts as no query and yields nothing, not the full list.
    EXPECT_TRUE(field.matches("   ").isEmpty());
    EXPECT_EQ(names(field.unselected()).first(), "Apple");

    // Whole code points: a fullwidth letter before an emoji, though its UTF-16 unit is the greater.
    const TagField wide(tagList({ QStringLiteral("😀 Fun"), QStringLiteral("Ａ Wide"), QStringLiteral("Zoo") }), {});
    // The fullwidth letter is U+FF21, and the emoji U+1F600 is stored as a pair starting with
    // D83D. Comparing UTF-16 units would put D83D before FF21; comparing code points gives U+005A
    // for "Zoo", then U+FF21, then U+1F600.
    EXPECT_EQ(names(wide.unselected()),
        (QStringList { QStringLiteral("Zoo"), QStringLiteral("Ａ Wide"), QStringLiteral("😀 Fun") }));
}

TEST(TagField, CreationIsOfferedOnlyForANewNameAndRunsOnce)
{
    int calls = 0;
    std::optional<std::pair<QString, TagKind>> asked;
    TagField::Create create = [&](QString name, TagKind kind) -> QCoro::Task<std::optional<QString>> {
        ++calls;
        asked = { name, kind };
        // Keeps the creation running while the second Return arrives, so the test shows that a
        // pending creation blocks another. With an instant answer the two presses would not
        // overlap.
        co_await QCoro::sleepFor(std::chrono::milliseconds(30));
        co_return QStringLiteral("new-id");
    };
    TagField field(tagList({ "Café" }), {}, true, create);
    field.show();
    field.activateWindow();
    // A widget gets real keyboard focus once its window is active, so setFocus has to come after
    // this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&field, test::kWaitLimitMs));
    field.searchField()->setFocus(); // the results open under a focused search
    QTest::keyClicks(field.searchField(), "cafe");
    EXPECT_FALSE(field.canCreateCurrent()); // the same name once folded
    field.searchField()->clear();
    // The surrounding spaces are dropped: both the button and the callback get "Bakery".
    QTest::keyClicks(field.searchField(), " Bakery ");
    EXPECT_TRUE(field.canCreateCurrent());
    EXPECT_TRUE(field.createButton()->isVisible());
    EXPECT_EQ(field.createButton()->text(), isolating(QStringLiteral("Create “{{Bakery}}”")));
    // A kind other than the default, so the test can see both that it reaches the callback and
    // that the picker returns to Category after success.
    field.kindPicker()->setKind(TagKind::Shop);
    QTest::keyClick(field.searchField(), Qt::Key_Return);
    // The second press falls within the callback's 30 ms pause and must not call it again.
    QTest::keyClick(field.searchField(), Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return field.selected().contains("new-id"); }));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(asked->first, "Bakery");
    EXPECT_EQ(asked->second, TagKind::Shop);
    EXPECT_TRUE(field.searchField()->text().isEmpty());
    EXPECT_EQ(field.kindPicker()->kind(), TagKind::Category);

    // Passing a callback isn't enough: with the permission flag false, the same new name can't be
    // created.
    TagField readOnly(tagList({}), {}, false, create);
    QTest::keyClicks(readOnly.searchField(), "Bakery");
    EXPECT_FALSE(readOnly.canCreateCurrent());
}

TEST(TagField, AFailedCreationShowsTheSessionsErrorInTheForm)
{
    SignedInService s;
    // The service refuses the tag with a message, which has to travel through the session to the
    // model's error.
    s.routes.insert("POST /groups/g1/tags", json(409, R"({"error":"conflict","message":"That tag exists already."})"));
    EventEditorView view(*s.session, EventEditorTarget::create("g1", "a1"), [](const EventDTO&) {});
    view.show();
    QTest::keyClicks(view.tagField()->searchField(), "Bakery");
    QTest::keyClick(view.tagField()->searchField(), Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return view.model().error().has_value(); }));
    EXPECT_EQ(view.model().error(), "That tag exists already.");
    // The typed name stays after the refusal, so the user can change it and try again.
    EXPECT_EQ(view.tagField()->searchField()->text(), "Bakery");
    EXPECT_EQ(s.count("POST /groups/g1/tags"), 1);
}

namespace {

// A shown field with a focused search, as in a sheet.
struct Focused {
    TagField field;
    Focused(const QStringList& tagNames, QSet<QString> selected, bool canCreate = false, TagField::Create create = {})
        : field(tagList(tagNames), std::move(selected), canCreate, std::move(create))
    {
        field.resize(420, 300);
        field.show();
        field.activateWindow();
        // A non-fatal check, since the ASSERT macros return from the function and can't be used in
        // a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&field, test::kWaitLimitMs));
        field.searchField()->setFocus();
    }
};

// Makes a create callback that answers without suspending: an id for success, nullopt for failure.
// The counter is held by pointer and must outlive the field that keeps the callback.
TagField::Create answering(std::optional<QString> id, int* calls = nullptr)
{
    return [id, calls](QString, TagKind) -> QCoro::Task<std::optional<QString>> {
        if (calls)
            ++*calls;
        co_return id;
    };
}

} // namespace

TEST(TagField, BrowseStartsOpenForEightTagsAndClosedForNine)
{
    // Eight tags is the largest list that starts unfolded here; the ninth added below makes it
    // start folded.
    const QStringList eight { "a", "b", "c", "d", "e", "f", "g", "h" };
    Focused open(eight, {});
    EXPECT_TRUE(open.field.isBrowseExpanded());
    EXPECT_EQ(open.field.browseChips().size(), 8);
    Focused closed(eight + QStringList { "i" }, {});
    EXPECT_FALSE(closed.field.isBrowseExpanded());
    closed.field.browseButton()->click();
    EXPECT_TRUE(closed.field.isBrowseExpanded());
}

TEST(TagField, AGroupWithoutTagsOffersOnlyTheCreateRow)
{
    Focused f({}, {}, true, answering(std::nullopt));
    EXPECT_TRUE(f.field.selectedChips().isEmpty());
    EXPECT_TRUE(f.field.isBrowseExpanded());
    // With no tags at all nothing is left to select, so the field shows the same label as when
    // every tag has been chosen.
    EXPECT_TRUE(f.field.allSelectedLabel()->isVisible());
    EXPECT_EQ(f.field.allSelectedLabel()->text(), "All tags selected");
    QTest::keyClicks(f.field.searchField(), "Bakery");
    // The panel opens without a single match because the create row is enough to fill it.
    ASSERT_TRUE(f.field.resultsShown());
    EXPECT_TRUE(f.field.resultRows().isEmpty());
    EXPECT_TRUE(f.field.createButton()->isVisible());
    // The panel is narrower than the field, which Focused makes 420 wide.
    EXPECT_EQ(f.field.resultsList()->width(), 300);
}

TEST(TagField, SixMatchesShowFiveRowsAndReturnTakesTheTopOneEvenBesideTheCreateRow)
{
    Focused f({ "Food 6", "Food 2", "Food 3", "Food 4", "Food 5", "Food 1" }, {}, true, answering("x"));
    QTest::keyClicks(f.field.searchField(), "Foo");
    ASSERT_TRUE(f.field.resultsShown());
    EXPECT_EQ(f.field.resultRows().size(), 5);
    EXPECT_TRUE(f.field.createButton()->isVisible()); // "Foo" names no tag
    // A row that took focus on a click would pull the keyboard out of the search.
    EXPECT_EQ(f.field.resultRows().at(0)->focusPolicy(), Qt::NoFocus);
    QTest::keyClick(f.field.searchField(), Qt::Key_Return);
    // A match wins over creation: Return picks the top row, and the callback's "x" doesn't end up
    // in the selection.
    EXPECT_EQ(f.field.selected(), QSet<QString> { "id-Food 1" });
    EXPECT_TRUE(f.field.searchField()->text().isEmpty());
    EXPECT_FALSE(f.field.resultsShown());
}

// Rows are compared by object, not just by text, so rebuilding the list with equal rows would fail
// this test.
TEST(TagField, AMatchThatStillMatchesAfterTheNextKeyKeepsItsRow)
{
    const struct {
        const char* name;
        QString typed;
        QString next; ///< typed after; "\b" erases a letter
        QStringList before;
        QStringList after;
    } cases[] = {
        { "a letter that drops a match", "f", "u", { "Food", "Fuel", "Furniture" }, { "Fuel", "Furniture" } },
        { "a letter erased that adds two", "fo", "\b", { "Food" }, { "Food", "Fuel", "Furniture" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Focused f({ "Food", "Fuel", "Furniture" }, {});
        QTest::keyClicks(f.field.searchField(), c.typed);
        ASSERT_TRUE(f.field.resultsShown());
        // QPointer turns null when its row is destroyed, so a row that was deleted and made anew
        // can't pass for the old one.
        QHash<QString, QPointer<PickerRow>> shown;
        QStringList before;
        for (PickerRow* row : f.field.resultRows()) {
            shown.insert(row->accessibleName(), row);
            before << row->accessibleName();
        }
        ASSERT_EQ(before, c.before);

        // "\b" in the table stands for a real Backspace press: "fo" becomes "f", and Fuel and
        // Furniture match again.
        if (c.next == QLatin1String("\b"))
            QTest::keyClick(f.field.searchField(), Qt::Key_Backspace);
        else
            QTest::keyClicks(f.field.searchField(), c.next);
        // Destroys rows queued with deleteLater right away, so the comparison below sees what
        // really survives the key press.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QStringList after;
        int kept = 0;
        for (PickerRow* row : f.field.resultRows()) {
            after << row->accessibleName();
            if (shown.contains(row->accessibleName())) {
                EXPECT_EQ(shown.value(row->accessibleName()).data(), row) << row->accessibleName().toStdString();
                ++kept;
            }
        }
        EXPECT_EQ(after, c.after);
        // Guards against a loop that compared nothing. The first case keeps two rows, Fuel and
        // Furniture; the second keeps Food.
        EXPECT_GT(kept, 0);
        // A row that was kept, or hidden and used again, must also be on screen.
        for (PickerRow* row : f.field.resultRows())
            EXPECT_TRUE(row->isVisible()) << row->accessibleName().toStdString();
    }
}

TEST(TagField, ClickingAResultAddsItAndTypingStaysInTheField)
{
    Focused f({ "Travel", "Food" }, {});
    QTest::keyClicks(f.field.searchField(), "tr");
    ASSERT_EQ(f.field.resultRows().size(), 1);
    f.field.resultRows().at(0)->click();
    EXPECT_EQ(f.field.selected(), QSet<QString> { "id-Travel" });
    // The click must leave the keyboard in the search, so the next tag can be typed at once.
    EXPECT_TRUE(f.field.searchField()->hasFocus());
    EXPECT_FALSE(f.field.resultsShown());
}

TEST(TagField, EscapeDismissesTheResultsAndEmptiesTheSearch)
{
    Focused f({ "Travel" }, {});
    QTest::keyClicks(f.field.searchField(), "tra");
    ASSERT_TRUE(f.field.resultsShown());
    QTest::keyClick(f.field.searchField(), Qt::Key_Escape);
    EXPECT_FALSE(f.field.resultsShown());
    EXPECT_TRUE(f.field.searchField()->text().isEmpty());
}

TEST(TagField, ChosenChipsSortByNameUpperCaseFirstAndRemoveOnClick)
{
    TagField field(tagList({ "bus", "Apple", "apple" }), { "id-bus", "id-Apple", "id-apple" });
    QStringList shown;
    for (QPushButton* chip : field.selectedChips())
        shown << chip->accessibleName();
    EXPECT_EQ(shown, (QStringList { "Apple", "apple", "bus" }));
    EXPECT_EQ(field.selectedChips().at(0)->toolTip(), "Remove tag");
    // Index 2 is "bus" in the sorted order, although it came first in the input.
    field.selectedChips().at(2)->click();
    EXPECT_EQ(field.selected(), (QSet<QString> { "id-Apple", "id-apple" }));
}

TEST(TagField, SelectingTheLastTagLeavesAllTagsSelected)
{
    Focused f({ "Food", "Travel" }, { "id-Food" });
    // Browse lists what is still unselected, so "Food" is missing and "Travel" is the one chip
    // left.
    ASSERT_EQ(f.field.browseChips().size(), 1);
    EXPECT_FALSE(f.field.allSelectedLabel()->isVisible());
    f.field.browseChips().at(0)->click();
    EXPECT_EQ(f.field.selected(), (QSet<QString> { "id-Food", "id-Travel" }));
    EXPECT_TRUE(f.field.browseChips().isEmpty());
    EXPECT_TRUE(f.field.allSelectedLabel()->isVisible());
}

TEST(TagField, EveryBrowsedChipTakesTabReadsItsTagAndSpaceAddsSeveralInARow)
{
    FocusOrder::install(); // as the app has it
    // "Travel" is selected from the start, which leaves three chips to browse: Food, Fuel and
    // Rent.
    Focused f({ "Travel", "Rent", "Fuel", "Food" }, { "id-Travel" });
    QToolButton* browse = f.field.browseButton();
    ASSERT_TRUE(f.field.isBrowseExpanded());
    // The accessible interface is fetched once and its state read again after each click, so it
    // has to follow the button and not keep the state it had at first.
    QAccessibleInterface* disclosure = QAccessible::queryAccessibleInterface(browse);
    ASSERT_TRUE(disclosure);
    EXPECT_TRUE(disclosure->state().expandable);
    EXPECT_TRUE(disclosure->state().expanded);
    browse->click();
    EXPECT_FALSE(f.field.isBrowseExpanded());
    EXPECT_TRUE(disclosure->state().collapsed);
    EXPECT_FALSE(disclosure->state().expanded);
    browse->click();
    ASSERT_TRUE(f.field.isBrowseExpanded());

    // From "Browse all tags", Tab goes through every chip in the order shown, each read as its tag.
    browse->setFocus(Qt::TabFocusReason);
    const QStringList browsed { "Food", "Fuel", "Rent" };
    for (const QString& tag : browsed) {
        // Each key goes to the widget that holds focus at that moment, so one wrong stop throws
        // off the rest of the walk.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* focused = QApplication::focusWidget();
        ASSERT_TRUE(focused && f.field.browseChips().contains(focused)) << tag.toStdString();
        QAccessibleInterface* chip = QAccessible::queryAccessibleInterface(focused);
        EXPECT_EQ(chip->text(QAccessible::Name), tag);
        EXPECT_EQ(chip->role(), QAccessible::Button);
    }

    // Space adds the chip's tag, and the keyboard goes on to the chip in its place, so the
    // next Space adds the next one; after the last the keyboard stays in the field.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget()->accessibleName(), "Food");
    const QStringList takesItsPlace { "Fuel", "Rent" };
    for (const QString& next : takesItsPlace) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        // Focus may move after the key press returns, so the test waits for it. The chip must be
        // listed, visible and named as expected, which rules out an old chip on its way out. Space
        // on "Food" leads to "Fuel", and Space on "Fuel" leads to "Rent".
        EXPECT_TRUE(test::waitUntil([&] {
            QWidget* focused = QApplication::focusWidget();
            return focused && f.field.browseChips().contains(focused) && focused->isVisible()
                && focused->accessibleName() == next;
        })) << next.toStdString();
    }
    // Takes "Rent", the last chip, so there is no neighbour left to receive the focus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(f.field.selected(), (QSet<QString> { "id-Travel", "id-Food", "id-Fuel", "id-Rent" }));
    EXPECT_TRUE(f.field.allSelectedLabel()->isVisible());
    // Which widget gets the focus is left open, but it must be a visible one inside the field with
    // a name a screen reader can announce.
    EXPECT_TRUE(test::waitUntil([&] {
        QWidget* focused = QApplication::focusWidget();
        return focused && f.field.isAncestorOf(focused) && focused->isVisible()
            && !QAccessible::queryAccessibleInterface(focused)->text(QAccessible::Name).isEmpty();
    }));
}

TEST(TagField, AFailedCreateKeepsTheTextAndTheKind)
{
    int calls = 0;
    Focused f({ "Food" }, {}, true, answering(std::nullopt, &calls));
    QTest::keyClicks(f.field.searchField(), "Market");
    f.field.kindPicker()->setKind(TagKind::Place);
    f.field.createButton()->click();
    // The counter rises as soon as the callback starts, so the test also waits for isCreating to
    // end; by then the field has handled the failure.
    ASSERT_TRUE(test::waitUntil([&] { return calls == 1 && !f.field.isCreating(); }));
    EXPECT_EQ(f.field.searchField()->text(), "Market");
    // Place differs from the Category that a successful creation resets to, so a reset after
    // failure would show here.
    EXPECT_EQ(f.field.kindPicker()->kind(), TagKind::Place);
    EXPECT_TRUE(f.field.selected().isEmpty());
}

TEST(TagField, ANameThatMatchesOnlyASelectedTagOffersNoRowAndNoCreate)
{
    Focused f({ "Café", "Food" }, { "id-Café" }, true, answering("x"));
    QTest::keyClicks(f.field.searchField(), "cafe");
    // "cafe" folds to the name of a tag already chosen. It can't be added again and can't be
    // created as new, so the panel has nothing to show and stays closed.
    EXPECT_TRUE(f.field.matches("cafe").isEmpty());
    EXPECT_FALSE(f.field.canCreateCurrent());
    EXPECT_FALSE(f.field.resultsShown());
}

namespace {

// Where the field sits in its window and what is typed into it.
struct PopupCase {
    const char* name;
    QStringList tags;
    const char* query;
    bool canCreate;
    int fieldTop;
    bool expectAbove;
};

/// The visible children of the results panel, top to bottom.
QList<QWidget*> shownRows(QFrame* panel)
{
    QList<QWidget*> rows;
    // Direct children only, so the labels and icons inside a row aren't counted as rows.
    for (QWidget* w : panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w->isVisible())
            rows << w;
    }
    // findChildren doesn't return widgets by position, and the overlap check needs neighbours on
    // screen next to each other.
    std::sort(rows.begin(), rows.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
    return rows;
}

} // namespace

TEST(TagField, TheResultsPanelFitsItsRowsAndOpensAboveWhenThereIsNoRoomBelow)
{
    const QList<PopupCase> cases {
        { "three results, create and kind", { "Restaurant", "Rest stop", "Restoration", "Travel" }, "Rest", true, 20,
            false },
        { "one result, no creation", { "Coffee", "Travel" }, "Coff", false, 20, false },
        { "five results near the bottom", { "Food 1", "Food 2", "Food 3", "Food 4", "Food 5", "Food 6" }, "Foo", true,
            460, true },
    };
    for (const PopupCase& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.resize(460, 560);
        // The window is the parent and deletes the field, so it isn't deleted here.
        auto* field = new TagField(
            tagList(c.tags), {}, c.canCreate, c.canCreate ? answering("x") : TagField::Create {}, &window);
        // The field is 80 high. At y 20 it ends at 100 and leaves 460 below; at y 460 it ends at
        // 540 and leaves 20, too little for five rows.
        field->setGeometry(20, c.fieldTop, 420, 80);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, test::kWaitLimitMs));
        field->searchField()->setFocus();
        QTest::keyClicks(field->searchField(), c.query);
        ASSERT_TRUE(field->resultsShown());
        QFrame* panel = field->resultsList();

        // Every match shows (at most five), each row as tall as it needs, none covering the next.
        const qsizetype matches = std::count_if(c.tags.begin(), c.tags.end(),
            [&](const QString& tag) { return tag.contains(QString::fromLatin1(c.query), Qt::CaseInsensitive); });
        const QList<PickerRow*> results = field->resultRows();
        EXPECT_EQ(std::count_if(results.begin(), results.end(), [](PickerRow* row) { return row->isVisible(); }),
            std::min<qsizetype>(matches, 5));
        const QList<QWidget*> rows = shownRows(panel);
        ASSERT_GE(rows.size(), 1);
        for (qsizetype i = 0; i < rows.size(); ++i) {
            QWidget* row = rows[i];
            // A panel that is too short would squeeze its rows below the size their content needs,
            // which visibility alone wouldn't reveal.
            EXPECT_GE(row->height(), row->minimumSizeHint().height()) << row->metaObject()->className() << " " << i;
            EXPECT_GE(row->height(), row->minimumHeight()) << row->metaObject()->className() << " " << i;
            if (i + 1 < rows.size()) {
                // QRect::bottom() is y + height - 1: a row at y 0 and 30 high has its bottom at
                // 29, and the next can start at 30.
                EXPECT_LE(row->geometry().bottom(), rows[i + 1]->y()) << i;
            }
        }
        // Leaves room under the last row: in a panel 200 high, its bottom may be at 192 at most.
        EXPECT_LE(rows.last()->geometry().bottom(), panel->height() - 8);
        EXPECT_GE(panel->height(), panel->layout()->minimumSize().height());

        // Inside the window, on the side of the field with room.
        EXPECT_TRUE(window.rect().contains(panel->geometry())) << panel->geometry().y() << "+" << panel->height();
        const QRect search(field->searchField()->mapTo(&window, QPoint(0, 0)), field->searchField()->size());
        // Compared with the search box and not with the whole field, since the panel opens from
        // the search.
        if (c.expectAbove)
            EXPECT_LE(panel->geometry().bottom(), search.top());
        else
            EXPECT_GE(panel->y(), search.bottom());
    }
}
