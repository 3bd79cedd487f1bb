/*
 * Turns freshly loaded notifications into desktop banners and leads a clicked banner back into the
 * app. consider() compares a page with a per-user watermark kept in the settings and hands what is
 * newer to post(), which rechecks the authorization, filters by the user's preferences and adds
 * the banners through the center client. Center, navigator and session are held weakly, so the
 * coroutines test their pointers again after suspending. Without a session consider() does nothing
 * and open() stops after bringing the app forward. Clicks arrive once installDelegate() has run.
 */
#include "features/Notifications/SystemNotifier.h"

#include "core/Format.h"
#include "core/SettingsStore.h"
#include "core/api/APIClient.h"
#include "features/Notifications/NotificationText.h"
#include "support/Navigator.h"
#include "support/ShellSession.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <algorithm>

namespace pennafor {

Q_LOGGING_CATEGORY(lcNotifications, "notifications")

namespace {

// The QPointer becomes null when the notifier it holds is destroyed, so shared() then returns
// null, not an earlier instance.
QPointer<SystemNotifier>& sharedNotifier()
{
    static QPointer<SystemNotifier> notifier;
    return notifier;
}

// Reads back what consider() wrote. A missing value, another type or an unparsable date gives
// nullopt, which consider() treats as a first run.
std::optional<QDateTime> storedWatermark(const QString& key)
{
    const QVariant value = SettingsStore::shared().value(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QDateTime date = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

// Maps the action's hundred to one preference switch: 250 follows pushNotifyTags, 500 follows
// pushNotifyLimits. An action outside 100 to 599 gets no banner when preferences are known.
bool eligible(qint64 action, const UserPreferencesDTO& p)
{
    if (action >= 100 && action <= 199)
        return p.pushNotifyEvents;
    if (action >= 200 && action <= 299)
        return p.pushNotifyTags;
    if (action >= 300 && action <= 399)
        return p.pushNotifyAccounts;
    if (action >= 400 && action <= 499)
        return p.pushNotifyGroup;
    if (action >= 500 && action <= 599)
        return p.pushNotifyLimits;
    return false;
}

} // namespace

SystemNotifier::SystemNotifier(UserNotificationCenterClient* center, Navigator* navigator, QObject* parent)
    : QObject(parent)
    , m_center(center)
    , m_navigator(navigator)
    , m_readPreferences([](QString userID) { return APIClient::shared().preferences(std::move(userID)); })
    , m_isAppActive([] { return QGuiApplication::applicationState() == Qt::ApplicationActive; })
    , m_bringAppForward([navigator = QPointer<Navigator>(navigator)] {
        if (navigator)
            navigator->showMainWindow();
    })
{
    sharedNotifier() = this;
}

SystemNotifier::~SystemNotifier() = default;

SystemNotifier* SystemNotifier::shared()
{
    return sharedNotifier();
}

QString SystemNotifier::watermarkKey(const QString& userID)
{
    // The user's id is part of the key, so accounts sharing one installation keep separate
    // watermarks.
    return QStringLiteral("pennafor2.systemNotifications.watermark.") + userID;
}

void SystemNotifier::installDelegate()
{
    if (!m_center)
        return;
    // UniqueConnection keeps a second call from opening the target twice per click.
    connect(m_center, &UserNotificationCenterClient::activated, this, &SystemNotifier::open, Qt::UniqueConnection);
    // A banner whose app came to the front while it was being prepared still
    // reaches the desktop's list, quietly.
    m_center->setListOnlyWhile(
        [self = QPointer<SystemNotifier>(this)] { return self && self->m_isAppActive && self->m_isAppActive(); });
}

// Maps the center's status to Authorization and signals only a change. Without a center the last
// known value stays.
QCoro::Task<> SystemNotifier::refreshAuthorization()
{
    QPointer<SystemNotifier> self(this);
    QPointer<UserNotificationCenterClient> center(m_center);
    if (!center)
        co_return;
    const auto status = co_await center->authorizationStatus();
    if (!self)
        co_return;
    using Status = UserNotificationCenterClient::AuthorizationStatus;
    // Starts at Denied, so a status not listed below counts as a refusal; provisional permission
    // is enough to post.
    Authorization mapped = Authorization::Denied;
    switch (status) {
    case Status::NotDetermined:
        mapped = Authorization::NotDetermined;
        break;
    case Status::Authorized:
    case Status::Provisional:
        mapped = Authorization::Allowed;
        break;
    default:
        break;
    }
    if (mapped != m_authorization) {
        m_authorization = mapped;
        Q_EMIT authorizationChanged();
    }
}

QCoro::Task<> SystemNotifier::requestAuthorization()
{
    QPointer<SystemNotifier> self(this);
    QPointer<UserNotificationCenterClient> center(m_center);
    if (!center)
        co_return;
    try {
        co_await center->requestAuthorization();
    } catch (const std::exception& error) {
        qCCritical(lcNotifications, "authorization request failed: %s", error.what());
    }
    // Runs after a failed request too, so m_authorization follows what the center reports and not
    // the outcome of the request.
    if (self)
        co_await self->refreshAuthorization();
}

// Entries whose date does not parse are left out. With a watermark of 10:00 and a page dated 10:05
// and 09:50, the watermark moves to 10:05 and only the first entry is fresh.
void SystemNotifier::consider(const QList<NotificationDTO>& page)
{
    if (!m_session)
        return;
    const std::optional<UserDTO> user = m_session->user();
    if (!user)
        return;
    const QString userID = user->id;

    struct Dated {
        NotificationDTO notification;
        QDateTime date;
    };
    QList<Dated> dated;
    for (const NotificationDTO& n : page) {
        if (const std::optional<QDateTime> date = Format::date(n.createdOn))
            dated.append({ n, *date });
    }
    if (dated.isEmpty())
        return;
    // Takes the maximum instead of trusting the page's order. Dismissed entries count here as
    // well, though they get no banner.
    QDateTime newest = dated.first().date;
    for (const Dated& d : dated)
        newest = std::max(newest, d.date);

    const QString key = watermarkKey(userID);
    const std::optional<QDateTime> watermark = storedWatermark(key);
    // Stored before the checks below, so entries that arrive while the app is active, or that
    // post() later drops, are not announced by a later page. It never moves backwards.
    if (!watermark || newest > *watermark)
        SettingsStore::shared().setValue(key, newest.toUTC().toString(Qt::ISODateWithMs));
    // The first page seen for a user only sets the baseline; otherwise old notifications would all
    // appear as banners at once.
    if (!watermark)
        return;

    QList<Dated> fresh;
    for (const Dated& d : dated) {
        if (d.date > *watermark && !d.notification.isDismissed)
            fresh.append(d);
    }
    // Oldest first, so banners are added in the order things happened; equal dates keep the page's
    // order.
    std::stable_sort(fresh.begin(), fresh.end(), [](const Dated& a, const Dated& b) { return a.date < b.date; });
    if (fresh.isEmpty() || (m_isAppActive && m_isAppActive()))
        return;
    QList<NotificationDTO> ordered;
    for (const Dated& d : fresh)
        ordered.append(d.notification);
    // The task is not awaited: post() runs on by itself after consider() returns. The fallback
    // preferences are read now, while the session is known to belong to this user.
    post(ordered, userID, m_sessionPreferences ? m_sessionPreferences() : std::nullopt);
}

// Tells whether the same user is still signed in, since the session can change while post() is
// suspended.
bool SystemNotifier::stillFor(const QString& userID) const
{
    if (!m_session)
        return false;
    const std::optional<UserDTO> user = m_session->user();
    return user && user->id == userID;
}

// Takes its arguments by value because they must outlive the caller across the suspensions.
QCoro::Task<> SystemNotifier::post(
    QList<NotificationDTO> fresh, QString userID, std::optional<UserPreferencesDTO> fallback)
{
    QPointer<SystemNotifier> self(this);
    co_await refreshAuthorization();
    // A refusal ends here, before the preferences are requested from the server.
    if (!self || m_authorization != Authorization::Allowed)
        co_return;

    std::optional<UserPreferencesDTO> preferences;
    try {
        auto reading = m_readPreferences(userID);
        preferences = co_await reading;
    } catch (const std::exception& error) {
        qCCritical(lcNotifications, "preferences read failed, using the last known ones: %s", error.what());
        // The fallback may itself be empty; the filter below then lets every action through.
        preferences = fallback;
    }
    if (!self)
        co_return;

    QList<NotificationDTO> chosen;
    for (const NotificationDTO& n : fresh) {
        if (!preferences || eligible(n.action, *preferences))
            chosen.append(n);
    }
    if (chosen.isEmpty())
        co_return;

    QList<SystemNotificationRequest> requests;
    // Up to three notifications get a banner each; four or more collapse into one summary with
    // their count.
    if (chosen.size() <= 3) {
        for (const NotificationDTO& n : chosen) {
            SystemNotificationRequest request;
            request.identifier = n.id;
            request.body = NotificationText::describe(n);
            if (!n.groupId.isEmpty())
                request.threadID = n.groupId;
            request.target = { n.action, n.subjectEntityId, NotificationText::forDate(n) };
            requests.append(request);
        }
    } else {
        // The summary sets no target of its own, as it stands for several subjects; open() leads a
        // target without an action to the Notifications section.
        SystemNotificationRequest summary;
        summary.identifier = QStringLiteral("pennafor2.summary");
        summary.body = QCoreApplication::translate(
            "SystemNotifier", "%n new notifications", nullptr, static_cast<int>(chosen.size()));
        requests.append(summary);
    }

    for (const SystemNotificationRequest& request : requests) {
        // Checked before each banner, so a sign-out or a change of user during an earlier add()
        // stops the rest. A failed add() is logged and the next one is still tried.
        if (!self || !self->stillFor(userID) || !self->m_center)
            co_return;
        try {
            co_await self->m_center->add(request);
        } catch (const std::exception& error) {
            qCCritical(lcNotifications, "posting a banner failed: %s", error.what());
        }
    }
}

void SystemNotifier::removeDelivered(const std::optional<QString>& subjectID)
{
    if (!subjectID || !m_center)
        return;
    // The lambda captures nothing and takes parameters instead: these are copied into the
    // coroutine's frame, while captures would die with the temporary lambda at the first
    // suspension. It does not use the notifier, which may be gone before the list arrives.
    [](QPointer<UserNotificationCenterClient> center, QString subject) -> QCoro::Task<> {
        const QList<DeliveredNotification> shown = co_await center->delivered();
        if (!center)
            co_return;
        QStringList identifiers;
        for (const DeliveredNotification& d : shown) {
            if (d.subjectID == subject)
                identifiers.append(d.identifier);
        }
        if (!identifiers.isEmpty())
            center->removeDelivered(identifiers);
    }(m_center, *subjectID);
}

void SystemNotifier::open(const SystemNotificationTarget& target)
{
    // The window comes forward even when nobody is signed in; navigation needs a signed-in
    // session.
    if (m_bringAppForward)
        m_bringAppForward();
    if (!m_session || m_session->state() != ShellSession::State::SignedIn || !m_navigator)
        return;
    if (target.action) {
        m_navigator->open(
            NotificationText::destination(*target.action, target.subjectID, target.forDate), target.forDate);
    } else {
        m_navigator->setSection(AppSection::Notifications);
    }
}

} // namespace pennafor
