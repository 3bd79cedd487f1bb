/*
 * Collects a subject and a message, sends them as one inquiry and then switches to a confirmation
 * page. The progress of a send lives in m_isSending, m_sent and m_error: sendInquiry() changes
 * them, and sync() updates the controls from them, the typed text and the session's user. The Send
 * button and Ctrl+Return both enter through send(), which asks canSend() before the coroutine
 * starts. Edits and user changes only call sync().
 */
#include "features/Settings/SupportSheet.h"

#include "core/TextRules.h"
#include "core/api/APIClient.h"
#include "core/session/Session.h"
#include "design/keyboard/BusyHolder.h"
#include "design/kit/GroupedForm.h"
#include "design/kit/GroupedSection.h"
#include "design/kit/InlineFailure.h"
#include "design/kit/NotesEdit.h"
#include "design/kit/ProminentButton.h"
#include "design/kit/SeparatorLine.h"
#include "design/kit/SheetButtonRow.h"
#include "design/kit/TokenLabel.h"
#include "design/symbols/SymbolView.h"
#include "design/symbols/Symbols.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace pennafor {

SupportSheet::SupportSheet(Session* session, APIClient& api, QWidget* parent)
    : QDialog(parent)
    , m_session(session)
    , m_api(api)
{
    setWindowTitle(tr("Contact Support"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(440, 320);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_pages = new QStackedWidget(this);
    auto* form = new GroupedForm;
    GroupedSection* section = form->addSection(tr("Contact support"));
    QFormLayout* fields = section->form();
    m_subject = new QLineEdit(section);
    m_subject->setObjectName(QStringLiteral("subject"));
    m_subject->setPlaceholderText(tr("What's this about?"));
    fields->addRow(tr("Subject"), m_subject);
    m_message = new NotesEdit(5, 10, section);
    m_message->setObjectName(QStringLiteral("message"));
    m_message->setPlaceholderText(tr("Tell us what happened or what you'd like."));
    fields->addRow(tr("Message"), m_message);
    m_failure = form->addFailureSection();
    m_failure->setObjectName(QStringLiteral("supportNotice"));
    // While the message is sent, the keyboard waits on the form; a refused one gives it back to Send.
    m_busy = new BusyHolder(form, tr("Sending your message…"));
    m_pages->addWidget(form->scrolling(m_pages));

    auto* sentPage = new GroupedForm(m_pages);
    GroupedSection* sent = sentPage->addSection();
    auto* sentRow = new QHBoxLayout;
    sentRow->setSpacing(8);
    sentRow->addWidget(new SymbolView(QStringLiteral("checkmark.circle.fill"), Theme::amountPositive(), 16, sent));
    m_confirmation = new TokenLabel(QString(), Theme::amountPositive(), Typography::systemFont(13), sent);
    m_confirmation->setObjectName(QStringLiteral("sentConfirmation"));
    m_confirmation->setTextFormat(Qt::PlainText);
    m_confirmation->setWrapped();
    sentRow->addWidget(m_confirmation, 1);
    sent->rows()->addLayout(sentRow);
    m_pages->addWidget(sentPage);
    outer->addWidget(m_pages, 1);

    outer->addWidget(new SeparatorLine(Qt::Horizontal, this));
    QHBoxLayout* bar = sheetButtonRow();
    bar->addStretch();
    m_cancel = new QPushButton(Symbols::icon(QStringLiteral("xmark")), tr("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    // A button in a QDialog is auto-default unless told otherwise and would take over Return when
    // focused. Turned off here, Return stays with Send.
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    bar->addWidget(m_cancel);
    m_send = new ProminentButton(tr("Send"), Theme::accent(), this);
    m_send->setObjectName(QStringLiteral("send"));
    m_send->setIcon(Symbols::icon(QStringLiteral("paperplane")));
    m_send->setDefault(true);
    connect(m_send, &QPushButton::clicked, this, &SupportSheet::send);
    bar->addWidget(m_send);
    m_failure->describe(m_send);
    m_done = new QPushButton(Symbols::icon(QStringLiteral("checkmark")), tr("Done"), this);
    m_done->setObjectName(QStringLiteral("done"));
    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
    bar->addWidget(m_done);
    outer->addLayout(bar);

    // Return in the message starts a new line; Ctrl+Return sends from there.
    m_message->installEventFilter(this);

    connect(m_subject, &QLineEdit::textChanged, this, &SupportSheet::sync);
    connect(m_message, &QPlainTextEdit::textChanged, this, &SupportSheet::sync);
    if (m_session)
        connect(m_session, &Session::userChanged, this, &SupportSheet::sync);
    // Sets the first page, button texts and visibility, which the code above leaves open.
    sync();
}

// The filter sees the key before the editor does. Returning true swallows it, so Ctrl+Return adds
// no line break even when send() declines. testFlag() also accepts Ctrl together with other
// modifiers, and Key_Enter is the keypad's key.
bool SupportSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_message && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && key->modifiers().testFlag(Qt::ControlModifier)) {
            send();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QString SupportSheet::senderName(const std::optional<UserDTO>& user)
{
    if (!user)
        return QString();
    if (!user->name.isEmpty())
        return user->name;
    // Without an "@", indexOf() gives -1 and the address is used whole; one that begins with "@"
    // gives an empty name.
    const qsizetype at = user->email.indexOf(QLatin1Char('@'));
    return at < 0 ? user->email : user->email.left(at);
}

QString SupportSheet::inquiryBody(const QString& subject, const QString& message)
{
    return subject.trimmed() + QStringLiteral("\n\n") + message.trimmed();
}

bool SupportSheet::canSend(
    const QString& subject, const QString& message, const std::optional<UserDTO>& user, bool isSending)
{
    if (TextRules::trimHorizontal(subject).isEmpty() || TextRules::trimHorizontal(message).isEmpty())
        return false;
    // The minimum applies to the joined body, not to either field: "Hi" and "Thanks" join to 2 + 2
    // + 6 = 10 characters, which is just enough.
    if (TextRules::characterCount(inquiryBody(subject, message)) < 10)
        return false;
    if (!user || user->email.isEmpty())
        return false;
    return !isSending;
}

// The order decides which text wins: status 429 has its own wording whatever else the reply holds,
// then validation messages are shown one per line, then the reply's general message. Exceptions of
// other types are left to Session::describe().
QString SupportSheet::failureText(const std::exception& error)
{
    if (const auto* api = dynamic_cast<const APIError*>(&error)) {
        if (api->status() == 429)
            return tr("Too many messages just now. Please try again in a few minutes.");
        if (!api->validationErrors().isEmpty())
            return api->validationErrors().join(QLatin1Char('\n'));
        return api->message();
    }
    return Session::describe(error);
}

// Asks the session anew on each call, so a user who loads late is picked up. Without a session the
// result is empty, which blocks sending and brings up the account notice.
std::optional<UserDTO> SupportSheet::user() const
{
    return m_session ? m_session->user() : std::nullopt;
}

bool SupportSheet::canSend() const
{
    return canSend(m_subject->text(), m_message->toPlainText(), user(), m_isSending);
}

// The error of the last attempt hides the account notice and stays, even through edits, until the
// next attempt clears it.
QString SupportSheet::shownNotice() const
{
    if (m_error)
        return *m_error;
    const std::optional<UserDTO> who = user();
    if (!who || who->email.isEmpty())
        return tr("Your account details haven't loaded yet. Reconnect to send a message.");
    return QString();
}

void SupportSheet::send()
{
    // Ctrl+Return arrives here without passing the button's enabled state, so the rules are
    // checked again. canSend() covers a send in progress; m_sent stops a second inquiry after a
    // successful one.
    if (m_sent || !canSend())
        return;
    sendInquiry();
}

QCoro::Task<> SupportSheet::sendInquiry()
{
    // The sheet can be deleted while the request is awaited, so after co_await no member is
    // touched until this pointer has been checked.
    QPointer<SupportSheet> self(this);
    m_isSending = true;
    m_error.reset();
    sync();
    const std::optional<UserDTO> who = user();
    const QString name = senderName(who);
    const QString email = who ? who->email : QString();
    // Name, address and body are taken into locals before the coroutine suspends, so a later
    // change of user does not alter what is sent.
    const QString body = inquiryBody(m_subject->text(), m_message->toPlainText());
    // Kept in a local because the catch block runs before the check that the sheet still exists;
    // writing m_error there could touch a deleted object.
    std::optional<QString> failure;
    try {
        auto sending = m_api.submitSupportInquiry(name, email, body);
        co_await sending;
    } catch (const std::exception& error) {
        failure = failureText(error);
    }
    if (!self)
        co_return;
    // A failure leaves m_sent false, so the form stays up with its text and can be sent again.
    // Success is final, as m_sent is not reset.
    if (failure)
        m_error = failure;
    else
        m_sent = true;
    m_isSending = false;
    sync();
}

void SupportSheet::sync()
{
    const bool sent = m_sent;
    // The indexes follow the order in which the constructor added the pages: the form is 0, the
    // confirmation 1.
    m_pages->setCurrentIndex(sent ? 1 : 0);
    if (sent) {
        // The user is read again here and may have gone since the send, so a general phrase stands
        // in for a missing address.
        const std::optional<UserDTO> who = user();
        const QString address = who && !who->email.isEmpty() ? TextRules::isolated(who->email) : tr("your email");
        m_confirmation->setText(tr("Sent — we'll reply to %1.").arg(address));
    }
    const QString notice = shownNotice();
    m_failure->setText(notice);
    m_failure->setVisible(!sent && !notice.isEmpty());
    m_cancel->setVisible(!sent);
    m_send->setVisible(!sent);
    m_send->setText(m_isSending ? tr("Sending…") : tr("Send"));
    m_busy->enable(m_send, canSend(), m_isSending);
    m_done->setVisible(sent);
    // The default role moves with the page: Return presses Send before the inquiry has gone out
    // and Done afterwards.
    m_done->setDefault(sent);
    m_send->setDefault(!sent);
    // Locked while sending, so the text on screen stays the text that was sent; a failed attempt
    // unlocks both fields again.
    m_subject->setReadOnly(m_isSending);
    m_message->setReadOnly(m_isSending);
    // Hiding a focused button makes Qt move the focus by itself. This puts it on Done, the one
    // button still shown.
    if (sent)
        m_done->setFocus();
}

} // namespace pennafor
