// Every popover is the one popover piece: it stands beside the control that
// opened it, inside the screen, is named for a reader, takes the keyboard and
// gives it back to that control, and Escape or a click outside closes it. The
// panels shown while the user types stand beside their field inside the window
// and leave the keyboard in the field; they have the popover's edge and shadow.
// On a desktop that does not compose windows a popover is its panel alone,
// opaque and edged. Each is saved in light and dark under
// <build>/tests/screenshots as popover-<name>-<appearance>.png.

#include "design/kit/CurrencyPickerButton.h"
#include "design/kit/DesktopCompositing.h"
#include "design/kit/Popover.h"
#include "design/kit/PopoverPanel.h"
#include "features/Charts/ChartsCommandBar.h"
#include "features/Charts/ChartsView.h"
#include "features/Converter/ConverterView.h"
#include "features/EventEditor/EventEditorModel.h"
#include "features/EventEditor/EventEditorView.h"
#include "features/EventEditor/HiddenToggle.h"
#include "features/EventEditor/ReceiptScanMark.h"
#include "features/EventEditor/TagField.h"
#include "features/Events/FilterMenu.h"
#include "features/Inventory/TagEditor.h"
#include "features/Inventory/TagIconPicker.h"
#include "shell/AccountFooter.h"
#include "shell/ProfilePopover.h"
#include "support/AwaitTask.h"
#include "support/FeatureEnv.h"
#include "support/PixelCounts.h"
#include "support/Screenshots.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace pennafor;
using namespace pennafor::testing;
using pennafor::test::waitUntil;

