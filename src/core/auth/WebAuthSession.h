#pragma once

#include <QObject>
#include <QUrl>

namespace pennafor {

/// Where the identity provider's sign-in page is shown. The app opens it in
/// the system browser and receives the redirect on the "pennafor2" URL scheme;
/// tests drive the page over HTTP instead.
class WebAuthSession : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    /// Shows the sign-in page at `url`. False when it could not be shown.
    virtual bool open(const QUrl& url) = 0;

Q_SIGNALS:
    /// A navigation to the callback scheme arrived. It may belong to no
    /// sign-in at all: the receiver checks it.
    void callbackReceived(const QUrl& url);
};

} // namespace pennafor
