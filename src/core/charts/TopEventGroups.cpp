#include "core/charts/TopEventGroups.h"

#include <QCollator>
#include <QHashFunctions>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

namespace pennafor {

namespace {

/// Asks the processor to start loading `address`: the events' texts sit in
/// their own allocations all over the heap, and waiting for each in turn costs
/// more than all the work done on them.
inline void prefetch(const void* address)
{
    __builtin_prefetch(address);
}

/// Two texts alike, knowing at once when both share one buffer (copies of one
/// decoded value do), without a call into the library for a few characters.
inline bool sameText(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    if (a.utf16() == b.utf16())
        return true;
    for (qsizetype c = 0; c < a.size(); ++c) {
        if (a.utf16()[c] != b.utf16()[c])
            return false;
    }
    return true;
}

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
/// advance to pile up in one place. Folded to 32 bits, which is all a table uses.
quint32 quickHash(QStringView text)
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
    h ^= h >> 29;
    return quint32((h * kMultiplier) >> 32); // the high bits spread best
}

/// Numbers by key: an open-addressed table of 16-byte slots beside one buffer
/// of key characters, small enough to stay in cache while a year of events
/// streams by.
class KeyTable {
public:
    static constexpr int kNone = -1;

    /// The number stored for `key`, or `kNone`.
    int find(QStringView key, quint32 hash) const
    {
        if (m_slots.empty())
            return kNone;
        for (size_t s = hash & m_mask;; s = (s + 1) & m_mask) {
            const Slot& slot = m_slots[s];
            if (slot.number == kNone)
                return kNone;
            if (slot.hash == hash && sameText(QStringView(m_chars.data() + slot.offset, slot.length), key))
                return slot.number;
        }
    }

    void insert(QStringView key, quint32 hash, int number)
    {
        if ((m_count + 1) * 2 > m_slots.size())
            grow();
        place({ hash, number, quint32(m_chars.size()), quint32(key.size()) });
        m_chars.insert(m_chars.end(), key.utf16(), key.utf16() + key.size());
        ++m_count;
    }

