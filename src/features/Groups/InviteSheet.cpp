/*
 * Runs a window-modal dialog that sends a group invitation and, if the invitee has no account,
 * turns into a second page offering a message to copy. The constructor builds both pages up front
 * and connects their controls. refresh() derives labels, enabled states and the visible page from
 * m_sending, m_unregistered and m_copied, so code that changes one of these while the dialog stays
 * open calls it. send() is a coroutine that closes the dialog, shows a failure on the form or
 * stores the unregistered invitee. The onSent callback comes from send() for a registered invitee
 * and from finishNudge() otherwise.
 */
#include "features/Groups/InviteSheet.h"

#include "core/TextRules.h"
#include "core/api/APIClient.h"
#include "core/session/Session.h"
#include "design/keyboard/BusyHolder.h"
#include "design/keyboard/FocusKeeper.h"
#include "design/kit/DiscardGuard.h"
#include "design/kit/GroupedForm.h"
#include "design/kit/GroupedSection.h"
#include "design/kit/InlineFailure.h"
#include "design/kit/ProminentButton.h"
#include "design/kit/SeparatorLine.h"
#include "design/kit/SheetButtonRow.h"
#include "design/kit/TokenLabel.h"
#include "design/symbols/SymbolView.h"
#include "design/symbols/Symbols.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "features/Groups/GroupTexts.h"

#include <QButtonGroup>
#include <QClipboard>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace pennafor {

