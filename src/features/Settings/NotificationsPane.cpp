/*
 * Shows whether this computer may display notifications and lets the user pick which changes are
 * announced. The permission part follows the notifier: refreshPermission() asks it to look again,
 * and syncPermission() picks one of three stacked pages from its state. The switches follow the
 * session's preferences instead, with clicks saved through the session and syncSwitches() showing
 * its values. The two halves share no state, so either can be waiting while the other is ready.
 */
#include "features/Settings/NotificationsPane.h"

#include "core/models/UserPreferencesDTO.h"
#include "core/session/Session.h"
#include "design/kit/GroupedSection.h"
#include "design/kit/ToggleSwitch.h"
#include "design/kit/TokenLabel.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "features/Notifications/SystemNotifier.h"
#include "features/Settings/SettingsForm.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace pennafor {

namespace {

using Field = bool UserPreferencesDTO::*;

// Pairs a title with a pointer to the preference it controls, so one loop can build all switches
// and another can fill them without code for each field.
struct PushSwitch {
    const char* title;
    Field field;
};

// The position matters: m_switches is filled in this order, and syncSwitches() uses the same index
// for both. The titles are source texts that go through tr() when the boxes are made.
const std::array kPushSwitches {
    PushSwitch { QT_TRANSLATE_NOOP("NotificationsPane", "Events"), &UserPreferencesDTO::pushNotifyEvents },
    PushSwitch { QT_TRANSLATE_NOOP("NotificationsPane", "Tags"), &UserPreferencesDTO::pushNotifyTags },
    PushSwitch { QT_TRANSLATE_NOOP("NotificationsPane", "Accounts"), &UserPreferencesDTO::pushNotifyAccounts },
    PushSwitch { QT_TRANSLATE_NOOP("NotificationsPane", "Group & members"), &UserPreferencesDTO::pushNotifyGroup },
    PushSwitch { QT_TRANSLATE_NOOP("NotificationsPane", "Budgets"), &UserPreferencesDTO::pushNotifyLimits },
};

} // namespace

// The notifier may be null. The permission area then stays on its spinner, while the switches work
// as usual.
NotificationsPane::NotificationsPane(Session& session, SystemNotifier* notifier, QWidget* parent)
    : GroupedForm(parent)
    , m_session(session)
    , m_notifier(notifier)
{
    setObjectName(QStringLiteral("notificationsPane"));

    GroupedSection* permissionBox = addSection(QString(),
        tr("A desktop notification when someone in your group changes something while Pennafor² is in the "
           "background."));
    QVBoxLayout* permissionColumn = permissionBox->rows();
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(tr("Notifications on this computer"), permissionBox));
    row->addStretch();
    // The stack keeps the space of its largest page, so the row does not change size when the
    // state changes.
    m_permission = new QStackedWidget(permissionBox);
    m_permission->setObjectName(QStringLiteral("permission"));
    // The spinner stands where the button or the state will, at the trailing edge.
    m_spinnerPage = new QWidget(m_permission);
    auto* spinnerRow = new QHBoxLayout(m_spinnerPage);
    spinnerRow->setContentsMargins(0, 0, 0, 0);
    spinnerRow->addStretch();
    spinnerRow->addWidget(SettingsForm::spinner(m_spinnerPage));
    m_permission->addWidget(m_spinnerPage);
    m_allow = new QPushButton(tr("Allow Notifications…"), m_permission);
    m_allow->setObjectName(QStringLiteral("allowNotifications"));
    m_permission->addWidget(m_allow);
    m_statePage = new QWidget(m_permission);
    auto* stateRow = new QHBoxLayout(m_statePage);
    stateRow->setContentsMargins(0, 0, 0, 0);
    stateRow->setSpacing(8);
    // The page is as wide as the widest of the three; the state keeps to the row's trailing edge.
    stateRow->addStretch(1);
    m_state = new TokenLabel(QString(), Theme::secondaryLabel(), Typography::systemFont(13), m_statePage);
    m_state->setObjectName(QStringLiteral("permissionState"));
    stateRow->addWidget(m_state, 0, Qt::AlignVCenter);
    // The desktop has no page of per-app notification settings to send the user to.
    if (m_notifier && m_notifier->canOpenSystemSettings()) {
        auto* open = new QPushButton(tr("Open System Settings…"), m_statePage);
        connect(open, &QPushButton::clicked, this, [this] {
            if (m_notifier)
                m_notifier->openSystemSettings();
        });
        stateRow->addWidget(open);
    }
    m_permission->addWidget(m_statePage);
    row->addWidget(m_permission);
    permissionColumn->addLayout(row);
    // Here "off" means no notification service answers on the session bus:
    // there is no switch to turn on, so say why.
    m_offReason = SettingsForm::caption(tr("There is no notification service on this desktop, so Pennafor² can't show "
                                           "notifications here."),
        11, permissionBox);
    m_offReason->setObjectName(QStringLiteral("permissionOffReason"));
    // Hidden until syncPermission() finds the state to be Denied.
    m_offReason->hide();
    permissionColumn->addWidget(m_offReason);

    GroupedSection* switchesBox = addSection(tr("Notify me about"),
        tr("Shared with your phone — a change here applies there too. The Notifications list in the app always shows "
           "everything."));
    m_section = switchesBox;
    m_section->setObjectName(QStringLiteral("pushSwitches"));
    QVBoxLayout* switchesColumn = switchesBox->rows();
    for (const PushSwitch& item : kPushSwitches) {
        // "&" would otherwise mark a shortcut letter.
        auto* box = new ToggleSwitch(tr(item.title).replace(QLatin1Char('&'), QLatin1String("&&")), switchesBox);
        const Field field = item.field;
        // clicked is emitted for the user's action and not for setChecked(), so filling the
        // switches from the session never saves them back. The field pointer is captured by value
        // and picks the one preference to change.
        connect(box, &QCheckBox::clicked, this, [this, field](bool on) {
            m_session.savePreferences([field, on](UserPreferencesDTO& p) { p.*field = on; });
        });
        switchesColumn->addWidget(box);
        m_switches.append(box);
    }
    m_spinner = SettingsForm::spinner(this);
    add(m_spinner, Qt::AlignHCenter);

    connect(m_allow, &QPushButton::clicked, this, [this] {
        if (m_notifier)
            m_notifier->requestAuthorization();
    });
    // A connection needs a sender, so it is made only when there is a notifier.
    if (m_notifier)
        connect(m_notifier, &SystemNotifier::authorizationChanged, this, &NotificationsPane::syncPermission);
    // The permission can change outside the app while the user is elsewhere, so it is looked up
    // again whenever the app becomes active.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            refreshPermission();
    });
    connect(&m_session, &Session::preferencesChanged, this, &NotificationsPane::syncSwitches);
    // Neither source has to signal after construction, so both halves are set once by hand to
    // match what is already known.
    syncPermission();
    syncSwitches();
}

