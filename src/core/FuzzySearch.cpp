#include "core/FuzzySearch.h"

#include "core/TextFolding.h"
#include "core/TextRules.h"

#include <QHash>
#include <QMutex>
#include <QVarLengthArray>

#include <algorithm>
#include <vector>

namespace pennafor::FuzzySearch {

namespace {

/// Russian letters in Latin. Letters outside the table stay as they are.
const QHash<char32_t, QString>& cyrillic()
{
    static const QHash<char32_t, QString> table {
        { U'а', u"a"_qs },
        { U'б', u"b"_qs },
        { U'в', u"v"_qs },
        { U'г', u"g"_qs },
        { U'д', u"d"_qs },
        { U'е', u"e"_qs },
        { U'ё', u"e"_qs },
        { U'ж', u"zh"_qs },
        { U'з', u"z"_qs },
        { U'и', u"i"_qs },
        { U'й', u"i"_qs },
        { U'к', u"k"_qs },
        { U'л', u"l"_qs },
        { U'м', u"m"_qs },
        { U'н', u"n"_qs },
        { U'о', u"o"_qs },
        { U'п', u"p"_qs },
        { U'р', u"r"_qs },
        { U'с', u"s"_qs },
        { U'т', u"t"_qs },
        { U'у', u"u"_qs },
        { U'ф', u"f"_qs },
        { U'х', u"h"_qs },
        { U'ц', u"ts"_qs },
        { U'ч', u"ch"_qs },
        { U'ш', u"sh"_qs },
        { U'щ', u"shch"_qs },
        { U'ъ', QString() },
        { U'ы', u"y"_qs },
        { U'ь', QString() },
        { U'э', u"e"_qs },
        { U'ю', u"yu"_qs },
        { U'я', u"ya"_qs },
    };
    return table;
}

bool isAscii(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

/// Base letters without their accents, independent of locale.
QString foldDiacritics(const QString& text)
{
    // Recompose what had no marks (Hangul syllables, for one).
    return TextFolding::decomposedWithoutMarks(text).normalized(QString::NormalizationForm_C);
}

QString transliterate(const QString& text)
{
    const bool hasCyrillic
        = std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'\u0400' && c <= u'\u04FF'; });
    if (!hasCyrillic)
        return text;
    const auto& table = cyrillic();
    QString result;
    result.reserve(text.size() + 8);
    for (QChar c : text) {
        const auto found = table.constFind(c.unicode());
        if (found != table.cend())
            result += *found;
        else
            result += c;
    }
    return result;
}

/// Spaces and tabs at both ends; line breaks stay.
QString trimQuery(const QString& query)
{
    const auto blank = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    qsizetype begin = 0;
    qsizetype end = query.size();
    while (begin < end && blank(query.at(begin)))
        ++begin;
    while (end > begin && blank(query.at(end - 1)))
        --end;
    return query.mid(begin, end - begin);
}

/// Key of a cluster of several code points. Such clusters are rare (emoji
/// sequences, spacing marks), so a shared table numbers them above the
/// code point range.
char32_t clusterKey(QStringView cluster)
{
    if (cluster.size() == 1)
        return cluster.at(0).unicode();
    if (cluster.size() == 2 && cluster.at(0).isHighSurrogate() && cluster.at(1).isLowSurrogate())
        return QChar::surrogateToUcs4(cluster.at(0), cluster.at(1));
    static QMutex mutex;
    static QHash<QString, char32_t> keys;
    QMutexLocker lock(&mutex);
    const QString text = cluster.toString();
    const auto found = keys.constFind(text);
    if (found != keys.cend())
        return *found;
    const char32_t key = 0x110000 + char32_t(keys.size());
    keys.insert(text, key);
    return key;
}

std::u32string characters(const QString& text)
{
    std::u32string chars;
    chars.reserve(text.size());
    // Below U+0300 every code unit is a character of its own, except CR LF.
    const bool simple = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x300; })
        && !text.contains(u"\r\n"_qs);
    if (simple) {
        for (QChar c : text)
            chars.push_back(c.unicode());
        return chars;
    }
    for (const QStringView character : TextRules::characters(text))
        chars.push_back(clusterKey(character));
    return chars;
}

