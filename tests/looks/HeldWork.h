#pragma once

// Work a pressed button starts that the looks tests hold open (the first-run
// set-up of a user without a group, whose group request waits for the test),
// and the window and keyboard such a press starts from.

#include "core/session/Session.h"
#include "support/AwaitTask.h"
#include "support/FeatureEnv.h"

#include <QApplication>
#include <QWidget>

#include <functional>
#include <memory>

namespace pennafor::testing {

/// The session's user has no group yet; the service holds the first group's
/// request until `hold` is released, then makes the group (and answers the
/// rest of the first run) or refuses it.
inline void holdTheFirstGroup(FeatureEnv& env, const std::shared_ptr<ReplyHold>& hold, bool made)
{
    auto& routes = env.service.routes;
    routes["GET /groups/my"] = json(200, "[]");
    test::awaitVoid(env.session().reloadGroups());
    CannedReply group = made ? json(200, R"({"id":"g9","name":"My budget","createdOn":"2026-11-20T09:00:00Z"})")
                             : json(400, R"({"message":"Not now."})");
    group.hold = hold;
    routes["POST /groups"] = group;
    routes["POST /groups/g9/transactionAccounts"] = json(200, R"("a9")");
    routes["POST /groups/g9/tags"] = json(200, R"("t9")");
    routes["POST /users/me/initial-setup/currency"] = json(204, "");
    routes["POST /users/me/initial-setup/tags-complete"] = json(204, "");
    for (const char* part : { "transactionAccounts", "tags", "users" })
        routes[QByteArray("GET /groups/g9/") + part] = json(200, "[]");
}

/// Lets the held group request go; a made group is listed from then on.
inline void releaseTheFirstGroup(FeatureEnv& env, ReplyHold& hold, bool made)
{
    if (made)
        env.service.routes["GET /groups/my"]
            = json(200, R"([{"id":"g9","name":"My budget","createdOn":"2026-11-20T09:00:00Z"}])");
    hold.release();
}

/// Shows `window` in front; false when it never became the active window.
inline bool bringToFront(QWidget* window)
{
    window->show();
    window->activateWindow();
    return test::waitUntil([window] { return QApplication::activeWindow() == window; });
}

/// Gives the keyboard, as Tab does, to the control `control` names once it
/// stands enabled (a bar drawn anew meanwhile has a new one); null when it
/// never took it.
template <typename Control>
Control* keyboardOn(const std::function<Control*()>& control)
{
    Control* found = nullptr;
    const bool taken = test::waitUntil([&] {
        found = control();
        if (found && found->isEnabled() && !found->hasFocus())
            found->setFocus(Qt::TabFocusReason);
        return found && found->hasFocus();
    });
    return taken ? found : nullptr;
}

} // namespace pennafor::testing
