#include "design/AppearancePortal.h"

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

Q_LOGGING_CATEGORY(lcAppearance, "appearance")

} // namespace

void AppearancePortal::setScheme(Scheme scheme)
{
    if (m_scheme == scheme)
        return;
    m_scheme = scheme;
    Q_EMIT schemeChanged(scheme);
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
    if (!m_listening) {
        // The bus matches the slot's argument types by name; until QDBusVariant is a
        // registered type the match fails and no change would ever arrive.
        qRegisterMetaType<QDBusVariant>();
        // The D-Bus signal API takes a slot by name; there is no member-pointer form.
        m_listening = m_bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"),
            this, SLOT(onSettingChanged(QString, QString, QDBusVariant)));
        if (!m_listening)
            qCWarning(lcAppearance) << "cannot follow the desktop's appearance:" << m_bus.lastError().message();
    }
    reread();
}

void XdgAppearancePortal::reread()
{
    if (!m_bus.isConnected())
        return;
    QDBusMessage read
        = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, QStringLiteral("Read"));
    read << appearanceGroup << colorSchemeKey;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(read), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        const QDBusPendingReply<QVariant> reply = *call;
        if (!reply.isError())
            take(reply.value());
    });
}

void XdgAppearancePortal::onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value)
{
    if (group == appearanceGroup && key == colorSchemeKey)
        take(value.variant());
}

void XdgAppearancePortal::take(const QVariant& value)
{
    // The older Read method wraps the value in one more variant.
    QVariant inner = value;
    for (int depth = 0; depth < 4 && inner.canConvert<QDBusVariant>(); ++depth)
        inner = inner.value<QDBusVariant>().variant();
    bool ok = false;
    const uint number = inner.toUInt(&ok);
    setScheme(ok ? schemeFromValue(number) : Scheme::NoPreference);
}

} // namespace pennafor