InviteSheet::InviteSheet(Session& session, std::function<void()> onSent, QWidget* parent)
    : QDialog(parent)
    , m_session(session)
    , m_onSent(std::move(onSent))
{
    setWindowModality(Qt::WindowModal);
    // The sheet shows no title; a screen reader names it all the same.
    setAccessibleName(tr("Invite Member"));
    setFixedSize(440, 320);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    outer->addWidget(m_pages);

    // The invite form.
    auto* formPage = new QWidget(m_pages);
    // While the invitation is sent, the keyboard waits on the form; a refused one gives it back to Send Invitation.
    m_busy = new BusyHolder(formPage, tr("Sending the invitation…"));
    auto* formColumn = new QVBoxLayout(formPage);
    formColumn->setContentsMargins(0, 0, 0, 0);
    formColumn->setSpacing(0);
    auto* sections = new GroupedForm;
    GroupedSection* invitee = sections->addSection();
    QWidget* formHost = invitee->card();
    QFormLayout* form = invitee->form();
    m_email = new QLineEdit(formHost);
    m_email->setPlaceholderText(QStringLiteral("partner@example.com"));
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    form->addRow(tr("Email"), m_email);
    m_warning = new QWidget(formHost);
    m_warning->setObjectName(QStringLiteral("emailWarning"));
    auto* warningRow = new QHBoxLayout(m_warning);
    warningRow->setContentsMargins(0, 0, 0, 0);
    warningRow->setSpacing(5);
    warningRow->addWidget(
        new SymbolView(QStringLiteral("exclamationmark.circle"), Theme::amountNegative(), 12, m_warning));
    warningRow->addWidget(new TokenLabel(tr("That doesn't look like an email address."), Theme::amountNegative(),
                              Typography::systemFont(11), m_warning),
        1);
    form->addRow(m_warning);
    auto* rolesBox = new QWidget(formHost);
    auto* rolesColumn = new QVBoxLayout(rolesBox);
    rolesColumn->setContentsMargins(0, 0, 0, 0);
    m_roles = new QButtonGroup(this);
    // The first string of a pair is the untranslated value that ends up in m_role and in the
    // request; the second is the label on screen.
    const QList<std::pair<QString, QString>> roles { { QStringLiteral("contributor"),
                                                         tr("Contributor — adds and edits events") },
        { QStringLiteral("admin"), tr("Admin — also manages members") },
        { QStringLiteral("observer"), tr("Observer — read-only") } };
    for (const auto& [value, label] : roles) {
        auto* option = new QRadioButton(label, rolesBox);
        option->setProperty("role", value);
        // m_role starts as "contributor", so the first option comes up checked and the member
        // agrees with the buttons before any click.
        option->setChecked(value == m_role);
        m_roles->addButton(option);
        rolesColumn->addWidget(option);
    }
    // buttonClicked reports clicks and not setChecked(), which is why setRole() has to write
    // m_role itself.
    connect(m_roles, &QButtonGroup::buttonClicked, this,
        [this](QAbstractButton* b) { m_role = b->property("role").toString(); });
    form->addRow(tr("Role"), rolesBox);
    auto* note = new TokenLabel(
        tr("Works for any address — if they don't have an account yet, the invitation attaches when they register."),
        Theme::tertiaryLabel(), Typography::systemFont(11), formHost);
    note->setWrapped();
    form->addRow(note);
    // In a section of its own at the form's foot, scrolled into view as it shows.
    m_failure = sections->addFailureSection();
    formColumn->addWidget(sections->scrolling(formPage), 1);
    formColumn->addWidget(new SeparatorLine(Qt::Horizontal, formPage));
    QHBoxLayout* bar = sheetButtonRow();
    bar->addStretch(1);
    // The first lambda reports whether something was typed into the email field; a changed role
    // alone leaves it false. The last one closes through reject(), the same path as Escape.
    m_cancel = new DiscardGuardButton(
        [this] { return !m_email->text().isEmpty(); }, nullptr, [this] { reject(); }, formPage);
    bar->addWidget(m_cancel);
    m_send = new ProminentButton(tr("Send Invitation"), Theme::accent(), formPage);
    m_send->setIcon(Symbols::icon(QStringLiteral("paperplane")));
    // Return presses this button, while it is enabled, until refresh() hands the default to Done.
    m_send->setDefault(true);
    bar->addWidget(m_send);
    m_failure->describe(m_send);
    formColumn->addLayout(bar);
    // Added first, so the form is index 0 and the page shown at the start. page() and refresh()
    // depend on this order.
    m_pages->addWidget(formPage);

    // The nudge view.
    auto* nudgePage = new QWidget(m_pages);
    auto* nudgeColumn = new QVBoxLayout(nudgePage);
    nudgeColumn->setContentsMargins(0, 0, 0, 0);
    nudgeColumn->setSpacing(0);
    auto* nudgeForm = new GroupedForm;
    GroupedSection* nudgeSection = nudgeForm->addSection();
    QWidget* nudgeHost = nudgeSection->card();
    QVBoxLayout* nudge = nudgeSection->rows();
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(new SymbolView(QStringLiteral("envelope.badge"), Theme::label(), 14, nudgeHost));
    m_nudgeTitle = new TokenLabel(QString(), Theme::label(), Typography::systemFont(12, QFont::Medium), nudgeHost);
    // The title will contain the typed address, and plain text keeps Qt from reading markup in it.
    m_nudgeTitle->setTextFormat(Qt::PlainText);
    m_nudgeTitle->setWrapped();
    titleRow->addWidget(m_nudgeTitle, 1);
    nudge->addLayout(titleRow);
    auto* explain = new TokenLabel(tr("The invitation is saved and attaches the moment they register with that "
                                      "address. Send them a nudge:"),
        Theme::secondaryLabel(), Typography::systemFont(11), nudgeHost);
    explain->setWrapped();
    nudge->addWidget(explain);
    m_copy = new QPushButton(nudgeHost);
    // Return stays with Done while the keyboard is on Copy.
    m_copy->setAutoDefault(false);
    nudge->addWidget(m_copy, 0, Qt::AlignLeft);
    nudgeColumn->addWidget(nudgeForm->scrolling(nudgePage), 1);
    nudgeColumn->addWidget(new SeparatorLine(Qt::Horizontal, nudgePage));
    QHBoxLayout* nudgeBar = sheetButtonRow();
    nudgeBar->addStretch(1);
    m_done = new QPushButton(Symbols::icon(QStringLiteral("checkmark")), tr("Done"), nudgePage);
    nudgeBar->addWidget(m_done);
    nudgeColumn->addLayout(nudgeBar);
    // Added second, which makes it the index 1 that refresh() switches to.
    m_pages->addWidget(nudgePage);

    // textChanged also fires for text set from code, so the warning and the send button follow the
    // field however it is filled.
    connect(m_email, &QLineEdit::textChanged, this, &InviteSheet::refresh);
    // The lambda drops the returned task. A QCoro task starts at once and runs on without its
    // handle, so send() has to look after its own lifetime.
    connect(m_send, &QPushButton::clicked, this, [this] { send(); });
    connect(m_copy, &QPushButton::clicked, this, &InviteSheet::copyMessage);
    connect(m_done, &QPushButton::clicked, this, &InviteSheet::finishNudge);
    // Has to come last: refresh() touches widgets of both pages, and it gives the copy button its
    // first text and icon.
    refresh();
}

