/*
 * Builds the log line pattern around the bundle identifier and gives it to Qt for messages logged
 * after install().
 */
#include "core/AppLog.h"

#include "core/api/Config.h"

#include <QtGlobal>

namespace pennafor::AppLog {

QString messagePattern()
{
    return QStringLiteral("%{time yyyy-MM-ddThh:mm:ss.zzz} ") + Config::bundleIdentifier()
        + QStringLiteral(" [%{category}] %{type}: %{message}");
}

void install()
{
    qSetMessagePattern(messagePattern());
}

} // namespace pennafor::AppLog
