#pragma once

#include <QDBusConnection>
#include <QObject>

#include <optional>

class QDBusVariant;

namespace pennafor {

/// The desktop's light/dark preference, read asynchronously and followed as it changes.
class AppearancePortal : public QObject {
    Q_OBJECT
public:
    enum class Scheme { NoPreference, Dark, Light };

    using QObject::QObject;

    /// Starts reading the preference; the answer arrives through schemeChanged.
    virtual void start() = 0;
    /// Asks the desktop for its current preference again, for when the user turns
    /// back to following it; the answer arrives through schemeChanged.
    virtual void reread() { }
    /// The last answer; nothing until the desktop has answered (or when it never does).
    std::optional<Scheme> scheme() const { return m_scheme; }

Q_SIGNALS:
    void schemeChanged(pennafor::AppearancePortal::Scheme scheme);

protected:
    void setScheme(Scheme scheme);

private:
    std::optional<Scheme> m_scheme;
};

/// The XDG desktop portal's "org.freedesktop.appearance" "color-scheme" over the session bus.
/// Without a session bus or a portal it stays silent, and the palette decides.
class XdgAppearancePortal : public AppearancePortal {
    Q_OBJECT
public:
    /// Listens on the session bus.
    explicit XdgAppearancePortal(QObject* parent = nullptr);
    /// Listens on `bus`.
    explicit XdgAppearancePortal(QDBusConnection bus, QObject* parent = nullptr);

    /// Subscribes to the portal's changes (once) and reads its current value.
    void start() override;
    void reread() override;

    /// Whether the subscription to the portal's changes holds.
    bool isListening() const { return m_listening; }

    /// 1 is dark, 2 is light, anything else no preference.
    static Scheme schemeFromValue(uint value);

private Q_SLOTS:
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void take(const QVariant& value);

    QDBusConnection m_bus;
    bool m_listening = false;
};

} // namespace pennafor
