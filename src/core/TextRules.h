#pragma once

#include "core/CharacterBreaks.h"

#include <QString>
#include <QStringView>

namespace pennafor::TextRules {

/// Blanks and tabs: the tab and every space separator (general category Zs),
/// so the no-break and thin spaces count but line breaks do not.
bool isHorizontalSpace(char32_t codePoint);

/// `text` without horizontal white space at either end; line breaks stay.
/// What the app means wherever a typed name, query or subject is trimmed of
/// "spaces and tabs".
QString trimHorizontal(const QString& text);
QStringView trimHorizontal(QStringView text);

/// The longest character, in UTF-16 units, that a bound of characters counts
/// as one. Real characters stay within it (the longest, a kiss of two people
/// with skin tones, takes 15); a letter with any number of marks does not.
inline constexpr qsizetype kLongestCharacterUnits = 16;

/// The user-perceived characters (extended grapheme clusters) of `text`, each
/// a view into it, for a range-based for: cut as the service cuts them.
Characters characters(QStringView text);

/// The number of user-perceived characters: what a minimum counts, and what
/// a member reads.
qsizetype characterCount(QStringView text);

/// What `character` counts against a maximum number of characters: one, or,
/// for a character longer than kLongestCharacterUnits UTF-16 units, one for
/// each such length begun, so that a bound of characters bounds a size too.
qsizetype characterWeight(QStringView character);

/// Whether `text` holds at most `max` characters, each counted by its weight.
bool withinCharacters(QStringView text, qsizetype max);

/// Whether a character ends at `position` of `text` (or it is its start or end).
bool isCharacterBoundary(QStringView text, qsizetype position);

/// The first user-perceived character of `text`, whole: a letter with its
/// marks, a flag, an emoji with its skin tone. Empty for empty text.
QString firstCharacter(const QString& text);

/// `text` cut after as many of its first characters as `max` holds, each
/// counted by its weight, never inside one (half a surrogate pair, a letter
/// without its mark): a character that does not fit whole is left out. `text`
/// itself when it is within `max`.
QString firstCharacters(const QString& text, qsizetype max);

/// `text` as the app shows it: each character kept to its first
/// kLongestCharacterUnits UTF-16 units, cut between code points, so that no
/// label or painter is handed a character of thousands of marks (laying one
/// out takes seconds). `text` itself when none is longer.
QString shownCharacters(const QString& text);

/// A name's initial as an avatar shows it: its first character, kept to its
/// first kLongestCharacterUnits UTF-16 units, upper-cased as it comes (some
/// letters give two). Empty for an empty name.
QString initial(const QString& name);

/// `text` with its first character in capitals when that character is a
/// lowercase letter that has an uppercase form, a letter above U+FFFF and a
/// letter with its marks included; otherwise `text` as it is.
QString withCapitalFirst(const QString& text);

/// Plain text order: the code points of the canonically composed texts, case
/// by case, with no locale rules. Less than, equal to or greater than zero.
int compareCodePoints(const QString& left, const QString& right);

/// A member's text as the app inserts it into a sentence of its own: wrapped
/// in first-strong isolates (U+2068 … U+2069), so that its own letters and
/// direction marks, closed or not, cannot reorder the app's words around it.
/// The wrapper stays whole: isolates the text leaves open close inside it, a
/// closing mark of the text's own that would end it early is left out, and a
/// paragraph break shows as a line separator. Each character is kept to its
/// first units, as shownCharacters() keeps it: a sentence is only shown.
/// Empty text stays empty, so a sentence can still be trimmed where it is.
QString isolated(const QString& text);

/// `line`, cut from `text` at `start` to be drawn as a line of its own (and
/// perhaps elided): the isolates open at `start` open again at its beginning
/// and those it leaves open close at its end, as Qt's elision keeps them.
QString lineOf(const QString& text, qsizetype start, const QString& line);

/// `text` for a place that shows it on one line or a few: every line break
/// (line feed, carriage return, the vertical tab, form feed, next line, and
/// the line and paragraph separators) shown as a space, a CR LF pair as one.
QString onOneLine(const QString& text);

} // namespace pennafor::TextRules
