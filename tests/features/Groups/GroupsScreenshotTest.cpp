#include "design/BrandFonts.h"
#include "design/DesignResources.h"
#include "design/DiscardGuard.h"
#include "design/Theme.h"
#include "features/Groups/GroupsView.h"
#include "features/Groups/InviteSheet.h"
#include "support/FeatureEnv.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleFactory>

#include <cmath>

#include "support/Screenshots.h"

#include <gtest/gtest.h>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

/// The group screen as an admin and the invite sheet's nudge view, light and dark.
TEST(Screenshots, GroupScreenAndInviteNudgeInLightAndDark)
{
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    const QDir& dir = shots.dir();
    for (Appearance appearance : kLightAndDark) {
        const QString suffix = Screenshots::use(appearance);
        FeatureEnv f;
        f.service.routes["GET /invitations/pending"] = json(200,
            R"([{"id":"p1","groupId":"g9","groupName":"Lake trip 2027","role":"contributor","status":"pending",)"
            R"("inviteeEmail":"ada@example.com","invitedByUser":{"id":"u7","name":"Ben Kovac","email":"ben@example.com"}}])");
        f.service.routes["GET /groups/g1/invitations"] = json(200,
            R"([{"id":"i1","groupId":"g1","inviteeEmail":"dora@example.com","inviteeRegistered":false,)"
            R"("role":"observer","status":"pending"},{"id":"i2","groupId":"g1","inviteeEmail":"eve@example.com",)"
            R"("role":"contributor","status":"pending"}])");
        GroupsView view(f.env());
        view.resize(720, 720);
        view.show();
        ASSERT_TRUE(test::waitUntil([&] { return view.outgoingSection() != nullptr && view.incomingSection(); }));
        test::waitUntil([] { return false; }, 50);
        EXPECT_TRUE(view.grab().toImage().save(dir.filePath(QStringLiteral("groups-admin-") + suffix + ".png")));

        f.service.routes["POST /groups/g1/invitations"]
            = json(200, R"({"id":"i9","inviteeEmail":"dora@example.com","inviteeRegistered":false})");
        InviteSheet sheet(f.session(), [] {});
        sheet.show();
        sheet.emailField()->setText(QStringLiteral("dora@example.com"));
        sheet.sendButton()->click();
        ASSERT_TRUE(test::waitUntil([&] { return sheet.page() == 1; }));
        test::waitUntil([] { return false; }, 50);
        EXPECT_TRUE(sheet.grab().toImage().save(dir.filePath(QStringLiteral("invite-nudge-") + suffix + ".png")));
    }
}

int channelsApart(const QColor& a, const QColor& b)
{
    return std::max({ std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue()) });
}

/// The divider over `button`'s row, read down the sheet's left margin from the
/// button's top: one line, in the separator colour over the window.
void expectSeparatorAbove(QWidget& sheet, const QWidget* button)
{
    const QImage shot = sheet.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QColor window = sheet.palette().color(QPalette::Window);
    const QColor separator = Theme::separator().resolve(&sheet);
    const double a = separator.alphaF();
    const auto over = [a](int line, int ground) { return int(std::lround(line * a + ground * (1 - a))); };
    const QColor expected(over(separator.red(), window.red()), over(separator.green(), window.green()),
        over(separator.blue(), window.blue()));
    const int top = button->mapTo(&sheet, QPoint(0, 0)).y();
    int lines = 0;
    for (int y = top - 1; y >= top - 24; --y) {
        const QColor drawn = shot.pixelColor(10, y);
        if (channelsApart(drawn, window) <= 1)
            continue;
        ++lines;
        EXPECT_LE(channelsApart(drawn, expected), 2)
            << "at " << y << ": " << drawn.name().toStdString() << ", wanted " << expected.name().toStdString();
    }
    EXPECT_EQ(lines, 1);
}

/// Both faces of the invite sheet: the divider in the separator colour, repainted
/// on a live switch of appearance, and the buttons of a row apart.
TEST(InviteSheetLook, DividersFollowTheAppearanceAndButtonsStandApart)
{
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    Screenshots::use(Appearance::Light);
    FeatureEnv f;
    f.service.routes["POST /groups/g1/invitations"]
        = json(200, R"({"id":"i9","inviteeEmail":"dora@example.com","inviteeRegistered":false})");
    InviteSheet sheet(f.session(), [] {});
    sheet.show();
    sheet.emailField()->setText(QStringLiteral("dora@example.com"));
    for (Appearance appearance : kLightAndDark) {
        SCOPED_TRACE(Screenshots::use(appearance).toStdString());
        QApplication::processEvents();
        expectSeparatorAbove(sheet, sheet.sendButton());
    }
    const QRect cancel(sheet.cancelButton()->mapTo(&sheet, QPoint(0, 0)), sheet.cancelButton()->size());
    const QRect send(sheet.sendButton()->mapTo(&sheet, QPoint(0, 0)), sheet.sendButton()->size());
    EXPECT_EQ(send.left() - cancel.right() - 1, 8);

    sheet.sendButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return sheet.page() == 1; }));
    for (Appearance appearance : { Appearance::Dark, Appearance::Light }) {
        SCOPED_TRACE(Screenshots::use(appearance).toStdString());
        QApplication::processEvents();
        expectSeparatorAbove(sheet, sheet.doneButton());
    }
}

} // namespace
