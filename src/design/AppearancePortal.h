#pragma once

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
    using AppearancePortal::AppearancePortal;
    void start() override;

    /// 1 is dark, 2 is light, anything else no preference.
    static Scheme schemeFromValue(uint value);

private Q_SLOTS:
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void take(const QVariant& value);
};

} // namespace pennafor