/// The largest distance that counts as a near spelling: distance divided
/// by the query's length at most 0.4.
qsizetype typoLimit(qsizetype length)
{
    qsizetype limit = 0;
    while (double(limit + 1) / double(length) <= 0.4)
        ++limit;
    return limit;
}

/// Levenshtein distance, given up (nullopt) once every cell of a row is
/// above `limit`: row minima never decrease.
std::optional<qsizetype> distanceWithin(std::u32string_view a, std::u32string_view b, qsizetype limit)
{
    if (a.empty())
        return qsizetype(b.size()) <= limit ? std::optional<qsizetype>(b.size()) : std::nullopt;
    if (b.empty())
        return qsizetype(a.size()) <= limit ? std::optional<qsizetype>(a.size()) : std::nullopt;
    QVarLengthArray<qsizetype, 64> previous(qsizetype(b.size()) + 1);
    QVarLengthArray<qsizetype, 64> current(qsizetype(b.size()) + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        previous[j] = qsizetype(j);
    for (size_t i = 0; i < a.size(); ++i) {
        current[0] = qsizetype(i + 1);
        qsizetype rowMin = current[0];
        for (size_t j = 0; j < b.size(); ++j) {
            const qsizetype substitution = previous[j] + (a[i] == b[j] ? 0 : 1);
            current[j + 1] = std::min({ previous[j + 1] + 1, current[j] + 1, substitution });
            rowMin = std::min(rowMin, current[j + 1]);
        }
        if (rowMin > limit)
            return std::nullopt;
        std::swap(previous, current);
    }
    const qsizetype distance = previous[b.size()];
    return distance <= limit ? std::optional<qsizetype>(distance) : std::nullopt;
}

quint64 maskOf(std::u32string_view chars)
{
    quint64 mask = 0;
    for (char32_t c : chars)
        mask |= quint64(1) << (c % 64);
    return mask;
}

/// How many of the needle's characters certainly do not occur in a text
/// with this mask. Each needs an edit of its own, so it bounds the distance
/// from below; any at all rule out the exact kinds of match.
qsizetype certainlyMissing(std::u32string_view needle, quint64 textMask)
{
    qsizetype missing = 0;
    for (char32_t c : needle)
        missing += (textMask >> (c % 64) & 1) ? 0 : 1;
    return missing;
}

/// What the windowed distance needs of a query, worked out once per query.
struct Needle {
    std::u32string_view chars;
    quint64 mask;
    QVarLengthArray<char32_t, 32> distinct;
    QVarLengthArray<qsizetype, 32> wanted; ///< how often each distinct character occurs

    explicit Needle(std::u32string_view text)
        : chars(text)
        , mask(maskOf(text))
    {
        for (char32_t c : text) {
            const auto at = std::find(distinct.cbegin(), distinct.cend(), c);
            if (at == distinct.cend()) {
                distinct.append(c);
                wanted.append(1);
            } else {
                ++wanted[at - distinct.cbegin()];
            }
        }
    }

    qsizetype slot(char32_t c) const
    {
        // Most haystack characters are not in the needle: the mask rejects them.
        if (!(mask >> (c % 64) & 1))
            return -1;
        const auto at = std::find(distinct.cbegin(), distinct.cend(), c);
        return at == distinct.cend() ? -1 : qsizetype(at - distinct.cbegin());
    }
};

std::optional<qsizetype> windowDistance(const Needle& needle, std::u32string_view haystack, qsizetype limit)
{
    const size_t n = needle.chars.size();
    if (haystack.empty() || haystack.size() < n)
        return distanceWithin(needle.chars, haystack, limit);

    // A window sharing only s characters with the needle (as multisets) is at
    // least n - s edits away; such windows are skipped without measuring.
    // The shared count is kept up to date as the window slides.
    QVarLengthArray<qsizetype, 32> inWindow(needle.distinct.size(), 0);
    qsizetype shared = 0;
    const auto enter = [&](char32_t c) {
        if (const qsizetype k = needle.slot(c); k >= 0 && inWindow[k]++ < needle.wanted[k])
            ++shared;
    };
    const auto leave = [&](char32_t c) {
        if (const qsizetype k = needle.slot(c); k >= 0 && --inWindow[k] < needle.wanted[k])
            --shared;
    };
    for (size_t i = 0; i < n; ++i)
        enter(haystack[i]);

    std::optional<qsizetype> best;
    for (size_t start = 0;; ++start) {
        // Only a window closer than the best so far matters.
        const qsizetype bound = best ? *best - 1 : limit;
        if (qsizetype(n) - shared <= bound) {
            if (const auto distance = distanceWithin(needle.chars, haystack.substr(start, n), bound)) {
                best = distance;
                if (*best == 0)
                    break;
            }
        }
        if (start + n >= haystack.size())
            break;
        leave(haystack[start]);
        enter(haystack[start + n]);
    }
    return best;
}

struct Candidate {
    qsizetype index;
    int rank;
    qsizetype tiebreak;
};

std::optional<Candidate> match(qsizetype index, const Needle& needle, const PreparedText& text, qsizetype limit)
{
    const std::u32string_view q = needle.chars;
    const std::u32string_view t = text.chars;
    const qsizetype missing = certainlyMissing(q, text.mask);
    if (missing > 0) {
        if (q.size() < 3 || missing > limit)
            return std::nullopt;
        if (const auto distance = windowDistance(needle, t, limit))
            return Candidate { index, 2, *distance + 100 };
        return std::nullopt;
    }
    if (t.starts_with(q))
        return Candidate { index, 0, 0 };
    if (t.find(q) != std::u32string_view::npos)
        return Candidate { index, 1, 0 };
    if (const auto spread = detail::subsequenceSpread(q, t))
        return Candidate { index, 2, *spread };
    if (q.size() >= 3) {
        if (const auto distance = windowDistance(needle, t, limit))
            return Candidate { index, 2, *distance + 100 };
    }
    return std::nullopt;
}

} // namespace

