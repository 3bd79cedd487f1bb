/*
 * Opens the sign-in page through the desktop's URL handler and re-emits delivered addresses as
 * `callbackReceived`.
 */
#include "support/SystemBrowserWebAuth.h"

#include <QDesktopServices>

namespace pennafor {

bool SystemBrowserWebAuth::open(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

void SystemBrowserWebAuth::deliver(const QUrl& callback)
{
    Q_EMIT callbackReceived(callback);
}

} // namespace pennafor
