#include "core/charts/TopEventGroups.h"

#include <QCollator>
#include <QHash>

#include <algorithm>
#include <cmath>

namespace pennafor {

namespace {

QString trimBlanks(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(text[start]))
        ++start;
    while (end > start && blank(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

QString groupKey(const TopEventDTO& event)
{
    const QString key = trimBlanks(event.subject).toLower();
    return key.isEmpty() ? QStringLiteral("solo:") + event.id : key;
}

} // namespace

QList<TopEventGroup> groupTopEvents(const QList<TopEventDTO>& events, const QString& baseCurrency)
{
    // First the members of each group by position, so every group's list is filled once.
    QList<QString> groupKeys;
    QList<QList<qsizetype>> members;
    QHash<QString, qsizetype> index;
    index.reserve(events.size());
    for (qsizetype i = 0; i < events.size(); ++i) {
        if (events[i].isOther)
            continue;
        QString key = groupKey(events[i]);
        const auto found = index.constFind(key);
        if (found == index.cend()) {
            index.insert(key, groupKeys.size());
            groupKeys.append(std::move(key));
            members.append(QList<qsizetype> { i });
        } else {
            members[*found].append(i);
        }
    }
    QList<TopEventGroup> groups(groupKeys.size());
    for (qsizetype g = 0; g < groupKeys.size(); ++g) {
        groups[g].id = groupKeys[g];
        groups[g].events.reserve(members[g].size());
        for (const qsizetype i : std::as_const(members[g]))
            groups[g].events.append(events[i]);
    }

    QCollator collator;
    // Sort keys are made once per distinct tag name: a year holds few names and many groups.
    QHash<QString, QCollatorSortKey> keys;
    auto keyOf = [&](const QString& name) -> const QCollatorSortKey& {
        auto found = keys.find(name);
        if (found == keys.end())
            found = keys.insert(name, collator.sortKey(name));
        return *found;
    };
    for (auto& group : groups) {
        const TopEventDTO& first = group.events.first();
        auto currencyOf
            = [&](const TopEventDTO& e) { return e.currencyCode.isEmpty() ? baseCurrency : e.currencyCode; };
        const QString firstCurrency = currencyOf(first);
        double sum = 0;
        bool sameAccount = true;
        bool samePartner = true;
        bool allHidden = true;
        QStringList tags;
        for (const auto& e : std::as_const(group.events)) {
            group.totalBase += e.baseAmount;
            sum += e.amount;
            if (currencyOf(e) != firstCurrency)
                group.mixedCurrency = true;
            sameAccount = sameAccount && e.accountName == first.accountName;
            samePartner = samePartner && e.partnerName == first.partnerName;
            allHidden = allHidden && e.isHidden;
            for (const auto& tag : e.tagNames) {
                if (!tags.contains(tag))
                    tags.append(tag);
            }
        }
        group.amount = group.mixedCurrency ? group.totalBase : sum;
        group.currencyCode = group.mixedCurrency ? baseCurrency : firstCurrency;
        group.subject = first.subject;
        if (sameAccount)
            group.accountName = first.accountName;
        if (samePartner)
            group.partnerName = first.partnerName;
        std::stable_sort(tags.begin(), tags.end(),
            [&](const QString& a, const QString& b) { return keyOf(a).compare(keyOf(b)) < 0; });
        group.tagNames = tags;
        group.allHidden = allHidden;
    }
    std::stable_sort(groups.begin(), groups.end(),
        [](const TopEventGroup& a, const TopEventGroup& b) { return std::abs(a.totalBase) > std::abs(b.totalBase); });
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
