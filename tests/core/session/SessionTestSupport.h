#pragma once

// What the session tests share: canned replies and a browser that never opens.

#include "core/api/LoopbackServer.h"
#include "core/auth/WebAuthSession.h"
#include "support/AwaitTask.h"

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

using test::waitUntil;

} // namespace pennafor::testing
