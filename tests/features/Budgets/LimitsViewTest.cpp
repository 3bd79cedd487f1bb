/*
 * Runs the budgets screen against a FeatureEnv whose service answers each "METHOD path" route with
 * a canned reply, and checks what the view then lists, builds, rings and lets the user do. Routes
 * are set before the LimitsView is created, because creating it starts the first load; the tests
 * then wait until the limits or the page show that the reply has arrived. Later loads come from
 * broadcasts, a retry, a group switch or a direct call. The ring's two seconds run on the
 * environment's clock, moved by hand, while scrolling and fading are waited for as they run.
 */
#include "features/Budgets/LimitsView.h"
#include "core/AppNotices.h"
#include "core/realtime/DomainBroadcast.h"
#include "design/keyboard/SpokenRow.h"
#include "design/kit/AmountButton.h"
#include "design/kit/InlineFailure.h"
#include "design/kit/TokenLabel.h"
#include "design/records/TagChips.h"
#include "features/Budgets/LimitCard.h"
#include "features/Budgets/LimitGrid.h"
#include "features/Budgets/LimitRules.h"
#include "support/BusySpinnerCheck.h"
#include "support/FeatureEnv.h"
#include "support/MemberTexts.h"
#include "support/ProminentControl.h"
#include "support/Screenshots.h"
#include "support/ScrollMotion.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

// The amount limit is fixed at 100, so one number serves as both the spending and the percentage.
// The triggered flag is passed separately and need not agree with the 80 percent trigger, which
// lets a test tell sorting by flag from sorting by share.
QByteArray limit(const char* id, const char* owner, double percentage, bool triggered)
{
    return QStringLiteral(R"({"id":"%1","createdByUserId":"%2","name":"Budget %1","amountLimit":100,)"
                          R"("triggerPercentage":80,"type":"monthly","scope":"group","periodStart":"2026-03-01",)"
                          R"("periodEnd":"2026-03-31","currentSpending":%3,"currentPercentage":%3,"isTriggered":%4})")
        .arg(id, owner)
        .arg(percentage)
        .arg(triggered ? "true" : "false")
        .toUtf8();
}

// The order sent is not the order shown: C is triggered at only 20 percent, B is not at 50. Once
// sorted the list reads D, C, B, A, and later tests rely on those positions, such as index 0 for D
// and index 3 for A.
const QByteArray kFour = "[" + limit("A", "u1", 10, false) + "," + limit("B", "u2", 50, false) + ","
    + limit("C", "u2", 20, true) + "," + limit("D", "u1", 120, true) + "]";

QStringList ids(const LimitsView& view)
{
    QStringList list;
    for (const LimitDTO& l : view.limits())
        list << l.id;
    return list;
}

TEST(LimitsView, ListsTriggeredFirstThenByShare)
{
    FeatureEnv f;
    f.service.routes["GET /groups/g1/limits"] = json(200, kFour);
    LimitsView view(f.env());
    ASSERT_TRUE(test::waitUntil([&] { return view.limits().size() == 4; }));
    // The triggered budgets D (120) and C (20) come first, then B (50) and A (10); within each
    // half the larger share leads. Sorting by share alone would have put B before C.
    EXPECT_EQ(ids(view), (QStringList { "D", "C", "B", "A" }));
    EXPECT_EQ(view.page(), LimitsView::Page::Grid);
    EXPECT_EQ(view.cards().size(), 4);
    EXPECT_EQ(view.title(), "Budgets");
}

TEST(LimitsView, ProgressIndicatorsAreSmallSpinners)
{
    expectSpinners({
        { "the budgets' first load",
            [](const SpinnerCheck& check) {
                FeatureEnv f;
                // A reply that stalls before its first body byte keeps the load open, so the view
                // stays on its spinner page for as long as the check looks at it.
                CannedReply never = json(200, kFour);
                never.ending = CannedReply::Ending::StallMidBody;
                never.sentBodyBytes = 0;
                f.service.routes["GET /groups/g1/limits"] = never;
                LimitsView view(f.env());
                view.show();
                ASSERT_EQ(view.page(), LimitsView::Page::Spinner);
                check(view.findChild<QWidget*>(QStringLiteral("budgetsSpinner")));
            } },
    });
}

