#pragma once

#include "core/auth/Keychain.h"
#include "core/auth/SecretBackend.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <memory>

namespace pennafor {

/// The desktop keychain behind `Keychain`. The keychain service is
/// asynchronous, so the items are loaded once at start (`load()`) into an
/// in-memory mirror that answers every read; writes and deletions update the
/// mirror at once and reach the service in order, each result checked.
///
/// When no keychain service answers, the tokens live in memory for this run
/// only (`remembersSignIn` false) and nothing is written anywhere else.
/// Deletions are always sent, so a sign-out erases what an earlier write
/// left behind once the service is back.
class SecretServiceKeychainStore : public KeychainStore {
    Q_OBJECT
    Q_PROPERTY(bool remembersSignIn READ remembersSignIn NOTIFY remembersSignInChanged)
    Q_PROPERTY(bool eraseFailed READ eraseFailed NOTIFY eraseFailedChanged)
public:
    /// Without a backend, the Secret Service through QtKeychain under
    /// `Keychain::service()`.
    explicit SecretServiceKeychainStore(std::unique_ptr<SecretBackend> backend = {}, QObject* parent = nullptr);
    ~SecretServiceKeychainStore() override;

    /// Reads the stored items into the mirror. Run once before the session
    /// restores itself; later calls do nothing.
    QCoro::Task<void> load();
    bool isLoaded() const { return m_loaded; }

    std::optional<QString> read(const QString& account) const override;
    void write(const QString& account, const QString& value) override;
    void erase(const QString& account) override;

    /// Completes once every write and deletion made so far has been answered.
    QCoro::Task<void> settled();

    /// False when a sign-in will not survive a restart: no keychain service
    /// answered, or a token could not be written.
    bool remembersSignIn() const;
    /// True while a stored item could not be erased (sign-out left tokens in
    /// the keychain).
    bool eraseFailed() const { return !m_unerased.isEmpty(); }

Q_SIGNALS:
    void remembersSignInChanged();
    void eraseFailedChanged();
    void idle();

private:
    struct Pending {
        QString account;
        std::optional<QString> value; ///< absent: delete
    };

    void enqueue(Pending op);
    QCoro::Task<void> drain();
    void markUnavailable();
    void updateFlags(const std::function<void()>& change);

    std::unique_ptr<SecretBackend> m_backend;
    QHash<QString, QString> m_mirror;
    QList<Pending> m_queue;
    QSet<QString> m_failedWrites;
    QSet<QString> m_unerased;
    QSet<QString> m_held; ///< items the service was seen to hold (read or written) this run
    bool m_loaded = false;
    bool m_loading = false;
    bool m_available = true;
    bool m_draining = false;
};

} // namespace pennafor
