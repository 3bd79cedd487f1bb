#include "core/AppLog.h"
#include "core/ConverterHandoff.h"
#include "core/PluralForms.h"
#include "core/api/APIClient.h"
#include "core/attachments/ImageDecodeLimit.h"
#include "core/auth/AuthService.h"
#include "core/auth/Keychain.h"
#include "core/auth/SecretServiceKeychainStore.h"
#include "core/events/SessionFeedAdapter.h"
#include "core/realtime/RealtimeDispatcher.h"
#include "core/realtime/SignalRSocket.h"
#include "core/session/InvitationsStore.h"
#include "core/session/Session.h"
#include "design/keyboard/Announcement.h"
#include "design/keyboard/SpokenAccessibles.h"
#include "design/keyboard/WindowEscape.h"
#include "design/theme/BrandFonts.h"
#include "design/theme/DesignResources.h"
#include "features/Settings/InterfaceLanguage.h"
#include "shell/AppNotifications.h"
#include "shell/AppScenes.h"
#include "shell/AppSheets.h"
#include "shell/KeychainNotices.h"
#include "shell/MainWindow.h"
#include "shell/SessionBridge.h"
#include "shell/SessionTagIcons.h"
#include "support/AppRelauncher.h"
#include "support/FreedesktopNotificationCenter.h"
#include "support/Navigator.h"
#include "support/SingleInstance.h"
#include "support/SystemBrowserWebAuth.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDebug>
#include <QPointer>
#include <QTextStream>

using namespace pennafor;

int main(int argc, char* argv[])
{
    // --version answers without starting the GUI, so it works with no display.
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--version") == 0) {
            QTextStream(stdout) << "Pennafor² " << PENNAFOR_VERSION << Qt::endl;
            return 0;
        }
    }

    AppLog::install();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pennafor²"));
    QApplication::setApplicationDisplayName(QStringLiteral("Pennafor²"));
    QApplication::setApplicationVersion(QStringLiteral(PENNAFOR_VERSION));
    QApplication::setOrganizationName(QStringLiteral("Pennafor"));
    QApplication::setDesktopFileName(QStringLiteral("pennafor2"));
    // Before anything decodes a picture: thumbnail workers read it.
    ImageDecodeLimit::install();
    // Before the first window: its labels read plain from the start.
    SpokenAccessibles::install();
    // And readers are told only of what they can meet.
    Announcement::install();
    // Escape in an open pop-up closes that pop-up, not the window below.
    letPopupsTakeEscape();

    // A second start (the browser handing over the sign-in callback) passes
    // its address to the running app and ends.
    const std::optional<QUrl> callback = SingleInstance::callbackArgument(QApplication::arguments());
    SingleInstance instance;
    if (callback && instance.forward(*callback))
        return 0;
    if (!instance.listen() && !instance.listenError().isEmpty())
        qWarning().noquote() << "A sign-in in the browser cannot return to this app:" << instance.listenError();

    // The interface language chosen in the settings takes effect here, at start.
    InterfaceLanguage::applyStored();
    installPluralForms();
    initDesignResources();
    // Tokens live in the desktop keychain, read once before the restore.
    SecretServiceKeychainStore keychain;
    Keychain::setStore(&keychain);
    SystemBrowserWebAuth web;
    AuthService auth(&web);
    QObject::connect(&instance, &SingleInstance::urlReceived, &web, &SystemBrowserWebAuth::deliver);

    APIClient& api = APIClient::shared();
    InvitationsStore invitations(api);
    Session session(api, auth, invitations);
    // A refresh refused for good ends the session once: not again after sign-out.
    api.setSessionCheck(
        [held = QPointer<Session>(&session)] { return held && held->state() != Session::State::SignedOut; });
    // Banners go through the desktop's notification service; clicks come back to the main window.
    FreedesktopNotificationCenter bannerCenter(QDBusConnection::sessionBus());
    AppNotifications notices(api, session, bannerCenter);
    session.setHooks(notices.sessionHooks());
    SessionTagIcons tagIcons(session);
    SessionBridge bridge(session);

    RealtimeDispatcher& dispatcher = RealtimeDispatcher::shared();
    dispatcher.setEventFetcher([&api](QString id) { return api.event(std::move(id)); });
    SignalRSocket socket(SignalRSocket::Credentials { Config::API::baseURL(),
                             [&api] { return api.currentAccessToken(); }, [&api] { return api.refreshedAccessToken(); },
                             [&api](std::optional<QString> id) { api.setSignalrConnectionID(std::move(id)); } },
        &dispatcher);

    GateServices services;
    services.startSocket = [&socket] { socket.start(); };
    services.stopSocket = [&socket] { socket.stop(); };
    services.refreshInvitations = [&invitations] { return invitations.refresh(); };
    services.applyToInvitations = [&invitations](const DomainBroadcast& b) { invitations.apply(b); };
    services.setNotifierSession = [&notices](ShellSession* signedIn) { notices.notifier().setSession(signedIn); };
    services.registerFonts = [] { BrandFonts::registerFonts(); };
    services.beforeRestore = [&keychain] { return keychain.load(); };

    AppScenes scenes(&bridge, &notices.store(), services);
    scenes.setAppSession(&session);
    installAppSheets(session, [&scenes] { scenes.openWindow(QStringLiteral("settings")); });
    SessionFeedAdapter feedSession(session);
    scenes.setFeedSession(&feedSession);
    ProcessLauncher launcher;
    bool heldInstance = false;
    AppRelauncher relauncher(launcher,
        AppRelauncher::Hooks { [&instance, &heldInstance] {
                                  heldInstance = instance.isListening();
                                  instance.release();
                              },
            [&instance, &heldInstance] {
                if (heldInstance)
                    instance.listen();
            },
            [] { QCoreApplication::quit(); } });
    scenes.setRelauncher(&relauncher);
    QObject::connect(&app, &QGuiApplication::applicationStateChanged, &session, [&session](Qt::ApplicationState s) {
        if (s == Qt::ApplicationActive)
            session.appBecameActive();
    });
    KeychainNotices keychainNotices(keychain, session, [&scenes]() -> QWidget* { return scenes.mainWindow(); });
    // Clicking an amount opens the converter seeded with it.
    ConverterHandoff::setHandler([](const ConverterHandoff::Seed& seed) {
        Navigator& navigator = Navigator::shared();
        navigator.setConverterSeed(Navigator::ConverterSeed { seed.amount, seed.currencyCode });
        if (navigator.openConverterWindow())
            navigator.openConverterWindow()();
    });
    scenes.openWindow(QStringLiteral("main"));
    // A callback on this instance's own command line is offered too.
    if (callback)
        web.deliver(*callback);
    return app.exec();
}
