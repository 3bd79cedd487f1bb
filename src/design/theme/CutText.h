#pragma once

#include <QFont>
#include <QString>

namespace pennafor::CutText {

/// The user-perceived characters a text cut with "…" keeps at least, so that
/// it is still told from its neighbours ("Restaura…", not "Re…").
constexpr int kKeptCharacters = 6;

/// The least room `text` takes on one line in `font`: its first characters
/// followed by "…", or the whole text where that is no wider. A layout that
/// gives less makes the text's column give way rather than cut it further.
int leastWidth(const QString& text, const QFont& font);

} // namespace pennafor::CutText
