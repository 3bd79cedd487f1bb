/*
 * Renders the group screen and the invite sheet against canned service replies and saves each
 * state as a PNG, once per appearance. Each pass switches the appearance, creates a new
 * environment, sets the first routes and only then builds the view, because the view asks for its
 * invitations without being told to. A wait for the expected state and a further 50 ms come before
 * each grab. The images aren't compared with anything here; the tests fail when a state isn't
 * reached, an image can't be saved or a long address widens the sheet.
 */
#include "design/kit/InlineFailure.h"
#include "design/theme/BrandFonts.h"
#include "design/theme/DesignResources.h"
#include "design/theme/Theme.h"
#include "features/Groups/GroupsView.h"
#include "features/Groups/InviteSheet.h"
#include "support/FeatureEnv.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyleFactory>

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
        // Switches the appearance before a widget of this pass exists; the returned suffix keeps
        // the light and dark files from overwriting each other.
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
        // The condition never holds, so this lasts the full 50 ms and gives pending layout and
        // painting some time before the grab. Its result is false and therefore not checked.
        test::waitUntil([] { return false; }, 50);
        EXPECT_TRUE(view.grab().toImage().save(dir.filePath(QStringLiteral("groups-admin-") + suffix + ".png")));

        // An invitee who isn't registered sends the sheet to its nudge view, page 1, instead of
        // closing it.
        f.service.routes["POST /groups/g1/invitations"]
            = json(200, R"({"id":"i9","inviteeEmail":"dora@example.com","inviteeRegistered":false})");
        InviteSheet sheet(f.session(), [] {});
        sheet.show();
        sheet.emailField()->setText(QStringLiteral("dora@example.com"));
        sheet.sendButton()->click();
        ASSERT_TRUE(test::waitUntil([&] { return sheet.page() == 1; }));
        test::waitUntil([] { return false; }, 50);
        EXPECT_TRUE(sheet.grab().toImage().save(dir.filePath(QStringLiteral("invite-nudge-") + suffix + ".png")));

        // An address with nowhere to end a line: broken inside the sheet, not widening it.
        const QString address = QStringLiteral("maximiliane.wolkensteinrabenhorst@haushaltsbuch.example.org");
        f.service.routes["POST /groups/g1/invitations"] = json(
            200, QByteArray(R"({"id":"i10","inviteeEmail":")") + address.toUtf8() + R"(","inviteeRegistered":false})");
        InviteSheet longer(f.session(), [] {});
        longer.show();
        // Measured while the sheet still shows the form, so the comparison after sending reveals
        // widening caused by the nudge view.
        const int width = longer.width();
        longer.emailField()->setText(address);
        longer.sendButton()->click();
        ASSERT_TRUE(test::waitUntil([&] { return longer.page() == 1; }));
        test::waitUntil([] { return false; }, 50);
        EXPECT_EQ(longer.width(), width);
        EXPECT_TRUE(
            longer.grab().toImage().save(dir.filePath(QStringLiteral("invite-nudge-long-address-") + suffix + ".png")));
    }
}

/// The group screen with the last action's failure under the group buttons, light and dark.
TEST(Screenshots, GroupScreenFailureInLightAndDark)
{
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    for (Appearance appearance : kLightAndDark) {
        const QString suffix = Screenshots::use(appearance);
        FeatureEnv f;
        f.service.routes["GET /groups/g1/invitations"] = json(200,
            R"([{"id":"i1","groupId":"g1","inviteeEmail":"eve@example.com","role":"contributor","status":"pending"}])");
        f.service.routes["DELETE /groups/g1/invitations/i1"]
            = json(404, R"({"error":"not_found","message":"This invitation was answered already."})");
        GroupsView view(f.env());
        view.resize(720, 720);
        view.show();
        ASSERT_TRUE(test::waitUntil([&] { return view.withdrawButton("i1") != nullptr; }));
        view.withdrawButton("i1")->click();
        ASSERT_TRUE(view.confirmation());
        // The confirming button is found by its role, not its caption. The loop stops at the first
        // match, since that click answers the dialog.
        for (QAbstractButton* button : view.confirmation()->buttons()) {
            if (view.confirmation()->buttonRole(button) != QMessageBox::RejectRole) {
                button->click();
                break;
            }
        }
        // The failure widget can exist while hidden, so its presence alone wouldn't show that the
        // refusal has arrived.
        ASSERT_TRUE(test::waitUntil([&] { return view.failure() && view.failure()->isVisible(); }));
        test::waitUntil([] { return false; }, 50);
        EXPECT_TRUE(
            view.grab().toImage().save(shots.dir().filePath(QStringLiteral("groups-failure-") + suffix + ".png")));
    }
}

} // namespace
