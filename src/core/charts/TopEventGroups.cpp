#include "core/charts/TopEventGroups.h"

#include <QCollator>
#include <QHashFunctions>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

namespace pennafor {

namespace {

QStringView trimBlanks(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(text[start]))
        ++start;
    while (end > start && blank(text[end - 1]))
        --end;
    return text.sliced(start, end - start);
}

/// A quick hash of a short text: subjects and tag names are hashed once per
/// event, where Qt's keyed hash costs more than the rest of the event's work.
/// Seeded per run like Qt's own, so a list of subjects cannot be prepared in
/// advance to pile up in one place.
size_t quickHash(QStringView text)
{
    static const quint64 seed = quint64(QHashSeed::globalSeed()) | 1;
    constexpr quint64 kMultiplier = 0x9E3779B97F4A7C15ull;
    quint64 h = seed ^ (quint64(text.size()) * kMultiplier);
    const char16_t* chars = text.utf16();
    qsizetype left = text.size();
    for (; left >= 4; left -= 4, chars += 4) { // four characters a step
        quint64 word;
        std::memcpy(&word, chars, sizeof word);
        h = (h ^ word) * kMultiplier;
        h ^= h >> 31;
    }
    quint64 rest = 0;
    if (left > 0)
        std::memcpy(&rest, chars, size_t(left) * sizeof(char16_t));
    h = (h ^ rest) * kMultiplier;
    return size_t(h ^ (h >> 29));
}

/// Numbers by key: an open-addressed table over one buffer of key
/// characters, small enough to stay in cache while a year of events streams by.
class KeyTable {
public:
    static constexpr int kNone = -1;

    /// The number stored for `key`, or `kNone`.
    int find(QStringView key, size_t hash) const
    {
        if (m_slots.empty())
            return kNone;
        const quint32 mixed = mix(hash);
        for (size_t s = mixed & m_mask;; s = (s + 1) & m_mask) {
            const Slot& slot = m_slots[s];
            if (slot.number == kNone)
                return kNone;
            if (slot.hash == mixed && QStringView(m_chars.data() + slot.offset, slot.length) == key)
                return slot.number;
        }
    }

    void insert(QStringView key, size_t hash, int number)
    {
        if ((m_count + 1) * 2 > m_slots.size())
            grow();
        place({ mix(hash), number, m_chars.size(), key.size() });
        m_chars.insert(m_chars.end(), key.utf16(), key.utf16() + key.size());
        ++m_count;
    }

private:
    struct Slot {
        quint32 hash = 0;
        int number = kNone;
        size_t offset = 0;
        qsizetype length = 0;
    };

    /// Spreads the hash over the table: its low bits alone cluster.
    static quint32 mix(size_t hash) { return quint32((quint64(hash) * 0x9E3779B97F4A7C15ull) >> 32); }

    void grow()
    {
        std::vector<Slot> old(std::max<size_t>(64, m_slots.size() * 2));
        old.swap(m_slots);
        m_mask = m_slots.size() - 1;
        for (const Slot& slot : old) {
            if (slot.number != kNone)
                place(slot);
        }
    }
    void place(const Slot& slot)
    {
        size_t s = slot.hash & m_mask;
        while (m_slots[s].number != kNone)
            s = (s + 1) & m_mask;
        m_slots[s] = slot;
    }

    std::vector<Slot> m_slots;
    size_t m_mask = 0;
    size_t m_count = 0;
    std::vector<char16_t> m_chars;
};

/// The sums and flags every event of a group touches, kept small.
struct Totals {
    double totalBase = 0;
    double sum = 0;
    qsizetype count = 0;
    quint64 tagMask = 0; ///< tag numbers below 64 the group has
    bool mixedCurrency = false;
    bool sameAccount = true;
    bool samePartner = true;
    bool allHidden = true;
};

/// What a group keeps of its first event, and its tags in first-seen order.
struct Opening {
    Opening(QString groupKey, const TopEventDTO& event, const QString& eventCurrency)
        : key(std::move(groupKey))
        , currency(eventCurrency)
        , account(event.accountName)
        , partner(event.partnerName)
        , subject(event.subject)
    {
    }
    QString key;
    QString currency;
    QString account;
    std::optional<QString> partner;
    QString subject;
    QVarLengthArray<int, 8> tags; ///< distinct tag numbers, first-seen order
};

} // namespace

