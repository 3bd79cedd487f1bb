/*
 * Answers the feed's look-ups by id from the lists a subclass hands out, and folds the session's
 * change signals into one counter and one signal. Account changes are first compared with
 * `m_rowAccounts`; the other connected signals go straight to `rowDataMoved`. The look-ups are
 * const but may rebuild their mutable `ListIndex`, so a pointer it finds is read at once and the
 * caller gets a copy of the record or field.
 */
#include "core/events/FeedSession.h"

#include "core/session/CurrencyConversion.h"

namespace pennafor {

FeedSession::FeedSession(QObject* parent)
    : QObject(parent)
{
    // The group's context reloads after every change another member makes, and
    // with it the balances and ratings: rows show neither, so they stay as built.
    connect(this, &FeedSession::accountsChanged, this, [this] {
        QList<RowAccount> shown;
        const QList<TransactionAccountDTO> list = accounts();
        for (const TransactionAccountDTO& a : list)
            shown.append({ a.id, a.name, a.currencyId });
        // Lists compare position by position, so accounts in a new order count as a change too,
        // while a changed archived flag alone does not.
        if (shown == m_rowAccounts)
            return;
        // Stored before the signal goes out: a slot that sets off `accountsChanged` again is then
        // compared with the new list.
        m_rowAccounts = std::move(shown);
        rowDataMoved();
    });
    // Nothing is compared here: each of these signals moves the count, even if its list is the
    // same as before.
    for (auto signal : { &FeedSession::tagsChanged, &FeedSession::membersChanged, &FeedSession::currenciesChanged,
             &FeedSession::preferencesChanged, &FeedSession::ratesChanged })
        connect(this, signal, this, &FeedSession::rowDataMoved);
}

void FeedSession::rowDataMoved()
{
    // Counted before the signal, so a slot that reads `rowGeneration()` already gets the new
    // number.
    ++m_rowGeneration;
    Q_EMIT rowDataChanged();
}

std::optional<QString> FeedSession::eventIcon(const QStringList&) const
{
    return std::nullopt;
}

std::optional<QString> FeedSession::eventIconForTagNames(const QStringList&) const
{
    return std::nullopt;
}

std::optional<QString> FeedSession::tagIcon(const std::optional<QString>&) const
{
    return std::nullopt;
}

QList<TransactionAccountDTO> FeedSession::activeAccounts() const
{
    return selectableAccounts();
}

QList<TransactionAccountDTO> FeedSession::selectableAccounts(const QStringList& keeping) const
{
    QList<TransactionAccountDTO> offered;
    // Walked as a const list: the session's own, not a copy of it.
    const QList<TransactionAccountDTO> list = accounts();
    for (const auto& a : list) {
        // With A open and B archived, `keeping` {B} gives A and B, an empty `keeping` only A. Ids
        // that match no account add nothing.
        if (!a.archived || keeping.contains(a.id))
            offered.append(a);
    }
    return offered;
}

std::optional<TransactionAccountDTO> FeedSession::account(const std::optional<QString>& id) const
{
    if (!id)
        return std::nullopt;
    if (const TransactionAccountDTO* found = m_accountIndex.find(accounts(), *id))
        return *found;
    return std::nullopt;
}

std::optional<TagDTO> FeedSession::tag(const QString& id) const
{
    if (const TagDTO* found = m_tagIndex.find(tags(), id))
        return *found;
    return std::nullopt;
}

QString FeedSession::memberName(const QString& userID) const
{
    if (const GroupUserDTO* m = m_memberIndex.find(members(), userID))
        return m->user.name.isEmpty() ? m->user.email : m->user.name;
    return QStringLiteral("—");
}

std::optional<QString> FeedSession::currencyCode(const std::optional<QString>& accountID) const
{
    // Asked once per event of a day or a receipt: read in place, no record copied.
    const TransactionAccountDTO* a = accountID ? m_accountIndex.find(accounts(), *accountID) : nullptr;
    // No account id, an id not in the list and an account without a currency all end as none.
    if (!a || !a->currencyId)
        return std::nullopt;
    if (const CurrencyDTO* c = m_currencyIndex.find(currencies(), *a->currencyId))
        return c->code;
    return std::nullopt;
}

std::optional<QString> FeedSession::baseCurrency() const
{
    const auto p = preferences();
    return p ? p->baseCurrency : std::nullopt;
}

std::optional<double> FeedSession::toBase(double amount, const std::optional<QString>& code) const
{
    return CurrencyConversion::toBase(amount, code, preferences(), rates());
}

} // namespace pennafor