namespace {

/// A control's screen, and how to open its popover on it.
struct Opened {
    // Made with new by the case and not owned here: the test puts it in a unique_ptr as soon as
    // the case returns.
    QWidget* screen = nullptr;
    // May return null while the screen is not ready; the test then calls it again until it gets a
    // popover.
    std::function<Popover*()> open;
};

/// A plain window holding `control`, as a screen shows it.
template <typename Control>
Control* hosted(Control* control, QWidget*& screen)
{
    // Written through the caller's reference, so the caller gets both the window and, as the
    // return value, the control with its own type. The control becomes a child of the window and
    // is deleted with it.
    screen = new QWidget;
    auto* column = new QVBoxLayout(screen);
    column->setContentsMargins(40, 40, 40, 40);
    control->setParent(screen);
    column->addWidget(control, 0, Qt::AlignLeft | Qt::AlignTop);
    column->addStretch(1);
    screen->resize(520, 420);
    return control;
}

QRect globalRect(const QWidget* widget)
{
    return { widget->mapToGlobal(QPoint(0, 0)), widget->size() };
}

bool holdsKeyboard(const QWidget* popover)
{
    // The focus widget is null while no window of the app has the keyboard, for instance between
    // two windows, so callers poll this instead of asking once. The popover itself counts as well
    // as anything inside it.
    QWidget* focused = QApplication::focusWidget();
    return focused && (focused == popover || popover->isAncestorOf(focused));
}

/// Closed for good: gone, or hidden where it is kept to open again.
bool closed(const QPointer<Popover>& popover)
{
    // A popover with WA_DeleteOnClose that is hidden but not yet deleted does not count as closed.
    // The wait goes on until the QPointer turns null, so the next opening cannot come upon the one
    // that is going away.
    return !popover || (!popover->isVisible() && !popover->testAttribute(Qt::WA_DeleteOnClose));
}

bool below(const QRect& panel, const QRect& anchor)
{
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. An anchor with top 100
    // and height 30 has bottom 129, so a panel under it starts at 130 + kGap. The second half
    // accepts the mirrored place above the anchor.
    return panel.top() == anchor.bottom() + 1 + Popover::kGap || panel.bottom() + 1 + Popover::kGap == anchor.top();
}

bool after(const QRect& panel, const QRect& anchor)
{
    // The same sum as in below(), on the horizontal axis: right() is the last column inside, and
    // either side of the anchor will do.
    return panel.left() == anchor.right() + 1 + Popover::kGap || panel.right() + 1 + Popover::kGap == anchor.left();
}

/// `panel` stands `kGap` from `anchor`, centred on it unless held in by the
/// edge of `area`, and inside `area`: at `edge` (or the side across from it
/// where that side has no room), or, for the trailing edge with no room on
/// either side, below it.
void expectBeside(const QRect& panel, const QRect& anchor, const QRect& area, Popover::Edge edge)
{
    EXPECT_TRUE(area.contains(panel)) << "inside the screen";
    // Read from where the panel actually stands. A trailing popover that is not beside its anchor
    // goes on to the checks for one below, and has to show there that it had no room at the side.
    const bool sideways = edge == Popover::Edge::Trailing && after(panel, anchor);
    if (!sideways) {
        EXPECT_TRUE(below(panel, anchor)) << "below the anchor, or above it with no room below";
        // A panel pushed against the left or right edge of the area cannot be centred, so touching
        // either edge waives that check. Otherwise one pixel is allowed, because QRect::center()
        // rounds to whole pixels when a width is even.
        const bool held = panel.left() == area.left() || panel.right() == area.right();
        EXPECT_TRUE(held || std::abs(panel.center().x() - anchor.center().x()) <= 1) << "centred on it";
        if (edge == Popover::Edge::Trailing) {
            // The larger of the free widths right and left of the anchor, less the gap, is the
            // widest panel that would have fitted beside it. With 500 pixels free on the right and
            // 100 on the left, a panel standing below must be wider than 500 - kGap.
            EXPECT_GT(
                panel.width(), std::max(area.right() - anchor.right(), anchor.left() - area.left()) - Popover::kGap)
                << "below only where there is no room beside";
        }
    } else {
        const bool held = panel.top() == area.top() || panel.bottom() == area.bottom();
        EXPECT_TRUE(held || std::abs(panel.center().y() - anchor.center().y()) <= 1) << "centred on it";
    }
}

// Added around a panel's geometry, this gives a grab of the window the same size as a grab of a
// popover that casts its shadow, so the two can be compared pixel by pixel.
const QMargins kShadowRoom(Popover::kShadow, Popover::kShadow, Popover::kShadow, Popover::kShadow);

/// `picture` laid on `ground`, as a window's see-through pixels show on what lies beneath it.
QImage laidOn(const QImage& picture, const QColor& ground)
{
    // RGB32 has no transparency: the picture's half-clear pixels are blended into `ground` as they
    // are drawn, and the result can be compared with a grab from an opaque window.
    QImage composed(picture.size(), QImage::Format_RGB32);
    composed.fill(ground);
    QPainter painter(&composed);
    painter.drawImage(0, 0, picture);
    return composed;
}

/// Gives the desktop back its own answer when the test ends, however it ends.
struct CompositingForced {
    // The forced answer is global to the process, so it must not outlive the test. A failing
    // ASSERT returns early, and the destructor still undoes it; with copying deleted, that happens
    // once for each forcing.
    explicit CompositingForced(bool composes) { DesktopCompositing::force(composes); }
    ~CompositingForced() { DesktopCompositing::force(std::nullopt); }
    CompositingForced(const CompositingForced&) = delete;
    CompositingForced& operator=(const CompositingForced&) = delete;
};

} // namespace