QList<TopEventGroup> groupTopEvents(const QList<TopEventDTO>& events, const QString& baseCurrency)
{
    auto currencyOf = [&](const TopEventDTO& e) -> const QString& {
        return e.currencyCode.isEmpty() ? baseCurrency : e.currencyCode;
    };
    std::vector<Totals> totals;
    std::vector<Opening> openings;
    std::vector<int> groupOf(size_t(events.size()), -1);
    KeyTable byKey;
    // Tags are numbered once, so a group compares numbers instead of names.
    KeyTable tagNumber;
    QStringList tagNames;
    // The key of a subject: trimmed and lower-cased. Plain ASCII is lowered into
    // this buffer; anything else takes the full Unicode lowering.
    QVarLengthArray<char16_t, 64> lowered;
    QString loweredText;
    for (qsizetype i = 0; i < events.size(); ++i) {
        const TopEventDTO& e = events[i];
        if (e.isOther)
            continue;
        const QStringView trimmed = trimBlanks(e.subject);
        QStringView key;
        lowered.resize(trimmed.size());
        bool ascii = true;
        for (qsizetype c = 0; c < trimmed.size() && ascii; ++c) {
            const char16_t ch = trimmed[c].unicode();
            ascii = ch < 0x80;
            lowered[c] = ch >= u'A' && ch <= u'Z' ? char16_t(ch + (u'a' - u'A')) : ch;
        }
        if (ascii) {
            key = QStringView(lowered.constData(), lowered.size());
        } else {
            loweredText = trimmed.toString().toLower();
            key = loweredText;
        }
        int g = KeyTable::kNone;
        if (key.isEmpty()) { // no subject: the event stands alone
            g = int(openings.size());
            openings.emplace_back(QStringLiteral("solo:") + e.id, e, currencyOf(e));
            totals.emplace_back();
        } else {
            const size_t hash = quickHash(key);
            g = byKey.find(key, hash);
            if (g == KeyTable::kNone) {
                g = int(openings.size());
                byKey.insert(key, hash, g);
                openings.emplace_back(key.toString(), e, currencyOf(e));
                totals.emplace_back();
            }
        }
        groupOf[size_t(i)] = g;
        Totals& t = totals[size_t(g)];
        if (t.count++ > 0 && (!t.mixedCurrency || t.sameAccount || t.samePartner)) {
            const Opening& o = openings[size_t(g)];
            t.mixedCurrency = t.mixedCurrency || currencyOf(e) != o.currency;
            t.sameAccount = t.sameAccount && e.accountName == o.account;
            t.samePartner = t.samePartner && e.partnerName == o.partner;
        }
        t.totalBase += e.baseAmount;
        t.sum += e.amount;
        t.allHidden = t.allHidden && e.isHidden;
        for (const auto& tag : e.tagNames) {
            const size_t hash = quickHash(tag);
            int n = tagNumber.find(tag, hash);
            if (n == KeyTable::kNone) {
                n = int(tagNames.size());
                tagNumber.insert(tag, hash, n);
                tagNames.append(tag);
            }
            if (n < 64) {
                if (t.tagMask & (quint64(1) << n))
                    continue;
                t.tagMask |= quint64(1) << n;
            } else if (openings[size_t(g)].tags.contains(n)) {
                continue;
            }
            openings[size_t(g)].tags.append(n);
        }
    }

    // Tag names are ranked once in collation order; each group then sorts small numbers.
    QList<int> rank(tagNames.size(), 0);
    if (!tagNames.isEmpty()) {
        QCollator collator;
        QList<int> order(tagNames.size());
        std::iota(order.begin(), order.end(), 0);
        QList<QCollatorSortKey> keys;
        keys.reserve(tagNames.size());
        for (const auto& name : std::as_const(tagNames))
            keys.append(collator.sortKey(name));
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return keys[a].compare(keys[b]) < 0; });
        for (qsizetype n = 0; n < order.size(); ++n) {
            const bool tied = n > 0 && keys[order[n - 1]].compare(keys[order[n]]) == 0;
            rank[order[n]] = tied ? rank[order[n - 1]] : int(n);
        }
    }

    // Each group's events by position, filled in one pass once their counts are known.
    std::vector<QList<qsizetype>> members(totals.size());
    for (size_t g = 0; g < totals.size(); ++g)
        members[g].reserve(totals[g].count);
    for (size_t i = 0; i < groupOf.size(); ++i) {
        if (groupOf[i] >= 0)
            members[size_t(groupOf[i])].append(qsizetype(i));
    }

    // Sorted by size on a compact copy of the sizes, largest first, equals in first-seen order.
    std::vector<std::pair<double, int>> order(totals.size());
    for (size_t g = 0; g < totals.size(); ++g)
        order[g] = { std::abs(totals[g].totalBase), int(g) };
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QList<TopEventGroup> groups;
    groups.reserve(qsizetype(totals.size()));
    for (const auto& [size, g] : order) {
        const Totals& t = totals[size_t(g)];
        Opening& r = openings[size_t(g)];
        TopEventGroup group;
        group.id = std::move(r.key);
        group.eventIndexes = std::move(members[size_t(g)]);
        group.totalBase = t.totalBase;
        group.mixedCurrency = t.mixedCurrency;
        group.amount = t.mixedCurrency ? t.totalBase : t.sum;
        group.currencyCode = t.mixedCurrency ? baseCurrency : r.currency;
        group.subject = std::move(r.subject);
        if (t.sameAccount)
            group.accountName = std::move(r.account);
        if (t.samePartner)
            group.partnerName = std::move(r.partner);
        // Tags in collation order, equal names keeping first-seen order.
        // A group has few tags: an insertion sort, stable and without a buffer.
        for (qsizetype a = 1; a < r.tags.size(); ++a) {
            for (qsizetype b = a; b > 0 && rank[r.tags[b]] < rank[r.tags[b - 1]]; --b)
                std::swap(r.tags[b], r.tags[b - 1]);
        }
        group.tagNames.reserve(r.tags.size());
        for (const int t : std::as_const(r.tags))
            group.tagNames.append(tagNames[t]);
        group.allHidden = t.allHidden;
        groups.append(std::move(group));
    }
    return groups;
}

double topEventsMaxBase(const QList<TopEventGroup>& groups)
{
    if (groups.isEmpty())
        return 1;
    double max = 0;
    for (const auto& g : groups)
        max = std::max(max, std::abs(g.totalBase));
    return max;
}

double topEventShare(const TopEventGroup& group, double maxBase)
{
    if (!(maxBase > 0) || !std::isfinite(maxBase))
        return 0;
    const double share = std::abs(group.totalBase) / maxBase;
    return std::isfinite(share) ? std::min(1.0, share) : 0;
}

} // namespace pennafor
