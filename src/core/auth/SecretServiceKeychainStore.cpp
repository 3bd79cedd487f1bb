#include "core/auth/SecretServiceKeychainStore.h"

#include "core/auth/QtKeychainBackend.h"

#include <QPointer>

#include <QCoro/QCoroSignal>

namespace pennafor {

SecretServiceKeychainStore::SecretServiceKeychainStore(std::unique_ptr<SecretBackend> backend, QObject* parent)
    : KeychainStore(parent)
    , m_backend(backend ? std::move(backend) : std::make_unique<QtKeychainBackend>(Keychain::service()))
{ }

SecretServiceKeychainStore::~SecretServiceKeychainStore() = default;

QCoro::Task<void> SecretServiceKeychainStore::load()
{
    if (m_loaded || m_loading)
        co_return;
    QPointer<SecretServiceKeychainStore> self(this);
    m_loading = true;
    for (Keychain::Key key : Keychain::allKeys()) {
        const QString account = Keychain::accountName(key);
        const auto result = co_await m_backend->read(account);
        if (!self)
            co_return;
        if (result.status == SecretBackend::Status::Ok) {
            m_held.insert(account);
            // A write made while loading is newer than what the service had.
            if (!m_mirror.contains(account) && !result.value.isEmpty())
                m_mirror.insert(account, result.value);
        } else if (result.status != SecretBackend::Status::NotFound) {
            // Locked, refused or absent: keep this run's tokens in memory.
            markUnavailable();
            break;
        }
    }
    m_loading = false;
    m_loaded = true;
    if (!m_queue.isEmpty())
        drain();
}

std::optional<QString> SecretServiceKeychainStore::read(const QString& account) const
{
    auto it = m_mirror.constFind(account);
    if (it == m_mirror.constEnd())
        return std::nullopt;
    return *it;
}

void SecretServiceKeychainStore::write(const QString& account, const QString& value)
{
    m_mirror.insert(account, value);
    enqueue({ account, value });
}

void SecretServiceKeychainStore::erase(const QString& account)
{
    m_mirror.remove(account);
    enqueue({ account, std::nullopt });
}

QCoro::Task<void> SecretServiceKeychainStore::settled()
{
    if (!m_draining && (m_queue.isEmpty() || !m_loaded))
        co_return;
    co_await qCoro(this, &SecretServiceKeychainStore::idle);
}

bool SecretServiceKeychainStore::remembersSignIn() const
{
    return m_available && m_failedWrites.isEmpty();
}

void SecretServiceKeychainStore::enqueue(Pending op)
{
    // Writes stay in memory once the service is gone; erases are always
    // tried, so a sign-out reaches a service that came back.
    if (!m_available && op.value)
        return;
    m_queue.append(std::move(op));
    if (m_loaded && !m_draining)
        drain();
}

QCoro::Task<void> SecretServiceKeychainStore::drain()
{
    QPointer<SecretServiceKeychainStore> self(this);
    m_draining = true;
    while (!m_queue.isEmpty()) {
        const Pending op = m_queue.takeFirst();
        if (op.value) {
            if (!m_available)
                continue;
            const auto status = co_await m_backend->write(op.account, *op.value);
            if (!self)
                co_return;
            if (status == SecretBackend::Status::Unavailable) {
                markUnavailable();
                continue;
            }
            updateFlags([&] {
                if (status == SecretBackend::Status::Ok) {
                    m_held.insert(op.account);
                    m_failedWrites.remove(op.account);
                    m_unerased.remove(op.account);
                } else {
                    m_failedWrites.insert(op.account);
                }
            });
        } else {
            const auto status = co_await m_backend->erase(op.account);
            if (!self)
                co_return;
            updateFlags([&] {
                if (status == SecretBackend::Status::Ok || status == SecretBackend::Status::NotFound) {
                    m_held.remove(op.account);
                    m_unerased.remove(op.account);
                    m_failedWrites.remove(op.account);
                } else if (m_held.contains(op.account)) {
                    // Only an item the service was seen to hold can be left
                    // behind; one it never held needs no erasing.
                    m_unerased.insert(op.account);
                }
            });
            if (status == SecretBackend::Status::Unavailable && m_available)
                markUnavailable();
        }
    }
    m_draining = false;
    Q_EMIT idle();
}

void SecretServiceKeychainStore::markUnavailable()
{
    updateFlags([&] {
        m_available = false;
        // Pending writes stay in memory; pending erases still run.
        m_queue.removeIf([](const Pending& op) { return op.value.has_value(); });
    });
}

void SecretServiceKeychainStore::updateFlags(const std::function<void()>& change)
{
    const bool remembered = remembersSignIn();
    const bool unerased = eraseFailed();
    change();
    if (remembered != remembersSignIn())
        Q_EMIT remembersSignInChanged();
    if (unerased != eraseFailed())
        Q_EMIT eraseFailedChanged();
}

} // namespace pennafor
