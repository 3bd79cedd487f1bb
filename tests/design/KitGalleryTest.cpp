// Every piece of the kit in each of its states, light and dark, on one sheet
// (tests/screenshots/kit-gallery-*.png) so they can be looked at side by side:
// the controls enabled, under the pointer, disabled, pressed, under keyboard
// focus, checked (a picker's row as the chosen one) and checked while it cannot
// be used; the pieces that only show (a badge, the count pills) at rest;
// the prominent button in its three sizes, and the surfaces (empty state,
// inline error, progress bar, popover, alert) as a screen shows them.

#include "design/kit/Alert.h"
#include "design/kit/AmountButton.h"
#include "design/kit/BorderlessButton.h"
#include "design/kit/DestructiveButton.h"
#include "design/kit/IconSegmentedPicker.h"
#include "design/kit/InlineFailure.h"
#include "design/kit/InsetListRow.h"
#include "design/kit/LinearProgress.h"
#include "design/kit/LinkButton.h"
#include "design/kit/MenuButton.h"
#include "design/kit/PickerList.h"
#include "design/kit/PickerRow.h"
#include "design/kit/Placard.h"
#include "design/kit/PlainButton.h"
#include "design/kit/Popover.h"
#include "design/kit/ProminentButton.h"
#include "design/kit/RowButton.h"
#include "design/kit/StatusBadge.h"
#include "design/kit/ToggleChip.h"
#include "design/kit/ToggleSwitch.h"
#include "design/kit/ToolbarButton.h"
#include "design/kit/WebLink.h"
#include "design/symbols/Symbols.h"
#include "design/theme/ControlSize.h"
#include "design/theme/DisabledLook.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "support/AwaitTask.h"
#include "support/Screenshots.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

// Draws each piece of controls() in the states it has, checks that these look different from the
// piece at rest, and saves one sheet per appearance. The test walks kStates for a Piece, asks
// applies() whether the state is meant for it, and lets drawn() build a new widget, bring it into
// that state and grab it. sheetOf() then lays out these cells and the pictures from surfaces().
// The order of kStates holds this together: a state's index is its column in the cells and in the
// header, and Enabled has to stay first because the test takes cell 0 as the resting look.
enum class State { Enabled, Hovered, Disabled, Pressed, Focused, Checked, CheckedDisabled };
constexpr State kStates[] = { State::Enabled, State::Hovered, State::Disabled, State::Pressed, State::Focused,
    State::Checked, State::CheckedDisabled };

// Used twice: as the column's heading on the sheet and as the state's name in the test's failure
// messages.
QString titleOf(State state)
{
    switch (state) {
    case State::Enabled:
        return QStringLiteral("enabled");
    case State::Hovered:
        return QStringLiteral("pointer over");
    case State::Disabled:
        return QStringLiteral("disabled");
    case State::Pressed:
        return QStringLiteral("pressed");
    case State::Focused:
        return QStringLiteral("keyboard focus");
    case State::Checked:
        return QStringLiteral("checked");
    case State::CheckedDisabled:
        return QStringLiteral("checked, disabled");
    }
    return {};
}

// controls() fills this by position, so the order of the flags matters: `true, false, true` after
// the lambda reads as pressable, not checkable, hoverable. Flags left out keep the defaults below,
// which describe a plain button without a look for the pointer. applies() turns the flags into the
// states to draw, and a flag set for a look the piece lacks makes the test fail.
struct Piece {
    QString name;
    // Called once for each state drawn, with the window as the parent that will own the widget, so
    // nothing done for one state carries over to the next.
    std::function<QWidget*(QWidget*)> make;
    bool pressable = true;
    bool checkable = false;
    /// Whether the pointer over it changes its look.
    bool hoverable = false;
    /// Whether it takes the keyboard, and dims while it cannot be used: all
    /// but what only shows.
    bool interactive = true;
};

