/*
 * Follows the desktop's colour scheme and reduce-motion setting over D-Bus without blocking.
 * Starting subscribes to the portal's change signal and then asks for the current values; replies
 * and signals end in the same take functions, which decode the value and hand it to the base
 * class. The base class stores it and emits a signal only when it differs. Motion has two possible
 * sources, and m_motionSource remembers which one has spoken so that the fallback cannot override
 * the portal's own key.
 */
#include "design/theme/AppearancePortal.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QLoggingCategory>

namespace pennafor {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");
const QString reducedMotionKey = QStringLiteral("reduced-motion");
const QString desktopInterfaceGroup = QStringLiteral("org.gnome.desktop.interface");
const QString enableAnimationsKey = QStringLiteral("enable-animations");

Q_LOGGING_CATEGORY(lcAppearance, "appearance")

/// The setting's own value: the older Read method wraps it in one more variant.
QVariant unwrapped(const QVariant& value)
{
    QVariant inner = value;
    // The limit of four layers keeps a deeply nested value from holding the loop.
    for (int depth = 0; depth < 4 && inner.canConvert<QDBusVariant>(); ++depth)
        inner = inner.value<QDBusVariant>().variant();
    return inner;
}

} // namespace

void AppearancePortal::setScheme(Scheme scheme)
{
    // The stored value is empty until the first answer, so even a first NoPreference counts as a
    // change and is announced.
    if (m_scheme == scheme)
        return;
    // Stored before the signal goes out, because a listener may read scheme() from its slot.
    m_scheme = scheme;
    Q_EMIT schemeChanged(scheme);
}

void AppearancePortal::setReduceMotion(bool reduce)
{
    if (m_reduceMotion == reduce)
        return;
    m_reduceMotion = reduce;
    Q_EMIT reduceMotionChanged(reduce);
}

AppearancePortal::Scheme XdgAppearancePortal::schemeFromValue(uint value)
{
    switch (value) {
    case 1:
        return Scheme::Dark;
    case 2:
        return Scheme::Light;
    default:
        return Scheme::NoPreference;
    }
}

XdgAppearancePortal::XdgAppearancePortal(QObject* parent)
    : XdgAppearancePortal(QDBusConnection::sessionBus(), parent)
{ }

XdgAppearancePortal::XdgAppearancePortal(QDBusConnection bus, QObject* parent)
    : AppearancePortal(parent)
    , m_bus(std::move(bus))
{ }

void XdgAppearancePortal::start()
{
    if (!m_bus.isConnected())
        return;
    // A failed subscription leaves m_listening false, so a later start tries again; once it holds,
    // a further start only rereads the scheme.
    if (!m_listening) {
        // The bus matches the slot's argument types by name; until QDBusVariant is a
        // registered type the match fails and no change would ever arrive.
        qRegisterMetaType<QDBusVariant>();
        // The D-Bus signal API takes a slot by name; there is no member-pointer form.
        m_listening = m_bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"),
            this, SLOT(onSettingChanged(QString, QString, QDBusVariant)));
        if (!m_listening)
            qCWarning(lcAppearance) << "cannot follow the desktop's appearance:" << m_bus.lastError().message();
        readMotion();
    }
    reread();
}

void XdgAppearancePortal::reread()
{
    if (!m_bus.isConnected())
        return;
    read(appearanceGroup, colorSchemeKey, [this](const QVariant& value) { takeScheme(value); });
}

void XdgAppearancePortal::read(const QString& group, const QString& key, std::function<void(const QVariant&)> answer,
    std::function<void()> missing)
{
    QDBusMessage message
        = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, QStringLiteral("Read"));
    message << group << key;
    // The watcher belongs to this object, which is also the context of the connection, so a reply
    // that arrives after its destruction does not reach the callbacks.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
        [answer = std::move(answer), missing = std::move(missing)](QDBusPendingCallWatcher* call) {
            // Deleted later rather than at once, since the watcher is still emitting the signal
            // that runs this lambda.
            call->deleteLater();
            const QDBusPendingReply<QVariant> reply = *call;
            if (!reply.isError())
                answer(reply.value());
            else if (missing)
                missing();
        });
}

void XdgAppearancePortal::readMotion()
{
    // The portal's own key where it has one; older portals pass on the desktop's animations switch.
    read(
        appearanceGroup, reducedMotionKey, [this](const QVariant& value) { takeReducedMotion(value); },
        [this] {
            // A change signal may have delivered the portal's own key while this read was under
            // way; the fallback is then not needed.
            if (m_motionSource == MotionSource::ReducedMotion)
                return;
            read(desktopInterfaceGroup, enableAnimationsKey,
                [this](const QVariant& value) { takeEnableAnimations(value); });
        });
}

void XdgAppearancePortal::onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value)
{
    if (group == appearanceGroup && key == colorSchemeKey)
        takeScheme(value.variant());
    else if (group == appearanceGroup && key == reducedMotionKey)
        takeReducedMotion(value.variant());
    else if (group == desktopInterfaceGroup && key == enableAnimationsKey)
        takeEnableAnimations(value.variant());
}

void XdgAppearancePortal::takeScheme(const QVariant& value)
{
    bool ok = false;
    const uint number = unwrapped(value).toUInt(&ok);
    // A value that is not a number still counts as an answer: it becomes NoPreference and replaces
    // an earlier dark or light.
    setScheme(ok ? schemeFromValue(number) : Scheme::NoPreference);
}

void XdgAppearancePortal::takeReducedMotion(const QVariant& value)
{
    // Set even if the animations switch answered earlier, so from here on takeEnableAnimations
    // ignores that switch.
    m_motionSource = MotionSource::ReducedMotion;
    // 1 asks for reduced motion; anything else is no preference.
    bool ok = false;
    const uint number = unwrapped(value).toUInt(&ok);
    setReduceMotion(ok && number == 1);
}

void XdgAppearancePortal::takeEnableAnimations(const QVariant& value)
{
    // The portal's own key, once it has answered, speaks for the desktop.
    if (m_motionSource == MotionSource::ReducedMotion)
        return;
    const QVariant inner = unwrapped(value);
    // Other types are ignored rather than converted, so an unexpected value neither changes the
    // setting nor claims the source.
    if (inner.typeId() != QMetaType::Bool)
        return;
    m_motionSource = MotionSource::EnableAnimations;
    // The switch has the opposite sense: animations off (false) means reduce motion (true).
    setReduceMotion(!inner.toBool());
}

} // namespace pennafor
