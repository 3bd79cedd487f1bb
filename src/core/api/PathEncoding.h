#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace pennafor {

/// How ids, days and free text go into request paths and queries. Everything
/// a caller passes is percent-encoded, so no value can add a path segment, a
/// query item or a fragment; a UUID or a yyyy-MM-dd day comes out unchanged.
namespace PathEncoding {

/// Free text as a query value: every character but ASCII letters, digits and
/// - . _ ~ ! $ ' ( ) * , ; : / @ becomes %XX escapes of its UTF-8 bytes, so
/// "Tea & cake" becomes "Tea%20%26%20cake".
QString queryValue(const QString& text);

/// Text as one path segment: as a query value, and "/" is escaped too.
QString pathSegment(const QString& text);

/// An id as one path segment. An empty id fails before anything is sent
/// (APIError status 0, code "badURL").
QString id(const QString& id);

} // namespace PathEncoding
} // namespace pennafor
