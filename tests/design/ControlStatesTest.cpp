// The kit's controls in their states, as drawn: the prominent button's ink in
// each size, the link colour, the destructive role on a button and on a menu
// item, the focus ring only for the keyboard, the toggle chip on and off, the
// menu's own chevron, and check boxes and radio buttons readable on every card
// and backdrop.

#include "core/ColorContrast.h"
#include "design/kit/AmountButton.h"
#include "design/kit/BorderlessButton.h"
#include "design/kit/DestructiveButton.h"
#include "design/kit/IconSegmentedPicker.h"
#include "design/kit/KitStyle.h"
#include "design/kit/LinkButton.h"
#include "design/kit/MenuButton.h"
#include "design/kit/ProminentButton.h"
#include "design/kit/ToggleChip.h"
#include "design/kit/ToggleSwitch.h"
#include "design/kit/ToolbarButton.h"
#include "design/kit/WebLink.h"
#include "design/theme/ControlSize.h"
#include "design/theme/DisabledLook.h"
#include "design/theme/Theme.h"
#include "support/AwaitTask.h"
#include "support/PixelCounts.h"
#include "support/Screenshots.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

std::string nameOf(Appearance appearance)
{
    return appearance == Appearance::Light ? "light" : "dark";
}

/// The colour of `image` that stands out most from `background`: a title's ink.
QColor inkOn(const QImage& image, const QColor& background)
{
    QColor ink = background;
    // Equal colours have a ratio of 1, so a picture of one plain colour returns the background
    // itself.
    double best = 1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel(image.pixel(x, y));
            const double contrast = ColorContrast::ratio(pixel, background);
            if (contrast > best) {
                best = contrast;
                ink = pixel;
            }
        }
    }
    return ink;
}

/// The most common colour of `image`: what its content is drawn on.
QColor groundOf(const QImage& image)
{
    // This holds as long as the fill covers more pixels than any one colour of the title or the
    // symbol.
    return QColor::fromRgb(test::mostCommon(test::pixelCounts(image, image.rect())));
}

// The largest difference of any channel, not their sum: (10, 20, 30) and (14, 20, 60) are 30
// apart. A tolerance of 24 therefore applies to every channel by itself.
int channelDistance(const QColor& a, const QColor& b)
{
    return std::max({ std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue()) });
}

/// How many pixels of `image` lie within `tolerance` of `colour`.
int pixelsNear(const QImage& image, const QColor& colour, int tolerance = 24)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += channelDistance(QColor(image.pixel(x, y)), colour) <= tolerance ? 1 : 0;
    return count;
}

/// Paints `widget` over an opaque `ground` and returns the picture.
QImage drawnOn(QWidget& widget, const QColor& ground)
{
    QImage image(widget.size(), QImage::Format_RGB32);
    image.fill(ground);
    // The flags leave out DrawWindowBackground, so the widget does not cover the ground with a
    // background of its own.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

/// `colour` composited over `ground`, as a translucent ink shows.
QColor over(const QColor& colour, const QColor& ground)
{
    return Theme::receiptMix(colour, ground, colour.alphaF());
}

// Prepares the screenshots before every test and ends the test there if that fails. The appearance
// is shared by the whole application, so each test hands it back as light, even after a failed
// assertion.
class ControlStates : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_shots.prepare()); }
    void TearDown() override { Screenshots::use(Appearance::Light); }

    Screenshots m_shots;
};

// ---- bordered prominent: one ink rule in every size, one disabled look

