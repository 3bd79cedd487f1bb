/*
 * Builds the account page: who is signed in, support and sign-out, the app version and account
 * deletion. The name and email follow the session's userChanged signal through syncUser. Deletion
 * goes from confirmDelete, which asks first, to runDelete, which calls the service and signs out
 * only if that succeeds; a failure is shown in the pane instead. The session is held by reference,
 * so it must outlive the pane.
 */
#include "features/Settings/AccountPane.h"

#include "core/DetachedTask.h"
#include "core/api/APIClient.h"
#include "core/session/Session.h"
#include "design/kit/Alert.h"
#include "design/kit/DestructiveButton.h"
#include "design/kit/GroupedSection.h"
#include "design/kit/InlineFailure.h"
#include "design/kit/OpenAsSheet.h"
#include "design/symbols/Symbols.h"
#include "features/Settings/SupportSheet.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace pennafor {

namespace {

QLabel* valueLabel(QWidget* parent)
{
    // Plain text keeps a name or email that contains markup from being rendered as such, and the
    // selection flag lets the user copy the value with the mouse.
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

AccountPane::AccountPane(Session& session, APIClient& api, QWidget* parent)
    : GroupedForm(parent)
    , m_session(session)
    , m_api(api)
{
    setObjectName(QStringLiteral("accountPane"));

    GroupedSection* who = addSection(tr("Signed in"));
    QFormLayout* whoRows = who->form();
    m_name = valueLabel(who);
    m_name->setObjectName(QStringLiteral("name"));
    m_email = valueLabel(who);
    m_email->setObjectName(QStringLiteral("email"));
    whoRows->addRow(tr("Name"), m_name);
    whoRows->addRow(tr("Email"), m_email);

    GroupedSection* actions = addSection();
    QVBoxLayout* actionsColumn = actions->rows();
    m_support = new QPushButton(Symbols::icon(QStringLiteral("questionmark.bubble")), tr("Contact Support…"), actions);
    m_support->setObjectName(QStringLiteral("contactSupport"));
    m_signOut
        = new QPushButton(Symbols::icon(QStringLiteral("rectangle.portrait.and.arrow.right")), tr("Sign Out"), actions);
    m_signOut->setObjectName(QStringLiteral("signOut"));
    actionsColumn->addWidget(m_support, 0, Qt::AlignLeft);
    actionsColumn->addWidget(m_signOut, 0, Qt::AlignLeft);

    GroupedSection* about = addSection(tr("About"));
    QFormLayout* aboutRows = about->form();
    m_version = valueLabel(about);
    m_version->setObjectName(QStringLiteral("version"));
    m_version->setText(versionText(QCoreApplication::applicationVersion()));
    aboutRows->addRow(tr("Version"), m_version);
    auto* app = valueLabel(about);
    app->setText(QStringLiteral("Pennafor²"));
    aboutRows->addRow(tr("App"), app);

    GroupedSection* danger = addSection(QString(),
        tr("Deletes your account and your events everywhere. Groups you share survive for the other members."));
    QVBoxLayout* dangerColumn = danger->rows();
    m_delete = new DestructiveButton(tr("Delete Account…"), danger);
    m_delete->setObjectName(QStringLiteral("deleteAccount"));
    dangerColumn->addWidget(m_delete, 0, Qt::AlignLeft);
    m_deleteFailure = new InlineFailure(danger);
    m_deleteFailure->setObjectName(QStringLiteral("deleteFailure"));
    // Stays hidden until a deletion fails; runDelete then sets its text and shows it.
    m_deleteFailure->hide();
    dangerColumn->addWidget(m_deleteFailure);

    connect(m_support, &QPushButton::clicked, this, [this] {
        // One support sheet at a time: while the pointer is set, further clicks do nothing.
        if (m_supportSheet)
            return;
        m_supportSheet = new SupportSheet(&m_session, m_api, this);
        openAsSheet(m_supportSheet);
    });
    connect(m_signOut, &QPushButton::clicked, this, &AccountPane::signOut);
    connect(m_delete, &QPushButton::clicked, this, &AccountPane::confirmDelete);
    connect(&m_session, &Session::userChanged, this, &AccountPane::syncUser);
    // userChanged reports later changes, so the user already present is filled in here.
    syncUser();
}

QString AccountPane::versionText(const QString& version)
{
    // "2.4" gives "2.4 (Linux)", and an unset application version gives "0 (Linux)".
    return (version.isEmpty() ? QStringLiteral("0") : version) + QStringLiteral(" (Linux)");
}

void AccountPane::syncUser()
{
    const std::optional<UserDTO>& user = m_session.user();
    // The dash stands only for a missing user; an empty name shows empty.
    m_name->setText(user ? user->name : QStringLiteral("—"));
    m_email->setText(user ? user->email : QStringLiteral("—"));
}

// Both actions leave their buttons enabled while they run: a second sign-out
// repeats harmlessly, and a second deletion is refused by the service once the
// first has removed the account.
void AccountPane::signOut()
{
    detach(m_session.signOut());
}

void AccountPane::confirmDelete()
{
    // While a confirmation is recorded, further clicks do not stack a second one on it.
    if (m_confirmation)
        return;
    Alert alert(this, tr("Delete your account?"),
        tr("This is permanent. Your events, attachments and preferences are removed."));
    alert.named(QStringLiteral("deleteConfirmation"));
    QPushButton* erase = alert.addButton(tr("Delete Everything"), Alert::Role::Destructive, QStringLiteral("trash"));
    erase->setObjectName(QStringLiteral("deleteEverything"));
    // Cancel is the default button, so pressing Return without choosing does not delete the
    // account.
    alert.setDefault(alert.addButton(tr("Cancel"), Alert::Role::Cancel, QStringLiteral("xmark")));
    // Connected before the alert opens, so no choice is missed. Only the erase button acts;
    // cancelling changes nothing.
    connect(alert.box(), &QMessageBox::buttonClicked, this, [this, erase](QAbstractButton* button) {
        if (button == erase)
            runDelete();
    });
    m_confirmation = alert.open();
}

QCoro::Task<> AccountPane::runDelete()
{
    // The pane can be destroyed while the request runs. The failure text is therefore a local of
    // the coroutine, and self is tested before a member is touched again.
    QPointer<AccountPane> self(this);
    std::optional<QString> failure;
    try {
        auto deleting = m_api.del(QStringLiteral("/users/me"));
        co_await deleting;
    } catch (const std::exception& error) {
        failure = Session::describe(error);
    }
    if (!self)
        co_return;
    if (failure) {
        // The old text stays until a new failure replaces it or the pane goes.
        m_deleteError = failure;
        m_deleteFailure->setText(*failure);
        m_deleteFailure->show();
        co_return;
    }
    // Reached only when the request raised no error; after a failure the user stays signed in and
    // can try again.
    co_await m_session.signOut();
}

} // namespace pennafor