TEST(LimitsView, RolesDecideWhatCanBeDone)
{
    // An empty othersTip means that the edit item carries no explanation of its own.
    struct Case {
        QString role;
        bool create;
        QString createTip;
        bool editOwn;
        bool editOthers;
        QString othersTip;
    };
    const QString observer = "You're an observer in this group — viewing only. Ask a group admin to raise your role.";
    const Case cases[] = {
        { "admin", true, "New Budget", true, true, "" },
        { "contributor", true, "New Budget", true, false, "Only its creator or a group admin can change this." },
        { "observer", false, observer, false, false, observer },
    };
    for (const Case& c : cases) {
        FeatureEnv f(c.role);
        f.service.routes["GET /groups/g1/limits"] = json(200, kFour);
        LimitsView view(f.env());
        ASSERT_TRUE(test::waitUntil([&] { return view.limits().size() == 4; }));
        EXPECT_EQ(view.newBudgetButton()->isEnabled(), c.create) << c.role.toStdString();
        EXPECT_EQ(view.newBudgetButton()->toolTip(), c.createTip) << c.role.toStdString();
        // The menu is made without a parent, so the unique_ptr has to delete it. Index 0 and 1 are
        // D and C because of the sorted order, one created by u1 and one by u2.
        std::unique_ptr<QMenu> own(view.contextMenu(view.limits()[0], nullptr)); // D, Ada's
        std::unique_ptr<QMenu> others(view.contextMenu(view.limits()[1], nullptr)); // C, Ben's
        const QList<QAction*> ownItems = own->actions();
        const QList<QAction*> otherItems = others->actions();
        // The separator counts as an action too, which is why Delete sits at index 2 and not 1.
        ASSERT_EQ(ownItems.size(), 3);
        EXPECT_EQ(ownItems[0]->text(), "Edit…");
        EXPECT_EQ(ownItems[2]->text(), "Delete…");
        EXPECT_EQ(ownItems[0]->isEnabled(), c.editOwn) << c.role.toStdString();
        EXPECT_EQ(ownItems[2]->isEnabled(), c.editOwn) << c.role.toStdString();
        EXPECT_EQ(otherItems[0]->isEnabled(), c.editOthers) << c.role.toStdString();
        EXPECT_EQ(otherItems[2]->isEnabled(), c.editOthers) << c.role.toStdString();
        // Qt gives an action without help its own text as tip.
        const QString tip = otherItems[0]->toolTip() == otherItems[0]->text() ? QString() : otherItems[0]->toolTip();
        EXPECT_EQ(tip, c.othersTip) << c.role.toStdString();
        // The reason for a disabled menu is given on Edit alone; Delete has an empty tip or Qt's
        // fallback to its own text.
        EXPECT_TRUE(otherItems[2]->toolTip().isEmpty() || otherItems[2]->toolTip() == "Delete…");
    }
}

TEST(LimitsView, ReloadsOnTheBroadcastsThatMoveFigures)
{
    FeatureEnv f;
    f.service.routes["GET /groups/g1/limits"] = json(200, kFour);
    LimitsView view(f.env());
    ASSERT_TRUE(test::waitUntil([&] { return view.limits().size() == 4; }));
    struct Case {
        DomainEventType type;
        bool reloads;
    };
    const Case cases[] = {
        { DomainEventType::EventCreated, true },
        { DomainEventType::EventUpdated, true },
        { DomainEventType::EventDeleted, true },
        { DomainEventType::LimitChanged, true },
        { DomainEventType::Resync, true },
        { DomainEventType::TagChanged, false },
        { DomainEventType::AccountChanged, false },
        { DomainEventType::GroupChanged, false },
        { DomainEventType::Notification, false },
    };
    for (const Case& c : cases) {
        // The cases share one view, so the count is taken afresh for each. The wait below ends
        // when the request is counted, not when its reply is shown, so the next broadcast may come
        // while a load is still under way.
        const int before = f.service.count("GET /groups/g1/limits");
        // The broadcast carries "other-group" although the view shows g1: the expected reloads
        // depend on the event's type, not on that name.
        AppNotices::instance().postDomain(DomainBroadcast { c.type, QStringLiteral("other-group"), {}, {}, {} });
        if (c.reloads)
            EXPECT_TRUE(test::waitUntil([&] { return f.service.count("GET /groups/g1/limits") == before + 1; }));
        else {
            // The condition never holds, so this simply lets the wait run out. An unwanted reload
            // needs that time to reach the service, or the count below would match too early to
            // prove anything.
            test::waitUntil([] { return false; }, 60);
            EXPECT_EQ(f.service.count("GET /groups/g1/limits"), before);
        }
    }
}