TEST_F(ControlStates, AProminentTitleReadsOnItsFillInEverySizeAndDimsOnTheNeutralFillWhenDisabled)
{
    // The rows are in order of size, and the height check below depends on that.
    struct Case {
        const char* name;
        ControlSize size;
        int leastHeight;
        bool enabled;
    };
    const Case cases[] = {
        { "small", ControlSize::Small, 18, true },
        { "regular", ControlSize::Regular, 22, true },
        { "large", ControlSize::Large, 32, true },
        { "small disabled", ControlSize::Small, 18, false },
        { "regular disabled", ControlSize::Regular, 22, false },
        { "large disabled", ControlSize::Large, 32, false },
    };
    for (const Appearance appearance : kLightAndDark) {
        Screenshots::use(appearance);
        // Starts again for each appearance. Only enabled buttons are compared and remembered, so
        // the disabled rows, which begin again at small, do not break the rising order.
        int previousHeight = 0;
        for (const Case& c : cases) {
            // The inner brackets make a std::string first; adding the two plain character pointers
            // would not compile.
            SCOPED_TRACE(c.name + (" in " + nameOf(appearance)));
            ProminentButton button(QStringLiteral("Continue"), Theme::accent());
            // A regular button gets no call, so the row for it also checks the size a button has
            // by default.
            if (c.size == ControlSize::Small)
                setSmallControlSize(&button);
            if (c.size == ControlSize::Large)
                setLargeControlSize(&button);
            button.setSymbol(QStringLiteral("arrow.right"));
            button.setEnabled(c.enabled);
            // No layout sizes this button, so it takes its own hint, after the symbol and the size
            // that can change the hint are set.
            button.resize(button.sizeHint());
            EXPECT_GE(button.height(), c.leastHeight);
            if (c.enabled) {
                EXPECT_GT(button.height(), previousHeight) << "each size is taller than the one before";
                previousHeight = button.height();
            }

            const QImage image = button.grab().toImage();
            // The face gives the colours the button should use, and the picture gives those it did
            // use. Comparing both catches a right rule that is painted wrongly.
            const ProminentButton::Face face = ProminentButton::face(Theme::accent(), button.palette(), c.enabled);
            const QColor fill = groundOf(image);
            // A translucent fill shows the window through it, so it is mixed with the window's
            // background before the comparison. A flat area has to match almost exactly.
            EXPECT_LE(channelDistance(fill, over(face.fill, Theme::windowBackground().resolve(&button))), 3)
                << fill.name().toStdString();
            const QColor ink = inkOn(image, fill);
            // The title is mixed with the measured fill for the same reason. The limit is wider
            // here because thin antialiased strokes may not reach the full colour.
            EXPECT_LE(channelDistance(ink, over(face.title, fill)), 24) << ink.name().toStdString();
            if (c.enabled) {
                // White on the light accent, the deep ink on the bright dark one.
                EXPECT_GE(ColorContrast::ratio(face.title, face.fill), 4.5);
                // 4.5 to 1 is the usual minimum for normal text. It is asked of the drawn pixels
                // too, not just of the colours in the face.
                EXPECT_GE(ColorContrast::ratio(ink, fill), 4.5);
            } else {
                // A disabled title is held to the shared disabled colours and to no minimum
                // contrast.
                EXPECT_EQ(face.fill, DisabledLook::fill(button.palette()));
                EXPECT_EQ(face.title, DisabledLook::title(button.palette()));
            }
        }
    }
}

// ---- link: the link colour, the pointing hand, Space and Return

TEST_F(ControlStates, LinksDrawInTheLinkColourAndOpenWithSpaceAndReturn)
{
    for (const Appearance appearance : kLightAndDark) {
        Screenshots::use(appearance);
        LinkButton link(QStringLiteral("Sign in with email"));
        link.setSymbol(QStringLiteral("envelope"));
        WebLink web(QStringLiteral("Terms of Use"), QUrl(QStringLiteral("about:blank")));
        // The casts give both buttons one pointer type, without which the list could not be
        // deduced.
        for (QPushButton* button : { static_cast<QPushButton*>(&link), static_cast<QPushButton*>(&web) }) {
            SCOPED_TRACE(button->text().toStdString() + " in " + nameOf(appearance));
            button->resize(button->sizeHint());
            // Taken from the button's own palette after the switch of appearance, so each round
            // expects the colour that belongs to it.
            const QColor linkColour = button->palette().color(QPalette::Link);
            const QColor ground = Theme::windowBackground().resolve(button);
            const QImage image = drawnOn(*button, ground);
            const QColor ink = inkOn(image, ground);
            EXPECT_LE(channelDistance(ink, linkColour), 24)
                << ink.name().toStdString() << " for " << linkColour.name().toStdString();
            EXPECT_GE(ColorContrast::ratio(linkColour, ground), 4.5);
            EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor);
            EXPECT_EQ(button->focusPolicy(), Qt::StrongFocus);
        }
    }

    LinkButton link(QStringLiteral("Decline & sign out"));
    link.show();
    QSignalSpy clicked(&link, &QAbstractButton::clicked);
    // Qt tells the Return key from the Enter key of the number pad, so both are tried.
    for (const Qt::Key key : { Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter }) {
        // The spy keeps counting across the keys, so each one is measured from the count before
        // it: 0 to 1, then 1 to 2, then 2 to 3.
        const qsizetype before = clicked.count();
        QTest::keyClick(&link, key);
        // Waited for, so that a click which comes a moment after the key still counts.
        EXPECT_TRUE(test::waitUntil([&] { return clicked.count() == before + 1; })) << int(key);
    }
}

