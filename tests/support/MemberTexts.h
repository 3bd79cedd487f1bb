#pragma once

// Member texts that would turn the app's sentence around them or break a
// one-line row, and expectations of sentences that insert member texts.

#include "core/TextRules.h"

#include <QRegularExpression>
#include <QString>

#include <array>

namespace pennafor::testing {

/// A text and what it is, for a table of cases.
struct NamedText {
    const char* what;
    QString text;
};

/// Unclosed right-to-left and left-to-right overrides and a right-to-left
/// embedding, a closed override, and plain Hebrew, which draws the digits
/// after it on its side. (In a left-to-right sentence an unclosed
/// left-to-right override or a closed one leaves the words after it in place
/// even without an isolate; the others turn them around.)
inline const std::array<NamedText, 5> kDirectionalTexts { {
    { "unclosed RLO", QStringLiteral("\u202Eunterminated override 123") },
    { "unclosed LRO", QStringLiteral("\u202D\u05E9\u05DC\u05D5\u05DD 123") },
    { "unclosed RLE", QStringLiteral("\u202B\u05E9\u05DC\u05D5\u05DD 123") },
    { "closed override", QStringLiteral("\u202Eclosed\u202C override") },
    { "plain Hebrew", QStringLiteral("\u05E9\u05DC\u05D5\u05DD") },
} };

/// Every kind of line break a member's text may hold.
inline const std::array<NamedText, 5> kLineBreaks { {
    { "line feed", QStringLiteral("\n") },
    { "carriage return", QStringLiteral("\r") },
    { "CR LF", QStringLiteral("\r\n") },
    { "line separator", QStringLiteral("\u2028") },
    { "paragraph separator", QStringLiteral("\u2029") },
} };

/// `pattern` with every "{{text}}" replaced by the text as the app inserts it
/// into a sentence (TextRules::isolated), for expectations of sentences.
inline QString isolating(const QString& pattern)
{
    static const QRegularExpression marked(
        QStringLiteral(R"(\{\{(.*?)\}\})"), QRegularExpression::DotMatchesEverythingOption);
    QString out;
    qsizetype from = 0;
    for (auto it = marked.globalMatch(pattern); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += pattern.mid(from, m.capturedStart() - from) + TextRules::isolated(m.captured(1));
        from = m.capturedEnd();
    }
    return out + pattern.mid(from);
}

} // namespace pennafor::testing