/// A row of a list in the inset style, as a list's delegate draws it: its
/// text, its separator and the ring while the keyboard is on it.
class InsetRowSample : public QWidget {
public:
    explicit InsetRowSample(QWidget* parent)
        : QWidget(parent)
    {
        // Strong focus includes Tab, which is how drawn() brings the keyboard to a piece.
        setFocusPolicy(Qt::StrongFocus);
        setFixedSize(220, 32);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::contentBackground().resolve(this));
        QStyleOptionViewItem option;
        // Takes the rectangle, the palette and the state from the widget, among them enabled,
        // focused and focused by keyboard, which decide whether paintOver shows the ring.
        option.initFrom(this);
        // initFrom does not fill in this member of the view item option, so it is set by hand.
        option.widget = this;
        const QRect content = InsetListRow::content(rect());
        const QColor ink = Theme::label().resolve(this);
        painter.setPen(isEnabled() ? ink : DisabledLook::ink(ink));
        painter.drawText(content, Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Groceries"));
        // Painted last, on top of the ground and the text. The separator is told to start at
        // content.left(), the same edge the text is drawn from, so the two line up.
        InsetListRow::paintOver(painter, option, content.left());
    }
};

/// A row of a list that is one button: a name and a figure laid inside it.
RowButton* listRow(QWidget* parent)
{
    auto* row = new RowButton(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(8, 4, 8, 4);
    // The stretch of 1 gives the name the spare width and pushes the figure to the trailing edge.
    line->addWidget(new QLabel(QStringLiteral("Groceries"), row), 1);
    line->addWidget(new QLabel(QStringLiteral("€ 84.20"), row));
    // Acted on, it takes the keyboard.
    QObject::connect(row, &QAbstractButton::clicked, row, [] {});
    row->setFixedWidth(220);
    return row;
}

/// The count pill in each of its tones, side by side.
QWidget* countPills(QWidget* parent)
{
    auto* pills = new QWidget(parent);
    auto* line = new QHBoxLayout(pills);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    // The five tones share one widget, so they take one row of the sheet instead of five.
    for (const auto tone : { CountPill::Tone::Muted, CountPill::Tone::MutedBare, CountPill::Tone::Accent,
             CountPill::Tone::SoftAccent, CountPill::Tone::Subtle })
        line->addWidget(new CountPill(QStringLiteral("12"), tone, pills));
    return pills;
}

/// A picker's row standing for a currency, as the currency pickers list them.
PickerRow* currencyRow(QWidget* parent, bool chosen)
{
    PickerRow* row = PickerList::currencyRow(QStringLiteral("EUR"), QStringLiteral("Euro"));
    // The factory takes no parent, so the row is handed over here and is deleted with the window.
    // This has to come before the window is shown, because a child added to a visible window stays
    // hidden until it is shown itself.
    row->setParent(parent);
    row->setChoice(chosen);
    row->setFixedWidth(220);
    return row;
}

// Regular matches neither branch, so the button keeps the size it was built with.
ProminentButton* prominent(QWidget* parent, ControlSize size)
{
    auto* button = new ProminentButton(QStringLiteral("Continue"), Theme::accent(), parent);
    button->setSymbol(QStringLiteral("arrow.right"));
    if (size == ControlSize::Small)
        setSmallControlSize(button);
    else if (size == ControlSize::Large)
        setLargeControlSize(button);
    return button;
}

// The order here is the order of the rows on the sheet. The lambdas capture nothing and build a
// new widget on each call, which lets drawn() change a piece freely. To add a piece, set only the
// flags whose looks it really has, since the test demands a visible difference for each state that
// applies() grants it.
std::vector<Piece> controls()
{
    return {
        { QStringLiteral("prominent, small"), [](QWidget* p) { return prominent(p, ControlSize::Small); } },
        { QStringLiteral("prominent, regular"), [](QWidget* p) { return prominent(p, ControlSize::Regular); } },
        { QStringLiteral("prominent, large"), [](QWidget* p) { return prominent(p, ControlSize::Large); } },
        { QStringLiteral("bordered"), [](QWidget* p) { return new QPushButton(QStringLiteral("Cancel"), p); }, true,
            false, true },
        { QStringLiteral("link"), [](QWidget* p) { return new LinkButton(QStringLiteral("Show all"), p); } },
        { QStringLiteral("web link"),
            [](QWidget* p) {
                return new WebLink(QStringLiteral("Privacy Policy"), QUrl(QStringLiteral("about:blank")), p);
            } },
        { QStringLiteral("destructive"),
            [](QWidget* p) { return new DestructiveButton(QStringLiteral("trash"), QStringLiteral("Delete"), p); } },
        { QStringLiteral("borderless, symbol"),
            [](QWidget* p) {
                auto* button = new BorderlessButton(QStringLiteral("xmark"), p);
                button->setFocusPolicy(Qt::StrongFocus);
                return button;
            },
            true, false, true },
        { QStringLiteral("borderless, symbol and title"),
            [](QWidget* p) {
                auto* button = new BorderlessButton(QStringLiteral("xmark"), p);
                button->setText(QStringLiteral("Dismiss"));
                button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
                button->setFocusPolicy(Qt::StrongFocus);
                setSmallControlSize(button);
                return button;
            },
            true, false, true },
        { QStringLiteral("picker row"), [](QWidget* p) { return currencyRow(p, false); }, true, false, true },
        { QStringLiteral("picker row, the chosen one"), [](QWidget* p) { return currencyRow(p, true); }, true, false,
            true },
        { QStringLiteral("plain"),
            [](QWidget* p) {
                return new PlainButton(Symbols::icon(QStringLiteral("chevron.left")), QStringLiteral("Back"), p);
            } },
        { QStringLiteral("toolbar item"),
            [](QWidget* p) {
                auto* button = new ToolbarButton(QStringLiteral("New Budget"), QStringLiteral("plus"), p);
                button->setFocusPolicy(Qt::StrongFocus);
                return button;
            },
            true, false, true },
        { QStringLiteral("bordered, small"),
            [](QWidget* p) {
                auto* button = new QPushButton(QStringLiteral("Add"), p);
                setSmallControlSize(button);
                return button;
            },
            true, false, true },
        { QStringLiteral("toggle chip"), [](QWidget* p) { return new ToggleChip(QStringLiteral("Cash"), p); }, true,
            true, true },
        { QStringLiteral("menu"),
            [](QWidget* p) {
                auto* menu
                    = new MenuButton(QStringLiteral("Jump to"), QStringLiteral("list.bullet.below.rectangle"), p);
                // The menu is empty, and the button is its parent, so it is deleted along with it.
                menu->setMenu(new QMenu(menu));
                return menu;
            },
            true, false, true },
        { QStringLiteral("row of a list (row button)"), [](QWidget* p) { return listRow(p); }, false },
        { QStringLiteral("inset list row"), [](QWidget* p) { return new InsetRowSample(p); }, false },
        { QStringLiteral("count pill, each tone"), [](QWidget* p) { return countPills(p); }, false, false, false,
            false },
        { QStringLiteral("status badge"), [](QWidget* p) { return new StatusBadge(QStringLiteral("Experimental"), p); },
            false, false, false, false },
        { QStringLiteral("check box"), [](QWidget* p) { return new QCheckBox(QStringLiteral("Archived"), p); }, true,
            true },
        { QStringLiteral("radio button"), [](QWidget* p) { return new QRadioButton(QStringLiteral("Admin"), p); }, true,
            true },
        { QStringLiteral("switch"), [](QWidget* p) { return new ToggleSwitch(p); }, false, true },
        { QStringLiteral("segmented picker"),
            [](QWidget* p) {
                return new IconSegmentedPicker(
                    { { QStringLiteral("Spent"), QStringLiteral("arrow.up.right"), true },
                        { QStringLiteral("Received"), QStringLiteral("arrow.down.left"), false } },
                    p);
            },
            false },
        { QStringLiteral("amount"),
            [](QWidget* p) {
                auto* amount = new AmountButton(-12.5,
                    { QStringLiteral("EUR"), Typography::systemFont(13, QFont::DemiBold), Theme::amountNegative(),
                        false, {} },
                    p);
                amount->setFocusPolicy(Qt::StrongFocus);
                return amount;
            } },
    };
}

/// Whether a piece has `state`: every piece rests, all but what only shows dim
/// and take the keyboard; only some show the pointer over them, are pressed or checked.
bool applies(const Piece& piece, State state)
{
    // A state refused here leaves an empty cell on the sheet and is not compared. The two checked
    // states ask for `checkable` alone, so a checkable piece is drawn checked and disabled
    // whatever `interactive` says.
    switch (state) {
    case State::Hovered:
        return piece.hoverable;
    case State::Pressed:
        return piece.pressable;
    case State::Checked:
    case State::CheckedDisabled:
        return piece.checkable;
    case State::Disabled:
    case State::Focused:
        return piece.interactive;
    case State::Enabled:
        return true;
    }
    return false;
}

/// One piece drawn in one state, on the window's ground: made in a window of
/// its own, so that the keyboard's focus is its alone.
QImage drawn(const Piece& piece, State state)
{
    QWidget window;
    window.setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(&window);
    layout->setContentsMargins(6, 6, 6, 6);
    // A one pixel label that holds the focus at first. Without it the control could receive the
    // focus when the window becomes active, and its resting picture would show a ring.
    auto* before = new QLabel(&window);
    before->setFocusPolicy(Qt::StrongFocus);
    before->setFixedSize(1, 1);
    layout->addWidget(before);
    // Made after the label, because Tab follows the order in which the widgets were created: one
    // press on the label leads to the control.
    QWidget* control = piece.make(&window);
    layout->addWidget(control);
    window.show();
    window.activateWindow();
    // Focus needs an active window. If it does not become active in time, the null image returned
    // here is reported by the test as a missing picture.
    if (!QTest::qWaitForWindowActive(&window))
        return {};
    before->setFocus(Qt::OtherFocusReason);
    // Null for a piece that is not a QAbstractButton, such as InsetRowSample. Pressed and Checked
    // then change nothing, and the test would report a look equal to the resting one, so such a
    // piece must not be marked pressable or checkable.
    auto* button = qobject_cast<QAbstractButton*>(control);
    switch (state) {
    case State::Enabled:
        break;
    case State::Hovered:
        // As the pointer leaves it when it comes over it: the widget is under it.
        control->setAttribute(Qt::WA_UnderMouse);
        // Setting the attribute does not repaint the widget by itself.
        control->update();
        break;
    case State::Disabled:
        control->setEnabled(false);
        break;
    case State::Pressed:
        if (button)
            button->setDown(true);
        break;
    case State::Focused:
        // A Tab press sent to the label moves the focus the way a keyboard user does, so the
        // control sees focus that came from the keyboard and not from code.
        QTest::keyClick(before, Qt::Key_Tab);
        break;
    case State::Checked:
        if (button)
            button->setChecked(true);
        break;
    case State::CheckedDisabled:
        if (button)
            button->setChecked(true);
        control->setEnabled(false);
        break;
    }
    Screenshots::settle();
    // A switch slides to its new place: the picture is taken once it stands still.
    QImage picture = control->grab().toImage();
    (void)test::waitUntil([&] {
        // Lets the event loop run, so that an animation can move on between two grabs. Without the
        // pause two equal pictures could be taken in the middle of a slide.
        QTest::qWait(20);
        const QImage now = control->grab().toImage();
        // Stores the new picture and compares the one before it with the new one. Grabs A, B, C, C
        // end the wait at the fourth, when two in a row are equal. If the wait runs out first,
        // `picture` still holds the latest grab.
        return std::exchange(picture, now) == now;
    });
    return picture;
}

/// The surfaces, each as one picture.
std::vector<std::pair<QString, QImage>> surfaces()
{
    // Each surface has a block of its own, so its widgets are gone before the next one is built.
    // The pictures are grabbed in the appearance in use at the time of the call, so this has to
    // run again for each appearance.
    std::vector<std::pair<QString, QImage>> pictures;
    {
        Placard placard({ QStringLiteral("chart.pie"), QStringLiteral("No Budgets"),
            QStringLiteral("Budgets you add show here with how much is left."), QStringLiteral("New Budget"),
            QStringLiteral("plus"), Placard::ActionStyle::Prominent });
        placard.setAutoFillBackground(true);
        placard.resize(360, 240);
        placard.show();
        Screenshots::settle();
        pictures.emplace_back(QStringLiteral("empty state"), placard.grab().toImage());
    }
    {
        InlineFailure failure;
        failure.setText(QStringLiteral("The name is already taken."));
        failure.setAutoFillBackground(true);
        // The text is set first, because the height asked for here depends on it.
        failure.resize(360, failure.sizeHint().height());
        failure.show();
        Screenshots::settle();
        pictures.emplace_back(QStringLiteral("inline error"), failure.grab().toImage());
    }
    {
        QWidget bars;
        bars.setAutoFillBackground(true);
        auto* column = new QVBoxLayout(&bars);
        // With a total of 100 the values read as percentages: both ends, a sliver at 1, a middle
        // value, and 153.9 for a bar whose value goes past its total.
        for (const double value : { 0.0, 1.0, 45.0, 100.0, 153.9 }) {
            auto* bar = new LinearProgress(&bars);
            bar->setTotal(100);
            bar->setValue(value);
            bar->setFixedWidth(200);
            column->addWidget(bar);
        }
        bars.show();
        Screenshots::settle();
        pictures.emplace_back(QStringLiteral("progress 0, 1, 45, 100, 153.9 %"), bars.grab().toImage());
    }
    {
        QWidget window;
        window.resize(420, 260);
        auto* anchor = new QPushButton(QStringLiteral("Filter"), &window);
        anchor->move(20, 20);
        window.show();
        auto* popover = new Popover(&window);
        auto* inside = new QVBoxLayout(popover);
        inside->addWidget(new QLabel(QStringLiteral("Hidden from shared totals"), popover));
        inside->addWidget(new QCheckBox(QStringLiteral("Only mine"), popover));
        // The window is already shown at this point, so the anchor has a place on screen for the
        // popover to open at.
        popover->open(anchor);
        Screenshots::settle();
        // Grabs the popover alone, without the window and the button behind it.
        pictures.emplace_back(QStringLiteral("popover"), popover->grab().toImage());
        popover->close();
    }
    {
        QWidget window;
        window.resize(600, 400);
        window.show();
        Alert alert(&window, QStringLiteral("Delete “Groceries”?"), QStringLiteral("This can't be undone."));
        alert.addButton(QStringLiteral("Delete"), Alert::Role::Destructive, QStringLiteral("trash"));
        alert.addButton(QStringLiteral("Cancel"), Alert::Role::Cancel, QStringLiteral("xmark"));
        // Returns while the alert is still opening, so the picture has to wait until the box is
        // visible.
        QMessageBox* box = alert.open();
        (void)test::waitUntil([box] { return box->isVisible(); });
        Screenshots::settle();
        pictures.emplace_back(QStringLiteral("alert"), box->grab().toImage());
        // Closes the box while the alert and its window still exist; both go at the end of this
        // block.
        box->reject();
    }
    return pictures;
}

/// The pictures laid out on one sheet: a row per piece under a header of
/// states, then the surfaces one below the other.
QImage sheetOf(const std::vector<Piece>& pieces, const std::vector<std::vector<QImage>>& cells,
    const std::vector<std::pair<QString, QImage>>& shown)
{
    // Works in two passes that must agree: the first adds up the size of the sheet, the second
    // draws with the same widths, heights and gaps. A step changed in one pass only makes pictures
    // overlap or run off the edge. `cells` needs one row for each piece and one cell for each
    // entry of kStates, since both are read by index without a check.
    const QFont font = Typography::systemFont(11);
    const QFontMetrics metrics(font);
    constexpr int kNameWidth = 200;
    constexpr int kGap = 12;
    // Starts each column at the width of a long heading, so the headings fit even where the
    // pictures below are narrower.
    std::vector<int> widths(std::size(kStates), metrics.horizontalAdvance(QStringLiteral("checked, disabled")));
    std::vector<int> heights(pieces.size(), metrics.height());
    for (std::size_t row = 0; row < pieces.size(); ++row) {
        for (std::size_t column = 0; column < std::size(kStates); ++column) {
            // A state that was not drawn is a null image with width and height 0, so it never
            // widens a column or raises a row.
            widths[column] = std::max(widths[column], cells[row][column].width());
            heights[row] = std::max(heights[row], cells[row][column].height());
        }
    }
    // The names take 200 pixels and a gap of 12, so the first column of pictures begins at x 212.
    int width = kNameWidth + kGap;
    for (const int w : widths)
        width += w + kGap;
    int height = kGap + metrics.height() + kGap;
    for (const int h : heights)
        height += h + kGap;
    for (const auto& [name, picture] : shown) {
        // A picture 360 pixels wide needs 200 + 12 + 360 + 12 = 584 pixels, and widens the sheet
        // only when the columns of states take less than that.
        width = std::max(width, kNameWidth + kGap + picture.width() + kGap);
        height += std::max(picture.height(), metrics.height()) + kGap;
    }

    // Read at the time of the call, so the sheet's ground and text follow the appearance the
    // pieces were drawn in.
    const QPalette palette = QApplication::palette();
    QImage sheet(width, height, QImage::Format_RGB32);
    sheet.fill(palette.color(QPalette::Window));
    QPainter painter(&sheet);
    painter.setFont(font);
    painter.setPen(palette.color(QPalette::WindowText));
    int x = kNameWidth + kGap;
    int y = kGap;
    for (std::size_t column = 0; column < std::size(kStates); ++column) {
        painter.drawText(QRect(x, y, widths[column], metrics.height()), Qt::AlignLeft, titleOf(kStates[column]));
        x += widths[column] + kGap;
    }
    y += metrics.height() + kGap;
    for (std::size_t row = 0; row < pieces.size(); ++row) {
        // The name begins one gap in and is 200 wide, so its box ends at x 212, just where the
        // first cell begins.
        painter.drawText(QRect(kGap, y, kNameWidth, heights[row]), Qt::AlignVCenter, pieces[row].name);
        x = kNameWidth + kGap;
        for (std::size_t column = 0; column < std::size(kStates); ++column) {
            const QImage& cell = cells[row][column];
            // Centres the cell in its row: a cell 24 high in a row of 40 starts 8 pixels down.
            // Drawing a null image does nothing, so an empty cell shows the sheet's ground.
            painter.drawImage(x, y + (heights[row] - cell.height()) / 2, cell);
            x += widths[column] + kGap;
        }
        y += heights[row] + kGap;
    }
    for (const auto& [name, picture] : shown) {
        painter.drawText(QRect(kGap, y, kNameWidth, metrics.height()), Qt::AlignLeft, name);
        painter.drawImage(kNameWidth + kGap, y, picture);
        y += std::max(picture.height(), metrics.height()) + kGap;
    }
    return sheet;
}

TEST(KitGallery, EveryPieceInEachOfItsStatesInLightAndDark)
{
    Screenshots shots;
    // Stops here if the screenshots cannot be prepared, before the work of drawing begins.
    ASSERT_TRUE(shots.prepare());
    const std::vector<Piece> pieces = controls();
    for (const Appearance appearance : kLightAndDark) {
        // Has to come before a widget is built, since the pieces and surfaces below are drawn in
        // the appearance set here. The suffix keeps the files of the two appearances apart.
        const QString suffix = Screenshots::use(appearance);
        std::vector<std::vector<QImage>> cells;
        for (const Piece& piece : pieces) {
            SCOPED_TRACE(piece.name.toStdString());
            std::vector<QImage> row;
            for (const State state : kStates)
                row.push_back(applies(piece, state) ? drawn(piece, state) : QImage());
            const QImage& enabled = row[0];
            // An assertion and not an expectation, because the comparisons below mean nothing
            // without a resting picture.
            ASSERT_FALSE(enabled.isNull() || enabled.size().isEmpty()) << "no picture at rest";
            // Every state a piece has is drawn, and looks other than its resting look.
            for (std::size_t i = 1; i < row.size(); ++i) {
                if (!applies(piece, kStates[i]))
                    continue;
                const std::string state = titleOf(kStates[i]).toStdString();
                // Checked on its own because a null picture also differs from the resting one and
                // would pass the next line.
                EXPECT_FALSE(row[i].isNull() || row[i].size().isEmpty()) << "no picture " << state;
                EXPECT_NE(row[i], enabled) << state << " looks as it rests";
            }
            // `enabled` refers into `row`, so it must not be used after this move.
            cells.push_back(std::move(row));
        }
        // Runs once all pieces have their cells, so cells[i] belongs to pieces[i]. surfaces() is
        // called here to draw them in the current appearance.
        const QImage sheet = sheetOf(pieces, cells, surfaces());
        EXPECT_TRUE(sheet.save(shots.dir().filePath(QStringLiteral("kit-gallery-%1.png").arg(suffix))));
    }
    // Leaves the light appearance set when the test ends, whichever one the loop drew last.
    Screenshots::use(Appearance::Light);
}

} // namespace