// ---- destructive: one red for a button, a dialog's button, a borderless button and a menu item

TEST_F(ControlStates, TheDestructiveRoleDrawsRedOnButtonsAndMenuItemsAndDimsWhenDisabled)
{
    for (const Appearance appearance : kLightAndDark) {
        Screenshots::use(appearance);
        // Resolved after the switch of appearance, so the red looked for is the one of this round.
        const QColor red = DestructiveButton::tone().resolve();

        DestructiveButton own(QStringLiteral("trash"), QStringLiteral("Delete"));
        QPushButton foreign(QStringLiteral("Leave")); // as a dialog builds its buttons
        applyDestructiveLook(&foreign);
        BorderlessButton borderless(QStringLiteral("trash"), nullptr);
        borderless.setText(QStringLiteral("Delete this entry"));
        borderless.setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        applyDestructiveLook(&borderless);
        QPushButton plain(QStringLiteral("Cancel"));
        // The flag tells whether red is expected. The plain button shows that the count does not
        // find red in an ordinary title.
        const std::vector<std::pair<QAbstractButton*, bool>> buttons { { &own, true }, { &foreign, true },
            { &borderless, true }, { &plain, false } };
        for (const auto& [button, destructive] : buttons) {
            SCOPED_TRACE(button->text().toStdString() + " in " + nameOf(appearance));
            button->resize(button->sizeHint());
            QImage image = drawnOn(*button, Theme::windowBackground().resolve(button));
            // More than four pixels are needed, so that a few stray blended ones do not pass for a
            // red title.
            EXPECT_EQ(pixelsNear(image, red) > 4, destructive);
            button->setEnabled(false);
            image = drawnOn(*button, Theme::windowBackground().resolve(button));
            // The plain button goes through this as well and must stay without red in both states.
            EXPECT_EQ(pixelsNear(image, red), 0) << "a disabled button dims its red";
        }

        QMenu menu;
        QAction* edit = menu.addAction(QStringLiteral("Edit…"));
        QAction* remove = menu.addAction(QStringLiteral("Delete…"));
        markDestructive(remove);
        QAction* removeDisabled = menu.addAction(QStringLiteral("Delete Scanned Batch…"));
        markDestructive(removeDisabled);
        removeDisabled->setEnabled(false);
        // Unlike exec, popup returns at once, so the test can go on while the menu is open.
        menu.popup(QPoint(0, 0));
        ASSERT_TRUE(test::waitUntil([&] { return menu.isVisible(); }));
        const QImage drawn = menu.grab().toImage();
        // Item rectangles are in the menu's own coordinates, which are also those of the grabbed
        // picture, so one picture serves all three items.
        const auto inItem = [&](QAction* action) { return drawn.copy(menu.actionGeometry(action)); };
        EXPECT_EQ(pixelsNear(inItem(edit), red), 0) << "an ordinary item";
        EXPECT_GT(pixelsNear(inItem(remove), red), 4) << "a destructive item's title";
        EXPECT_EQ(pixelsNear(inItem(removeDisabled), red), 0) << "a disabled destructive item";
        // Closed before the next appearance, since an open popup holds on to mouse and keyboard
        // input.
        menu.close();
    }
}

// ---- focus ring: for the keyboard only, on every control of the kit

