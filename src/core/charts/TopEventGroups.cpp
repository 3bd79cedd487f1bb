#include "core/charts/TopEventGroups.h"

#include "core/TextRules.h"

#include <QCollator>
#include <QHashFunctions>
#include <QSet>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <bit>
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
        const QStringView trimmed = TextRules::trimHorizontal(subject);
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

/// What every event of a group touches, in one cache line: its sums and flags,
/// and the numbers of its first event's currency, account and partner, which
/// later events are compared with.
struct alignas(64) GroupSums {
    double totalBase = 0;
    double sum = 0;
    quint64 tagMask = 0; ///< tag numbers below 64 the group has
    qsizetype count = 0;
    qsizetype firstEvent = 0;
    int currency = 0;
    int account = 0;
    int partner = -1; ///< -1: the first event has no partner
    bool mixedCurrency = false;
    bool sameAccount = true;
    bool samePartner = true;
    bool allHidden = true;
};

/// How many events ahead of the one at hand the loop asks for what it will need.
constexpr qsizetype kLookAhead = 12;

} // namespace

struct TopEventGroups::Data {
    QList<TopEventDTO> events;
    QString baseCurrency;
    std::vector<GroupSums> sums; ///< by group number, in first-seen order
    std::vector<int> order; ///< group numbers in size order
    /// Each group's events by position, side by side: group g's run starts at
    /// start[g] and ends where group g + 1's begins.
    std::vector<qsizetype> start;
    std::vector<qsizetype> positions;
    QStringList tagNames; ///< by tag number
    QList<int> tagRank; ///< by tag number: its place in collation order, shared by names that collate alike
    bool tiedTagNames = false;
    /// Tag numbers of 64 and above, which a group's mask cannot hold, as (group, tag) in first-seen order.
    std::vector<std::pair<int, int>> moreTags;

    const QString& currencyOf(const TopEventDTO& e) const
    {
        return e.currencyCode.isEmpty() ? baseCurrency : e.currencyCode;
    }
    void group();
    void rankTags();
    void listPositions(const std::vector<int>& groupOf);
    void sortBySize();
    QStringList sortedTagNames(int g) const;
};

TopEventGroups::TopEventGroups(const QList<TopEventDTO>& events, const QString& baseCurrency)
{
    auto data = std::make_shared<Data>();
    data->events = events;
    data->baseCurrency = baseCurrency;
    data->group();
    d = std::move(data);
}

void TopEventGroups::Data::group()
{
    // Read through a const view: the list is shared with the caller's, and a
    // write access would copy every event.
    const QList<TopEventDTO>& events = this->events;
    std::vector<int> groupOf(size_t(events.size()), -1);
    KeyTable byKey;
    // Texts are numbered once, so a group compares numbers instead of texts.
    TextNumbers tagNumber;
    TextNumbers currencyNumber;
    TextNumbers accountNumber;
    TextNumbers partnerNumber;
    auto partnerOf = [&](const TopEventDTO& e) { return e.partnerName ? partnerNumber.of(*e.partnerName) : -1; };
    // Seen (group, tag) pairs among the tags numbered 64 and above.
    QSet<quint64> moreTagsSeen;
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
            if (ahead != KeyTable::kNone)
                prefetch(&sums[size_t(ahead)]);
        }
        const TopEventDTO& e = events[i];
        if (e.isOther)
            continue;
        const SubjectKey& key = keyAt(i);
        // No subject: the event stands alone.
        int g = key.view().isEmpty() ? KeyTable::kNone : byKey.find(key.view(), key.hash());
        if (g == KeyTable::kNone) {
            g = int(sums.size());
            if (!key.view().isEmpty())
                byKey.insert(key.view(), key.hash(), g);
            GroupSums& opened = sums.emplace_back();
            opened.firstEvent = i;
            opened.currency = currencyNumber.of(currencyOf(e));
            opened.account = accountNumber.of(e.accountName);
            opened.partner = partnerOf(e);
        }
        groupOf[size_t(i)] = g;
        GroupSums& t = sums[size_t(g)];
        if (t.count++ > 0) {
            if (!t.mixedCurrency)
                t.mixedCurrency = currencyNumber.of(currencyOf(e)) != t.currency;
            if (t.sameAccount)
                t.sameAccount = accountNumber.of(e.accountName) == t.account;
            if (t.samePartner)
                t.samePartner = partnerOf(e) == t.partner;
        }
        t.totalBase += e.baseAmount;
        t.sum += e.amount;
        t.allHidden = t.allHidden && e.isHidden;
        for (const auto& tag : e.tagNames) {
            const int n = tagNumber.of(tag);
            if (n < 64)
                t.tagMask |= quint64(1) << n;
            else if (const quint64 pair = quint64(g) << 32 | quint32(n); !moreTagsSeen.contains(pair)) {
                moreTagsSeen.insert(pair);
                moreTags.emplace_back(g, n);
            }
        }
    }
    tagNames = tagNumber.texts();
    rankTags();
    listPositions(groupOf);
    sortBySize();
}

