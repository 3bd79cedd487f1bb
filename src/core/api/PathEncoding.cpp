#include "core/api/PathEncoding.h"

#include "core/api/APIError.h"

#include <QUrl>

namespace pennafor::PathEncoding {

QString queryValue(const QString& text)
{
    // The unreserved characters are never encoded; these are the other marks
    // a query value may keep.
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!$'()*,;:/@")));
}

QString pathSegment(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!$'()*,;:@")));
}

QString id(const QString& id)
{
    if (id.isEmpty())
        throw APIError(
            0, QStringLiteral("badURL"), QStringLiteral("Could not build a request URL: an identifier is empty."));
    // The URL parser resolves dot segments, so "." or ".." would name
    // another resource ("/groups/g1/limits/.." is "/groups/g1").
    if (id == QLatin1String(".") || id == QLatin1String(".."))
        throw APIError(0, QStringLiteral("badURL"),
            QStringLiteral("Could not build a request URL: an identifier is a dot segment."));
    return pathSegment(id);
}

} // namespace pennafor::PathEncoding