    /// Asks for the slot where a lookup of `hash` starts.
    void prefetchSlot(quint32 hash) const
    {
        if (!m_slots.empty())
            prefetch(&m_slots[hash & m_mask]);
    }
    /// Asks for the characters of the key in that slot (the slot asked for
    /// earlier), and says its number, or `kNone` when the slot is free.
    int prefetchKey(quint32 hash) const
    {
        if (m_slots.empty())
            return kNone;
        const Slot& slot = m_slots[hash & m_mask];
        if (slot.number != kNone)
            prefetch(m_chars.data() + slot.offset);
        return slot.number;
    }

private:
    struct Slot {
        quint32 hash = 0;
        int number = kNone;
        quint32 offset = 0;
        quint32 length = 0;
    };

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

/// Numbers the few distinct texts of a field, such as tag names, in first-seen
/// order. A text copied from one seen shortly before shares its buffer, so it
/// is known by address before any character is read.
class TextNumbers {
public:
    int of(const QString& text)
    {
        for (const Recent& r : m_recent) {
            if (r.chars == text.constData() && r.length == text.size())
                return r.number;
        }
        const quint32 hash = quickHash(text);
        int n = m_table.find(text, hash);
        if (n == KeyTable::kNone) {
            n = int(m_texts.size());
            m_table.insert(text, hash, n);
            m_texts.append(text);
        }
        m_recent[m_next] = { text.constData(), text.size(), n };
        m_next = (m_next + 1) % kRecent;
        return n;
    }
    const QStringList& texts() const { return m_texts; }

private:
    struct Recent {
        const QChar* chars = nullptr;
        qsizetype length = -1;
        int number = KeyTable::kNone;
    };
    static constexpr size_t kRecent = 8;
    std::array<Recent, kRecent> m_recent {};
    size_t m_next = 0;
    KeyTable m_table;
    QStringList m_texts;
};

/// The key of a subject: trimmed and lower-cased, with its hash. Plain ASCII
/// is lowered here; anything else takes the full Unicode lowering.
class SubjectKey {
public:
    void set(QStringView subject)
    {
        const QStringView trimmed = trimBlanks(subject);
        m_chars.resize(trimmed.size());
        bool ascii = true;
        for (qsizetype c = 0; c < trimmed.size() && ascii; ++c) {
            const char16_t ch = trimmed[c].unicode();
            ascii = ch < 0x80;
            m_chars[c] = ch >= u'A' && ch <= u'Z' ? char16_t(ch + (u'a' - u'A')) : ch;
        }
        if (!ascii) {
            const QString lowered = trimmed.toString().toLower();
            m_chars.resize(lowered.size());
            std::copy(lowered.utf16(), lowered.utf16() + lowered.size(), m_chars.begin());
        }
        m_hash = quickHash(view());
    }
    QStringView view() const { return QStringView(m_chars.constData(), m_chars.size()); }
    quint32 hash() const { return m_hash; }

private:
    QVarLengthArray<char16_t, 48> m_chars;
    quint32 m_hash = 0;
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

/// How many events ahead of the one at hand the loop asks for what it will need.
constexpr qsizetype kLookAhead = 12;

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
    TextNumbers tagNumber;
    // Each group lies anywhere in memory, and so do an event's texts. The loop
    // asks for them ahead of use, in steps: an event's texts kLookAhead events
    // ahead, its key and table slot at two thirds of that, the key's
    // characters and group at one third.
    constexpr qsizetype kKeyAhead = kLookAhead * 2 / 3;
    constexpr qsizetype kGroupAhead = kLookAhead / 3;
    std::array<SubjectKey, kLookAhead> keys; // by event position, made kKeyAhead events ahead
    auto keyAt = [&](qsizetype i) -> SubjectKey& { return keys[size_t(i) % keys.size()]; };
    for (qsizetype i = 0; i < std::min(kKeyAhead, events.size()); ++i)
        keyAt(i).set(events[i].subject);
    for (qsizetype i = 0; i < events.size(); ++i) {
        if (i + kLookAhead < events.size()) {
            const TopEventDTO& ahead = events[i + kLookAhead];
            prefetch(ahead.subject.constData());
            prefetch(ahead.tagNames.constData());
        }
        if (i + kKeyAhead < events.size()) {
            SubjectKey& ahead = keyAt(i + kKeyAhead);
            ahead.set(events[i + kKeyAhead].subject);
            byKey.prefetchSlot(ahead.hash());
        }
        if (i + kGroupAhead < events.size()) {
            const int ahead = byKey.prefetchKey(keyAt(i + kGroupAhead).hash());
            if (ahead != KeyTable::kNone) {
                prefetch(&totals[size_t(ahead)]);
                prefetch(&openings[size_t(ahead)]);
            }
        }
        const TopEventDTO& e = events[i];
        if (e.isOther)
            continue;
        const SubjectKey& key = keyAt(i);
        int g = KeyTable::kNone;
        if (key.view().isEmpty()) { // no subject: the event stands alone
            g = int(openings.size());
            openings.emplace_back(QStringLiteral("solo:") + e.id, e, currencyOf(e));
            totals.emplace_back();
        } else {
            g = byKey.find(key.view(), key.hash());
            if (g == KeyTable::kNone) {
                g = int(openings.size());
                byKey.insert(key.view(), key.hash(), g);
                openings.emplace_back(key.view().toString(), e, currencyOf(e));
                totals.emplace_back();
            }
        }
        groupOf[size_t(i)] = g;
        Totals& t = totals[size_t(g)];
        if (t.count++ > 0 && (!t.mixedCurrency || t.sameAccount || t.samePartner)) {
            const Opening& o = openings[size_t(g)];
            t.mixedCurrency = t.mixedCurrency || !sameText(currencyOf(e), o.currency);
            t.sameAccount = t.sameAccount && sameText(e.accountName, o.account);
            t.samePartner = t.samePartner && e.partnerName.has_value() == o.partner.has_value()
                && (!e.partnerName || sameText(*e.partnerName, *o.partner));
        }
        t.totalBase += e.baseAmount;
        t.sum += e.amount;
        t.allHidden = t.allHidden && e.isHidden;
        for (const auto& tag : e.tagNames) {
            const int n = tagNumber.of(tag);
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
    const QStringList& tagNames = tagNumber.texts();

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

    // Each group's events by position, side by side in one buffer: group g's
    // run starts at start[g] and ends where group g + 1's begins.
    std::vector<qsizetype> start(totals.size() + 1, 0);
    for (size_t g = 0; g < totals.size(); ++g)
        start[g + 1] = start[g] + totals[g].count;
    std::vector<qsizetype> positions(size_t(start.back()));
    {
        std::vector<qsizetype> next(start.begin(), start.end() - 1);
        for (size_t i = 0; i < groupOf.size(); ++i) {
            if (groupOf[i] >= 0)
                positions[size_t(next[size_t(groupOf[i])]++)] = qsizetype(i);
        }
    }

    // Sorted by size on a compact copy of the sizes, largest first, equals in first-seen order.
    std::vector<std::pair<double, int>> order(totals.size());
    for (size_t g = 0; g < totals.size(); ++g)
        order[g] = { std::abs(totals[g].totalBase), int(g) };
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QList<TopEventGroup> groups;
    groups.reserve(qsizetype(totals.size()));
    for (size_t k = 0; k < order.size(); ++k) {
        if (k + kLookAhead < order.size()) { // groups in size order lie anywhere
            const size_t ahead = size_t(order[k + kLookAhead].second);
            prefetch(&totals[ahead]);
            prefetch(&openings[ahead]);
            prefetch(&positions[size_t(start[ahead])]);
        }
        const int g = order[k].second;
        const Totals& t = totals[size_t(g)];
        Opening& r = openings[size_t(g)];
        TopEventGroup& group = groups.emplaceBack();
        group.id = std::move(r.key);
        group.eventIndexes
            = QList<qsizetype>(positions.begin() + start[size_t(g)], positions.begin() + start[size_t(g) + 1]);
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