TEST(LimitsView, AReloadKeepsTheCardsOfBudgetsThatReadTheSameAndLetsTheOthersGo)
{
    FeatureEnv f;
    f.service.routes["GET /groups/g1/limits"] = json(200, kFour);
    LimitsView view(f.env());
    view.resize(700, 900);
    view.show();
    ASSERT_TRUE(test::waitUntil([&] { return view.limits().size() == 4; }));
    // QPointer turns null when its card is deleted, so the test can follow the old cards through a
    // reload without touching freed memory.
    QHash<QString, QPointer<LimitCard>> before;
    for (LimitCard* card : view.cards())
        before.insert(card->limit().id, card);
    ASSERT_EQ(before.size(), 4);

    // B spent more, C was deleted, E is new.
    f.service.routes["GET /groups/g1/limits"] = json(200,
        "[" + limit("A", "u1", 10, false) + "," + limit("B", "u2", 60, false) + "," + limit("D", "u1", 120, true) + ","
            + limit("E", "u1", 5, false) + "]");
    AppNotices::instance().postDomain(DomainBroadcast { DomainEventType::LimitChanged, {}, {}, {}, {} });
    // D stays first as the triggered one, then the shares decide: B at 60, A at 10, E at 5.
    // Waiting for the ids also makes sure the reload's reply has been taken in before cards are
    // compared.
    ASSERT_TRUE(test::waitUntil([&] { return ids(view) == QStringList { "D", "B", "A", "E" }; }));
    EXPECT_EQ(view.card(QStringLiteral("A")), before.value(QStringLiteral("A")));
    EXPECT_EQ(view.card(QStringLiteral("D")), before.value(QStringLiteral("D")));
    // B's figures changed, so it gets a new card instead of an updated one. Should the old card be
    // deleted by now, its QPointer is null and still differs from the new card.
    EXPECT_NE(view.card(QStringLiteral("B")), before.value(QStringLiteral("B")));
    EXPECT_EQ(view.card(QStringLiteral("B"))->usedText(), LimitRules::usedText(view.limits().at(1)));
    // What left is out of the screen at once, and deleted soon after.
    for (const char* gone : { "B", "C" }) {
        // Either state is fine at this point: already deleted, or still alive but no longer inside
        // the view. The wait after it then insists on the deletion.
        QPointer<LimitCard> old = before.value(QString::fromLatin1(gone));
        EXPECT_TRUE(!old || !view.isAncestorOf(old)) << gone;
        EXPECT_TRUE(test::waitUntil([&] { return !old; })) << gone;
    }
    EXPECT_EQ(view.findChildren<LimitCard*>().size(), 4);
    // Tab walks the cards in the list's order, kept and new alike.
    view.activateWindow();
    view.card(QStringLiteral("D"))->setFocus(Qt::TabFocusReason);
    QStringList order;
    // Tab also stops at the buttons inside a card, so focus is recorded only when it is on a card
    // not met before. The 40 presses bound the loop in case four cards are never reached.
    for (int i = 0; i < 40 && order.size() < 4; ++i) {
        if (auto* card = qobject_cast<LimitCard*>(QApplication::focusWidget());
            card && !order.contains(card->limit().id))
            order << card->limit().id;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(order, (QStringList { "D", "B", "A", "E" }));
}

TEST(LimitsView, FocusRingsTheCardAndClearsAfterTwoSeconds)
{
    FeatureEnv f;
    f.service.routes["GET /groups/g1/limits"] = json(200, kFour);
    // Asked for before the view exists, so the view has to pick up the pending budget by itself.
    // No listed budget has this id, and the request must survive the load.
    f.navigator.openBudget(QStringLiteral("nowhere"));
    LimitsView view(f.env());
    view.resize(700, 240);
    view.show();
    ASSERT_TRUE(test::waitUntil([&] { return view.limits().size() == 4; }));
    test::waitUntil([] { return false; }, 30);
    EXPECT_EQ(f.navigator.pendingBudgetFocus(), QStringLiteral("nowhere")) << "an unlisted budget stays pending";
    EXPECT_FALSE(view.highlighted());

    // With the list already loaded, the request is taken at once: the ring is set and the pending
    // id cleared before openBudget returns, so no wait is needed.
    f.navigator.openBudget(QStringLiteral("A"));
    EXPECT_EQ(view.highlighted(), QStringLiteral("A"));
    EXPECT_FALSE(f.navigator.pendingBudgetFocus());
    // The grid scrolls with the default animation until the card sits in the middle.
    QScrollBar* bar = view.scrollArea()->verticalScrollBar();
    ASSERT_NE(view.scrollMotion(), nullptr);
    EXPECT_EQ(view.scrollMotion()->state(), QAbstractAnimation::Running);
    EXPECT_EQ(view.scrollMotion()->duration(), ScrollMotion::kDuration);
    EXPECT_EQ(bar->value(), 0) << "no jump";
    // The card's centre in the coordinates of the scrolled content, less half the viewport's
    // height, is the scroll value that puts the card in the middle.
    const int middle = view.card("A")->mapTo(view.scrollArea()->widget(), view.card("A")->rect().center()).y()
        - view.scrollArea()->viewport()->height() / 2;
    // A is the last card, so centring it may ask for more than the bar can give; the clamp allows
    // for stopping at the end.
    const int expected = std::clamp(middle, 0, bar->maximum());
    // If everything fitted without scrolling, the checks on the animation and the final position
    // would prove nothing.
    ASSERT_GT(expected, 0) << "the card lies below the fold";
    ASSERT_TRUE(test::waitUntil([&] { return view.scrollMotion()->state() == QAbstractAnimation::Stopped; }));
    EXPECT_EQ(bar->value(), expected);
    // On the clock, A is opened at 0 and B at 1000 ms. At 2000 A's timer runs out and must not
    // clear B's ring, which is due at 3000.
    f.clock.advance(std::chrono::milliseconds(1000));
    f.navigator.openBudget(QStringLiteral("B"));
    EXPECT_EQ(view.highlighted(), QStringLiteral("B"));
    f.clock.advance(std::chrono::milliseconds(1000)); // A's clear leaves B alone
    EXPECT_EQ(view.highlighted(), QStringLiteral("B"));
    f.clock.advance(std::chrono::milliseconds(1000));
    EXPECT_FALSE(view.highlighted());
    // The highlighted id goes at once, but the ring on the card may still be fading, so its
    // opacity is waited for.
    ASSERT_TRUE(test::waitUntil([&] { return view.card("B")->ringOpacity() == 0; }));
}

TEST(LimitsView, ABudgetsRingHoldsTwoSecondsAndTheSameBudgetAgainEndsWithTheFirstTimer)
{
    // Opened at 0 and, but alone, once more 1 s later: the card keeps its
    // ring 2 s from the first opening either way.
    using std::chrono::milliseconds;
    for (const bool again : { false, true }) {
        SCOPED_TRACE(again ? "opened again" : "alone");
        FeatureEnv f;
        f.service.routes["GET /groups/g1/limits"] = json(200, kFour);
        LimitsView view(f.env());
        view.resize(700, 240);
        view.show();
        ASSERT_TRUE(test::waitUntil([&] { return view.limits().size() == 4; }));
        f.navigator.openBudget(QStringLiteral("A"));
        ASSERT_EQ(view.highlighted(), QStringLiteral("A"));
        const auto start = f.clock.now;
        if (again) {
            f.clock.advance(milliseconds(1000));
            f.navigator.openBudget(QStringLiteral("A"));
            ASSERT_EQ(view.highlighted(), QStringLiteral("A"));
        }
        // Moves to 1999 ms after the first opening whichever way the case ran: 1999 ms when opened
        // alone, or the remaining 999 ms after the second opening at 1000.
        f.clock.advance(start + milliseconds(1999) - f.clock.now);
        EXPECT_EQ(view.highlighted(), QStringLiteral("A")) << "still ringed just before";
        f.clock.advance(milliseconds(1));
        EXPECT_FALSE(view.highlighted()) << "let go at 2 s";
        // When opened again, a timer started by the second opening would run out at 3000 ms. Going
        // on to 4000 shows that nothing brings the ring back or changes it later.
        f.clock.advance(milliseconds(2000));
        EXPECT_FALSE(view.highlighted());
    }
}

TEST(LimitsView, ABudgetCardTakesFocusAndOpensItsMenuFromTheKeyboard)
{
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    FeatureEnv f;
    f.service.routes["GET /groups/g1/limits"] = json(200, kFour);
    LimitsView view(f.env());
    view.resize(700, 420);
    view.show();
    view.activateWindow();
    ASSERT_TRUE(test::waitUntil([&] { return view.limits().size() == 4; }));
    LimitCard* card = view.card(QStringLiteral("D"));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
    // Read by its name and figures, as the Overview's budget rows are.
    EXPECT_EQ(card->accessibleName(),
        spokenRow({ QStringLiteral("Budget D"), card->spentButton()->text() + " of " + card->limitButton()->text(),
            QStringLiteral("120% used") }));
    // As after a Tab: the card shows it has the keyboard.
    view.window()->setAttribute(Qt::WA_KeyboardFocusChange);
    card->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(card->hasFocus());
    for (Appearance appearance : kLightAndDark) {
        const QString suffix = Screenshots::use(appearance);
        // Lets the change of appearance reach the widgets before the picture is taken.
        QApplication::processEvents();
        EXPECT_TRUE(view.grab().save(shots.dir().filePath(QStringLiteral("budgets-focused-") + suffix + ".png")));
    }
    Screenshots::use(Appearance::Light);

    const std::pair<const char*, std::function<void()>> ways[] = {
        { "Shift+F10", [card] { QTest::keyClick(card, Qt::Key_F10, Qt::ShiftModifier); } },
        { "the Menu key, which the desktop hands over as a context menu request",
            [card] {
                // The Keyboard reason marks the request as one made without a pointer, so it is
                // sent straight to the card with the card's own top left corner as its place.
                QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(), card->mapToGlobal(QPoint()));
                QApplication::sendEvent(card, &request);
            } },
    };
    for (const auto& [way, ask] : ways) {
        SCOPED_TRACE(way);
        ask();
        QMenu* menu = nullptr;
        // The condition also stores the popup it finds, so the menu is at hand once the wait
        // succeeds. Waiting allows for a menu that opens only after the key or event has been
        // handled.
        ASSERT_TRUE(test::waitUntil([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }));
        QStringList items;
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator())
                items << action->text();
        }
        EXPECT_EQ(items, (QStringList { "Edit…", "Delete…" }));
        // The menu has to be gone before the next way is tried, or the wait above would find this
        // one again and pass without a new menu.
        menu->close();
        QApplication::processEvents();
    }
}

