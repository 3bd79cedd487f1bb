// The one row of the lists that pick one of many (currencies, tags, subjects):
// a borderless button over its whole rectangle, bare at rest, washed under the
// pointer and more while pressed, ringed where the keyboard is on it (its own
// or a field's arrows), dimmed while it cannot be used; a row of a choice reads
// as a radio button. And the popover's contents that hold such rows under a search.

#include "design/kit/PickerRow.h"
#include "design/kit/PickerList.h"
#include "design/kit/Popover.h"
#include "design/theme/Theme.h"
#include "support/PixelCounts.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using namespace pennafor;

namespace {

/// A window holding a field and a currency's row, as a popover holds them.
struct RowScene {
    RowScene()
    {
        window.setAutoFillBackground(true);
        auto* column = new QVBoxLayout(&window);
        field = new QLineEdit(&window);
        column->addWidget(field);
        row = PickerList::currencyRow(QStringLiteral("EUR"), QStringLiteral("Euro"));
        row->setParent(&window);
        column->addWidget(row);
        window.resize(260, 80);
        window.show();
        window.activateWindow();
    }
    // Only the row is rendered, at the moment of the call, so two pictures taken in the same state
    // can be compared pixel for pixel.
    QImage picture() const { return row->grab().toImage(); }
    QWidget window;
    QLineEdit* field = nullptr;
    PickerRow* row = nullptr;
};

// Counts the image's own pixels within a distance of 12 of the colour, so a line's slightly
// blended edges count as well as its core. Both loops run over the image's size, not the widget's,
// and so hold at every device pixel ratio.
int pixelsNear(const QImage& image, const QColor& colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += test::colourDistance(image.pixelColor(x, y), colour) <= 12 ? 1 : 0;
    return count;
}

} // namespace

TEST(PickerRow, EachStateLooksItsOwnWay)
{
    RowScene scene;
    // The keyboard steps below rely on this: a widget in a window that is not active does not
    // become the application's focus widget.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&scene.window));
    const QImage rest = scene.picture();
    const QColor accent = Theme::accent().resolve(scene.row);
    EXPECT_EQ(pixelsNear(rest, accent), 0) << "no ring at rest";

    // The attribute is set by hand instead of moving the pointer, so the picture does not depend
    // on where the real pointer stands. It is cleared again before the next state, or the washes
    // would mix.
    scene.row->setAttribute(Qt::WA_UnderMouse);
    const QImage hovered = scene.picture();
    EXPECT_NE(hovered, rest) << "washed under the pointer";
    // A point 8 pixels from the right edge at half height, well away from the code at the start of
    // the row. A wash that stopped behind the text would leave this pixel as it was at rest.
    const QPoint end(hovered.width() - 8, hovered.height() / 2);
    EXPECT_NE(hovered.pixel(end), rest.pixel(end)) << "the borderless button's wash, to the row's end";
    scene.row->setAttribute(Qt::WA_UnderMouse, false);

    scene.row->setDown(true);
    const QImage pressed = scene.picture();
    EXPECT_NE(pressed, rest);
    EXPECT_NE(pressed, hovered) << "pressed looks other than under the pointer";
    scene.row->setDown(false);

    // The keyboard on the row, from the field: the ring.
    scene.field->setFocus();
    // A real Tab press, so that the focus arrives for a keyboard reason and by the tab order, in
    // which the row follows the field.
    QTest::keyClick(scene.field, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), scene.row);
    const QImage keyboard = scene.picture();
    // The bound is the picture's whole outline in pixels: at 240 by 30 more than 540 must be near
    // the accent. A ring one pixel thick, or one missing a side, would not reach it.
    EXPECT_GT(pixelsNear(keyboard, accent), 2 * (keyboard.width() + keyboard.height()));
    // The row a field's arrows made current shows the same ring, the keyboard staying in the field.
    scene.field->setFocus(Qt::TabFocusReason);
    // With the focus gone the row must match its first picture exactly. This also makes the next
    // comparison mean something: the ring seen there can come from setCurrent alone.
    EXPECT_EQ(scene.picture(), rest);
    scene.row->setCurrent(true);
    EXPECT_EQ(scene.picture(), keyboard);
    scene.row->setCurrent(false);

    // Dimmed while it cannot be used: what it shows fades towards its ground.
    scene.row->setEnabled(false);
    const QImage disabled = scene.picture();
    EXPECT_NE(disabled, rest);
    // A spot near the top right corner stands for the bare ground. It is taken from the picture at
    // rest and used for both pictures, so their distances are measured from the same colour.
    const QColor ground = rest.pixelColor(rest.width() - 4, 2);
    // Gives the distance of the one pixel that stands out most from the ground, which is the
    // strongest ink of the text. An average would be drowned by the many ground pixels.
    const auto inkiest = [&ground](const QImage& image) {
        int farthest = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                farthest = std::max(farthest, test::colourDistance(image.pixelColor(x, y), ground));
        return farthest;
    };
    // The strongest ink must lose more than a quarter of its contrast: from 400 at rest it has to
    // fall below 300.
    EXPECT_LT(inkiest(disabled), inkiest(rest) * 3 / 4);
    scene.row->setEnabled(true);
    // Also shows that none of the states gone through above has left a trace.
    EXPECT_EQ(scene.picture(), rest);
}

