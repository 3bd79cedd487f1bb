/*
 * Shows the settings in three tabs whose pages depend on whether a user is signed in. The
 * constructor and every later session state change go through rebuild(), which swaps the pages
 * only when the signed-in answer differs from the one last built. loadPreferences() runs after
 * such a state change and whenever the window is shown, and a flag keeps a second load from
 * starting while one is under way.
 */
#include "features/Settings/SettingsView.h"

#include "core/session/Session.h"
#include "design/kit/TabBarAccessible.h"
#include "design/symbols/Symbols.h"
#include "features/Notifications/SystemNotifier.h"
#include "features/Settings/AccountPane.h"
#include "features/Settings/GeneralPane.h"
#include "features/Settings/NotificationsPane.h"
#include "features/Settings/SignedOutSettingsPane.h"

#include <QTabWidget>
#include <QVBoxLayout>

namespace pennafor {

SettingsView::SettingsView(
    const ShellEnvironment& env, APIClient& api, SystemNotifier* notifier, InterfaceLanguage language, QWidget* parent)
    : QDialog(parent)
    , m_env(env)
    , m_api(api)
    , m_notifier(notifier)
    , m_language(std::move(language))
    , m_session(env.appSession)
{
    setObjectName(QStringLiteral("settings"));
    setWindowTitle(tr("Settings"));
    setFixedSize(480, 400);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    TabBarAccessible::install(); // before the tab bar is made
    m_tabs = new QTabWidget(this);
    m_tabs->setDocumentMode(true);
    column->addWidget(m_tabs);
    if (m_session) {
        connect(m_session, &Session::stateChanged, this, [this] {
            rebuild();
            loadPreferences();
        });
    }
    rebuild();
}

// With no session, or one destroyed since (m_session is a QPointer), the answer is signed out.
bool SettingsView::signedIn() const
{
    return m_session && m_session->state() == Session::State::SignedIn;
}

void SettingsView::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    loadPreferences();
}

void SettingsView::loadPreferences()
{
    if (!signedIn() || m_loadingPreferences)
        return;
    m_loadingPreferences = true;
    // The load can finish after the window is gone, so the continuation goes through a guarded
    // pointer instead of `this`.
    QPointer<SettingsView> self(this);
    m_session->loadPreferences().then([self] {
        if (self)
            self->m_loadingPreferences = false;
    });
}

void SettingsView::rebuild()
{
    const bool in = signedIn();
    // m_builtSignedIn starts empty, and an empty optional equals neither true nor false, so the
    // first call builds the pages. Later state changes with the same answer leave the pages and
    // the chosen tab alone.
    if (m_builtSignedIn == in)
        return;
    m_builtSignedIn = in;
    // A rebuilt window opens on its first tab.
    while (m_tabs->count() > 0) {
        QWidget* page = m_tabs->widget(0);
        m_tabs->removeTab(0);
        // removeTab() only detaches a page. Deleting it later lets a page whose own handler led
        // here return first.
        page->deleteLater();
    }
    QWidget* general;
    QWidget* notifications;
    QWidget* account;
    if (in) {
        m_general = new GeneralPane(*m_session, m_env, m_language);
        m_notifications = new NotificationsPane(*m_session, m_notifier);
        m_account = new AccountPane(*m_session, m_api);
        general = m_general->scrolling(nullptr);
        notifications = m_notifications->scrolling(nullptr);
        account = m_account->scrolling(nullptr);
    } else {
        general = new SignedOutSettingsPane;
        notifications = new SignedOutSettingsPane;
        account = new SignedOutSettingsPane;
    }
    m_tabs->addTab(general, Symbols::icon(QStringLiteral("gearshape")), tr("General"));
    m_tabs->addTab(notifications, Symbols::icon(QStringLiteral("bell.badge")), tr("Notifications"));
    m_tabs->addTab(account, Symbols::icon(QStringLiteral("person.crop.circle")), tr("Account"));
    m_tabs->setCurrentIndex(0);
}

} // namespace pennafor
