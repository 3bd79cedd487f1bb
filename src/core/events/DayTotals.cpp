/*
 * Adds up the money of one day's events in a single currency and, when two or more members have
 * events, writes a summary line for each. The overload for values passes pointers into its list to
 * the other one, so the events must outlive the call. sum() does the arithmetic twice over: for
 * the whole day and then for each member's share.
 */
#include "core/events/DayTotals.h"

#include "core/Format.h"
#include "core/TextRules.h"

#include <QMap>

#include <algorithm>

namespace pennafor {

namespace {

struct Sums {
    double income = 0;
    double outgo = 0;
    bool partial = false;
};

Sums sum(const QList<const EventDTO*>& events, const DayTotals::ToCurrency& convert)
{
    Sums s;
    for (const EventDTO* e : events) {
        // Transfers stay out of the sums and are not converted, so they cannot make a day partial;
        // they still count as events and towards the number of members.
        if (e->isTransfer())
            continue;
        const std::optional<double> v = convert(e->amount, e->transactionAccountId);
        if (!v) {
            // The remaining amounts are still summed, and the flag tells that the result is
            // incomplete.
            s.partial = true;
            continue;
        }
        if (*v > 0)
            s.income += *v;
        else if (*v < 0)
            s.outgo += *v;
    }
    return s;
}

} // namespace

DayTotals DayTotals::of(const QList<EventDTO>& events, const std::optional<QString>& currency,
    const ToCurrency& convert, const MemberName& memberName)
{
    QList<const EventDTO*> all;
    all.reserve(events.size());
    for (const EventDTO& e : events)
        all.append(&e);
    return of(all, currency, convert, memberName);
}

DayTotals DayTotals::of(const QList<const EventDTO*>& all, const std::optional<QString>& currency,
    const ToCurrency& convert, const MemberName& memberName)
{
    DayTotals t;
    t.count = int(all.size());
    QMap<QString, QList<const EventDTO*>> byMember;
    for (const EventDTO* e : all)
        byMember[e->userId].append(e);
    const Sums day = sum(all, convert);
    t.income = day.income;
    t.outgo = day.outgo;
    // Outgo is already negative, so adding gives the balance: 20 in and -50 out make -30.
    t.net = day.income + day.outgo;
    t.partial = day.partial;
    if (byMember.size() < 2)
        return t;
    for (auto it = byMember.cbegin(); it != byMember.cend(); ++it) {
        const Sums s = sum(it.value(), convert);
        QStringList pieces;
        if (s.income > 0)
            pieces.append(QStringLiteral("↑") + Format::amount(s.income, currency));
        // The sign is flipped because the arrow already shows the direction.
        if (s.outgo < 0)
            pieces.append(QStringLiteral("↓") + Format::amount(-s.outgo, currency));
        // Reached by a member with only transfers, zero amounts or amounts that could not be
        // converted; the line then shows a zero amount.
        if (pieces.isEmpty())
            pieces.append(Format::amount(0, currency));
        t.partnerSummaries.append(
            TextRules::isolated(memberName(it.key())) + QStringLiteral(": ") + pieces.join(QLatin1Char(' ')));
    }
    // Plain text order (code points, no case folding, no locale): members by name.
    std::sort(t.partnerSummaries.begin(), t.partnerSummaries.end(),
        [](const QString& a, const QString& b) { return TextRules::compareCodePoints(a, b) < 0; });
    return t;
}

} // namespace pennafor
