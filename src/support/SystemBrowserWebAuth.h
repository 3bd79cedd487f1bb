#pragma once

#include "core/auth/WebAuthSession.h"

namespace pennafor {

/// The sign-in page in the user's web browser. The redirect to the
/// "pennafor2" scheme starts a second app instance, which hands the address to
/// this one (`SingleInstance`); `deliver` passes it on.
class SystemBrowserWebAuth : public WebAuthSession {
    Q_OBJECT
public:
    using WebAuthSession::WebAuthSession;

    bool open(const QUrl& url) override;

public Q_SLOTS:
    void deliver(const QUrl& callback);
};

} // namespace pennafor
