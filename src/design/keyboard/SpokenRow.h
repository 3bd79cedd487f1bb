#pragma once

#include <QStringList>

namespace pennafor {

/// What a screen reader is given of a text the app draws: the same words
/// without the directional isolates (U+2066 … U+2069) that keep a member's
/// text from reordering the app's words on screen. A reader has no use for
/// them, and one that spells out what it cannot say reads them as noise.
inline QString spokenText(const QString& shown)
{
    QString spoken = shown;
    spoken.removeIf([](QChar c) { return c.unicode() >= 0x2066 && c.unicode() <= 0x2069; });
    return spoken;
}

/// What a screen reader reads of a row that shows several texts: the texts in
/// reading order, empty ones left out, a comma's pause between them.
inline QString spokenRow(const QStringList& shown)
{
    QStringList parts;
    for (const QString& text : shown) {
        const QString spoken = spokenText(text).trimmed();
        if (!spoken.isEmpty())
            parts.append(spoken);
    }
    return parts.join(QStringLiteral(", "));
}

} // namespace pennafor
