#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <optional>

namespace pennafor {

class KeychainStore;

/// The signed-in user's credentials between launches: access token, refresh
/// token and expiry. Four synchronous operations that never throw; they work on
/// the installed store (the desktop keychain in the app, memory in tests).
class Keychain {
public:
    enum class Key { AccessToken, RefreshToken, ExpiresAt };

    /// The service name the items are stored under.
    static QString service();
    /// "pennafor2.accessToken", "pennafor2.refreshToken", "pennafor2.expiresAt".
    static QString accountName(Key key);
    static QList<Key> allKeys() { return { Key::AccessToken, Key::RefreshToken, Key::ExpiresAt }; }

    static std::optional<QString> get(Key key);
    /// Writes, or removes for no text or the empty text.
    static void set(const std::optional<QString>& value, Key key);
    static void remove(Key key);
    static void clearAll();

    /// The stored text of an expiry in seconds since 1970: the shortest
    /// decimal that reads back as the same double, without an exponent, a
    /// whole number keeping ".0" ("1733903723.25", "1760000000.0"). Empty
    /// (so nothing is stored) for a value that is not finite.
    static QString expiresAtText(double seconds);

    /// The store every operation uses. Not owned. Defaults to a process-wide
    /// memory store until the app installs the desktop one.
    static KeychainStore* store();
    static void setStore(KeychainStore* store);
};

/// Where the items live. Reads are synchronous; implementations over an
/// asynchronous keychain keep an in-memory mirror.
class KeychainStore : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual std::optional<QString> read(const QString& account) const = 0;
    virtual void write(const QString& account, const QString& value) = 0;
    virtual void erase(const QString& account) = 0;
};

/// Items kept in process memory only: tests, and runs without a keychain service.
class MemoryKeychainStore : public KeychainStore {
    Q_OBJECT
public:
    using KeychainStore::KeychainStore;
    std::optional<QString> read(const QString& account) const override;
    void write(const QString& account, const QString& value) override;
    void erase(const QString& account) override;

private:
    QHash<QString, QString> m_items;
};

} // namespace pennafor