QByteArray hundredBudgets()
{
    // Budget 0 has 99 percent, budget 99 has 0, and none is triggered, so the sorted list keeps
    // the order of the ids. The tests can therefore use an id as the budget's place in the list:
    // "99" is the last.
    QByteArray list = "[";
    for (int i = 0; i < 100; ++i)
        list += (i ? "," : "") + limit(QByteArray::number(i).constData(), "u1", 99 - i, false);
    return list + "]";
}

// Looks through builtCards() because cards() builds whatever is not there yet, which would make
// the answer true by asking.
bool built(const LimitsView& view, const QString& id)
{
    for (const LimitCard* card : view.builtCards()) {
        if (card->limit().id == id)
            return true;
    }
    return false;
}

TEST(LimitsView, ManyBudgetsBuildOnlyTheCardsNearTheViewAndMoreAsItMoves)
{
    FeatureEnv f;
    f.service.routes["GET /groups/g1/limits"] = json(200, hundredBudgets());
    LimitsView view(f.env());
    view.resize(700, 400);
    view.show();
    ASSERT_TRUE(test::waitUntil([&] { return view.limits().size() == 100; }));
    QCoreApplication::processEvents();
    QScrollArea* scroll = view.scrollArea();
    QScrollBar* bar = scroll->verticalScrollBar();
    QWidget* grid = scroll->widget();
    // The card at a height of the view, in the first column (a gap is 14, so one of two points 15 apart hits it).
    const auto cardAt = [&](int viewportY) -> LimitCard* {
        for (int y : { viewportY, viewportY + 15 }) {
            QWidget* under = grid->childAt(grid->mapFrom(scroll->viewport(), QPoint(40, y)));
            // childAt returns the innermost widget, such as a label or button, so the search
            // climbs until it meets the card. A null result means that neither point lies on a
            // built card.
            while (under && !qobject_cast<LimitCard*>(under))
                under = under->parentWidget();
            if (under)
                return qobject_cast<LimitCard*>(under);
        }
        return nullptr;
    };

    const qsizetype first = view.builtCards().size();
    EXPECT_GT(first, 0);
    EXPECT_LE(first, 12) << "the view and a margin, not the hundred";
    EXPECT_NE(cardAt(scroll->viewport()->height() - 40), nullptr) << "the view is filled";
    const int fullHeight = grid->height();
    // Only about a dozen cards exist here, so the grid's height must already include room for
    // those not built. Otherwise the bar would grow while the user scrolls.
    EXPECT_EQ(bar->maximum(), fullHeight - scroll->viewport()->height()) << "the bar spans every budget";

    // Scrolling builds the cards that come into view, not those skipped over.
    bar->setValue(bar->maximum() / 2);
    QCoreApplication::processEvents();
    EXPECT_NE(cardAt(20), nullptr);
    EXPECT_NE(cardAt(scroll->viewport()->height() - 40), nullptr);
    const qsizetype second = view.builtCards().size();
    // The budgets between the first screen and the middle, however many a pass had time for.
    for (int skipped = 16; skipped <= 36; ++skipped)
        EXPECT_FALSE(built(view, QString::number(skipped))) << skipped << " was only skipped over";
    EXPECT_FALSE(built(view, QStringLiteral("99")));

    // Cards built later between others take their place in the keyboard's order.
    bar->setValue(scroll->viewport()->height());
    // Those just beyond the view within the pass's time for rows, the rest a frame later.
    ASSERT_TRUE(test::waitUntil([&] { return built(view, QStringLiteral("10")); }));
    view.activateWindow();
    // Starts from card 9's last amount, so the next Tab has to cross from one card to the next.
    // Within a card the order is the card itself, the spent amount, then the limit.
    view.card(QStringLiteral("9"))->limitButton()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(view.card(QStringLiteral("9"))->limitButton()->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(view.card(QStringLiteral("10"))->hasFocus()) << "a card takes focus before its amounts";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(view.card(QStringLiteral("10"))->spentButton()->hasFocus());
    bar->setValue(bar->maximum() / 2);
    QCoreApplication::processEvents();

    // A taller view builds what it now shows.
    view.resize(700, 800);
    QCoreApplication::processEvents();
    EXPECT_NE(cardAt(scroll->viewport()->height() - 40), nullptr);
    // The second count was also taken at the middle of the list, so the growth covers what the
    // taller view needs there.
    EXPECT_GT(view.builtCards().size(), second);

    // Assistive technology reads every budget; one not built yet is built when it is asked for.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(grid);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->childCount(), 100);
    // Without this check the next step could pass on a card that scrolling had already built.
    ASSERT_FALSE(built(view, QStringLiteral("99")));
    QAccessibleInterface* last = list->child(99);
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(built(view, QStringLiteral("99")));
    EXPECT_EQ(last->object(), view.card(QStringLiteral("99")));
    EXPECT_EQ(list->indexOfChild(last), 99);
    // Asking for one child must build that one card and not the whole list.
    EXPECT_LT(view.builtCards().size(), 100);

    // A budget asked for far down, not built yet: scrolled to the middle and ringed.
    bar->setValue(0);
    QCoreApplication::processEvents();
    ASSERT_FALSE(built(view, QStringLiteral("95")));
    f.navigator.openBudget(QStringLiteral("95"));
    EXPECT_EQ(view.highlighted(), QStringLiteral("95"));
    LimitCard* target = view.card(QStringLiteral("95"));
    ASSERT_NE(target, nullptr);
    // The grid is the card's parent, so its geometry is already in the scrolled content's
    // coordinates. The value is read before the animation ends, which also shows that the card was
    // placed correctly before it came into view.
    const int middle = target->geometry().center().y() - scroll->viewport()->height() / 2;
    ASSERT_TRUE(test::waitUntil([&] { return view.scrollMotion()->state() == QAbstractAnimation::Stopped; }));
    EXPECT_EQ(bar->value(), std::clamp(middle, 0, bar->maximum()));
    // Scrolling past other budgets must not replace the card that was ringed, or the ring and any
    // focus on it would be lost.
    EXPECT_EQ(view.card(QStringLiteral("95")), target);
    ASSERT_TRUE(test::waitUntil([&] { return target->ringOpacity() == 1; }));

    // Every card built (as a walk over all of them does): the heights worked out before were theirs.
    EXPECT_EQ(view.cards().size(), 100);
    QCoreApplication::processEvents();
    // Returns to the first size with all hundred cards built. The total must equal the height
    // worked out when only a few existed; a wrong height for any shape of card would show up here
    // as a jump of the bar.
    view.resize(700, 400);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->height(), fullHeight);
}