TEST(Popovers, EachOpensBesideItsAnchorTakesTheKeyboardAndClosesOnEscapeOrAClickOutside)
{
    using Make = std::function<Opened(FeatureEnv&)>;
    // `edge` is the side the popover is expected at when there is room; expectBeside also accepts
    // the places it falls back to.
    struct Case {
        const char* name;
        Make make;
        Popover::Edge edge;
    };
    const Case cases[] = {
        { "currency",
            [](FeatureEnv&) {
                Opened o;
                auto* picker = hosted(
                    new CurrencyPickerButton(std::nullopt,
                        { CurrencyDTO { "c1", "EUR", "Euro", 2 }, CurrencyDTO { "c2", "GBP", "Pound Sterling", 2 } },
                        QStringLiteral("Base currency"), {}),
                    o.screen);
                o.open = [picker] {
                    picker->click();
                    return picker->popover();
                };
                return o;
            },
            Popover::Edge::Bottom },
        { "filter",
            [](FeatureEnv&) {
                Opened o;
                // Held by a shared_ptr in both callbacks, as the menu reads and writes the choice
                // long after this function has returned.
                auto chosen = std::make_shared<QSet<QString>>();
                auto* menu
                    = hosted(new FilterMenu(
                                 QStringLiteral("Accounts"), QStringLiteral("creditcard"), [chosen] { return *chosen; },
                                 [chosen](const QSet<QString>& ids) { *chosen = ids; }, FilterMenu::Kind::Names),
                        o.screen);
                menu->setOptions({ { QStringLiteral("a1"), QStringLiteral("Cash") },
                    { QStringLiteral("a2"), QStringLiteral("Card") } });
                o.open = [menu] {
                    menu->click();
                    return menu->popup();
                };
                return o;
            },
            Popover::Edge::Bottom },
        { "hidden-info",
            [](FeatureEnv&) {
                Opened o;
                auto* toggle
                    = hosted(new HiddenToggle(QStringLiteral("A hidden event stays out of the group's shared totals."),
                                 std::nullopt),
                        o.screen);
                o.open = [toggle] {
                    toggle->infoButton()->click();
                    // The cast gives null when the popup is not a Popover, and the test's wait
                    // then runs out, so the case also checks which type the popup has.
                    return qobject_cast<Popover*>(toggle->infoPopup());
                };
                return o;
            },
            Popover::Edge::Bottom },
        { "receipt-mark",
            [](FeatureEnv&) {
                Opened o;
                auto* mark = hosted(new ReceiptScanMark, o.screen);
                o.open = [mark] {
                    mark->button()->click();
                    return qobject_cast<Popover*>(mark->popup());
                };
                return o;
            },
            Popover::Edge::Bottom },
        { "icon-priority",
            [](FeatureEnv& env) {
                Opened o;
                // The editor is a screen of its own, so it is not put into a window by hosted().
                // It keeps to the session of `env`, which the test destroys after the screen.
                auto* editor = new TagEditor(TagEditorTarget::create(), &env.session());
                o.screen = editor;
                o.open = [editor] {
                    editor->priorityInfoButton()->click();
                    return qobject_cast<Popover*>(editor->priorityExplanationPopup());
                };
                return o;
            },
            Popover::Edge::Bottom },
        { "tag-icon",
            [](FeatureEnv& env) {
                Opened o;
                auto* editor = new TagEditor(TagEditorTarget::create(), &env.session());
                o.screen = editor;
                o.open = [editor] {
                    editor->openIconPicker();
                    return static_cast<Popover*>(editor->iconPicker());
                };
                return o;
            },
            Popover::Edge::Trailing },
        { "profile",
            [](FeatureEnv& env) {
                Opened o;
                auto* footer = hosted(new AccountFooter(env.env()), o.screen);
                footer->setMinimumWidth(220);
                o.open = [footer] {
                    footer->click();
                    return static_cast<Popover*>(footer->popover());
                };
                return o;
            },
            Popover::Edge::Trailing },
        { "custom-range",
            [](FeatureEnv& env) {
                Opened o;
                auto* charts = new ChartsView(env.env());
                charts->resize(1000, 640);
                o.screen = charts;
                o.open = [charts] {
                    charts->commandBar()->openCustomRange();
                    return qobject_cast<Popover*>(charts->commandBar()->customRangePopup());
                };
                return o;
            },
            Popover::Edge::Bottom },
        { "add-currency",
            [](FeatureEnv& env) {
                env.answerEuroAndPound();
                // The order matters: the replies are set first, then the currencies are loaded,
                // and then the preferences name the euro alone, all before the converter is built.
                test::awaitVoid(env.session().loadCurrencies());
                env.session().notePreferencesStored(
                    [](UserPreferencesDTO& p) { p.preferredCurrencies = { QStringLiteral("EUR") }; });
                Opened o;
                auto* converter = new ConverterView(env.env());
                o.screen = converter;
                // Remembers that the first amount has had the keyboard. After the popover has
                // closed, the keyboard is on its anchor and not in that field, so without this
                // flag the second and third openings would wait for a focus that does not come
                // back.
                auto settled = std::make_shared<bool>(false);
                o.open = [converter, settled]() -> Popover* {
                    // Once the window has settled, the keyboard in its first amount.
                    QLineEdit* euro = converter->field(QStringLiteral("EUR"));
                    *settled = *settled || (euro && euro->hasFocus());
                    // Null tells the test's wait to try again, and the button is left alone until
                    // then.
                    if (!*settled)
                        return nullptr;
                    if (auto* add = converter->findChild<QPushButton*>(QStringLiteral("addCurrency")))
                        add->click();
                    return converter->findChild<Popover*>(QStringLiteral("addCurrencyPicker"));
                };
                return o;
            },
            Popover::Edge::Bottom },
    };
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FeatureEnv env;
        Opened opened = c.make(env);
        // Declared after `env`, so the screen is deleted before the environment it uses, also when
        // an ASSERT leaves the loop early.
        const std::unique_ptr<QWidget> screen(opened.screen);
        screen->show();
        screen->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));

        QPointer<Popover> popover;
        const auto open = [&] {
            // A popover that is kept when closed would leave this pointer set, and the wait below
            // would then never call open() again.
            popover = nullptr;
            return waitUntil([&] {
                // Once a popover has been returned, the loop waits for it to show and does not
                // press its button a second time.
                if (!popover)
                    popover = opened.open();
                return popover && popover->isVisible();
            });
        };
        ASSERT_TRUE(open());
        // Taken while the popover exists: the anchor belongs to the screen, so it can still be
        // compared with the focus after Escape has deleted the popover.
        QWidget* anchor = popover->anchor();
        ASSERT_NE(anchor, nullptr);
        EXPECT_TRUE(screen->isAncestorOf(anchor));
        // panelRect() is in the popover's own coordinates and leaves out the shadow. Moved by
        // pos(), it is in screen coordinates like the anchor's rectangle and the available area.
        expectBeside(popover->panelRect().translated(popover->pos()), globalRect(anchor),
            anchor->screen()->availableGeometry(), c.edge);
        EXPECT_FALSE(popover->accessibleName().isEmpty()) << "named for a reader";
        EXPECT_FALSE(QAccessible::queryAccessibleInterface(popover)->text(QAccessible::Name).isEmpty());
        EXPECT_TRUE(waitUntil([&] { return holdsKeyboard(popover); })) << "the keyboard goes in";
        for (Appearance appearance : kLightAndDark) {
            const QString suffix = Screenshots::use(appearance);
            Screenshots::settle();
            EXPECT_TRUE(
                popover->grab().save(shots.dir().filePath(QStringLiteral("popover-%1-%2.png").arg(c.name, suffix))));
        }
        Screenshots::use(Appearance::Light);

        // Escape closes it and the keyboard is back on the anchor.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_TRUE(waitUntil([&] { return closed(popover); })) << "Escape closes it";
        EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == anchor; })) << "back on the anchor";

        // A click on its shadow, outside the panel, closes it; so does one far outside.
        for (const QPoint& outside : { QPoint(2, 2), QPoint(-40, -40) }) {
            // Opened anew for each point, as the click before has closed it. The points are in the
            // popover's coordinates: (2, 2) is in its window's corner, (-40, -40) beyond the
            // window.
            ASSERT_TRUE(open());
            QTest::mouseClick(popover, Qt::LeftButton, {}, outside);
            EXPECT_TRUE(waitUntil([&] { return closed(popover); }))
                << "a click at " << outside.x() << "," << outside.y() << " closes it";
        }
    }
}

