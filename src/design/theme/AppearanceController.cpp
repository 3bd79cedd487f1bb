#include "design/theme/AppearanceController.h"

#include "core/SettingsStore.h"
#include "design/theme/Theme.h"

#include <QApplication>

#include <stdexcept>

namespace pennafor {

namespace {

AppearanceController* live = nullptr;

} // namespace

AppearanceController* AppearanceController::current()
{
    return live;
}

AppearanceController::~AppearanceController()
{
    if (live == this)
        live = nullptr;
}

AppearanceController::AppearanceController(
    AppearancePortal* portal, std::function<void()> installStyle, QObject* parent)
    : QObject(parent)
    , m_portal(portal)
    , m_desktopPalette(QApplication::palette())
{
    // Every control is drawn by the kit's style: without one the appearance
    // would switch the palette under Qt's own looks.
    if (!installStyle)
        throw std::invalid_argument("AppearanceController: no style to install");
    // The desktop's palette is read first: a new style brings a palette of its own.
    installStyle();
    if (m_portal) {
        connect(m_portal, &AppearancePortal::schemeChanged, this, &AppearanceController::refresh);
        connect(m_portal, &AppearancePortal::reduceMotionChanged, this, &AppearanceController::reduceMotionChanged);
        m_portal->start();
    }
    live = this;
    refresh();
}

QString AppearanceController::preference()
{
    const QString value = SettingsStore::shared().value(settingsKey()).toString();
    if (value == u"light" || value == u"dark")
        return value;
    return QStringLiteral("system");
}

void AppearanceController::setPreference(const QString& value)
{
    SettingsStore::shared().setValue(settingsKey(), value);
    refresh();
    // Following the desktop again: its answer may have changed while the choice was fixed.
    if (preference() == u"system" && m_portal)
        m_portal->reread();
}

bool AppearanceController::reducesMotion() const
{
    return m_portal && m_portal->reduceMotion().value_or(false);
}

void AppearanceController::refresh()
{
    apply(resolveAppearance());
}

Appearance AppearanceController::resolveAppearance() const
{
    const QString choice = preference();
    if (choice == u"light")
        return Appearance::Light;
    if (choice == u"dark")
        return Appearance::Dark;
    if (m_portal && m_portal->scheme()) {
        switch (*m_portal->scheme()) {
        case AppearancePortal::Scheme::Dark:
            return Appearance::Dark;
        case AppearancePortal::Scheme::Light:
            return Appearance::Light;
        case AppearancePortal::Scheme::NoPreference:
            break;
        }
    }
    return appearanceOf(m_desktopPalette);
}

void AppearanceController::apply(Appearance appearance)
{
    if (m_applied && appearance == m_appearance)
        return;
    m_applied = true;
    m_appearance = appearance;
    // Setting the application palette sends every widget a palette change and a repaint;
    // tokens resolve from the palette at paint time, so nothing else needs rebuilding.
    QApplication::setPalette(Theme::palette(appearance));
    Q_EMIT appearanceChanged(appearance);
}

} // namespace pennafor