TEST(LimitsView, CardsFollowTheSessionsNamesInPlaceAndKeepTheCurrencyTheirFiguresCameIn)
{
    FeatureEnv f;
    // Saving preferences sends this request, so it needs an answer for the currency case below.
    f.service.routes["PUT /users/u1/preferences"] = json(200, "");
    // Enough budgets to scroll, each counting the account "Cash" and the tag "Food".
    QByteArray list = "[";
    for (int i = 0; i < 8; ++i) {
        // The closing brace is cut off so that the account and tag ids can be added to the same
        // object; the appended text ends with a new brace. Shares run from 0 to 70, so budget 5
        // has spent 50 of 100.
        QByteArray one = limit(QByteArray::number(i).constData(), "u1", 10 * i, false);
        one.chop(1);
        list += (i ? "," : "") + one + R"(,"transactionAccountIds":["a1"],"tagIds":["t1"]})";
    }
    f.service.routes["GET /groups/g1/limits"] = json(200, list + "]");
    LimitsView view(f.env());
    view.resize(700, 300);
    view.show();
    ASSERT_TRUE(test::waitUntil([&] { return view.limits().size() == 8; }));
    // A card ringed and scrolled to, and the keyboard on its amount.
    f.navigator.openBudget(QStringLiteral("5"));
    // The position is read only after the scroll has ended, because a value taken while it runs
    // would differ later for reasons unrelated to the names.
    ASSERT_TRUE(test::waitUntil([&] { return view.scrollMotion()->state() == QAbstractAnimation::Stopped; }));
    LimitCard* card = view.card(QStringLiteral("5"));
    ASSERT_TRUE(test::waitUntil([&] { return card->ringOpacity() == 1; }));
    const int scrolled = view.scrollArea()->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);
    view.activateWindow();
    card->spentButton()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(card->spentButton()->hasFocus());

    struct Case {
        const char* change;
        std::function<void()> make;
        QString currency;
        QString account;
        QString tag;
    };
    // The cases run on one view and one session and build on each other: the account stays
    // "Wallet" in the last case because the second one renamed it.
    const Case cases[] = {
        // The figures were fetched in euros: they stay so until a load brings new ones.
        { "the base currency in Settings",
            [&] { f.session().savePreferences([](UserPreferencesDTO& p) { p.baseCurrency = QStringLiteral("USD"); }); },
            "EUR", "Cash", "Food" },
        { "an account renamed by another member",
            [&] {
                f.service.routes["GET /groups/g1/transactionAccounts"]
                    = json(200, R"([{"id":"a1","name":"Wallet","currencyId":"c1"}])");
                test::awaitVoid(f.session().loadGroupContext());
            },
            "EUR", "Wallet", "Food" },
        { "a tag renamed by another member",
            [&] {
                f.service.routes["GET /groups/g1/tags"] = json(200, R"([{"id":"t1","name":"Groceries"}])");
                test::awaitVoid(f.session().loadGroupContext());
            },
            "EUR", "Wallet", "Groceries" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        c.make();
        // The currency, account and tag are checked together in one wait, since a session change
        // may reach the card after the call that made it has returned.
        EXPECT_TRUE(test::waitUntil([&] {
            return card->spentButton()->text() == AmountButton::labelText(50, c.currency, false, {})
                && card->limitButton()->text() == AmountButton::labelText(100, c.currency, false, {})
                && card->accountPills() == QStringList { c.account } && card->tagChips()
                && card->tagChips()->shownNames() == QStringList { c.tag };
        })) << card->spentButton()->text().toStdString()
            << " " << card->accountPills().join(',').toStdString();
        // The same card, where it was, still ringed, the keyboard still on it.
        EXPECT_EQ(view.card(QStringLiteral("5")), card);
        EXPECT_EQ(view.scrollArea()->verticalScrollBar()->value(), scrolled);
        EXPECT_EQ(card->ringOpacity(), 1);
        EXPECT_TRUE(card->spentButton()->hasFocus());
        // Named by its figures, in the currency they now show in.
        EXPECT_EQ(card->accessibleName(),
            spokenRow({ QStringLiteral("Budget 5"),
                AmountButton::labelText(50, c.currency, false, {}) + " of "
                    + AmountButton::labelText(100, c.currency, false, {}),
                QStringLiteral("50% used") }));
    }
    // The one request is the first load, so the new names came from the session and not from
    // fetching the budgets again.
    EXPECT_EQ(f.service.count("GET /groups/g1/limits"), 1) << "names need no reload";
}

