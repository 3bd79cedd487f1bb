#include "core/AmountExpression.h"

#include "core/DecimalText.h"
#include "core/TextRules.h"

#include <QList>

#include <unicode/uchar.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace pennafor::AmountExpression {

namespace {

/// Stands for a character made of several code points (a base with combining
/// marks): it equals no operator or digit.
constexpr char32_t composite = 0xFFFFFFFF;

/// Deeper nesting than this is refused rather than risking the stack.
constexpr int maxNesting = 200;

struct Normalized {
    QString text;
    std::vector<char32_t> chars; ///< one entry per character
};

char32_t replacement(char32_t c)
{
    switch (c) {
    case U'\u00D7':
    case U'x':
    case U'X':
    case U'*':
        return U'*';
    case U'\u00F7':
    case U'/':
        return U'/';
    case U'\u2212':
    case U'\u2013':
    case U'\u2014':
    case U'-':
        return U'-';
    case U',':
        return U'.';
    default:
        return c;
    }
}

Normalized normalizeChars(const QString& input)
{
    Normalized out;
    out.text.reserve(input.size());
    out.chars.reserve(std::size_t(input.size()));
    for (const QStringView cluster : TextRules::characters(input)) {
        const char32_t first = cluster.size() > 1 && cluster[0].isHighSurrogate() && cluster[1].isLowSurrogate()
            ? QChar::surrogateToUcs4(cluster[0], cluster[1])
            : cluster[0].unicode();
        if (u_isUWhiteSpace(UChar32(first)))
            continue;
        const qsizetype firstLength = QChar::requiresSurrogates(first) ? 2 : 1;
        char32_t c = first;
        if (cluster.size() > firstLength) {
            // Several code points: compare the canonical composition as a whole.
            const auto composed = cluster.toString().normalized(QString::NormalizationForm_C).toUcs4();
            c = composed.size() == 1 ? composed.front() : composite;
        }
        const char32_t mapped = c == composite ? composite : replacement(c);
        if (mapped != c)
            out.text += QChar(mapped);
        else
            out.text += cluster;
        out.chars.push_back(mapped);
    }
    return out;
}

bool hasOperatorIn(const std::vector<char32_t>& chars)
{
    if (chars.empty())
        return false;
    if (chars.front() == U'*' || chars.front() == U'/')
        return true;
    for (std::size_t i = 1; i < chars.size(); ++i) {
        const char32_t c = chars[i];
        if (c == U'+' || c == U'-' || c == U'*' || c == U'/')
            return true;
    }
    return false;
}

bool isAsciiDigit(char32_t c)
{
    return c >= U'0' && c <= U'9';
}

/// Recursive-descent evaluation over the normalised characters.
class Parser {
public:
    explicit Parser(const std::vector<char32_t>& chars)
        : m_chars(chars)
    { }

    std::optional<double> run()
    {
        if (m_chars.empty())
            return std::nullopt;
        const auto value = sum();
        if (!value || m_pos != m_chars.size() || !std::isfinite(*value))
            return std::nullopt;
        return value;
    }

private:
    bool at(char32_t c) const { return m_pos < m_chars.size() && m_chars[m_pos] == c; }

    std::optional<double> sum()
    {
        auto value = product();
        while (value && (at(U'+') || at(U'-'))) {
            const bool add = at(U'+');
            ++m_pos;
            const auto rhs = product();
            if (!rhs)
                return std::nullopt;
            *value = add ? *value + *rhs : *value - *rhs;
        }
        return value;
    }

    std::optional<double> product()
    {
        auto value = unary();
        while (value && (at(U'*') || at(U'/'))) {
            const bool multiply = at(U'*');
            ++m_pos;
            const auto rhs = unary();
            if (!rhs)
                return std::nullopt;
            if (!multiply && *rhs == 0)
                return std::nullopt; // division by zero (either sign)
            *value = multiply ? *value * *rhs : *value / *rhs;
        }
        return value;
    }

    std::optional<double> unary()
    {
        // A run of signs, taken without recursion so a long run cannot
        // exhaust the stack.
        bool negate = false;
        while (at(U'-') || at(U'+')) {
            negate ^= at(U'-');
            ++m_pos;
        }
        auto value = primary();
        if (value && negate)
            *value = -*value;
        return value;
    }

    std::optional<double> primary()
    {
        if (at(U'(')) {
            if (++m_depth > maxNesting)
                return std::nullopt;
            ++m_pos;
            const auto value = sum();
            if (!value || !at(U')'))
                return std::nullopt;
            ++m_pos;
            --m_depth;
            return value;
        }
        std::string literal;
        while (m_pos < m_chars.size() && isAsciiDigit(m_chars[m_pos]))
            literal.push_back(char(m_chars[m_pos++]));
        if (at(U'.')) {
            literal.push_back('.');
            ++m_pos;
            while (m_pos < m_chars.size() && isAsciiDigit(m_chars[m_pos]))
                literal.push_back(char(m_chars[m_pos++]));
        }
        return DecimalText::parsePlain(literal, false);
    }

    const std::vector<char32_t>& m_chars;
    std::size_t m_pos = 0;
    int m_depth = 0;
};

/// The normalised text as a whole as a C-locale number: a sign, a decimal and
/// an exponent ("1e5"). Only this path has an exponent; expression literals
/// have none.
std::optional<double> plainNumber(const Normalized& n)
{
    std::string ascii;
    ascii.reserve(n.chars.size());
    for (char32_t c : n.chars) {
        if (c > 0x7F)
            return std::nullopt;
        ascii.push_back(char(c));
    }
    return DecimalText::parseWithExponent(ascii);
}

bool withinRange(double x)
{
    return x > 0 && x < upperBound;
}

} // namespace

QString normalize(const QString& text)
{
    return normalizeChars(text).text;
}

bool hasOperator(const QString& text)
{
    return hasOperatorIn(normalizeChars(text).chars);
}

std::optional<double> evaluate(const QString& text)
{
    return Parser(normalizeChars(text).chars).run();
}

double round(double value, int digits)
{
    return DecimalText::round(value, digits, DecimalText::Tie::awayFromZero);
}

QString format(double value, int digits)
{
    // Beyond 1100 digits a double's exact expansion only gains zeros, which
    // are removed below anyway.
    const int d = std::clamp(digits, 0, 1100);
    const double rounded = round(value, d);
    // Like "%.<d>f", but independent of the process's C locale.
    std::string printed(std::size_t(d) + 400, '\0');
    const auto result
        = std::to_chars(printed.data(), printed.data() + printed.size(), rounded, std::chars_format::fixed, d);
    printed.resize(std::size_t(result.ptr - printed.data()));
    if (printed.find('.') != std::string::npos) {
        while (printed.back() == '0')
            printed.pop_back();
        if (printed.back() == '.')
            printed.pop_back();
    }
    return QString::fromLatin1(printed);
}

Reading read(const QString& text, int decimalDigits)
{
    const Normalized n = normalizeChars(text);
    Reading reading;
    reading.hasOperator = hasOperatorIn(n.chars);
    if (reading.hasOperator) {
        const auto x = Parser(n.chars).run();
        if (x && withinRange(*x)) {
            reading.value = round(*x, decimalDigits);
            reading.text = format(*x, decimalDigits);
        }
    } else {
        // A plain number comes back as typed, sign included and unrounded:
        // the editor refuses zero and takes the magnitude, its sign coming
        // from the spending or income choice.
        reading.value = plainNumber(n);
    }
    return reading;
}

bool withinBound(double value)
{
    return std::isfinite(value) && std::abs(value) < upperBound;
}

} // namespace pennafor::AmountExpression
