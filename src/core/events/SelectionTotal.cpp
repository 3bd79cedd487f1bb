/*
 * Adds up a selection's events into money in, money out and a balance, and holds apart by currency
 * what does not convert. `compute` only wraps its events in pointers for `computeOver`, which
 * first maps accounts to currency codes, then walks the events once, and without a base currency
 * settles the sums afterwards.
 */
#include "core/events/SelectionTotal.h"

#include "core/events/FeedSession.h"
#include "core/session/CurrencyConversion.h"

#include <QHash>

namespace pennafor {

SelectionTotal SelectionTotal::compute(const QList<EventDTO>& events, const FeedSession& session)
{
    QList<const EventDTO*> each;
    each.reserve(events.size());
    for (const EventDTO& e : events)
        each.append(&e);
    return computeOver(each, session);
}

SelectionTotal SelectionTotal::computeOver(const QList<const EventDTO*>& events, const FeedSession& session)
{
    SelectionTotal total;
    // Every event counts here, also the transfers and unconverted amounts that the sums leave out.
    total.count = int(events.size());

    // One pass over the session's lists, then a look-up per event.
    // Walked as const lists: the session's own, not copies of them.
    const QList<CurrencyDTO> currencies = session.currencies();
    QHash<QString, QString> codeOfCurrency;
    for (const auto& c : currencies)
        codeOfCurrency.insert(c.id, c.code);
    QHash<QString, std::optional<QString>> codeOfAccount;
    QList<std::pair<QString, std::optional<QString>>> accounts;
    const QList<TransactionAccountDTO> sessionAccounts = session.accounts();
    for (const auto& a : sessionAccounts) {
        // The first record of a repeated id wins. Without the skip, the later insert would replace
        // it in the hash while the walk over `accounts` still found the first, and `codeOf` would
        // depend on the number of accounts.
        if (codeOfAccount.contains(a.id))
            continue;
        std::optional<QString> code;
        if (a.currencyId) {
            const auto found = codeOfCurrency.constFind(*a.currencyId);
            if (found != codeOfCurrency.constEnd())
                code = *found;
        }
        codeOfAccount.insert(a.id, code);
        accounts.append({ a.id, code });
    }
    // `codeOf` returns references, so its answer for an account not found has to outlive the call.
    const std::optional<QString> unknown;
    // A group has a few accounts: comparing an event's account with each
    // costs less than hashing it, thousands of events over.
    constexpr qsizetype kComparedAccounts = 8;
    auto codeOf = [&](const QString& account) -> const std::optional<QString>& {
        if (accounts.size() <= kComparedAccounts) {
            for (const auto& [id, code] : accounts) {
                if (id == account)
                    return code;
            }
            return unknown;
        }
        const auto found = codeOfAccount.constFind(account);
        return found != codeOfAccount.constEnd() ? *found : unknown;
    };
    const auto preferences = session.preferences();
    const auto rates = session.rates();
    const std::optional<QString> base = preferences ? preferences->baseCurrency : std::nullopt;
    total.currency = base;

    auto add = [&total](double amount) {
        if (amount >= 0)
            total.totalIn += amount;
        else
            total.totalOut += amount;
    };
    // One row per currency, with no code as a row of its own: 10 and 5 in USD and 3 without a code
    // give rows of 15 and 3.
    auto keepApart = [&total](const std::optional<QString>& code, double amount) {
        for (auto& row : total.unconverted) {
            if (row.currency == code) {
                row.sum += amount;
                return;
            }
        }
        total.unconverted.append({ code, amount });
    };

    for (const EventDTO* e : events) {
        // A transfer account on either side is enough to keep the event out of the sums.
        if (e->transferFromAccountId || e->transferToAccountId)
            continue;
        const std::optional<QString>& code = codeOf(e->transactionAccountId);
        // Without a base currency every amount goes into the rows first; their number tells after
        // the loop whether the currencies were mixed.
        if (!base) {
            keepApart(code, e->amount);
            continue;
        }
        // Amounts already in the base currency skip the conversion, so they add up without any
        // rates.
        if (code && *code == *base) {
            add(e->amount);
            continue;
        }
        if (const auto converted = CurrencyConversion::toBase(e->amount, code, preferences, rates))
            add(*converted);
        else
            keepApart(code, e->amount);
    }

    if (!base) {
        // Without a base currency, amounts all of one currency add up as
        // they are; several currencies cannot be summed at all.
        if (total.unconverted.size() <= 1) {
            // A row holds only the net sum, so the events are walked again to split it: 10 and -4
            // made a row of 6, but give 10 in and -4 out.
            total.unconverted.clear();
            for (const EventDTO* e : events) {
                if (!e->transferFromAccountId && !e->transferToAccountId)
                    add(e->amount);
            }
        } else {
            total.summed = false;
        }
    }
    // `totalOut` is zero or negative, hence the plus: 10 in and -4 out leave 6. Amounts still in
    // `unconverted` are not part of it.
    total.balance = total.totalIn + total.totalOut;
    return total;
}

} // namespace pennafor
