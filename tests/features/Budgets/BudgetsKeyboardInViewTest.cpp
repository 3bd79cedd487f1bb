// The card holding the keyboard stays in view: a reload that moves it is
// followed, unless the user had scrolled away from it; a menu asked for from
// the keyboard opens at the card, inside the window.

#include "core/AppNotices.h"
#include "core/realtime/DomainBroadcast.h"
#include "features/Budgets/LimitCard.h"
#include "features/Budgets/LimitsView.h"
#include "support/FeatureEnv.h"

#include <QApplication>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

/// Six budgets of u1; `first` spent `share` percent, the others 90 down to 50.
QByteArray sixBudgetsWith(double share)
{
    QByteArray list = "[";
    for (int i = 0; i < 6; ++i) {
        const double spent = i == 0 ? share : 90 - 10 * (i - 1);
        list += (i ? "," : "")
            + QStringLiteral(
                R"({"id":"K%1","createdByUserId":"u1","name":"Budget K%1","amountLimit":100,)"
                R"("triggerPercentage":95,"type":"monthly","scope":"group","periodStart":"2026-03-01",)"
                R"("periodEnd":"2026-03-31","currentSpending":%2,"currentPercentage":%2,"isTriggered":false})")
                  .arg(i)
                  .arg(spent)
                  .toUtf8();
    }
    return list + "]";
}

/// Whether `card` shows whole in the grid's view.
bool wholeInView(LimitsView& view, QWidget* card)
{
    QWidget* viewport = view.scrollArea()->viewport();
    return card && viewport->rect().contains(QRect(card->mapTo(viewport, QPoint()), card->size()));
}

class BudgetsKeyboardInView : public ::testing::Test {
protected:
    void SetUp() override
    {
        f.service.routes["GET /groups/g1/limits"] = json(200, sixBudgetsWith(95)); // K0 first
        view.resize(420, 420); // one column, two cards high
        view.show();
        view.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
        ASSERT_TRUE(test::waitUntil([&] { return view.limits().size() == 6; }));
        QApplication::processEvents();
        ASSERT_EQ(view.limits().first().id, "K0");
        view.setAttribute(Qt::WA_KeyboardFocusChange);
        view.card(QStringLiteral("K0"))->setFocus(Qt::TabFocusReason);
        QApplication::processEvents(); // what taking the keyboard set off
        ASSERT_TRUE(wholeInView(view, QApplication::focusWidget()));
    }
    /// K0 spends least now: a reload sorts it last.
    void reloadWithK0Last()
    {
        f.service.routes["GET /groups/g1/limits"] = json(200, sixBudgetsWith(5));
        AppNotices::instance().postDomain(DomainBroadcast { DomainEventType::LimitChanged, {}, {}, {}, {} });
        ASSERT_TRUE(test::waitUntil([&] { return view.limits().last().id == "K0"; }));
        for (int round = 0; round < 5; ++round)
            QApplication::processEvents();
    }

    FeatureEnv f;
    LimitsView view { f.env() };
};

} // namespace

TEST_F(BudgetsKeyboardInView, ACardTheKeyboardIsOnThatAReloadMovesDownIsFollowed)
{
    reloadWithK0Last();
    auto* card = qobject_cast<LimitCard*>(QApplication::focusWidget());
    ASSERT_TRUE(card);
    EXPECT_EQ(card->limit().id, "K0");
    EXPECT_TRUE(test::waitUntil([&] { return wholeInView(view, card); }));
    EXPECT_GT(view.scrollArea()->verticalScrollBar()->value(), 0);
}

TEST_F(BudgetsKeyboardInView, ACardTheUserScrolledAwayFromStaysOutOfView)
{
    QScrollBar* bar = view.scrollArea()->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    QApplication::processEvents();
    ASSERT_FALSE(wholeInView(view, QApplication::focusWidget()));
    const int scrolled = bar->value();
    reloadWithK0Last();
    test::waitUntil([] { return false; }, 50);
    EXPECT_EQ(bar->value(), scrolled);
}

TEST_F(BudgetsKeyboardInView, AMenuFromTheKeyboardOpensAtItsCardInsideTheWindow)
{
    // The user scrolled to the end; the keyboard stays on the first card.
    QScrollBar* bar = view.scrollArea()->verticalScrollBar();
    bar->setValue(bar->maximum());
    QApplication::processEvents();
    LimitCard* card = view.card(QStringLiteral("K0"));
    ASSERT_TRUE(card->hasFocus());
    ASSERT_FALSE(wholeInView(view, card));

    QTest::keyClick(card, Qt::Key_F10, Qt::ShiftModifier);
    QMenu* menu = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); }));
    EXPECT_TRUE(wholeInView(view, card));
    const QRect window(view.mapToGlobal(QPoint()), view.size());
    const QRect onScreen(card->mapToGlobal(QPoint()), card->size());
    EXPECT_TRUE(window.contains(menu->pos())) << menu->x() << "," << menu->y();
    EXPECT_TRUE(onScreen.contains(menu->pos() - QPoint(0, 1))) << "just under the card's part in sight";
    menu->close();
}
