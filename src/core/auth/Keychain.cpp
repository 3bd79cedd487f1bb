#include "core/auth/Keychain.h"

#include "core/DecimalText.h"
#include "core/api/Config.h"

#include <QHash>

namespace pennafor {

namespace {

KeychainStore*& installedStore()
{
    static KeychainStore* store = nullptr;
    return store;
}

MemoryKeychainStore& fallbackStore()
{
    static MemoryKeychainStore store;
    return store;
}

} // namespace

QString Keychain::service()
{
    return Config::bundleIdentifier();
}

QString Keychain::accountName(Key key)
{
    switch (key) {
    case Key::AccessToken:
        return QStringLiteral("pennafor2.accessToken");
    case Key::RefreshToken:
        return QStringLiteral("pennafor2.refreshToken");
    case Key::ExpiresAt:
        return QStringLiteral("pennafor2.expiresAt");
    }
    return {};
}

KeychainStore* Keychain::store()
{
    return installedStore() ? installedStore() : &fallbackStore();
}

void Keychain::setStore(KeychainStore* store)
{
    installedStore() = store;
}

std::optional<QString> Keychain::get(Key key)
{
    return store()->read(accountName(key));
}

void Keychain::set(const std::optional<QString>& value, Key key)
{
    if (!value || value->isEmpty()) {
        remove(key);
        return;
    }
    store()->write(accountName(key), *value);
}

void Keychain::remove(Key key)
{
    store()->erase(accountName(key));
}

void Keychain::clearAll()
{
    for (Key key : allKeys())
        remove(key);
}

QString Keychain::expiresAtText(double seconds)
{
    QString text = QString::fromStdString(DecimalText::shortest(seconds));
    if (!text.isEmpty() && !text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

std::optional<QString> MemoryKeychainStore::read(const QString& account) const
{
    auto it = m_items.constFind(account);
    if (it == m_items.constEnd())
        return std::nullopt;
    return *it;
}

void MemoryKeychainStore::write(const QString& account, const QString& value)
{
    m_items.insert(account, value);
}

void MemoryKeychainStore::erase(const QString& account)
{
    m_items.remove(account);
}

} // namespace pennafor
