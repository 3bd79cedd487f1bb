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
        for (const TransactionAccountDTO& a : accounts())
            shown.append({ a.id, a.name, a.currencyId });
        if (shown == m_rowAccounts)
            return;
        m_rowAccounts = std::move(shown);
        rowDataMoved();
    });
    for (auto signal : { &FeedSession::tagsChanged, &FeedSession::membersChanged, &FeedSession::currenciesChanged,
             &FeedSession::preferencesChanged, &FeedSession::ratesChanged })
        connect(this, signal, this, &FeedSession::rowDataMoved);
}

void FeedSession::rowDataMoved()
{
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
    for (const auto& a : accounts()) {
        if (!a.archived || keeping.contains(a.id))
            offered.append(a);
    }
    return offered;
}

std::optional<TransactionAccountDTO> FeedSession::account(const std::optional<QString>& id) const
{
    if (!id)
        return std::nullopt;
    for (const auto& a : accounts()) {
        if (a.id == *id)
            return a;
    }
    return std::nullopt;
}

std::optional<TagDTO> FeedSession::tag(const QString& id) const
{
    const QList<TagDTO> list = tags();
    // The session hands out its one list until the tags change: indexed once
    // per change rather than walked once per id.
    if (!list.isSharedWith(m_indexedTags) || list.size() != m_indexedTags.size()) {
        m_indexedTags = list;
        m_tagIndex.clear();
        m_tagIndex.reserve(list.size());
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (!m_tagIndex.contains(list[i].id)) // the first of a repeated id, as a walk finds it
                m_tagIndex.insert(list[i].id, i);
        }
    }
    const auto at = m_tagIndex.constFind(id);
    if (at == m_tagIndex.cend())
        return std::nullopt;
    return list.at(*at);
}

QString FeedSession::memberName(const QString& userID) const
{
    for (const auto& m : members()) {
        if (m.userId == userID)
            return m.user.name.isEmpty() ? m.user.email : m.user.name;
    }
    return QStringLiteral("—");
}

std::optional<QString> FeedSession::currencyCode(const std::optional<QString>& accountID) const
{
    const auto a = account(accountID);
    if (!a || !a->currencyId)
        return std::nullopt;
    for (const auto& c : currencies()) {
        if (c.id == *a->currencyId)
            return c.code;
    }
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
