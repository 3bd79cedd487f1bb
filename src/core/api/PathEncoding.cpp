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
    return pathSegment(id);
}

} // namespace pennafor::PathEncoding
