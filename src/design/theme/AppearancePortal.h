#pragma once

#include <QDBusConnection>
#include <QObject>

#include <functional>
#include <optional>

class QDBusVariant;

namespace pennafor {

/// The desktop's light/dark preference and its reduce-motion setting, read
/// asynchronously and followed as they change.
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
    /// Whether the desktop asks for less motion; nothing until it has answered
    /// (or when it never does).
    std::optional<bool> reduceMotion() const { return m_reduceMotion; }

Q_SIGNALS:
    void schemeChanged(pennafor::AppearancePortal::Scheme scheme);
    void reduceMotionChanged(bool reduce);

protected:
    void setScheme(Scheme scheme);
    void setReduceMotion(bool reduce);

private:
    std::optional<Scheme> m_scheme;
    std::optional<bool> m_reduceMotion;
};

/// The XDG desktop portal's settings over the session bus: "org.freedesktop.appearance"
/// "color-scheme", and "reduced-motion" where the portal has it, else the desktop's
/// "org.gnome.desktop.interface" "enable-animations". Without a session bus or a portal
/// it stays silent: the palette decides the appearance, and motion stays on.
class XdgAppearancePortal : public AppearancePortal {
    Q_OBJECT
public:
    /// Listens on the session bus.
    explicit XdgAppearancePortal(QObject* parent = nullptr);
    /// Listens on `bus`.
    explicit XdgAppearancePortal(QDBusConnection bus, QObject* parent = nullptr);

    /// Subscribes to the portal's changes (once) and reads its current values.
    void start() override;
    void reread() override;

    /// Whether the subscription to the portal's changes holds.
    bool isListening() const { return m_listening; }

    /// 1 is dark, 2 is light, anything else no preference.
    static Scheme schemeFromValue(uint value);

private Q_SLOTS:
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    /// Where the reduce-motion setting comes from: the portal's own key when it
    /// has one, else the desktop's animations switch.
    enum class MotionSource { Unknown, ReducedMotion, EnableAnimations };

    /// Reads one setting; `answer` gets its value, `missing` runs when the portal cannot give it.
    void read(const QString& group, const QString& key, std::function<void(const QVariant&)> answer,
        std::function<void()> missing = {});
    void readMotion();
    void takeScheme(const QVariant& value);
    void takeReducedMotion(const QVariant& value);
    void takeEnableAnimations(const QVariant& value);

    QDBusConnection m_bus;
    bool m_listening = false;
    MotionSource m_motionSource = MotionSource::Unknown;
};

} // namespace pennafor