namespace detail {

std::optional<qsizetype> subsequenceSpread(std::u32string_view needle, std::u32string_view haystack)
{
    if (needle.empty())
        return std::nullopt;
    size_t position = 0;
    size_t first = 0;
    size_t last = 0;
    for (size_t i = 0; i < needle.size(); ++i) {
        const size_t found = haystack.find(needle[i], position);
        if (found == std::u32string_view::npos)
            return std::nullopt;
        if (i == 0)
            first = found;
        last = found;
        position = found + 1;
    }
    return qsizetype(last - first) - qsizetype(needle.size() - 1);
}

qsizetype levenshtein(std::u32string_view a, std::u32string_view b)
{
    return *distanceWithin(a, b, qsizetype(std::max(a.size(), b.size())));
}

std::optional<qsizetype> boundedWindowDistance(
    std::u32string_view needle, std::u32string_view haystack, qsizetype limit)
{
    return windowDistance(Needle(needle), haystack, limit);
}

} // namespace detail

QString normalize(const QString& text)
{
    if (isAscii(text))
        return text.toLower();
    return transliterate(foldDiacritics(text).toLower());
}

PreparedText prepare(const QString& text)
{
    PreparedText prepared { characters(normalize(text)), 0 };
    prepared.mask = maskOf(prepared.chars);
    return prepared;
}

QList<qsizetype> rank(const QList<PreparedText>& texts, const QString& query)
{
    const std::u32string q = characters(normalize(trimQuery(query)));
    if (q.empty())
        return {};
    const qsizetype limit = typoLimit(qsizetype(q.size()));
    const Needle needle(q);
    std::vector<Candidate> candidates;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (const auto candidate = match(i, needle, texts.at(i), limit))
            candidates.push_back(*candidate);
    }
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return a.rank != b.rank ? a.rank < b.rank : a.tiebreak < b.tiebreak;
    });
    QList<qsizetype> result;
    result.reserve(qsizetype(candidates.size()));
    for (const Candidate& candidate : candidates)
        result.append(candidate.index);
    return result;
}

} // namespace pennafor::FuzzySearch
