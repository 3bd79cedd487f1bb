// A group's name in an invitation shows as its admin typed it on each screen
// that offers the invitation: the notifications, the group screen and the
// first-run screen keep a line break in it, the name's row as tall as its
// lines. Each screen is saved light and dark under <build>/tests/screenshots
// as invitation-row-<screen>-<appearance>.png.

#include "core/api/APIClient.h"
#include "design/kit/TokenLabel.h"
#include "features/Groups/GroupsView.h"
#include "features/Notifications/NotificationsService.h"
#include "features/Notifications/NotificationsStore.h"
#include "features/Notifications/NotificationsView.h"
#include "features/Setup/InvitationsSection.h"
#include "features/Setup/SetupModel.h"
#include "support/AwaitTask.h"
#include "support/FeatureEnv.h"
#include "support/MemberTexts.h"
#include "support/Screenshots.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPushButton>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

/// A screen showing the invitation, what it reads that is not the session's,
/// and the invitation's row on it.
struct OpenRow {
    std::shared_ptr<void> beside;
    std::unique_ptr<QWidget> screen;
    QWidget* row = nullptr;
};

struct InvitationScreen {
    const char* name; ///< also the screenshots'
    std::function<OpenRow(FeatureEnv&)> open;
};

/// `screen` shown at `size` once `row` finds the invitation's row.
OpenRow shown(std::unique_ptr<QWidget> screen, QSize size, const std::function<QWidget*()>& row,
    std::shared_ptr<void> beside = nullptr)
{
    screen->resize(size);
    screen->show();
    EXPECT_TRUE(test::waitUntil([&row] { return row() != nullptr; }));
    OpenRow open { std::move(beside), std::move(screen), row() };
    return open;
}

/// The user's notifications, as the service sends them: one, so that the
/// invitations stand above a list rather than the empty screen.
struct ServedNotifications {
    APINotificationsService service { APIClient::shared() };
    NotificationsStore store { service, nullptr };
};

const InvitationScreen kScreens[] {
    { "notifications",
        [](FeatureEnv& env) {
            env.service.routes["GET /notifications/count"] = json(200, R"({"count":1})");
            env.service.routes["GET /notifications/paged"] = json(200,
                R"([{"id":"n1","groupId":"g1","actorUserId":"u2","action":200,"isDismissed":false,)"
                R"("createdOn":"2026-11-19T08:30:00Z","payload":"{\"actorName\":\"Ben\",\"tagName\":\"Food\"}"}])");
            auto served = std::make_shared<ServedNotifications>();
            ShellEnvironment shell = env.env();
            shell.notifications = &served->store;
            auto view = std::make_unique<NotificationsView>(shell);
            const NotificationsView* screen = view.get();
            const NotificationsStore* store = &served->store;
            return shown(
                std::move(view), QSize(720, 420),
                [screen, store] {
                    return !store->isLoading() && !screen->showsPlaceholder()
                        ? screen->invitationRowOf(QStringLiteral("p1"))
                        : nullptr;
                },
                std::move(served));
        } },
    { "group",
        [](FeatureEnv& env) {
            auto view = std::make_unique<GroupsView>(env.env());
            const GroupsView* screen = view.get();
            return shown(
                std::move(view), QSize(720, 620), [screen] { return screen->incomingRow(QStringLiteral("p1")); });
        } },
    { "first-run",
        [](FeatureEnv& env) {
            auto model = std::make_shared<SetupModel>(env.session(), APIClient::shared());
            test::awaitVoid(model->start());
            auto section = std::make_unique<InvitationsSection>(model.get());
            const InvitationsSection* screen = section.get();
            const QSize size(520, section->sizeHint().height() + 40);
            return shown(
                std::move(section), size,
                [screen]() -> QWidget* {
                    return screen->joinButtons().size() == 1 ? screen->joinButtons().first()->parentWidget() : nullptr;
                },
                model);
        } },
};

/// The service's answer: one pending invitation, to a group named `name`.
void inviteTo(FeatureEnv& env, const QString& name)
{
    const nlohmann::json invitation = { { "id", "p1" }, { "groupId", "g9" }, { "groupName", name.toStdString() },
        { "role", "contributor" }, { "status", "pending" }, { "inviteeEmail", "ada@example.com" },
        { "invitedByUser", { { "id", "u7" }, { "name", "Ben" }, { "email", "ben@example.com" } } } };
    env.service.routes["GET /invitations/pending"]
        = json(200, QByteArray::fromStdString(nlohmann::json::array({ invitation }).dump()));
    test::awaitVoid(env.session().reloadGroups());
    test::awaitVoid(env.session().loadGroupContext());
}

/// The label on `row` that holds `text`, if any.
const TokenLabel* labelHolding(const QWidget& row, const QString& text)
{
    for (const TokenLabel* label : row.findChildren<TokenLabel*>()) {
        if (label->text() == text)
            return label;
    }
    return nullptr;
}

} // namespace

TEST(InvitationRows, TheGroupsNameShowsAsTypedItsLineBreakKeptOnEveryScreen)
{
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    for (const InvitationScreen& screen : kScreens) {
        for (const NamedText& lineBreak : kLineBreaks) {
            SCOPED_TRACE(std::string(screen.name) + ", " + lineBreak.what);
            const QString name = QStringLiteral("Summer") + lineBreak.text + QStringLiteral("trip");
            FeatureEnv env;
            inviteTo(env, name);
            const OpenRow open = screen.open(env);
            ASSERT_NE(open.row, nullptr);
            const TokenLabel* label = labelHolding(*open.row, name);
            ASSERT_NE(label, nullptr) << "no label holds the name as typed";
            // Laid out as a plain label lays the typed text: not put on one line.
            TokenLabel typed(name, Theme::label(), label->font());
            typed.setTextFormat(Qt::PlainText);
            EXPECT_EQ(label->sizeHint(), typed.sizeHint());
        }
        // The row of a name on two lines, light and dark.
        FeatureEnv env;
        inviteTo(env, QStringLiteral("Summer\ntrip"));
        for (const Appearance appearance : kLightAndDark) {
            const QString suffix = Screenshots::use(appearance);
            const OpenRow open = screen.open(env);
            ASSERT_NE(open.row, nullptr);
            const TokenLabel* label = labelHolding(*open.row, QStringLiteral("Summer\ntrip"));
            ASSERT_NE(label, nullptr);
            EXPECT_GE(label->height(), 2 * QFontMetrics(label->font()).lineSpacing()) << "on two lines";
            Screenshots::settle();
            EXPECT_TRUE(open.screen->grab().toImage().save(shots.dir().filePath(
                QStringLiteral("invitation-row-%1-%2.png").arg(QString::fromLatin1(screen.name), suffix))));
        }
    }
    Screenshots::use(Appearance::Light);
}