TEST(Popovers, PanelsShownWhileTypingStandBesideTheirFieldAndLeaveItTheKeyboard)
{
    FeatureEnv env;
    env.service.routes["GET /groups/g1/subjectSuggestions"] = json(200,
        R"([{"subject":"Coffee","amount":-3.2,"transactionAccountId":"a2","tagIds":["t1"],"rating":3},)"
        R"({"subject":"Coffee beans","amount":-12,"transactionAccountId":"a1","tagIds":["t2"],"rating":2}])");
    EventEditorView view(env.session(), EventEditorTarget::create("g1", "a1"), [](const EventDTO&) {});
    view.show();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    // The suggestions arrive after the view has been built. Typing before both are there could
    // find nothing to show.
    ASSERT_TRUE(waitUntil([&] { return view.model().suggestions().size() == 2; }));

    struct Case {
        const char* name;
        QLineEdit* field;
        QString typed;
        // Asked for after the typing and not stored up front, and the wait below copes with null
        // for a panel that does not exist yet.
        std::function<QWidget*()> panel;
    };
    const Case cases[] = {
        { "subject-suggestions", view.subjectField(), QStringLiteral("co"),
            [&view] { return static_cast<QWidget*>(view.suggestionsPanel()); } },
        { "tag-matches", view.tagField()->searchField(), QStringLiteral("fo"),
            [&view] { return static_cast<QWidget*>(view.tagField()->resultsList()); } },
    };
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.field->setFocus();
        QTest::keyClicks(c.field, c.typed);
        QWidget* panel = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (panel = c.panel()) && panel->isVisible(); }));
        EXPECT_TRUE(qobject_cast<PopoverPanel*>(panel)) << "the popover's panel";
        EXPECT_FALSE(panel->isWindow()) << "inside the sheet";
        // Mapped into the view, because the panel is a child widget: its geometry, the field and
        // view.rect() must all be in the same coordinates for expectBeside.
        const QRect field(c.field->mapTo(&view, QPoint(0, 0)), c.field->size());
        expectBeside(panel->geometry(), field, view.rect(), Popover::Edge::Bottom);
        EXPECT_EQ(QApplication::focusWidget(), c.field) << "the keyboard stays in the field";
        for (Appearance appearance : kLightAndDark) {
            const QString suffix = Screenshots::use(appearance);
            Screenshots::settle();
            const QRect around = panel->geometry().united(field).adjusted(-8, -8, 8, 8);
            EXPECT_TRUE(
                view.grab(around).save(shots.dir().filePath(QStringLiteral("popover-%1-%2.png").arg(c.name, suffix))));
        }
        Screenshots::use(Appearance::Light);
        // Sent to the field, since the keyboard never left it. Both cases share one view, so this
        // panel has to be gone before the next field is typed into.
        QTest::keyClick(c.field, Qt::Key_Escape);
        EXPECT_TRUE(waitUntil([&] { return !panel->isVisible(); })) << "Escape closes it";
        EXPECT_EQ(QApplication::focusWidget(), c.field);
    }
}