TEST(LimitsView, AFailedDeleteShowsAboveTheGridUntilTheNextLoad)
{
    FeatureEnv f;
    f.service.routes["GET /groups/g1/limits"] = json(200, kFour);
    f.service.routes["DELETE /groups/g1/limits/A"]
        = json(403, R"({"error":"forbidden","message":"Only its creator or a group admin can change this."})");
    LimitsView view(f.env());
    view.show();
    ASSERT_TRUE(test::waitUntil([&] { return view.limits().size() == 4; }));
    // Index 3 is budget A, the last in the sorted order and the one that has a DELETE route.
    view.confirmDelete(view.limits()[3]);
    ASSERT_NE(view.deleteConfirmation(), nullptr);
    EXPECT_EQ(view.deleteConfirmation()->text(), isolating(QStringLiteral("Delete “{{Budget A}}”?")));
    EXPECT_EQ(view.deleteConfirmation()->windowTitle(), "Delete Budget");
    QPushButton* remove = nullptr;
    // The button is found by its role, so the test does not depend on its wording or on the order
    // in which the platform lays the buttons out.
    for (QAbstractButton* b : view.deleteConfirmation()->buttons())
        if (view.deleteConfirmation()->buttonRole(b) == QMessageBox::DestructiveRole)
            remove = qobject_cast<QPushButton*>(b);
    ASSERT_NE(remove, nullptr);
    remove->click();
    ASSERT_TRUE(test::waitUntil([&] { return view.error().has_value(); }));
    // A failed delete leaves the grid in place with a message above it; the full failure page is
    // kept for a load that had nothing to show.
    EXPECT_EQ(view.page(), LimitsView::Page::Grid);
    EXPECT_EQ(view.gridFailure()->text(), "Only its creator or a group admin can change this.");
    EXPECT_FALSE(view.gridFailure()->isHidden());
    EXPECT_EQ(view.limits().size(), 4);

    view.load();
    ASSERT_TRUE(test::waitUntil([&] { return !view.isLoading(); }));
    EXPECT_TRUE(view.gridFailure()->isHidden());

    f.service.routes["DELETE /groups/g1/limits/A"] = json(204, "");
    // The next fetch returns B alone. Had the view merely dropped A from its own list, three
    // budgets would remain, so a size of 1 shows that a successful delete loads again.
    f.service.routes["GET /groups/g1/limits"] = json(200, "[" + limit("B", "u2", 50, false) + "]");
    view.confirmDelete(view.limits()[3]);
    for (QAbstractButton* b : view.deleteConfirmation()->buttons())
        if (view.deleteConfirmation()->buttonRole(b) == QMessageBox::DestructiveRole)
            b->click();
    ASSERT_TRUE(test::waitUntil([&] { return view.limits().size() == 1; }));
}

