#include "core/TextRules.h"

#include <QList>
#include <QStringView>

#include <algorithm>

namespace pennafor::TextRules {

bool isHorizontalSpace(char32_t codePoint)
{
    return codePoint == U'\t' || QChar::category(codePoint) == QChar::Separator_Space;
}

QStringView trimHorizontal(QStringView text)
{
    // Every space separator lies in the Basic Multilingual Plane, and half a
    // surrogate pair is none, so the UTF-16 units can be tested one by one.
    const auto blank = [](QChar c) { return isHorizontalSpace(c.unicode()); };
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && blank(text[first]))
        ++first;
    while (last > first && blank(text[last - 1]))
        --last;
    return text.sliced(first, last - first);
}

QString trimHorizontal(const QString& text)
{
    const QStringView trimmed = trimHorizontal(QStringView(text));
    return trimmed.size() == text.size() ? text : trimmed.toString();
}

Characters characters(QStringView text)
{
    return Characters(text);
}

qsizetype characterCount(QStringView text)
{
    qsizetype count = 0;
    for (CharacterBreaks breaks(text); breaks.next() != -1;)
        ++count;
    return count;
}

qsizetype characterWeight(QStringView character)
{
    return std::max<qsizetype>(1, (character.size() + kLongestCharacterUnits - 1) / kLongestCharacterUnits);
}

namespace {

/// Where `text`'s first characters end that `max` holds, each counted by its
/// weight; -1 when the whole text fits.
qsizetype endWithin(QStringView text, qsizetype max)
{
    // A character weighs no more than its UTF-16 units: a text no longer than
    // `max` units holds no more.
    if (text.size() <= max)
        return -1;
    qsizetype weight = 0;
    for (const QStringView character : characters(text)) {
        weight += characterWeight(character);
        if (weight > max)
            return character.data() - text.data();
    }
    return -1;
}

} // namespace

bool withinCharacters(QStringView text, qsizetype max)
{
    return endWithin(text, max) == -1;
}

bool isCharacterBoundary(QStringView text, qsizetype position)
{
    if (position <= 0 || position >= text.size())
        return position == 0 || position == text.size();
    CharacterBreaks breaks(text);
    qsizetype end = 0;
    while (end < position)
        end = breaks.next();
    return end == position;
}

QString firstCharacter(const QString& text)
{
    const qsizetype end = CharacterBreaks(text).next();
    return end > 0 ? text.left(end) : QString();
}

QString firstCharacters(const QString& text, qsizetype max)
{
    const qsizetype end = endWithin(text, max);
    return end == -1 ? text : text.left(end);
}

QString shownCharacters(const QString& text)
{
    if (text.size() <= kLongestCharacterUnits)
        return text;
    QString shown;
    qsizetype copied = 0; // what of `text` is in `shown`, once one character is cut
    for (const QStringView character : characters(text)) {
        if (character.size() <= kLongestCharacterUnits)
            continue;
        const qsizetype start = character.data() - text.constData();
        qsizetype kept = kLongestCharacterUnits;
        if (character[kept - 1].isHighSurrogate() && character[kept].isLowSurrogate())
            --kept;
        if (shown.isNull())
            shown.reserve(text.size());
        shown.append(QStringView(text).sliced(copied, start + kept - copied));
        copied = start + character.size();
    }
    if (shown.isNull())
        return text;
    shown.append(QStringView(text).sliced(copied));
    return shown;
}

QString initial(const QString& name)
{
    return shownCharacters(firstCharacter(name)).toUpper();
}

QString withCapitalFirst(const QString& text)
{
    if (text.isEmpty())
        return text;
    const QChar lead = text.front();
    const char32_t first = lead.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate()
        ? QChar::surrogateToUcs4(lead, text.at(1))
        : lead.unicode();
    if (!QChar::isLower(first))
        return text;
    const QString character = firstCharacter(text);
    const QString capital = character.toUpper();
    // A lowercase letter without an uppercase form (the kra) stays.
    if (capital == character)
        return text;
    return capital + QStringView(text).sliced(character.size());
}

int compareCodePoints(const QString& left, const QString& right)
{
    // UTF-16 order differs from code-point order above the surrogates, so
    // compare whole code points.
    const QList<uint> l = left.normalized(QString::NormalizationForm_C).toUcs4();
    const QList<uint> r = right.normalized(QString::NormalizationForm_C).toUcs4();
    const auto [li, ri] = std::mismatch(l.begin(), l.end(), r.begin(), r.end());
    if (li == l.end())
        return ri == r.end() ? 0 : -1;
    if (ri == r.end())
        return 1;
    return *li < *ri ? -1 : 1;
}

namespace {

constexpr char16_t kFirstStrongIsolate = u'\u2068';
constexpr char16_t kPopDirectionalIsolate = u'\u2069';

bool opensIsolate(QChar c)
{
    return c.unicode() >= 0x2066 && c.unicode() <= 0x2068;
}

bool isLineBreak(char16_t c)
{
    switch (c) {
    case u'\n':
    case u'\r':
    case u'\v':
    case u'\f':
    case u'\u0085':
    case u'\u2028':
    case u'\u2029':
        return true;
    default:
        return false;
    }
}

/// How many isolates `text` leaves open at its end.
qsizetype openIsolates(QStringView text)
{
    qsizetype open = 0;
    for (const QChar c : text) {
        if (opensIsolate(c))
            ++open;
        else if (c.unicode() == kPopDirectionalIsolate && open > 0)
            --open;
    }
    return open;
}

/// The line breaks of the bidirectional class B, which end a paragraph.
bool endsParagraph(char16_t c)
{
    return c == u'\n' || c == u'\r' || c == 0x85 || c == 0x2029;
}

/// The information separators, also of class B but never drawn.
bool separatesInformation(char16_t c)
{
    return c >= 0x1c && c <= 0x1e;
}

} // namespace

QString isolated(const QString& text)
{
    if (text.isEmpty())
        return text;
    // A sentence is only ever shown.
    const QString shown = shownCharacters(text);
    QString wrapped;
    wrapped.reserve(shown.size() + 2);
    wrapped += QChar(kFirstStrongIsolate);
    qsizetype open = 0;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QChar c = shown[i];
        if (opensIsolate(c)) {
            ++open;
        } else if (c.unicode() == kPopDirectionalIsolate) {
            // A closing mark of its own would end the wrapper early.
            if (open == 0)
                continue;
            --open;
        } else if (separatesInformation(c.unicode())) {
            continue;
        } else if (endsParagraph(c.unicode())) {
            // A paragraph break ends every isolate; a line separator keeps
            // the break where one is shown and the wrapper whole.
            if (c == u'\r' && i + 1 < shown.size() && shown[i + 1] == u'\n')
                ++i;
            wrapped += QChar(QChar::LineSeparator);
            continue;
        }
        wrapped += c;
    }
    wrapped += QString(open + 1, QChar(kPopDirectionalIsolate));
    return wrapped;
}

QString lineOf(const QString& text, qsizetype start, const QString& line)
{
    const qsizetype reopened = openIsolates(QStringView(text).left(start));
    const QString opened = QString(reopened, QChar(kFirstStrongIsolate)) + line;
    return opened + QString(openIsolates(opened), QChar(kPopDirectionalIsolate));
}

QString onOneLine(const QString& text)
{
    const auto firstBreak = std::find_if(text.begin(), text.end(), [](QChar c) { return isLineBreak(c.unicode()); });
    if (firstBreak == text.end())
        return text;
    QString line;
    line.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            continue;
        line += isLineBreak(c) ? QChar(u' ') : text[i];
    }
    return line;
}

} // namespace pennafor::TextRules