TEST(Popovers, APanelInsideAWindowHasThePopoversEdgeAndShadow)
{
    const QSize size(220, 140);
    QWidget window;
    window.resize(480, 360);
    window.setAutoFillBackground(true);
    auto* panel = new PopoverPanel(&window);
    panel->setGeometry(QRect(QPoint(120, 90), size));
    panel->show();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    Popover popover;
    popover.setPanelSize(size);
    popover.open(nullptr);
    // Without a shadow the popover's picture would be the bare 220 by 140 panel, while the window
    // is grabbed with kShadow added on every side, and there would be nothing to compare.
    ASSERT_TRUE(popover.castsShadow());
    ASSERT_EQ(popover.panelRect().size(), size);

    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    for (Appearance appearance : kLightAndDark) {
        const QString suffix = Screenshots::use(appearance);
        SCOPED_TRACE(suffix.toStdString());
        Screenshots::settle();
        // The window around its panel, as far as a popover's shadow reaches.
        const QImage inWindow
            = window.grab(panel->geometry().marginsAdded(kShadowRoom)).toImage().convertToFormat(QImage::Format_RGB32);
        // The corner of the grab lies farthest from the panel, so its colour is taken as the
        // window's plain background and used as the ground for the popover's picture.
        const QColor ground(inWindow.pixel(0, 0));
        const QImage popped = laidOn(popover.grab().toImage(), ground);
        ASSERT_EQ(inWindow.size(), popped.size());
        EXPECT_LE(test::largestDifference(inWindow, popped), 2) << "the same edge and shadow";
        // In the grab the panel fills the rows from kShadow to kShadow + 139. The first row under
        // it is kShadow + 140, and this point is two rows further down, at mid-width, where the
        // shadow must have changed the background.
        const QPoint underPanel(inWindow.width() / 2, Popover::kShadow + size.height() + 2);
        EXPECT_NE(QColor(inWindow.pixel(underPanel)), ground) << "a shadow falls below the panel";
        EXPECT_TRUE(inWindow.save(shots.dir().filePath(QStringLiteral("popover-in-window-%1.png").arg(suffix))));
    }
}

