#pragma once

#include "core/realtime/DomainBroadcast.h"

#include <QObject>

namespace pennafor {

/// The app-wide notices: every part of the app connects to the one instance.
/// Emitted on the GUI thread only, so receivers run one notice at a time in
/// posting order.
class AppNotices : public QObject {
    Q_OBJECT
public:
    static AppNotices& instance();

    void postDomain(const DomainBroadcast& broadcast) { Q_EMIT domain(broadcast); }
    void postSessionExpired() { Q_EMIT sessionExpired(); }
    void postSocketState(bool connected) { Q_EMIT socketState(connected); }

Q_SIGNALS:
    /// Something in the shared ledger changed, or screens must reload.
    void domain(const pennafor::DomainBroadcast& broadcast);
    /// A token refresh failed for good; the keychain has been cleared.
    void sessionExpired();
    /// The live channel connected or dropped.
    void socketState(bool connected);

private:
    AppNotices() = default;
};

} // namespace pennafor
