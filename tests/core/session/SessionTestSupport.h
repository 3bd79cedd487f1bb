#pragma once

// What the session tests share: canned replies, a browser that never opens,
// and a wait that lets the event loop run until a condition holds.

#include "core/api/LoopbackServer.h"
#include "core/auth/WebAuthSession.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <functional>

namespace pennafor::testing {

inline CannedReply reply(int status, const QByteArray& body)
{
    CannedReply r;
    r.status = status;
    r.body = body;
    return r;
}

/// A browser that never shows anything: these tests don't sign in.
class NoBrowser : public WebAuthSession {
public:
    bool open(const QUrl&) override { return false; }
};

inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 5000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

} // namespace pennafor::testing
