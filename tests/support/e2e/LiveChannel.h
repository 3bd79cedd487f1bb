#pragma once

// The app's live channel to the stand-in, as the member `api` is signed in for.

#include "core/api/APIClient.h"
#include "core/realtime/RealtimeDispatcher.h"
#include "core/realtime/SignalRSocket.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace pennafor::e2e {

/// The hub socket and the dispatcher it hands each message to, which fetches
/// a changed event through `api`. Not started: `socket.start()`.
struct LiveChannel {
    LiveChannel(const QUrl& origin, APIClient& api)
        : socket(SignalRSocket::Credentials { origin, [&api] { return api.currentAccessToken(); },
                     [&api] { return api.refreshedAccessToken(); },
                     [&api](std::optional<QString> id) { api.setSignalrConnectionID(std::move(id)); } },
            &dispatcher)
    {
        dispatcher.setEventFetcher([&api](QString id) { return api.event(std::move(id)); });
    }

    RealtimeDispatcher dispatcher; ///< made first: the socket hands it messages
    SignalRSocket socket;
};

} // namespace pennafor::e2e