TEST_F(ControlStates, EveryControlRingsForKeyboardFocusAndNotForAClick)
{
    // Each control is made by a function, not kept in the table, so that it can be built inside
    // its own fresh window, which then owns it.
    struct Case {
        const char* name;
        std::function<QWidget*(QWidget*)> make;
    };
    const std::vector<Case> cases {
        { "prominent", [](QWidget* p) { return new ProminentButton(QStringLiteral("Save"), Theme::accent(), p); } },
        { "link", [](QWidget* p) { return new LinkButton(QStringLiteral("Show all"), p); } },
        { "link in a sentence",
            [](QWidget* p) {
                auto* link = new LinkButton(QStringLiteral("edit the whole batch"), p);
                link->setInSentence();
                return link;
            } },
        { "borderless",
            [](QWidget* p) {
                auto* b = new BorderlessButton(QStringLiteral("xmark"), p);
                // Strong focus accepts both a click and Tab, the two ways the loop below compares.
                b->setFocusPolicy(Qt::StrongFocus);
                return b;
            } },
        { "toolbar",
            [](QWidget* p) {
                auto* b = new ToolbarButton(QStringLiteral("New Budget"), QStringLiteral("plus"), p);
                b->setFocusPolicy(Qt::StrongFocus);
                return b;
            } },
        { "toggle chip", [](QWidget* p) { return new ToggleChip(QStringLiteral("Cash"), p); } },
        { "toggle chip on",
            [](QWidget* p) {
                auto* chip = new ToggleChip(QStringLiteral("Cash"), p);
                chip->setChecked(true);
                return chip;
            } },
        { "switch", [](QWidget* p) { return new ToggleSwitch(p); } },
        { "segmented picker",
            [](QWidget* p) {
                return new IconSegmentedPicker(
                    { { QStringLiteral("Spent"), QString(), true }, { QStringLiteral("Received"), QString(), false } },
                    p);
            } },
        { "amount",
            [](QWidget* p) {
                auto* amount = new AmountButton(12.5, {}, p);
                amount->setFocusPolicy(Qt::StrongFocus);
                return amount;
            } },
        { "check box", [](QWidget* p) { return new QCheckBox(QStringLiteral("Archived"), p); } },
        { "menu",
            [](QWidget* p) {
                auto* menu
                    = new MenuButton(QStringLiteral("Jump to"), QStringLiteral("list.bullet.below.rectangle"), p);
                // The menu is a child of its button because setMenu does not take ownership.
                menu->setMenu(new QMenu(menu));
                return menu;
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto* layout = new QHBoxLayout(&window);
        auto* before = new QLabel(QStringLiteral("·"), &window);
        // A label takes no focus by default. This one holds it while the control is drawn at rest,
        // and is where Tab starts from.
        before->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(before);
        QWidget* control = c.make(&window);
        layout->addWidget(control);
        window.show();
        window.activateWindow();
        // A widget has keyboard focus only in the active window, so without this the checks of
        // hasFocus below would fail for the wrong reason.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        before->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        // The reference picture, taken while the label has the focus. It must come before either
        // way of focusing the control.
        const QImage resting = control->grab().toImage();

        // A click leaves no ring.
        window.setAttribute(Qt::WA_KeyboardFocusChange, false);
        // Qt notes on the window whether the focus last moved by keyboard, and styles draw the
        // ring by that note. It was cleared just above, so only the reason given here is in play.
        control->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(control->hasFocus());
        // The whole picture must be equal, so any other change a click's focus might make would
        // show as well.
        EXPECT_EQ(control->grab().toImage(), resting) << "focus from a click";

        // Tab brings it.
        before->setFocus(Qt::OtherFocusReason);
        // The key goes to the label, and the control is next after it in the order of creation. A
        // real key press is used so that Qt itself marks the change as coming from the keyboard.
        QTest::keyClick(before, Qt::Key_Tab);
        ASSERT_TRUE(control->hasFocus());
        // Makes sure the setup worked, so that a missing ring below is down to the control.
        ASSERT_TRUE(window.testAttribute(Qt::WA_KeyboardFocusChange));
        const QImage ringed = control->grab().toImage();
        EXPECT_NE(ringed, resting) << "focus from the keyboard";
        // Spaces in the name become hyphens: "toggle chip on" is saved as
        // kit-focus-toggle-chip-on.png.
        EXPECT_TRUE(ringed.save(m_shots.dir().filePath(
            QStringLiteral("kit-focus-%1.png").arg(QString::fromLatin1(c.name).replace(u' ', u'-')))));
    }
}

// ---- menu: its own chevron, the bezel's states

TEST_F(ControlStates, AMenuDrawsItsOwnChevronNoArrowOfTheStyleAndShowsItsStates)
{
    for (const Appearance appearance : kLightAndDark) {
        Screenshots::use(appearance);
        SCOPED_TRACE(nameOf(appearance));
        QWidget window;
        auto* row = new QHBoxLayout(&window);
        const QString title = QStringLiteral("Jump to");
        const QString symbol = QStringLiteral("list.bullet.below.rectangle");
        // Two buttons with the same title and symbol, in one row, so that the menu is the only
        // thing in which they differ.
        auto* bare = new MenuButton(title, symbol, &window);
        auto* withMenu = new MenuButton(title, symbol, &window);
        auto* items = new QMenu(withMenu);
        items->addAction(QStringLiteral("Pulse"));
        withMenu->setMenu(items);
        row->addWidget(bare);
        row->addWidget(withMenu);
        window.show();
        Screenshots::settle();
        // With unequal sizes the pictures would differ whatever is drawn on them, so this has to
        // hold first.
        ASSERT_EQ(bare->size(), withMenu->size());
        const QImage resting = withMenu->grab().toImage();
        // The chevron is drawn whether or not a menu is set: a menu adds nothing, no arrow of the style's.
        EXPECT_EQ(bare->grab().toImage(), resting) << "a menu set";

        // setDown gives the pressed look without sending a press, so the menu does not open over
        // the picture.
        withMenu->setDown(true);
        EXPECT_NE(withMenu->grab().toImage(), resting) << "pressed";
        withMenu->setDown(false);
        // The button was released first, so this picture shows the disabled look alone.
        withMenu->setEnabled(false);
        const QImage disabled = withMenu->grab().toImage();
        EXPECT_NE(disabled, resting) << "disabled";
        // Both inks are measured against the ground of the resting button, which gives the two
        // ratios a common reference.
        const QColor ground = groundOf(resting);
        EXPECT_GT(
            ColorContrast::ratio(inkOn(resting, ground), ground), ColorContrast::ratio(inkOn(disabled, ground), ground))
            << "dimmed while it cannot be used";
    }
}

// ---- small bordered toggle: one on and one off look

TEST_F(ControlStates, AToggleChipIsOutlinedInTheAccentOnlyWhileOn)
{
    for (const Appearance appearance : kLightAndDark) {
        Screenshots::use(appearance);
        ToggleChip chip(QStringLiteral("Cash"));
        chip.resize(chip.sizeHint());
        const QColor accent = Theme::accent().resolve(&chip);
        const QColor ground = Theme::windowBackground().resolve(&chip);
        SCOPED_TRACE(nameOf(appearance));
        EXPECT_TRUE(hasSmallControlSize(&chip));
        const QImage off = drawnOn(chip, ground);
        // The tolerance is 12 and not the usual 24, so that blended greys of the outline are less
        // likely to count as accent.
        EXPECT_EQ(pixelsNear(off, accent, 12), 0) << "off: no accent";
        chip.click();
        EXPECT_TRUE(chip.isChecked());
        const QImage on = drawnOn(chip, ground);
        // One straight side along the top has at most as many pixels as the chip is wide. More
        // than that means the outline goes further round.
        EXPECT_GT(pixelsNear(on, accent, 12), chip.width()) << "on: the accent outline";
        // The wash inside differs from the content colour the chip shows off.
        const QColor inside = QColor(on.pixel(chip.width() / 2, 2));
        EXPECT_GT(channelDistance(inside, QColor(off.pixel(chip.width() / 2, 2))), 8);
        EXPECT_GE(ColorContrast::ratio(accent, ground), 3.0);
        // Switched off again so that Space has something to turn on. The chip is shown first
        // because it must be able to take the focus.
        chip.setChecked(false);
        chip.show();
        chip.setFocus();
        QTest::keyClick(&chip, Qt::Key_Space);
        EXPECT_TRUE(chip.isChecked()) << "Space flips it";
        chip.hide();
    }
}

// ---- check boxes and radio buttons: readable on every card and backdrop

TEST_F(ControlStates, CheckBoxAndRadioOutlinesAndMarksReadOnEveryCardAndBackdrop)
{
    for (const Appearance appearance : kLightAndDark) {
        Screenshots::use(appearance);
        // Read after the switch, since the application's palette changes with the appearance.
        const QPalette palette = QApplication::palette();
        const struct {
            const char* name;
            QColor colour;
        } grounds[] = {
            { "window backdrop", Theme::windowBackground().resolve(palette) },
            { "card", Theme::contentBackground().resolve(palette) },
            { "alternate row", palette.color(QPalette::AlternateBase) },
            { "button face", palette.color(QPalette::Button) },
        };
        const KitStyle::MarkFace off = KitStyle::markFace(palette, false);
        const KitStyle::MarkFace on = KitStyle::markFace(palette, true);
        for (const auto& ground : grounds) {
            SCOPED_TRACE(std::string(ground.name) + " in " + nameOf(appearance));
            // Non-text contrast: 3:1 for an outline, a filled mark and the mark on it.
            EXPECT_GE(ColorContrast::ratio(over(off.outline, ground.colour), ground.colour), 3.0);
            EXPECT_GE(ColorContrast::ratio(on.fill, ground.colour), 3.0);
        }
        // The mark lies on the fill and not on the ground, so one check per appearance is enough.
        // It is held to 4.5, stricter than the 3 needed for shapes.
        EXPECT_GE(ColorContrast::ratio(on.mark, on.fill), 4.5);

        // As drawn on a card: the outline of a box that is off, the mark of one that is on.
        for (const bool checked : { false, true }) {
            QCheckBox box(QStringLiteral("Include hidden events"));
            QRadioButton radio(QStringLiteral("Contributor"));
            for (QAbstractButton* button :
                { static_cast<QAbstractButton*>(&box), static_cast<QAbstractButton*>(&radio) }) {
                SCOPED_TRACE(button->text().toStdString() + (checked ? " on" : " off") + " in " + nameOf(appearance));
                button->setChecked(checked);
                button->resize(button->sizeHint());
                const QColor card = Theme::contentBackground().resolve(palette);
                const QImage image = drawnOn(*button, card);
                // The style has separate measures for the two kinds of indicator, and a check
                // box's size need not fit a radio button.
                const QStyle::PixelMetric metric = qobject_cast<QRadioButton*>(button)
                    ? QStyle::PM_ExclusiveIndicatorWidth
                    : QStyle::PM_IndicatorWidth;
                // The mark alone, in the middle of the room its control keeps round it for the ring.
                const int room = button->style()->pixelMetric(metric, nullptr, button);
                const int side = button->style()->pixelMetric(metric, nullptr, nullptr);
                // With a room of 22 and a side of 16, say, the mark starts (22 - 16) / 2 = 3
                // pixels from the left. Downwards it is centred in the full height of the button
                // in the same way.
                const QImage mark = image.copy((room - side) / 2, (image.height() - side) / 2, side, side);
                // For a control that is off this finds the outline, and for one that is on the
                // fill or the mark, whichever stands out more.
                const QColor strongest = inkOn(mark, card);
                EXPECT_GE(ColorContrast::ratio(strongest, card), 3.0) << strongest.name().toStdString();
                if (checked) {
                    // A side of 16 asks for more than 256 / 3 = 85 pixels. A full circle covers
                    // about 201 of them, which leaves room for the mark and for blended edges on a
                    // radio button too.
                    EXPECT_GT(pixelsNear(mark, on.fill, 12), side * side / 3) << "filled with the accent";
                }
            }
        }
    }
}

/// The controls in their states, light and dark, for a look by eye.
TEST_F(ControlStates, Screenshots)
{
    for (const Appearance appearance : kLightAndDark) {
        // The suffix goes into the file name below, so the dark sheet does not overwrite the light
        // one.
        const QString suffix = Screenshots::use(appearance);
        QWidget sheet;
        sheet.setAutoFillBackground(true);
        auto* grid = new QGridLayout(&sheet);
        grid->setContentsMargins(16, 16, 16, 16);
        grid->setSpacing(10);
        int row = 0;
        // Puts the title in column 0 and the widgets from column 1 on, then moves to the next row,
        // so the sheet follows the order of the calls. The alignment keeps a widget at its own
        // size where it would otherwise stretch to fill its cell.
        const auto add = [&](const QString& title, std::initializer_list<QWidget*> widgets) {
            grid->addWidget(new QLabel(title, &sheet), row, 0);
            int column = 1;
            for (QWidget* w : widgets)
                grid->addWidget(w, row, column++, Qt::AlignLeft | Qt::AlignVCenter);
            ++row;
        };
        // The sheet is passed as parent and so deletes the button, as it does the other controls
        // made here.
        const auto prominent = [&](ControlSize size, bool enabled) {
            auto* b = new ProminentButton(QStringLiteral("Continue"), Theme::accent(), &sheet);
            if (size == ControlSize::Small)
                setSmallControlSize(b);
            if (size == ControlSize::Large)
                setLargeControlSize(b);
            b->setSymbol(QStringLiteral("arrow.right"));
            b->setEnabled(enabled);
            return b;
        };
        add(QStringLiteral("Prominent"),
            { prominent(ControlSize::Small, true), prominent(ControlSize::Regular, true),
                prominent(ControlSize::Large, true), prominent(ControlSize::Large, false) });
        auto* link = new LinkButton(QStringLiteral("Sign in with email"), &sheet);
        link->setSymbol(QStringLiteral("envelope"));
        auto* disabledLink = new LinkButton(QStringLiteral("Show all"), &sheet);
        disabledLink->setEnabled(false);
        add(QStringLiteral("Link"),
            { link, new WebLink(QStringLiteral("Privacy Policy"), QUrl(QStringLiteral("about:blank")), &sheet),
                disabledLink });
        auto* destructiveDisabled = new DestructiveButton(QStringLiteral("Delete Account…"), &sheet);
        destructiveDisabled->setEnabled(false);
        auto* removeMember = new BorderlessButton(QStringLiteral("person.badge.minus"), &sheet);
        applyDestructiveLook(removeMember);
        add(QStringLiteral("Destructive"),
            { new DestructiveButton(QStringLiteral("trash"), QStringLiteral("Delete"), &sheet), destructiveDisabled,
                removeMember });
        auto* dismiss = new BorderlessButton(QStringLiteral("xmark"), &sheet);
        dismiss->setText(QStringLiteral("Dismiss"));
        dismiss->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        setSmallControlSize(dismiss);
        auto* disabledBorderless = new BorderlessButton(QStringLiteral("plus"), &sheet);
        disabledBorderless->setEnabled(false);
        add(QStringLiteral("Borderless"),
            { new BorderlessButton(QStringLiteral("info.circle"), Theme::secondaryLabel(), &sheet), dismiss,
                disabledBorderless });
        auto* toolbarDisabled = new ToolbarButton(QStringLiteral("Clear All"), QStringLiteral("xmark.circle"), &sheet);
        toolbarDisabled->setEnabled(false);
        add(QStringLiteral("Toolbar"),
            { new ToolbarButton(QStringLiteral("New Budget"), QStringLiteral("plus"), &sheet), toolbarDisabled });
        auto* chipOn = new ToggleChip(QStringLiteral("Savings"), &sheet);
        chipOn->setChecked(true);
        auto* chipDisabled = new ToggleChip(QStringLiteral("Card"), &sheet);
        chipDisabled->setEnabled(false);
        add(QStringLiteral("Toggle chip"), { new ToggleChip(QStringLiteral("Cash"), &sheet), chipOn, chipDisabled });
        auto* smallMenu = new MenuButton(QStringLiteral("Find tag"), QStringLiteral("magnifyingglass"), &sheet);
        setSmallControlSize(smallMenu);
        auto* disabledMenu = new MenuButton(QStringLiteral("Export"), QStringLiteral("square.and.arrow.up"), &sheet);
        disabledMenu->setEnabled(false);
        add(QStringLiteral("Menu"),
            { new MenuButton(QStringLiteral("Jump to"), QStringLiteral("list.bullet.below.rectangle"), &sheet),
                smallMenu, disabledMenu });
        auto* checked = new QCheckBox(QStringLiteral("Archived"), &sheet);
        checked->setChecked(true);
        auto* radioOn = new QRadioButton(QStringLiteral("Admin"), &sheet);
        // Radio buttons with the same parent exclude each other, so this one and the one made
        // below form a group with one of them on.
        radioOn->setChecked(true);
        add(QStringLiteral("Check and radio"),
            { new QCheckBox(QStringLiteral("Include hidden events"), &sheet), checked, radioOn,
                new QRadioButton(QStringLiteral("Observer"), &sheet) });
        sheet.resize(sheet.sizeHint());
        sheet.show();
        // Lets the shown sheet finish its layout and drawing before it is grabbed.
        Screenshots::settle();
        EXPECT_TRUE(sheet.grab().save(m_shots.dir().filePath(QStringLiteral("kit-controls-%1.png").arg(suffix))));
    }
}

} // namespace