TEST(PickerRow, TheWholeRowTakesTheClickThroughWhatItShows)
{
    RowScene scene;
    QSignalSpy clicks(scene.row, &QAbstractButton::clicked);
    auto* code = scene.row->findChild<QLabel*>(QStringLiteral("pickCode"));
    ASSERT_TRUE(code);
    // The first click lands on the code's label and the second 3 pixels from the right edge. A
    // label that kept the mouse to itself, or a button narrower than the row, would leave the
    // count below 2.
    QTest::mouseClick(scene.row, Qt::LeftButton, {}, code->geometry().center());
    QTest::mouseClick(scene.row, Qt::LeftButton, {}, QPoint(scene.row->width() - 3, scene.row->height() / 2));
    EXPECT_EQ(clicks.count(), 2);
}

TEST(PickerRow, ARowOfAChoiceReadsAsARadioButtonCheckedOnTheChosenOne)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    struct Case {
        const char* what;
        // Unset and false are different cases: unset leaves setChoice uncalled and the row a plain
        // button, false makes it a radio button that is not checked.
        std::optional<bool> chosen;
        QAccessible::Role role;
        bool checked;
        bool showsCheckmark;
    };
    const Case cases[] {
        { "a row of no choice", std::nullopt, QAccessible::Button, false, false },
        { "a choice not chosen", false, QAccessible::RadioButton, false, false },
        { "the chosen one", true, QAccessible::RadioButton, true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PickerRow* row = PickerList::currencyRow(QStringLiteral("GBP"), QStringLiteral("Pound Sterling"));
        row->setParent(&window);
        column->addWidget(row);
        // Asks whether the optional holds a value, not what the value is, so the row with false is
        // also given its choice.
        if (c.chosen)
            row->setChoice(*c.chosen);
        window.show();
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(row);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->role(), c.role);
        EXPECT_EQ(read->text(QAccessible::Name), QStringLiteral("GBP Pound Sterling"));
        EXPECT_EQ(read->state().checked, c.checked);
        auto* mark = row->findChild<QWidget*>(QStringLiteral("chosenMark"));
        // A row without a mark counts as showing none. isVisibleTo asks about the mark relative to
        // its row, so the answer does not hang on the window being on screen already.
        EXPECT_EQ(mark && mark->isVisibleTo(row), c.showsCheckmark);
        if (c.chosen) {
            QSignalSpy clicks(row, &QAbstractButton::clicked);
            // Presses the row the way assistive technology does, without a mouse event. The spy is
            // made just before, so it counts this press alone.
            read->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            EXPECT_EQ(clicks.count(), 1) << "pressed as a click does";
        }
    }
}

TEST(PickerList, ASearchFieldOverAListOfItsOwnSizeThatTheRowsReplaceInOrder)
{
    QWidget anchor;
    auto* popover = new Popover(&anchor);
    auto* list = new PickerList(QStringLiteral("Search currencies…"), QSize(240, 200), popover);
    EXPECT_EQ(list->searchField()->placeholderText(), QStringLiteral("Search currencies…"));
    EXPECT_EQ(list->searchField()->accessibleName(), QStringLiteral("Search currencies…"));
    EXPECT_EQ(list->list()->size(), QSize(240, 200));
    EXPECT_EQ(list->list()->focusPolicy(), Qt::NoFocus) << "Tab goes from the field down the rows";
    EXPECT_EQ(popover->layout()->contentsMargins(), QMargins(10, 10, 10, 10));

    // Reads the codes back from the rows' property in the order rows() gives them, so the
    // comparisons below check the order as well as the content.
    const auto codes = [list] {
        QStringList shown;
        for (const PickerRow* row : list->rows())
            shown << row->property(PickerList::kCodeProperty).toString();
        return shown;
    };
    list->setRows({ PickerList::currencyRow(QStringLiteral("CHF"), QStringLiteral("Swiss Franc")),
        PickerList::currencyRow(QStringLiteral("USD"), QStringLiteral("US Dollar")) });
    EXPECT_EQ(codes(), QStringList({ QStringLiteral("CHF"), QStringLiteral("USD") }));
    // The guarded pointer turns null when the row is deleted, which is how the test can tell a row
    // that still exists from one that is gone.
    const QPointer<PickerRow> replaced = list->rows().first();
    list->setRows({ PickerList::currencyRow(QStringLiteral("JPY"), QStringLiteral("Yen")) });
    EXPECT_EQ(codes(), QStringList({ QStringLiteral("JPY") }));
    // Gone once the click that replaced it has returned.
    ASSERT_TRUE(replaced);
    EXPECT_FALSE(replaced->isVisible());
    // No event loop runs here to carry out deferred deletions, so they are delivered by hand.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(replaced.isNull());
}

