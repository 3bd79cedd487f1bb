/*
 * Answers reads, writes and erases of secrets from a hash that the test owns, so a test can preset
 * items, force failures and read the call log while the store owns the backend. An operation first
 * yields to the event loop, then logs itself, then checks the outage flag and the forced status,
 * and touches the items last.
 */
#pragma once

#include "core/auth/SecretBackend.h"

#include <QHash>
#include <QStringList>

#include <QCoro/QCoroTimer>

#include <chrono>

namespace pennafor::test {

/// A keychain service in memory whose answers arrive on a later turn of the
/// event loop, like D-Bus replies. Statuses can be forced per account.
class FakeSecretBackend : public SecretBackend {
public:
    struct Shared {
        QHash<QString, QString> items;
        QStringList calls; ///< "read:<account>", "write:<account>=<value>", "erase:<account>"
        bool unavailable = false;
        QHash<QString, Status> failRead;
        QHash<QString, Status> failWrite;
        QHash<QString, Status> failErase;
    };

    explicit FakeSecretBackend(Shared* shared)
        : m_shared(shared)
    { }

    QCoro::Task<ReadResult> read(QString account) override
    {
        // The flags are looked at after this suspension, so a change the test makes before the
        // loop turns still decides the answer.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        m_shared->calls << QStringLiteral("read:") + account;
        if (m_shared->unavailable)
            co_return ReadResult { Status::Unavailable, {} };
        if (m_shared->failRead.contains(account))
            co_return ReadResult { m_shared->failRead.value(account), {} };
        if (!m_shared->items.contains(account))
            co_return ReadResult { Status::NotFound, {} };
        co_return ReadResult { Status::Ok, m_shared->items.value(account) };
    }

    QCoro::Task<Status> write(QString account, QString value) override
    {
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        // Logged before the outage check, so a refused write is in the list too.
        m_shared->calls << QStringLiteral("write:") + account + QLatin1Char('=') + value;
        if (m_shared->unavailable)
            co_return Status::Unavailable;
        if (m_shared->failWrite.contains(account))
            co_return m_shared->failWrite.value(account);
        m_shared->items.insert(account, value);
        co_return Status::Ok;
    }

    QCoro::Task<Status> erase(QString account) override
    {
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        m_shared->calls << QStringLiteral("erase:") + account;
        if (m_shared->unavailable)
            co_return Status::Unavailable;
        if (m_shared->failErase.contains(account))
            co_return m_shared->failErase.value(account);
        // Erasing the same account twice gives Ok, then NotFound.
        co_return m_shared->items.remove(account) ? Status::Ok : Status::NotFound;
    }

private:
    // Not owned; the test keeps it alive longer than the backend.
    Shared* m_shared;
};

} // namespace pennafor::test
