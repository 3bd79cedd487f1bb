/*
 * Shows one screen at a time, picked from the session's fields, and ties outside services to the
 * signed-in state. Session signals run updateScreen(), which swaps the current widget when
 * choose() gives another answer, and a change of state also runs handleState(), which starts or
 * stops the socket. The first show event, not construction, sets off the start-up and the restore.
 * Broadcasts are handed on from here and may reload the group context, event notices through a
 * delay timer. The environment must carry a session and notifications, as both are used without a
 * test.
 */
#include "shell/LaunchGate.h"

#include "core/AppNotices.h"
#include "core/api/APIClient.h"
#include "design/keyboard/FocusKeeper.h"
#include "design/kit/BusySpinner.h"
#include "features/Setup/SetupView.h"
#include "shell/AccountLoadFailureView.h"
#include "shell/LoginView.h"
#include "shell/RootView.h"
#include "shell/TermsView.h"
#include "support/Navigator.h"
#include "support/SearchModel.h"
#include "support/ShellNotifications.h"

#include <QGuiApplication>
#include <QPointer>
#include <QVBoxLayout>

namespace pennafor {

namespace {
/// A small busy indicator centred in the 420 × 460 frame.
QWidget* makeLoadingScreen(QWidget* parent)
{
    auto* screen = new QWidget(parent);
    // Without a control of its own, it holds the keyboard while the session loads.
    screen->setAccessibleName(LaunchGate::tr("Loading"));
    auto* layout = new QVBoxLayout(screen);
    auto* spinner = new BusySpinner(BusySpinner::Size::Small, screen);
    spinner->setObjectName(QStringLiteral("loadingIndicator"));
    layout->addStretch();
    layout->addWidget(spinner, 0, Qt::AlignCenter);
    layout->addStretch();
    screen->setMinimumSize(420, 460);
    return screen;
}
} // namespace

LaunchGate::LaunchGate(ShellEnvironment env, GateServices services, QWidget* parent)
    : QStackedWidget(parent)
    , m_env(std::move(env))
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("launchGate"));
    ShellSession* session = m_env.session;
    // One signal for each argument of choose(), so a change in any of the four has the screen
    // chosen again.
    for (auto signal : { &ShellSession::stateChanged, &ShellSession::identityLoadErrorChanged,
             &ShellSession::termsAcceptedChanged, &ShellSession::needsSetupChanged })
        connect(session, signal, this, &LaunchGate::updateScreen);
    // Connected after updateScreen(): Qt calls slots in the order of connection, so the screen is
    // dealt with before the socket and the search field.
    connect(session, &ShellSession::stateChanged, this, &LaunchGate::handleState);
    connect(&AppNotices::instance(), &AppNotices::domain, this, &LaunchGate::handleBroadcast);
    // Each start() of a running timer begins the wait again. Notices at 0, 100 and 300 ms thus
    // give one reload, at about 700 ms.
    m_eventReload.setSingleShot(true);
    m_eventReload.setInterval(kEventReloadDelayMs);
    connect(&m_eventReload, &QTimer::timeout, this, [this] {
        // Tested when the timer fires, as the user may have signed out since the notice came.
        if (m_env.session->state() == ShellSession::State::SignedIn)
            reloadContext(false);
    });
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && m_env.session->state() == ShellSession::State::SignedIn)
            m_env.notifications->refreshCount();
    });
    // Set directly, not through showScreen(): m_screen begins as Loading, so a first choice of
    // Loading would count as no change and leave the stack empty. No screenChanged goes out for
    // this first screen.
    m_screen = choose(
        session->state(), session->identityLoadError().has_value(), session->termsAccepted(), session->needsSetup());
    addWidget(makeScreen(m_screen));
}

// The constructor has already built a screen, so the current one is made again with the new
// factory. The screen value stays the same and screenChanged is not emitted. An empty factory
// brings the built-in screens back.
void LaunchGate::setScreenFactory(ScreenFactory factory)
{
    m_factory = std::move(factory);
    QWidget* old = currentWidget();
    addWidget(makeScreen(m_screen));
    setCurrentIndex(count() - 1);
    if (old) {
        removeWidget(old);
        old->deleteLater();
    }
}

// The three flags count only when signed in. Their order matters: signed in with a load error and
// terms not accepted gives LoadFailure, because the error is tested first.
LaunchGate::Screen LaunchGate::choose(ShellSession::State state, bool hasLoadError, bool termsAccepted, bool needsSetup)
{
    switch (state) {
    case ShellSession::State::Loading:
        return Screen::Loading;
    case ShellSession::State::SignedOut:
        return Screen::Login;
    case ShellSession::State::SignedIn:
        break;
    }
    if (hasLoadError)
        return Screen::LoadFailure;
    if (!termsAccepted)
        return Screen::Terms;
    if (needsSetup)
        return Screen::Setup;
    return Screen::Root;
}

QWidget* LaunchGate::makeScreen(Screen screen)
{
    if (m_factory)
        return m_factory(screen, this);
    switch (screen) {
    case Screen::Loading:
        return makeLoadingScreen(this);
    case Screen::Login:
        return new LoginView(m_env.session, this);
    case Screen::LoadFailure:
        return new AccountLoadFailureView(m_env.session, this);
    case Screen::Terms:
        return new TermsView(m_env.session, this);
    case Screen::Setup:
        // SetupView takes the session by reference, so without one an empty widget fills the
        // place.
        if (m_env.appSession)
            return new SetupView(*m_env.appSession, APIClient::shared(), this);
        return new QWidget(this);
    case Screen::Root:
        return new RootView(m_env, this);
    }
    return new QWidget(this);
}

