#include "shell/AppScenes.h"

#include "features/Converter/ConverterView.h"
#include "features/MenuBar/MenuBarPanel.h"
#include "features/MenuBar/MenuBarStore.h"
#include "features/MenuBar/SystemTrayHost.h"
#include "features/MenuBar/TerminationGuard.h"
#include "features/Notifications/SystemNotifier.h"
#include "features/Search/UniversalSuggestions.h"
#include "features/Settings/SettingsView.h"

#include "core/api/APIClient.h"
#include "design/kit/KitStyle.h"
#include "design/symbols/BrandMark.h"
#include "design/theme/AppearanceController.h"
#include "design/theme/AppearancePortal.h"
#include "design/theme/Typography.h"
#include "features/Groups/GroupsView.h"
#include "shell/MainWindow.h"
#include "shell/MenuCommands.h"
#include "support/MenuBarExtraSetting.h"
#include "support/Navigator.h"
#include "support/SearchModel.h"
#include "support/SecondaryWindow.h"
#include "support/ShellNotifications.h"
#include "support/WindowSearchField.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

namespace pennafor {

namespace {
AppScenes::WindowFactory& windowFactory()
{
    static AppScenes::WindowFactory factory;
    return factory;
}

/// A window whose feature is not built yet: its title over an empty page.
QWidget* titledPage(const QString& title)
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    auto* label = new QLabel(title, page);
    label->setFont(Typography::systemFont(20, QFont::DemiBold));
    label->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(label, 0, Qt::AlignCenter);
    return page;
}

QIcon brandIcon()
{
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    BrandMark::paint(painter, QRectF(6, 10, 52, 44));
    return QIcon(pixmap);
}
} // namespace

void AppScenes::setWindowFactory(WindowFactory factory)
{
    windowFactory() = std::move(factory);
}

AppScenes::AppScenes(ShellSession* session, ShellNotifications* notifications, GateServices services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_search(std::make_unique<SearchModel>())
{
    // The controller starts the portal.
    m_appearance = std::make_unique<AppearanceController>(new XdgAppearancePortal(this), KitStyle::install);
    QApplication::setWindowIcon(brandIcon());

    m_env.session = session;
    m_env.navigator = &Navigator::shared();
    m_env.notifications = notifications;
    m_env.search = m_search.get();
    m_env.openSettings = [this] { openWindow(QStringLiteral("settings")); };
    m_env.openWindow = [this](const QString& identifier) { openWindow(identifier); };
    m_env.setAppearance = [this](const QString& value) { m_appearance->setPreference(value); };
    m_env.syncTray = [this] { syncTray(); };
    m_services.openMainWindow = [this] { openWindow(QStringLiteral("main")); };
    UniversalSuggestions::install([this] { return m_env; });
    syncTray();
}

AppScenes::~AppScenes()
{
    WindowSearchField::setSuggestionsFactory({});
    delete m_panel.data();
    for (const QPointer<MainWindow>& window : std::as_const(m_mainWindows))
        delete window.data();
    for (const QPointer<QWidget>& window : std::as_const(m_windows))
        delete window.data();
}

MainWindow* AppScenes::mainWindow() const
{
    for (const QPointer<MainWindow>& window : m_mainWindows) {
        if (window)
            return window;
    }
    return nullptr;
}

QWidget* AppScenes::window(const QString& identifier) const
{
    if (identifier == QLatin1String("main"))
        return mainWindow();
    return m_windows.value(identifier);
}

void AppScenes::openWindow(const QString& identifier)
{
    if (identifier == QLatin1String("main")) {
        auto* window = new MainWindow(m_env, m_services);
        window->setAttribute(Qt::WA_DeleteOnClose);
        m_mainWindows.append(window);
        window->show();
        return;
    }
    QPointer<QWidget>& slot = m_windows[identifier];
    if (!slot) {
        slot = makeSingleWindow(identifier, m_env);
        SecondaryWindow::prepare(slot, mainWindow());
    }
    slot->show();
    slot->raise();
    slot->activateWindow();
}

QWidget* AppScenes::makeSingleWindow(const QString& identifier, const ShellEnvironment& env)
{
    QWidget* window = windowFactory() ? windowFactory()(identifier, env) : nullptr;
    if (!window) {
        if (identifier == QLatin1String("groupManagement")) {
            window = new GroupsView(env);
            window->setWindowTitle(tr("Group Management"));
            window->setMinimumSize(620, 480);
            window->resize(680, 560);
        } else if (identifier == QLatin1String("converter")) {
            window = new ConverterView(env);
        } else if (identifier == QLatin1String("settings")) {
            window = new SettingsView(env, APIClient::shared(), SystemNotifier::shared());
        } else {
            window = titledPage(identifier);
            window->setWindowTitle(identifier);
        }
    }
    window->setObjectName(identifier);
    window->setAttribute(Qt::WA_DeleteOnClose);
    return window;
}

void AppScenes::syncTray()
{
    const bool wanted = MenuBarExtraSetting::enabled();
    // A desktop without a tray is expected: the main window is enough.
    const bool shown = wanted && QSystemTrayIcon::isSystemTrayAvailable();
    if (shown && !m_tray) {
        m_tray = new SystemTrayHost([this] { m_env.navigator->showMainWindow(); }, this);
        connect(m_tray, &TrayIconHost::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger && !m_panel && ensurePanel())
                m_panel->toggle();
        });
        connect(m_tray, &TrayIconHost::showPanelRequested, this, [this] {
            if (!m_panel && ensurePanel())
                m_panel->showPlaced();
        });
    } else if (!shown && m_tray) {
        delete m_panel.data();
        delete m_tray;
        m_tray = nullptr;
    }
    TerminationGuard::sync();
}

QSystemTrayIcon* AppScenes::trayIcon() const
{
    return m_tray ? m_tray->icon() : nullptr;
}

MenuBarPanel* AppScenes::trayPanel() const
{
    return m_panel.data();
}

MenuBarPanel* AppScenes::ensurePanel()
{
    if (m_panel || !m_env.appSession || !m_tray)
        return m_panel;
    if (!m_trayStore)
        m_trayStore = std::make_unique<MenuBarStore>(APIClient::shared());
    m_panel = new MenuBarPanel(m_env, *m_trayStore, APIClient::shared());
    m_panel->setAttribute(Qt::WA_DeleteOnClose, false);
    m_panel->attach(m_tray);
    return m_panel;
}

} // namespace pennafor
