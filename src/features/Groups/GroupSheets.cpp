/*
 * Runs the two small dialogs that take a group's name and send it to the server. The base
 * constructor lays out the shared parts; each subclass then fills the name section and ends with
 * finishForm(), which the later steps rely on. A press of the primary button starts a coroutine
 * that marks the sheet as sending, awaits the request, reloads the groups and accepts the dialog.
 * The sheet may be destroyed during any of these waits, so the coroutines check a QPointer before
 * they touch it again.
 */
#include "features/Groups/GroupSheets.h"

#include "core/api/APIClient.h"
#include "core/session/Session.h"
#include "design/keyboard/BusyHolder.h"
#include "design/kit/DiscardGuard.h"
#include "design/kit/GroupedForm.h"
#include "design/kit/GroupedSection.h"
#include "design/kit/InlineFailure.h"
#include "design/kit/ProminentButton.h"
#include "design/kit/SeparatorLine.h"
#include "design/kit/SheetButtonRow.h"
#include "design/kit/TokenLabel.h"
#include "design/symbols/Symbols.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "features/Groups/GroupTexts.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace pennafor {

namespace {

/// The sheets' frame: the grouped form, divider, and the sheet button row
/// with Cancel and the primary button at the trailing end.
void frame(QDialog* sheet, GroupedForm* form, DiscardGuardButton* cancel, QPushButton* primary)
{
    auto* outer = new QVBoxLayout(sheet);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The stretch gives the form all spare height, which keeps the button row at the bottom edge.
    outer->addWidget(form->scrolling(sheet), 1);
    outer->addWidget(new SeparatorLine(Qt::Horizontal, sheet));
    QHBoxLayout* bar = sheetButtonRow();
    bar->addStretch(1);
    bar->addWidget(cancel);
    // Return in the name field presses this button.
    primary->setDefault(true);
    primary->setAutoDefault(true);
    bar->addWidget(primary);
    outer->addLayout(bar);
    sheet->setWindowModality(Qt::WindowModal);
}

} // namespace

GroupNameSheet::GroupNameSheet(Session& session, QSize size, const QString& primaryTitle, const QString& primarySymbol,
    const QString& sending, QWidget* parent)
    : QDialog(parent)
    , m_session(session)
{
    setFixedSize(size);
    // Made first, the field comes first in Tab's order, and the sheet opens on it.
    m_name = new QLineEdit(this);
    // hasChanges() is pure virtual here, so it may only run once the subclass is built; the lambda
    // puts the call off until Cancel is used.
    m_cancel = new DiscardGuardButton([this] { return hasChanges(); }, nullptr, [this] { reject(); }, this);
    m_primary = new ProminentButton(primaryTitle, Theme::accent(), this);
    m_primary->setIcon(Symbols::icon(primarySymbol));
    m_sections = new GroupedForm;
    m_nameSection = m_sections->addSection();
    m_form = m_nameSection->form();
    m_busy = new BusyHolder(m_sections, sending);
    frame(this, m_sections, m_cancel, m_primary);
}

// Called last in a subclass constructor: m_failure is null until then, and showFailure() uses it
// unchecked. A name filled in earlier sends no signal to refresh(), hence the direct call.
void GroupNameSheet::finishForm()
{
    // In a section of its own at the form's foot, scrolled into view as it shows.
    m_failure = m_sections->addFailureSection();
    m_failure->describe(m_primary);
    connect(m_name, &QLineEdit::textChanged, this, &GroupNameSheet::refresh);
    refresh();
}

void GroupNameSheet::setSending(bool sending)
{
    m_sending = sending;
    refresh();
}

void GroupNameSheet::refresh()
{
    // A name of blanks alone trims to empty and keeps the button disabled.
    const bool enabled = !GroupTexts::trimmed(m_name->text()).isEmpty() && !m_sending;
    m_busy->enable(m_primary, enabled, m_sending);
}

void GroupNameSheet::showFailure(const std::exception& error)
{
    // The text is set before the button is enabled, so the reason is already there when the
    // keyboard returns to it.
    m_failure->setText(Session::describe(error));
    setSending(false);
}

RenameSheet::RenameSheet(Session& session, QWidget* parent)
    : GroupNameSheet(
        session, QSize(380, 160), tr("Rename"), QStringLiteral("pencil"), tr("Renaming the group…"), parent)
{
    // The sheet shows no title; a screen reader names it all the same.
    setAccessibleName(tr("Rename Group"));
    const std::optional<GroupDTO> group = m_session.activeGroup();
    m_name->setText(group ? group->name : QString());
    m_form->addRow(tr("Group name"), m_name);
    finishForm();
    connect(m_primary, &QPushButton::clicked, this, [this] { rename(); });
}

bool RenameSheet::hasChanges() const
{
    const std::optional<GroupDTO> group = m_session.activeGroup();
    // Compared untrimmed, so one added space already counts as a change; without an active group
    // the sheet always counts as changed.
    return !group || m_name->text() != group->name;
}

QCoro::Task<> RenameSheet::rename()
{
    const std::optional<QString> group = m_session.activeGroupID();
    if (!group || m_sending)
        co_return;
    QPointer<RenameSheet> self(this);
    // Taken out of the sheet before the first wait, because m_session can't be reached through a
    // destroyed sheet.
    Session* session = &m_session;
    setSending(true);
    try {
        // The name is read before the coroutine suspends, while the field still exists.
        co_await APIClient::shared().renameGroup(*group, GroupTexts::trimmed(m_name->text()));
    } catch (const std::exception& e) {
        if (self)
            showFailure(e);
        co_return;
    }
    co_await session->reloadGroups();
    if (self) {
        m_sending = false;
        accept();
    }
}

CreateGroupSheet::CreateGroupSheet(Session& session, QWidget* parent)
    : GroupNameSheet(session, QSize(380, 180), tr("Create"), QStringLiteral("plus"), tr("Creating the group…"), parent)
{
    setAccessibleName(tr("New Group"));
    m_name->setPlaceholderText(tr("Family budget"));
    m_form->addRow(tr("Group name"), m_name);
    auto* note = new TokenLabel(tr("A group is a shared ledger — its own accounts, tags and members."),
        Theme::tertiaryLabel(), Typography::systemFont(11), m_nameSection);
    note->setWrapped();
    m_form->addRow(note);
    finishForm();
    connect(m_primary, &QPushButton::clicked, this, [this] { create(); });
}

bool CreateGroupSheet::hasChanges() const
{
    return !m_name->text().isEmpty();
}

QCoro::Task<> CreateGroupSheet::create()
{
    // One request at a time: a second press while the first runs would create a second group.
    if (m_sending)
        co_return;
    QPointer<CreateGroupSheet> self(this);
    Session* session = &m_session;
    setSending(true);
    std::optional<GroupDTO> created;
    try {
        created = co_await APIClient::shared().createGroup(GroupTexts::trimmed(m_name->text()));
    } catch (const std::exception& e) {
        if (self)
            showFailure(e);
        co_return;
    }
    // Not tied to the sheet: the group exists by now, so it is loaded and made active even if the
    // dialog has gone. `created` is set here, since a failed request returned above.
    co_await session->reloadGroups();
    session->setActiveGroupID(created->id);
    if (self) {
        m_sending = false;
        accept();
    }
}

} // namespace pennafor