// Without a stored invitee this is a plain cancel that skips m_onSent. With one, the invitation
// already exists, so the dismissal has to be reported through finishNudge().
void InviteSheet::reject()
{
    if (m_unregistered) {
        finishNudge();
        return;
    }
    QDialog::reject();
}

void InviteSheet::finishNudge()
{
    // The group screen reloads its pending invitations once, however the view is left.
    if (m_finished)
        return;
    // Set before the callback, so that if m_onSent leads back here, for instance by closing the
    // sheet, the guard above ends the second call.
    m_finished = true;
    if (m_onSent)
        m_onSent();
    accept();
}

int InviteSheet::page() const
{
    return m_pages->currentIndex();
}

bool InviteSheet::emailValid() const
{
    return GroupTexts::emailValid(m_email->text());
}

// Checking one button unchecks the others, as a QButtonGroup is exclusive by default. A value that
// matches no button changes nothing, so m_role stays one of the roles on offer.
void InviteSheet::setRole(const QString& role)
{
    for (QAbstractButton* b : m_roles->buttons()) {
        if (b->property("role").toString() == role) {
            b->setChecked(true);
            m_role = role;
        }
    }
}

void InviteSheet::refresh()
{
    // An empty field shows no warning, so the form doesn't open with a complaint.
    m_warning->setVisible(!m_email->text().isEmpty() && !emailValid());
    m_busy->enable(m_send, emailValid() && !m_sending, m_sending);
    m_copy->setText(m_copied ? tr("Copied") : tr("Copy Invite Message"));
    m_copy->setIcon(Symbols::icon(m_copied ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc")));
    if (m_unregistered) {
        m_nudgeTitle->setText(TextRules::isolated(m_unregistered->inviteeEmail) + tr(" isn't on Pennafor² yet"));
        // refresh() runs again after a copy; this check keeps it from moving the focus and
        // resizing the sheet a second time.
        if (m_pages->currentIndex() != 1) {
            // The keyboard moves on to the nudge's first control.
            FocusKeeper keepFocus(this);
            keepFocus.enter(m_pages->widget(1));
            m_pages->setCurrentIndex(1);
            setFixedSize(440, 260);
            // Takes the default over from Send Invitation, which is now on the hidden page.
            m_done->setDefault(true);
        }
    }
}

// Everything needed after the wait that must outlive the sheet is a local, kept in the coroutine
// frame. Members are touched after the co_await only once self is known to be alive.
QCoro::Task<> InviteSheet::send()
{
    const std::optional<QString> group = m_session.activeGroupID();
    if (!group || m_sending)
        co_return;
    QPointer<InviteSheet> self(this);
    // A copy, because the callback has to run even if the sheet, and m_onSent with it, is gone
    // when the answer arrives.
    const std::function<void()> onSent = m_onSent;
    // Set before the first suspension, so a second click during the request returns at the check
    // above.
    m_sending = true;
    refresh();
    std::optional<InvitationDTO> sent;
    QString failure;
    try {
        sent = co_await APIClient::shared().inviteUser(*group, GroupTexts::trimmed(m_email->text()), m_role);
    } catch (const std::exception& e) {
        failure = Session::describe(e);
    }
    // A reply that leaves inviteeRegistered out counts as registered and closes the sheet; an
    // explicit false leads to the nudge page.
    if (sent && sent->inviteeRegistered.value_or(true)) {
        if (onSent)
            onSent();
        // Checked after the callback, which may itself have destroyed the sheet.
        if (self) {
            m_sending = false;
            accept();
        }
        co_return;
    }
    if (!self)
        co_return;
    m_sending = false;
    // m_onSent isn't called for an unregistered invitee here; finishNudge() does that when the
    // nudge page is left.
    if (sent)
        m_unregistered = sent;
    else
        m_failure->setText(failure);
    refresh();
}

void InviteSheet::copyMessage()
{
    if (!m_unregistered)
        return;
    // The group is read at the moment of copying, so the message carries its current name, or a
    // neutral phrase if no group is active.
    const std::optional<GroupDTO> group = m_session.activeGroup();
    const QString name = group ? group->name : tr("our group");
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(GroupTexts::inviteShareMessage(name, m_unregistered->inviteeEmail));
    m_copied = true;
    refresh();
}

} // namespace pennafor
