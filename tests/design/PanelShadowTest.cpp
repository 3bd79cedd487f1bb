// A panel laid inside a window casts its shadow through a sibling stacked
// under it: the shadow follows the panel's place, size, showing, stacking and
// parent, lets the pointer through to what it covers, and goes with the panel.

#include "design/kit/PanelShadow.h"
#include "design/keyboard/HiddenFromAccessibility.h"
#include "design/kit/Popover.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

using namespace pennafor;

namespace {

const QMargins kRoom(Popover::kShadow, Popover::kShadow, Popover::kShadow, Popover::kShadow);

PanelShadow* shadowOf(const QWidget* panel)
{
    for (auto* shadow : panel->parentWidget()->findChildren<PanelShadow*>(Qt::FindDirectChildrenOnly)) {
        if (shadow->panel() == panel)
            return shadow;
    }
    return nullptr;
}

/// Whether `lower` is stacked directly under `upper` among their siblings.
bool directlyUnder(const QWidget* lower, const QWidget* upper)
{
    const QObjectList& siblings = upper->parentWidget()->children();
    const qsizetype at = siblings.indexOf(upper);
    return at > 0 && siblings.at(at - 1) == lower;
}

} // namespace

TEST(PanelShadow, FollowsItsPanelAndStaysJustUnderIt)
{
    QWidget window;
    window.resize(400, 300);
    auto* beneath = new QWidget(&window);
    beneath->setGeometry(0, 0, 400, 300);
    auto* panel = new QWidget(&window);
    panel->hide();
    new PanelShadow(panel, Popover::kRadius);
    window.show();
    PanelShadow* shadow = shadowOf(panel);
    ASSERT_NE(shadow, nullptr);
    EXPECT_FALSE(shadow->isVisible()) << "no shadow of a hidden panel";

    panel->setGeometry(60, 40, 200, 120);
    panel->show();
    EXPECT_TRUE(shadow->isVisible());
    EXPECT_EQ(shadow->geometry(), panel->geometry().marginsAdded(kRoom));
    EXPECT_TRUE(directlyUnder(shadow, panel));

    panel->setGeometry(80, 50, 150, 90);
    EXPECT_EQ(shadow->geometry(), panel->geometry().marginsAdded(kRoom)) << "moved and resized with it";

    // Another widget laid over the panel, then the panel raised above it again.
    auto* over = new QWidget(&window);
    over->setGeometry(0, 0, 50, 50);
    over->show();
    panel->raise();
    EXPECT_TRUE(directlyUnder(shadow, panel)) << "still just under the panel once it is raised";

    panel->hide();
    EXPECT_FALSE(shadow->isVisible()) << "hidden with it";
}

TEST(PanelShadow, LetsThePointerThroughAndTheReaderPast)
{
    QWidget window;
    window.resize(400, 300);
    auto* beneath = new QWidget(&window);
    beneath->setGeometry(0, 0, 400, 300);
    auto* panel = new QWidget(&window);
    panel->setGeometry(60, 40, 200, 120);
    new PanelShadow(panel, Popover::kRadius);
    window.show();
    PanelShadow* shadow = shadowOf(panel);
    ASSERT_NE(shadow, nullptr);
    // Inside the shadow's room, outside the panel: what lies beneath takes the click.
    EXPECT_EQ(window.childAt(QPoint(55, 100)), beneath);
    EXPECT_EQ(window.childAt(QPoint(100, 165)), beneath);
    EXPECT_EQ(window.childAt(QPoint(100, 100)), panel);
    EXPECT_EQ(shadow->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(isHiddenFromAccessibility(shadow));
}

TEST(PanelShadow, MovesToThePanelsNewParentAndGoesWithThePanel)
{
    QWidget window;
    window.resize(400, 300);
    auto* field = new QWidget(&window);
    field->setGeometry(10, 10, 100, 30);
    // Made inside a field, then laid in the window, where it can reach past the field.
    auto* panel = new QWidget(field);
    panel->hide();
    new PanelShadow(panel, Popover::kRadius);
    window.show();
    panel->setParent(&window);
    panel->setGeometry(10, 44, 200, 100);
    panel->show();
    PanelShadow* shadow = shadowOf(panel);
    ASSERT_NE(shadow, nullptr) << "in the window beside the panel";
    EXPECT_TRUE(shadow->isVisible());
    EXPECT_TRUE(field->findChildren<PanelShadow*>().isEmpty()) << "nothing left in the field";

    const QPointer<PanelShadow> kept(shadow);
    delete panel;
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(kept.isNull()) << "gone with its panel";
}