TEST(PickerList, TheKeyboardOnARowMovesOnceToTheNewRowOfItsRecordAsTheRowsAreReplaced)
{
    // A popover's rows built anew (its currencies reloaded, its choice set
    // from elsewhere): the keyboard on a row goes straight to the new row of
    // the same currency, never down the old rows on their way out.
    const QStringList codes { QStringLiteral("CAD"), QStringLiteral("CHF"), QStringLiteral("EUR"),
        QStringLiteral("GBP"), QStringLiteral("JPY"), QStringLiteral("USD") };
    QStringList reversed = codes;
    std::reverse(reversed.begin(), reversed.end());
    // Each call builds new rows, even for codes already listed, so no old row can pass for a new
    // one.
    const auto rowsOf = [](const QStringList& shown) {
        QList<PickerRow*> rows;
        for (const QString& code : shown)
            rows << PickerList::currencyRow(code, code + QStringLiteral(" currency"));
        return rows;
    };
    struct Case {
        const char* what;
        QString on;
        QStringList next;
        QString lands; ///< empty: the record left, the keyboard lands on a row standing
    };
    // With CAD, CHF and EUR cut off by mid(3), only GBP, JPY and USD stay, so EUR has no row to
    // return to. In the reversed list CHF moves from index 1 to 4, so a row found again by its
    // position would be the wrong one.
    const Case cases[] {
        { "on the first row, the same codes", QStringLiteral("CAD"), codes, QStringLiteral("CAD") },
        { "on a middle row, the same codes", QStringLiteral("EUR"), codes, QStringLiteral("EUR") },
        { "on the last row, the same codes", QStringLiteral("USD"), codes, QStringLiteral("USD") },
        { "on a middle row, the codes in another order", QStringLiteral("CHF"), reversed, QStringLiteral("CHF") },
        { "on a row whose record leaves", QStringLiteral("EUR"), codes.mid(3), QString() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget anchor;
        anchor.resize(300, 60);
        anchor.show();
        anchor.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&anchor));
        auto* popover = new Popover(&anchor);
        auto* list = new PickerList(QStringLiteral("Search currencies…"), QSize(240, 200), popover);
        list->setRows(rowsOf(codes));
        popover->open(&anchor, Popover::Edge::Bottom, list->searchField());
        // Opening moves the focus to the search field, possibly a little later. Waiting for it
        // here keeps that move out of the ones recorded below.
        ASSERT_TRUE(QTest::qWaitFor([list] { return list->searchField()->hasFocus(); }));
        PickerRow* on = list->findChild<PickerRow*>(QStringLiteral("pick-") + c.on);
        ASSERT_TRUE(on);
        on->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(on->hasFocus());

        QList<QPointer<QWidget>> moves; // every move, also to nowhere
        // The connection ends with this object. It is declared after the list of moves and so
        // destroyed before it, which keeps the handler from writing to a list that is gone.
        QObject context;
        QObject::connect(
            qApp, &QApplication::focusChanged, &context, [&moves](QWidget*, QWidget* now) { moves << now; });
        list->setRows(rowsOf(c.next));
        // The old rows are deleted and the remaining events handled before counting, so a move
        // caused by a row's deletion is recorded too.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();

        QList<QPointer<QWidget>> toSomewhere = moves;
        toSomewhere.removeIf([](const QPointer<QWidget>& w) { return w.isNull(); });
        ASSERT_EQ(toSomewhere.size(), 1) << "the keyboard stepped through rows on their way out";
        auto* landed = qobject_cast<PickerRow*>(toSomewhere.first().data());
        ASSERT_TRUE(landed);
        EXPECT_TRUE(list->rows().contains(landed)) << "the keyboard landed on a row on its way out";
        EXPECT_EQ(QApplication::focusWidget(), landed);
        // Where the record stays, not even a moment without focus is allowed. Where it leaves,
        // such a moment may occur, as long as one standing row gets the keyboard in the end.
        if (!c.lands.isEmpty()) {
            EXPECT_EQ(moves.size(), 1) << "the keyboard was lifted before it moved";
            EXPECT_EQ(landed->property(PickerList::kCodeProperty).toString(), c.lands);
        }
        popover->hide();
    }
}
