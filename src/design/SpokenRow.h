#pragma once

#include <QStringList>

namespace pennafor {

/// What a screen reader reads of a row that shows several texts: the texts in
/// reading order, empty ones left out, a comma's pause between them.
inline QString spokenRow(const QStringList& shown)
{
    QStringList parts;
    for (const QString& text : shown) {
        if (!text.trimmed().isEmpty())
            parts.append(text.trimmed());
    }
    return parts.join(QStringLiteral(", "));
}

} // namespace pennafor