// Names the visible page as a plain word. Whatever is neither the button nor the state page counts
// as the spinner.
QString NotificationsPane::permissionPage() const
{
    if (m_permission->currentWidget() == m_allow)
        return QStringLiteral("allow");
    if (m_permission->currentWidget() == m_statePage)
        return QStringLiteral("state");
    return QStringLiteral("spinner");
}

// Looks the permission up each time the pane is shown, because the last answer may be out of date
// by then.
void NotificationsPane::showEvent(QShowEvent* event)
{
    GroupedForm::showEvent(event);
    refreshPermission();
}

// Changes no widget itself; the page moves only when the notifier emits authorizationChanged and
// syncPermission() runs.
void NotificationsPane::refreshPermission()
{
    if (m_notifier)
        m_notifier->refreshAuthorization();
}

void NotificationsPane::syncPermission()
{
    using Authorization = SystemNotifier::Authorization;
    // Having no notifier is treated as Unknown, which selects the spinner page.
    const Authorization state = m_notifier ? m_notifier->authorization() : Authorization::Unknown;
    switch (state) {
    case Authorization::Unknown:
        m_permission->setCurrentWidget(m_spinnerPage);
        break;
    case Authorization::NotDetermined:
        m_permission->setCurrentWidget(m_allow);
        break;
    // Both settled states share one page and differ in its text, "On" or "Off"; only Denied also
    // brings up the explanation below the row.
    case Authorization::Denied:
    case Authorization::Allowed:
        m_state->setText(state == Authorization::Allowed ? tr("On") : tr("Off"));
        m_permission->setCurrentWidget(m_statePage);
        break;
    }
    m_offReason->setVisible(state == Authorization::Denied);
}

// Shows either the switches or the spinner. The loop also runs without preferences and then
// unchecks every box, so no values from an earlier set remain in the hidden section.
void NotificationsPane::syncSwitches()
{
    const std::optional<UserPreferencesDTO>& prefs = m_session.preferences();
    m_section->setVisible(prefs.has_value());
    m_spinner->setVisible(!prefs);
    for (qsizetype i = 0; i < m_switches.size(); ++i) {
        const QSignalBlocker blocker(m_switches[i]);
        // The test for preferences comes first, so the optional is never dereferenced while empty.
        // For index 4, the entry titled "Budgets", this reads pushNotifyLimits.
        m_switches[i]->setChecked(prefs && (*prefs).*kPushSwitches[std::size_t(i)].field);
    }
}

} // namespace pennafor