TEST(Popovers, OnADesktopThatDoesNotComposeWindowsAPopoverIsItsPanelAloneOpaqueAndEdged)
{
    QWidget* made = nullptr;
    auto* anchor = hosted(new QPushButton(QStringLiteral("Open")), made);
    const std::unique_ptr<QWidget> screen(made);
    screen->show();
    screen->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
    const QSize size(200, 120);
    auto* popover = new Popover(anchor);
    popover->setPanelSize(size);
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());

    // The same popover opened as a compositor runs, stops and starts again.
    for (const bool composes : { true, false, true }) {
        SCOPED_TRACE(composes ? "composed" : "not composed");
        // Set before open(), because the popover is expected to go by the answer at each opening.
        // It is undone at the end of the turn, before the next one forces its own.
        const CompositingForced forced(composes);
        popover->open(anchor);
        ASSERT_TRUE(waitUntil([&] { return popover->isVisible(); }));
        EXPECT_EQ(popover->castsShadow(), composes);
        EXPECT_EQ(popover->testAttribute(Qt::WA_TranslucentBackground), composes);
        // With a shadow the 200 by 120 panel sits in a window of 200 + 2 * kShadow by 120 + 2 *
        // kShadow; without one the window is exactly 200 by 120.
        const int room = composes ? Popover::kShadow : 0;
        EXPECT_EQ(popover->panelRect().size(), size);
        EXPECT_EQ(popover->size(), size + QSize(2 * room, 2 * room)) << "room for a shadow only where one shows";
        EXPECT_EQ(
            popover->panelRect().translated(popover->pos()).top(), globalRect(anchor).bottom() + 1 + Popover::kGap)
            << "beside its anchor all the same";

        for (Appearance appearance : kLightAndDark) {
            const QString suffix = Screenshots::use(appearance);
            SCOPED_TRACE(suffix.toStdString());
            Screenshots::settle();
            const QImage picture = popover->grab().toImage();
            const int right = picture.width() - 1;
            const int foot = picture.height() - 1;
            const QPoint corners[] = { { 0, 0 }, { right, 0 }, { 0, foot }, { right, foot } };
            if (composes) {
                for (const QPoint& corner : corners)
                    EXPECT_EQ(qAlpha(picture.pixel(corner)), 0) << "see-through beyond the shadow";
                // The checks that follow hold only for a popover without a shadow, whose grab
                // starts at the panel's own edge.
                continue;
            }
            // Every pixel is the panel's: the hairline runs round the corners, the fill inside it.
            const QColor fill = Theme::contentBackground().resolve(popover);
            const QColor separator = Theme::separator().resolve(popover);
            const qreal a = separator.alphaF();
            // The separator may be partly clear, so the colour on screen is its blend over the
            // fill, channel by channel. Black at alpha 0.1 over white gives 0 * 0.1 + 1 * 0.9 =
            // 0.9, or about 230 of 255.
            const QColor hairline = QColor::fromRgbF(separator.redF() * a + fill.redF() * (1 - a),
                separator.greenF() * a + fill.greenF() * (1 - a), separator.blueF() * a + fill.blueF() * (1 - a));
            // Sampled in the middle of the top row. It may differ from the computed blend by one
            // step of rounding, but the corners are then compared with this sample and must match
            // it exactly.
            const QColor edge(picture.pixel(picture.width() / 2, 0));
            EXPECT_LE(std::max({ std::abs(edge.red() - hairline.red()), std::abs(edge.green() - hairline.green()),
                          std::abs(edge.blue() - hairline.blue()) }),
                1)
                << "the hairline along the edge";
            for (const QPoint& corner : corners) {
                EXPECT_EQ(qAlpha(picture.pixel(corner)), 255) << "opaque at " << corner.x() << "," << corner.y();
                EXPECT_EQ(QColor(picture.pixel(corner)), edge) << "the hairline at " << corner.x() << "," << corner.y();
            }
            // One pixel in from both sides is already fill, which shows that the hairline is a
            // single pixel wide and the corner is square.
            EXPECT_EQ(QColor(picture.pixel(1, 1)), fill) << "the fill just inside the corner";
            EXPECT_TRUE(picture.save(shots.dir().filePath(QStringLiteral("popover-opaque-%1.png").arg(suffix))));
        }
        Screenshots::use(Appearance::Light);
        popover->close();
        // The next turn waits for isVisible(), which would be true at once if this opening were
        // still on screen.
        ASSERT_TRUE(waitUntil([&] { return !popover->isVisible(); }));
    }
}
