/*
 * Lets tests set the account and tag lists by hand; each setter stores the new list before it
 * emits its change signal, even for an equal list, so a directly connected slot reads the new
 * value.
 */
#pragma once

// A signed-in session that only holds the lists the search reads.

#include "support/StubShellSession.h"

namespace pennafor::testing {

class ListsSession : public StubShellSession {
    Q_OBJECT
public:
    using StubShellSession::StubShellSession;

    QList<TransactionAccountDTO> accounts() const override { return m_accounts; }
    QList<TagDTO> tags() const override { return m_tags; }

    void setAccounts(QList<TransactionAccountDTO> v)
    {
        m_accounts = std::move(v);
        Q_EMIT accountsChanged();
    }
    void setTags(QList<TagDTO> v)
    {
        m_tags = std::move(v);
        Q_EMIT tagsChanged();
    }

private:
    QList<TransactionAccountDTO> m_accounts;
    QList<TagDTO> m_tags;
};

} // namespace pennafor::testing
