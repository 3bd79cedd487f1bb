#pragma once

// A stand-in for the browser that shows the sign-in page: it records each
// page it is asked to open, and opens it unless told it cannot.

#include "core/auth/WebAuthSession.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

namespace pennafor::testing {

class FakeWebAuth : public WebAuthSession {
public:
    bool open(const QUrl& url) override
    {
        opened.append(url);
        return canOpen;
    }
    /// The state the last opened page carries, which the sign-in expects back;
    /// empty while no page was opened.
    QString sentState() const
    {
        return opened.isEmpty() ? QString() : QUrlQuery(opened.last()).queryItemValue(QStringLiteral("state"));
    }

    QList<QUrl> opened;
    bool canOpen = true;
};

} // namespace pennafor::testing