TEST(LimitsView, FailureViewEmptyViewAndAReplyFromBeforeAGroupSwitchDropped)
{
    FeatureEnv f;
    f.service.routes["GET /groups/g1/limits"] = json(500, R"({"error":"x","message":"Service down"})");
    LimitsView view(f.env());
    ASSERT_TRUE(test::waitUntil([&] { return view.page() == LimitsView::Page::Failure; }));
    EXPECT_EQ(view.failureDescription()->text(), "Service down");
    view.show();
    EXPECT_TRUE(pennafor::testing::isProminent(view.tryAgainButton())) << "Try Again";

    f.service.routes["GET /groups/g1/limits"] = json(200, kFour);
    f.service.routes["GET /groups/g2/limits"] = json(200, "[]");
    // The click starts a second load for g1, and the group changes before the event loop runs
    // again, so that load is still open when g2 takes over.
    view.tryAgainButton()->click();
    // The switch overtakes the load for g1: its reply must not show g1's cards for g2.
    f.session().setActiveGroupID(QStringLiteral("g2"));
    ASSERT_TRUE(test::waitUntil([&] { return f.service.count("GET /groups/g2/limits") == 1 && !view.isLoading(); }));
    // Gives the overtaken g1 reply time to arrive. Without the pause the list could be empty
    // merely because the reply had not come yet.
    test::waitUntil([] { return false; }, 100);
    // The failed first load and the retry make two. This proves that the retry really went out, so
    // there was a reply to drop.
    EXPECT_EQ(f.service.count("GET /groups/g1/limits"), 2);
    EXPECT_TRUE(view.limits().isEmpty());
    EXPECT_EQ(view.page(), LimitsView::Page::Empty);
    EXPECT_FALSE(view.emptyNewBudgetButton()->isHidden());
    EXPECT_TRUE(pennafor::testing::isProminent(view.emptyNewBudgetButton())) << "New Budget";
}

} // namespace