// Tag names are ranked once in collation order; each group then sorts small numbers.
void TopEventGroups::Data::rankTags()
{
    tagRank = QList<int>(tagNames.size(), 0);
    if (tagNames.isEmpty())
        return;
    QCollator collator;
    QList<int> byName(tagNames.size());
    std::iota(byName.begin(), byName.end(), 0);
    QList<QCollatorSortKey> keys;
    keys.reserve(tagNames.size());
    for (const auto& name : std::as_const(tagNames))
        keys.append(collator.sortKey(name));
    std::stable_sort(byName.begin(), byName.end(), [&](int a, int b) { return keys[a].compare(keys[b]) < 0; });
    for (qsizetype n = 0; n < byName.size(); ++n) {
        const bool tied = n > 0 && keys[byName[n - 1]].compare(keys[byName[n]]) == 0;
        tiedTagNames = tiedTagNames || tied;
        tagRank[byName[n]] = tied ? tagRank[byName[n - 1]] : int(n);
    }
}

void TopEventGroups::Data::listPositions(const std::vector<int>& groupOf)
{
    start.assign(sums.size() + 1, 0);
    for (size_t g = 0; g < sums.size(); ++g)
        start[g + 1] = start[g] + sums[g].count;
    positions.resize(size_t(start.back()));
    std::vector<qsizetype> next(start.begin(), start.end() - 1);
    for (size_t i = 0; i < groupOf.size(); ++i) {
        if (groupOf[i] >= 0)
            positions[size_t(next[size_t(groupOf[i])]++)] = qsizetype(i);
    }
}

// Sorted by size on a compact copy of the sizes, largest first, equals in first-seen order.
void TopEventGroups::Data::sortBySize()
{
    std::vector<std::pair<double, int>> bySize(sums.size());
    for (size_t g = 0; g < sums.size(); ++g)
        bySize[g] = { std::abs(sums[g].totalBase), int(g) };
    std::stable_sort(bySize.begin(), bySize.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    order.resize(bySize.size());
    for (size_t k = 0; k < bySize.size(); ++k)
        order[k] = bySize[k].second;
}

// A group's tags in collation order. Only where two of its names collate alike
// does the order its events first had them in count: it is read back from them.
QStringList TopEventGroups::Data::sortedTagNames(int g) const
{
    QVarLengthArray<int, 16> tags;
    for (quint64 mask = sums[size_t(g)].tagMask; mask; mask &= mask - 1)
        tags.append(std::countr_zero(mask));
    for (const auto& [group, tag] : moreTags) {
        if (group == g)
            tags.append(tag);
    }
    const auto byRank = [&](int a, int b) { return tagRank[a] < tagRank[b]; };
    std::sort(tags.begin(), tags.end(), byRank);
    const auto sameRank = [&](int a, int b) { return tagRank[a] == tagRank[b]; };
    if (tiedTagNames && std::adjacent_find(tags.begin(), tags.end(), sameRank) != tags.end()) {
        QVarLengthArray<int, 16> firstSeen;
        for (qsizetype p = start[size_t(g)]; p < start[size_t(g) + 1]; ++p) {
            for (const auto& tag : events[positions[size_t(p)]].tagNames) {
                const int n = int(tagNames.indexOf(tag));
                if (!firstSeen.contains(n))
                    firstSeen.append(n);
            }
        }
        std::stable_sort(firstSeen.begin(), firstSeen.end(), byRank);
        tags = firstSeen;
    }
    QStringList names;
    names.reserve(tags.size());
    for (const int n : std::as_const(tags))
        names.append(tagNames[n]);
    return names;
}

qsizetype TopEventGroups::size() const
{
    return d ? qsizetype(d->order.size()) : 0;
}

TopEventGroup TopEventGroups::at(qsizetype index) const
{
    Q_ASSERT(index >= 0 && index < size());
    const int g = d->order[size_t(index)];
    const GroupSums& t = d->sums[size_t(g)];
    const TopEventDTO& first = d->events[t.firstEvent];
    TopEventGroup group;
    SubjectKey key;
    key.set(first.subject);
    group.id = key.view().isEmpty() ? QStringLiteral("solo:") + first.id : key.view().toString();
    group.eventIndexes
        = QList<qsizetype>(d->positions.begin() + d->start[size_t(g)], d->positions.begin() + d->start[size_t(g) + 1]);
    group.totalBase = t.totalBase;
    group.mixedCurrency = t.mixedCurrency;
    group.amount = t.mixedCurrency ? t.totalBase : t.sum;
    group.currencyCode = t.mixedCurrency ? d->baseCurrency : d->currencyOf(first);
    group.subject = first.subject;
    if (t.sameAccount)
        group.accountName = first.accountName;
    if (t.samePartner)
        group.partnerName = first.partnerName;
    group.tagNames = d->sortedTagNames(g);
    group.allHidden = t.allHidden;
    return group;
}

QList<TopEventGroup> TopEventGroups::all() const
{
    QList<TopEventGroup> groups;
    groups.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        groups.append(at(i));
    return groups;
}

double TopEventGroups::maxBase() const
{
    if (isEmpty())
        return 1;
    double max = 0;
    for (const GroupSums& t : d->sums)
        max = std::max(max, std::abs(t.totalBase));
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
