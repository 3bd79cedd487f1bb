#pragma once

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

/// The number of user-perceived characters (extended grapheme clusters).
qsizetype characterCount(const QString& text);

/// The first user-perceived character of `text`, whole: a letter with its
/// marks, a flag, an emoji with its skin tone. Empty for empty text.
QString firstCharacter(const QString& text);

/// `text` cut after its first `count` user-perceived characters, never inside
/// one (half a surrogate pair, a letter without its mark); `text` itself when
/// it holds no more. Counts only a text longer than `count` UTF-16 units.
QString firstCharacters(const QString& text, qsizetype count);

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
/// paragraph break shows as a line separator. Empty text stays empty, so a
/// sentence can still be trimmed where it is.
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