void LaunchGate::showEvent(QShowEvent* event)
{
    QStackedWidget::showEvent(event);
    // A widget gets a show event each time it is shown again; the flag keeps the start-up to the
    // first.
    if (!m_started) {
        m_started = true;
        start();
    }
}

void LaunchGate::start()
{
    // The state handler runs once for the state at first showing, then on every change.
    handleState();
    // The task is not awaited: a QCoro task starts at once and, after its first suspension, goes
    // on by itself.
    startUp();
}

QCoro::Task<> LaunchGate::startUp()
{
    if (m_services.openMainWindow)
        m_env.navigator->setOpenMainWindow(m_services.openMainWindow);
    if (m_services.registerFonts)
        m_services.registerFonts();
    // The gate may be gone when the wait below ends, so from then on only this guarded local is
    // used, no member.
    QPointer<ShellSession> session(m_env.session);
    if (m_services.beforeRestore)
        co_await m_services.beforeRestore();
    // A session that left Loading during the wait, or before this gate was shown, is not restored
    // again.
    if (session && session->state() == ShellSession::State::Loading)
        co_await session->restore();
}

void LaunchGate::updateScreen()
{
    // A reset's passing combinations get no screen: its end (signed out) does.
    if (m_env.session->isResetting())
        return;
    // Making or showing a screen may change the session again (a set-up that
    // starts while the session is being reset): that change is taken up once
    // this one is done, never in the middle of it.
    if (m_switching) {
        m_switchAgain = true;
        return;
    }
    m_switching = true;
    do {
        // Cleared before the session is read, so a change during showScreen() is not lost. If the
        // session signs out while Setup is being built, the nested call sets the flag and returns,
        // and a second round shows Login.
        m_switchAgain = false;
        ShellSession* session = m_env.session;
        showScreen(choose(session->state(), session->identityLoadError().has_value(), session->termsAccepted(),
            session->needsSetup()));
    } while (m_switchAgain);
    m_switching = false;
}

void LaunchGate::showScreen(Screen next)
{
    // A signal that leaves the choice as it was keeps the present widget, and with it whatever the
    // user has entered there.
    if (next == m_screen)
        return;
    m_screen = next;
    // A screen is built anew each time it comes up, so its transient state starts fresh.
    QWidget* old = currentWidget();
    QWidget* fresh = makeScreen(next);
    {
        // It comes up with the keyboard on its first control (on the sign-in
        // screen, its default action).
        FocusKeeper keepFocus(this);
        keepFocus.enter(fresh);
        // The new screen is current before the old one leaves, so the stack never falls back to
        // another page. The old one goes by deleteLater(), since its own click may have set off
        // this switch.
        addWidget(fresh);
        setCurrentWidget(fresh);
        if (old) {
            removeWidget(old);
            old->deleteLater();
        }
    }
    Q_EMIT screenChanged(next);
}

// Any state but signed in takes the second path, Loading at the first showing included, so
// stopSocket must bear being called with no socket started.
void LaunchGate::handleState()
{
    if (m_env.session->state() == ShellSession::State::SignedIn) {
        if (m_services.setNotifierSession)
            m_services.setNotifierSession(m_env.session);
        signedInSequence();
        return;
    }
    if (m_services.stopSocket)
        m_services.stopSocket();
    // The next user starts with an empty search field and no old results.
    if (m_env.search) {
        m_env.search->configure(std::nullopt, false);
        m_env.search->setText(QString());
    }
}

QCoro::Task<> LaunchGate::signedInSequence()
{
    // Both are taken as locals before the first wait, as the gate's members may be gone after it.
    QPointer<ShellNotifications> notifications(m_env.notifications);
    auto refreshInvitations = m_services.refreshInvitations;
    if (m_services.startSocket)
        m_services.startSocket();
    if (notifications)
        co_await notifications->refreshCount();
    if (refreshInvitations)
        co_await refreshInvitations();
}

void LaunchGate::handleBroadcast(const DomainBroadcast& broadcast)
{
    m_env.notifications->apply(broadcast);
    if (m_services.applyToInvitations)
        m_services.applyToInvitations(broadcast);
    switch (broadcast.type) {
    case DomainEventType::TagChanged:
    case DomainEventType::AccountChanged:
    case DomainEventType::Resync:
        reloadContext(false);
        break;
    case DomainEventType::GroupChanged:
        reloadContext(true);
        break;
    // A notice without a group id counts as one for the active group.
    case DomainEventType::EventCreated:
    case DomainEventType::EventUpdated:
    case DomainEventType::EventDeleted:
        // Another group's events leave the active group's balances as they are.
        if (!broadcast.groupId || broadcast.groupId == m_env.session->activeGroupID())
            m_eventReload.start();
        break;
    default:
        break;
    }
}

QCoro::Task<> LaunchGate::reloadContext(bool alsoGroups)
{
    // The session must exist at the call; it is tested again only after the wait, during which it
    // may be destroyed.
    QPointer<ShellSession> session(m_env.session);
    co_await session->loadGroupContext();
    if (alsoGroups && session)
        co_await session->reloadGroups();
}

} // namespace pennafor