namespace {

/// A budget of every shape a card takes: with and without tag chips, a long
/// name, accounts counted, one person's, one-off with its end line.
QByteArray budgetsOfEveryShape()
{
    // The accounts and tags are held as ready JSON arrays and go into the reply unquoted, unlike
    // the other fields.
    struct Shape {
        const char* name;
        const char* scope;
        const char* type;
        const char* periodEnd;
        const char* accounts;
        const char* tags;
    };
    // Between them the shapes vary what can change a card's height: the length of the name, the
    // date line, and whether accounts or tags follow. The one-off budgets end in 2099 so that they
    // have not yet run out.
    const Shape shapes[] = {
        { "Plain", "group", "monthly", "2026-03-31", "[]", "[]" },
        { "Tagged", "group", "monthly", "2026-03-31", "[]", R"(["t1","t2"])" },
        { "Groceries, household goods and everything else for the kitchen and the garden", "individual", "monthly",
            "2026-03-31", "[]", "[]" },
        { "Counted accounts", "group", "monthly", "2026-03-31", R"(["a1","a2","a3","x"])", R"(["t1"])" },
        { "Once", "group", "fixed", "2099-06-30", "[]", "[]" },
        { "Once with tags", "individual", "fixed", "2099-06-30", R"(["a1"])", R"(["t2"])" },
    };
    QByteArray list = "[";
    int id = 0;
    // Four rounds of six shapes give 24 budgets, enough for some to lie below the view and stay
    // unbuilt while the heights are worked out.
    for (int round = 0; round < 4; ++round) {
        for (const Shape& s : shapes) {
            // The first arg call fills %1 to %8 in one pass, so text put in for one is not
            // searched for the next. That leaves %9, used for both spending and percentage: 90 for
            // id 0 down to 67 for id 23, which keeps the sorted list in the order of the ids.
            list += QStringLiteral(R"(%1{"id":"%2","createdByUserId":"u1","name":"%3","amountLimit":100,)"
                                   R"("triggerPercentage":80,"type":"%4","scope":"%5","periodStart":"2026-03-01",)"
                                   R"("periodEnd":"%6","transactionAccountIds":%7,"tagIds":%8,)"
                                   R"("currentSpending":%9,"currentPercentage":%9,"isTriggered":false})")
                        .arg(id ? "," : "", QString::number(id), s.name, s.type, s.scope, s.periodEnd, s.accounts,
                            s.tags)
                        .arg(90 - id)
                        .toUtf8();
            ++id;
        }
    }
    return list + "]";
}

TEST(LimitsView, EveryCardTakesTheHeightWorkedOutForItAndShowsItsDateLineWhole)
{
    const struct {
        QSize size;
        bool otherFont; ///< the system's font changed since the screen was last open
    } cases[] = {
        { { 646, 520 }, false }, // the screen in the smallest window: one column
        { { 900, 650 }, false }, // two columns
        { { 1180, 760 }, false }, // three
        { { 646, 520 }, true },
        { { 1180, 760 }, true },
    };
    // The font belongs to the whole application, so it is kept here and set back after the loop;
    // otherwise the tests that follow would be measured in the last case's font.
    const QFont systemFont = QApplication::font();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.size.width()) + (c.otherFont ? " in another font" : ""));
        QFont font = systemFont;
        if (c.otherFont)
            font.setFamily(QStringLiteral("Droid Sans Fallback"));
        QApplication::setFont(font);
        FeatureEnv f;
        f.service.routes["GET /groups/g1/limits"] = json(200, budgetsOfEveryShape());
        // Declared after the environment, the view is destroyed before it in each round, so it
        // never outlives the service and session it uses. A fresh view also works its heights out
        // in the font just set.
        auto view = std::make_unique<LimitsView>(f.env());
        view->resize(c.size);
        view->show();
        ASSERT_TRUE(test::waitUntil([&] { return view->limits().size() == 24; }));
        QCoreApplication::processEvents();
        auto* grid = qobject_cast<LimitGrid*>(view->scrollArea()->widget());
        ASSERT_NE(grid, nullptr);
        // Worked out before the cards further down are built.
        QList<int> estimates;
        // This has to come before cards(), which builds every card; afterwards there would be no
        // unbuilt card left whose estimate could be tested.
        for (qsizetype i = 0; i < view->limits().size(); ++i)
            estimates << grid->estimatedHeight(i);
        const QList<LimitCard*> cards = view->cards();
        QCoreApplication::processEvents();
        ASSERT_EQ(cards.size(), estimates.size());
        for (qsizetype i = 0; i < cards.size(); ++i) {
            const LimitCard* card = cards[i];
            SCOPED_TRACE(card->limit().name.toStdString());
            // The place of each card and the length of the scroll bar rest on the estimate, so
            // even one pixel of difference would move the cards after it once this one is built.
            EXPECT_EQ(card->height(), estimates[i]);
            EXPECT_EQ(card->height(), card->heightForWidth(card->width()));
            const auto* line = card->findChild<TokenLabel*>(QStringLiteral("limitInfoLine"));
            ASSERT_NE(line, nullptr);
            EXPECT_GE(line->height(), line->heightForWidth(line->width())) << "the date line is cut";
            // The accounts and tags below it keep clear of it, inside the card.
            for (const QWidget* below : card->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                // Hidden children take no room, and those that start level with the date line or
                // above it cannot be pushed into it from below.
                if (below->isHidden() || below->y() <= line->y())
                    continue;
                // QRect's bottom is the last row inside the rectangle, so strictly greater means
                // that the two do not share a row. For the same reason the last row allowed within
                // the card is its height less one.
                EXPECT_GT(below->y(), line->geometry().bottom()) << below->metaObject()->className();
                EXPECT_LE(below->geometry().bottom(), card->height() - 1) << below->metaObject()->className();
            }
        }
    }
    QApplication::setFont(systemFont);
}

} // namespace

namespace {

// Covers a card whose needed height changes after the grid has fixed its place: the line's new
// font must reach the card and then the grid, which has to give the card its new height.
TEST(LimitsView, ACardThatGrowsAfterItWasPlacedIsPlacedAgain)
{
    FeatureEnv f;
    f.service.routes["GET /groups/g1/limits"] = json(200, kFour);
    LimitsView view(f.env());
    view.resize(900, 600);
    view.show();
    ASSERT_TRUE(test::waitUntil([&] { return view.limits().size() == 4; }));
    QCoreApplication::processEvents();
    LimitCard* card = view.card(QStringLiteral("A"));
    ASSERT_NE(card, nullptr);
    const int before = card->height();
    // Its date line's font grows, as when the system's fonts change under a built card.
    auto* line = card->findChild<TokenLabel*>(QStringLiteral("limitInfoLine"));
    ASSERT_NE(line, nullptr);
    QFont larger = line->font();
    // The doubling relies on the line's font being sized in pixels: for a font set in points,
    // pixelSize() returns -1.
    larger.setPixelSize(larger.pixelSize() * 2);
    line->setFont(larger);
    // The new height arrives through later layout events and not within setFont, so it is waited
    // for before the exact heights are compared.
    ASSERT_TRUE(test::waitUntil([&] { return card->height() > before; }));
    EXPECT_EQ(card->height(), card->heightForWidth(card->width()));
    EXPECT_GE(line->height(), line->heightForWidth(line->width()));
}

} // namespace
