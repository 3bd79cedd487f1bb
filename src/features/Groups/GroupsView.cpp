/*
 * Builds the active group's page and carries out what its buttons ask for. Session signals and
 * group broadcasts lead to scheduleRender(), which queues one renderNow(); that compares a
 * snapshot of what would show with what was last built, then does nothing, rebuilds the outgoing
 * invitations alone, or rebuilds the page. Invitations sent to the user take another path:
 * showIncoming() changes their rows one by one, and a full render only puts their section back.
 * The confirmed actions go through ask() and then a coroutine that calls the API and reloads the
 * session or drops the row. Since the view can be destroyed while a coroutine is suspended, these
 * hold QPointers and check them after waiting. A generation counter discards loads that a newer
 * one, or the end of live work, has overtaken.
 */
#include "features/Groups/GroupsView.h"

#include "core/AppNotices.h"
#include "core/DetachedTask.h"
#include "core/Format.h"
#include "core/TextRules.h"
#include "core/api/APIClient.h"
#include "core/realtime/DomainBroadcast.h"
#include "core/session/InvitationsStore.h"
#include "core/session/Session.h"
#include "design/keyboard/ControlLabel.h"
#include "design/keyboard/FocusKeeper.h"
#include "design/keyboard/SpokenRow.h"
#include "design/keyboard/WindowAccessible.h"
#include "design/kit/Alert.h"
#include "design/kit/BorderlessButton.h"
#include "design/kit/DestructiveButton.h"
#include "design/kit/GroupedForm.h"
#include "design/kit/GroupedSection.h"
#include "design/kit/InlineFailure.h"
#include "design/kit/OpenAsSheet.h"
#include "design/kit/ProminentButton.h"
#include "design/kit/TokenLabel.h"
#include "design/kit/TwoLines.h"
#include "design/lists/KeyedRows.h"
#include "design/symbols/SymbolView.h"
#include "design/symbols/Symbols.h"
#include "design/theme/ControlSize.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "features/Groups/GroupSheets.h"
#include "features/Groups/GroupTexts.h"
#include "features/Groups/InviteSheet.h"
#include "support/WindowSearchField.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace pennafor {

namespace {

// Stands in for a missing group name or role. As myRole() returns it when there is no membership,
// comparing the role with "admin" then fails and the page offers no admin controls.
const QString kDash = QStringLiteral("—");

TokenLabel* text(const QString& value, ThemeColor color, const QFont& font, QWidget* parent)
{
    // Names, addresses and service messages show each character kept to its
    // first units, and never read as markup.
    auto* label = new TokenLabel(TextRules::shownCharacters(value), std::move(color), font, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

TokenLabel* header(const QString& title, QWidget* parent)
{
    return text(title, Theme::secondaryLabel(), Typography::systemFont(11, QFont::DemiBold), parent);
}

QPushButton* smallButton(const QString& title, const QString& symbol, QWidget* parent)
{
    auto* b = new QPushButton(symbol.isEmpty() ? QIcon() : Symbols::icon(symbol), title, parent);
    setSmallControlSize(b);
    return b;
}

// The stretch comes last, so a value or button the caller adds afterwards sits at the right edge.
// The layout belongs to no widget until the caller passes it to addLayout().
QHBoxLayout* labelledRow(const QString& label, QWidget* parent)
{
    auto* row = new QHBoxLayout;
    row->addWidget(text(label, Theme::label(), Typography::systemFont(13), parent));
    row->addStretch(1);
    return row;
}

// Falls back to the address for a user without a name, so a member's row and the questions about
// that member have something to call them by.
QString displayName(const UserDTO& user)
{
    return user.name.isEmpty() ? user.email : user.name;
}

} // namespace

GroupsView::GroupsView(const ShellEnvironment& env, QWidget* parent)
    : SectionFrame(tr("Group"), env, parent)
    , m_env(env)
    , m_session(env.appSession)
{
    WindowAccessible::install(); // it is also the group management window
    // Only the group picker in the toolbar.
    searchField()->hide();
    m_page = new GroupedForm;
    m_sections = m_page->column();
    // The layout factor of 1 gives the scrolling page the height left over in the frame.
    contentLayout()->addWidget(m_page->scrolling(this), 1);

    connect(&AppNotices::instance(), &AppNotices::domain, this, &GroupsView::onDomain);
    // Without a session the page is still built: the name and role show as dashes, and the lists
    // stay empty.
    if (m_session) {
        connect(m_session, &Session::activeGroupIDChanged, this, &GroupsView::onGroupChanged);
        connect(m_session, &Session::membersChanged, this, &GroupsView::scheduleRender);
        connect(m_session, &Session::userChanged, this, &GroupsView::scheduleRender);
        connect(m_session, &Session::groupsChanged, this, &GroupsView::scheduleRender);
        // Only the rows of the invitations that changed: the rest of the page stays.
        connect(&m_session->invitations(), &InvitationsStore::pendingChanged, this, &GroupsView::showIncoming);
    }
    // Built directly rather than queued, and before showIncoming(), which chooses its position by
    // whether the observer notice exists.
    renderNow();
    showIncoming();
    // The returned task is not awaited: a QCoro task starts at once and runs on by itself, and its
    // result arrives through scheduleRender().
    loadInvitations();
}

// Defined here, where KeyedRows is a complete type. The header only declares it, and the
// unique_ptr holding the incoming rows needs the full type to delete it.
GroupsView::~GroupsView() = default;

void GroupsView::endLiveWork()
{
    // The group's invitations loading for the screen are dropped with it.
    ++m_invitationsGeneration;
}

std::optional<GroupUserDTO> GroupsView::myMembership() const
{
    if (!m_session || !m_session->user())
        return std::nullopt;
    // Matched by user id. The membership id is a different value, and it is the one that keys the
    // pickers, remove buttons and role texts.
    for (const GroupUserDTO& m : m_session->members()) {
        if (m.userId == m_session->user()->id)
            return m;
    }
    return std::nullopt;
}

QString GroupsView::myRole() const
{
    const std::optional<GroupUserDTO> mine = myMembership();
    return mine ? mine->role : kDash;
}

QList<InvitationDTO> GroupsView::pendingOutgoing() const
{
    QList<InvitationDTO> list;
    // m_invitations keeps what the service returned, whatever the status; the filter is applied on
    // reading, so an invitation that is no longer pending is held but not shown.
    for (const InvitationDTO& i : m_invitations) {
        if (i.status == QLatin1String("pending"))
            list << i;
    }
    return list;
}

QString GroupsView::roleBinding(const GroupUserDTO& member) const
{
    // While the question is open, the picker has to show the role picked and not the one still
    // stored. A rebuild in between would otherwise turn it back before the user has answered.
    if (m_roleChange && m_roleChange->member.id == member.id)
        return m_roleChange->newRole;
    return member.role;
}

void GroupsView::pickRole(const GroupUserDTO& member, const QString& role)
{
    // The picker also reports a pick of the entry already chosen, and that needs no question.
    if (role == member.role)
        return;
    // Holds the pick until the question is answered: roleBinding() shows it and the confirm button
    // sends it. Nothing goes to the service before that.
    m_roleChange = RoleChange { member, role };
    const QString name = TextRules::isolated(displayName(member.user));
    // Passing all three values to one arg() call replaces the markers in a single pass, so a name
    // that itself contains "%2" is left as it is.
    ask(
        tr("Change Role"),
        tr("Change %1 from %2 to %3?").arg(name, GroupTexts::capitalised(member.role), GroupTexts::capitalised(role)),
        GroupTexts::roleConsequence(role), tr("Change Role"), QStringLiteral("person.badge.shield.checkmark"), false,
        [this] {
            // Checked again at the click, since the session's active group may have gone while the
            // question was open.
            if (m_roleChange && m_session && m_session->activeGroupID())
                changeRole(*m_roleChange);
        },
        [this] {
            // Runs however the question ends, confirmed or not. After Cancel this puts the picker
            // back on the member's stored role.
            m_roleChange.reset();
            scheduleRender();
        });
    // Also puts the pending pick into the snapshot of what is shown. Without that, clearing it on
    // Cancel would look like no change, renderNow() would return early and the picker would stay
    // on the role that was turned down.
    scheduleRender();
}

void GroupsView::onGroupChanged()
{
    // Rows of the previous group must not be acted on under the new one.
    m_invitations.clear();
    // With no group recorded, cancel() refuses to act, so a withdrawal question left open from the
    // previous group sends nothing until a new list has loaded.
    m_invitationsGroup.reset();
    scheduleRender();
    // Starting a new load also raises the generation, which makes a load still running for the
    // previous group drop its reply.
    loadInvitations();
}

void GroupsView::onDomain(const DomainBroadcast& broadcast)
{
    // A resync is handled like a group change, as either may mean that members, roles or
    // invitations are out of date. Other broadcasts do not concern this page.
    if (broadcast.type != DomainEventType::GroupChanged && broadcast.type != DomainEventType::Resync)
        return;
    detach(m_changeReloads.request());
}

QCoro::Task<> GroupsView::reloadAfterChange()
{
    QPointer<GroupsView> self(this);
    QPointer<Session> session(m_session);
    // The group context comes first because loadInvitations() decides by the user's role in the
    // member list. For an admin who has just become an observer, the refreshed members make the
    // second step empty the list instead of asking for it.
    if (session)
        co_await session->loadGroupContext();
    if (self)
        co_await self->loadInvitations();
}

QCoro::Task<> GroupsView::loadInvitations()
{
    if (!m_session)
        co_return;
    const std::optional<QString> group = m_session->activeGroupID();
    if (!group)
        co_return;
    // Each load takes the next number, and only the holder of the latest may write. If load 4 is
    // waiting when load 5 starts, load 4 resumes, sees 5 and returns, whichever reply comes first.
    const quint64 generation = ++m_invitationsGeneration;
    QPointer<GroupsView> self(this);
    // The invitations sent to the user are refreshed whatever the role; only the group's own list,
    // further down, is kept for admins.
    co_await m_session->invitations().refresh();
    if (!self || generation != m_invitationsGeneration)
        co_return;
    // The role is read after the wait, so a change that arrived meanwhile counts. For anyone but
    // an admin the list is emptied without a request, and the group is recorded as loaded.
    if (myRole() != QLatin1String("admin")) {
        m_invitations.clear();
        m_invitationsGroup = group;
        scheduleRender();
        co_return;
    }
    QList<InvitationDTO> loaded;
    try {
        loaded = co_await APIClient::shared().groupInvitations(*group);
    } catch (const std::exception&) {
        // A failed load counts as an empty list and puts no message on the page. The assignments
        // below still run, so rows from an earlier load disappear too.
        loaded.clear();
    }
    // A reply for an earlier load or another group is dropped.
    if (!self || generation != m_invitationsGeneration || m_session->activeGroupID() != group)
        co_return;
    m_invitations = loaded;
    m_invitationsGroup = group;
    scheduleRender();
}

void GroupsView::copyInvite(const InvitationDTO& invitation)
{
    QString name = invitation.groupName;
    // The name is taken from the invitation, else from the active group, else a general wording,
    // so the message does not go out with a gap where the group should be.
    if (name.isEmpty()) {
        const std::optional<GroupDTO> group = m_session ? m_session->activeGroup() : std::nullopt;
        name = group ? group->name : tr("our group");
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(GroupTexts::inviteShareMessage(name, invitation.inviteeEmail));
    m_inviteCopied = invitation.id;
    const QString id = invitation.id;
    m_env.delay(std::chrono::seconds(2), this, [this, id] {
        // Clears the mark only if it still belongs to this invitation. Copy A at 0 s and B at 1 s:
        // A's timer at 2 s finds B and leaves it, and B's own timer clears it at 3 s.
        if (m_inviteCopied == id) {
            m_inviteCopied.reset();
            scheduleRender();
        }
    });
    scheduleRender();
}

QMessageBox* GroupsView::ask(const QString& action, const QString& title, const QString& message,
    const QString& confirm, const QString& symbol, bool destructive, std::function<void()> onConfirm,
    std::function<void()> onClose)
{
    // One question at a time: an earlier one still open is closed before the new one is built.
    if (m_confirmation)
        m_confirmation->close();
    Alert alert(this, title, message);
    alert.windowTitle(action);
    QPushButton* yes = alert.addButton(confirm, destructive ? Alert::Role::Destructive : Alert::Role::Default, symbol);
    // Cancel is the default button for ordinary questions as well as destructive ones, so pressing
    // Enter straight away does not carry out the action.
    alert.setDefault(alert.addButton(tr("Cancel"), Alert::Role::Cancel, QStringLiteral("xmark")));
    QMessageBox* box = alert.box();
    // The confirm button reads the pending value before the closing clears it.
    connect(box, &QMessageBox::buttonClicked, this, [yes, onConfirm](QAbstractButton* clicked) {
        if (clicked == yes)
            onConfirm();
    });
    connect(box, &QMessageBox::finished, this, [onClose] {
        // Callers with nothing to undo pass an empty function, and calling an empty std::function
        // throws.
        if (onClose)
            onClose();
    });
    m_confirmation = box;
    openAsSheet(box);
    return box;
}

void GroupsView::confirmLeave()
{
    const std::optional<GroupDTO> group = m_session ? m_session->activeGroup() : std::nullopt;
    // Leaving has no pending state to clear, so no closing function is given; the same holds for
    // removing a member and withdrawing an invitation.
    ask(tr("Leave Group"), tr("Leave “%1”?").arg(TextRules::isolated(group ? group->name : QString())),
        tr("Your events stay in the group. An admin can invite you back later."), tr("Leave"),
        QStringLiteral("rectangle.portrait.and.arrow.right"), true, [this] { leave(); }, {});
}

void GroupsView::confirmRemove(const GroupUserDTO& member)
{
    ask(tr("Remove Member"), tr("Remove %1?").arg(TextRules::isolated(displayName(member.user))),
        tr("Their events stay in the group."), tr("Remove"), QStringLiteral("minus.circle"), true,
        [this, member] { remove(member); }, {});
}

void GroupsView::confirmWithdraw(const InvitationDTO& invitation)
{
    ask(tr("Withdraw Invitation"),
        tr("Withdraw the invitation to %1?").arg(TextRules::isolated(invitation.inviteeEmail)),
        tr("They won't be able to join with this invitation any more."), tr("Withdraw"),
        QStringLiteral("arrow.uturn.left"), true, [this, invitation] { cancel(invitation); }, {});
}

QCoro::Task<> GroupsView::changeRole(RoleChange change)
{
    // The change is taken by value because the coroutine outlives the question: closing it clears
    // m_roleChange while the request is still under way, and a reference to it would no longer
    // hold the change.
    const std::optional<QString> group = m_session ? m_session->activeGroupID() : std::nullopt;
    if (!group)
        co_return;
    QPointer<GroupsView> self(this);
    QPointer<Session> session(m_session);
    try {
        co_await APIClient::shared().changeRole(*group, change.member.userId, change.newRole);
    } catch (const std::exception& e) {
        // A closed view has nowhere to show the failure, so the message is dropped with it.
        if (self) {
            m_error = Session::describe(e);
            m_roleChange.reset();
            scheduleRender();
        }
        co_return;
    }
    // Checked apart from the view: if the screen was closed during the request, the session still
    // gets the new role. The reloaded members then give the picker its value.
    if (session)
        co_await session->loadGroupContext();
    if (self) {
        m_roleChange.reset();
        scheduleRender();
    }
}

// Runs one request; a failure shows on the screen. True when the request went through.
QCoro::Task<bool> GroupsView::shownFailure(QCoro::Task<> request)
{
    QPointer<GroupsView> self(this);
    try {
        // The request was already started when the caller created it; this waits for its end. Only
        // exceptions derived from std::exception become a message, and others pass on to the
        // caller.
        co_await std::move(request);
    } catch (const std::exception& e) {
        if (self) {
            m_error = Session::describe(e);
            scheduleRender();
        }
        co_return false;
    }
    // True says only that the request succeeded, not that the view still exists. A caller that
    // touches members afterwards, as cancel() does, has to check that itself.
    co_return true;
}

QCoro::Task<> GroupsView::remove(GroupUserDTO member)
{
    const std::optional<QString> group = m_session ? m_session->activeGroupID() : std::nullopt;
    if (!group)
        co_return;
    // Taken before the wait, as the view and its m_session may be gone afterwards. The coroutine
    // uses no other member once the request returns.
    QPointer<Session> session(m_session);
    if (!co_await shownFailure(APIClient::shared().removeMember(*group, member.userId)))
        co_return;
    if (session)
        co_await session->loadGroupContext();
}

QCoro::Task<> GroupsView::cancel(InvitationDTO invitation)
{
    const std::optional<QString> group = m_session ? m_session->activeGroupID() : std::nullopt;
    // Only an invitation of the group now active: never the new group with an old row.
    if (!group || m_invitationsGroup != group || (!invitation.groupId.isEmpty() && invitation.groupId != *group))
        co_return;
    QPointer<GroupsView> self(this);
    if (!co_await shownFailure(APIClient::shared().cancelInvitation(*group, invitation.id)))
        co_return;
    if (!self)
        co_return;
    // The row is taken out locally instead of loading the list again. Matching by id also works if
    // a reload has replaced the list in the meantime, and if the invitation is already gone
    // nothing happens.
    m_invitations.removeIf([&](const InvitationDTO& i) { return i.id == invitation.id; });
    scheduleRender();
}

QCoro::Task<> GroupsView::leave()
{
    const std::optional<QString> group = m_session ? m_session->activeGroupID() : std::nullopt;
    if (!group)
        co_return;
    QPointer<Session> session(m_session);
    if (!co_await shownFailure(APIClient::shared().leaveGroup(*group)))
        co_return;
    // Leaving changes which groups the user has, so the group list is reloaded and not just the
    // context of the current one.
    if (session)
        co_await session->reloadGroups();
}

void GroupsView::presentSheet(QDialog* sheet)
{
    // Takes over the sheet it is given. While another is open the new one is discarded unseen, so
    // callers must not use it after this call. m_sheet is a QPointer and turns null once the open
    // sheet is destroyed, which lets the next one through.
    if (m_sheet) {
        sheet->deleteLater();
        return;
    }
    m_sheet = sheet;
    openAsSheet(sheet);
}

void GroupsView::presentInvite()
{
    if (!m_session)
        return;
    QPointer<GroupsView> self(this);
    presentSheet(new InviteSheet(
        *m_session,
        [self] {
            // The sheet holds this function, not the view's lifetime, so it looks whether the view
            // is still there before it loads.
            if (self)
                self->loadInvitations();
        },
        this));
}

void GroupsView::presentRename()
{
    if (m_session)
        presentSheet(new RenameSheet(*m_session, this));
}

void GroupsView::presentCreate()
{
    if (m_session)
        presentSheet(new CreateGroupSheet(*m_session, this));
}

void GroupsView::scheduleRender()
{
    // Built on the next turn: a control that started the change may still be in its signal.
    if (m_renderQueued)
        return;
    m_renderQueued = true;
    QMetaObject::invokeMethod(this, &GroupsView::renderNow, Qt::QueuedConnection);
}

void GroupsView::showIncoming()
{
    const QList<InvitationDTO> incoming = m_session ? m_session->invitations().pending() : QList<InvitationDTO>();
    if (incoming.isEmpty()) {
        // With the last row the section goes.
        if (m_incomingSection) {
            m_sections->removeWidget(m_incomingSection);
            m_incomingSection->hide();
            m_incomingSection->deleteLater();
            m_incomingSection = nullptr;
        }
        // deleteLater() keeps the section and its layout alive until control is back in the event
        // loop, so the row keeper built on that layout is released while it still exists.
        m_incomingRows.reset();
        m_incomingLines.clear();
        return;
    }
    if (!m_incomingSection) {
        auto* section = new GroupedSection(tr("Invitations for you"), m_page);
        m_incomingRows = std::make_unique<KeyedRows<InvitationDTO>>(
            section->rows(), [](const InvitationDTO& invitation) { return invitation.id; },
            [this](const InvitationDTO& invitation) { return buildIncomingRow(invitation); });
        // Set before the rows are synchronised, because buildIncomingRow() uses the section as the
        // parent of a new row and falls back to the page without it.
        m_incomingSection = section;
        // Under the observer notice, when there is one; above everything else.
        m_sections->insertWidget(m_observerNotice ? 1 : 0, section);
    }
    m_incomingRows->sync(incoming);
    // The recorded texts follow the rows: an entry whose row has gone is dropped, so
    // incomingLines() gives nothing for an invitation that is no longer shown.
    m_incomingLines.removeIf(
        [this](QHash<QString, QStringList>::iterator it) { return !m_incomingRows->row(it.key()); });
}

QWidget* GroupsView::incomingRow(const QString& invitationID) const
{
    return m_incomingRows ? m_incomingRows->row(invitationID) : nullptr;
}

QWidget* GroupsView::buildIncomingRow(const InvitationDTO& invitation)
{
    auto* row = new QWidget(m_incomingSection ? m_incomingSection : m_page);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    const QString inviter
        = invitation.invitedByUser ? TextRules::isolated(invitation.invitedByUser->name) : QStringLiteral("someone");
    const QString second = tr("from %1 · as %2").arg(inviter, invitation.role);
    m_incomingLines.insert(invitation.id, { invitation.groupName, second });
    line->addWidget(TwoLines::make(invitation.groupName, Typography::systemFont(12, QFont::Medium), second, row));
    line->addStretch(1);
    // Accept sends (true, false), Decline (false, false) and Block (false, true), so blocking is a
    // refusal with an addition. The invitation is copied, as the row outlives the list it was
    // built from. The row is not removed here; it goes when the store reports its pending list
    // changed.
    auto answer = [this, invitation](bool accept, bool block) {
        QPointer<Session> session(m_session);
        if (session)
            session->invitations().respond(invitation, accept, block, *session);
    };
    QPushButton* acceptButton = new ProminentButton(tr("Accept"), Theme::accent(), row);
    acceptButton->setIcon(Symbols::icon(QStringLiteral("checkmark")));
    setSmallControlSize(acceptButton);
    connect(acceptButton, &QPushButton::clicked, this, [answer] { answer(true, false); });
    QPushButton* decline = smallButton(tr("Decline"), QStringLiteral("xmark"), row);
    connect(decline, &QPushButton::clicked, this, [answer] { answer(false, false); });
    QPushButton* block = smallButton(tr("Block"), QStringLiteral("hand.raised"), row);
    block->setToolTip(tr("Decline and stop this person from inviting you again"));
    connect(block, &QPushButton::clicked, this, [answer] { answer(false, true); });
    for (QPushButton* button : { acceptButton, decline, block }) {
        // Each answer says which invitation it answers, to one who hears it.
        button->setAccessibleName(spokenRow({ button->text(), invitation.groupName }));
        line->addWidget(button);
    }
    return row;
}

GroupsView::Shown GroupsView::whatShows() const
{
    // renderNow() compares this snapshot to decide whether to build at all, so anything new the
    // page displays has to be added here, or a change to it will not appear. The invitations sent
    // to the user are left out on purpose, since showIncoming() handles them.
    Shown shown;
    shown.role = myRole();
    shown.mine = myMembership();
    shown.outgoing = pendingOutgoing();
    shown.roleChange = m_roleChange;
    shown.inviteCopied = m_inviteCopied;
    shown.error = m_error;
    if (m_session) {
        shown.sessionRole = m_session->myRole();
        shown.group = m_session->activeGroup();
        shown.renameTip = m_session->roleExplanation(std::nullopt);
        shown.members = m_session->members();
    }
    return shown;
}

QWidget* GroupsView::buildOutgoingSection(bool admin)
{
    const QList<InvitationDTO> outgoing = pendingOutgoing();
    // No section at all, not an empty one. Callers must take null and leave the layout alone.
    if (!admin || outgoing.isEmpty())
        return nullptr;
    auto* section = new GroupedSection(tr("Pending invitations"), m_page);
    for (const InvitationDTO& invitation : outgoing) {
        auto* row = new QHBoxLayout;
        const bool unregistered = invitation.inviteeRegistered == false;
        const QString second = unregistered ? tr("hasn't registered yet — attaches at sign-up")
                                            : QStringLiteral("invited as ") + invitation.role;
        // This and the two button tables are only added to here. The caller clears them first, or
        // they would keep pointers to buttons of the section being thrown away.
        m_outgoingLines.insert(invitation.id, { invitation.inviteeEmail, second });
        row->addWidget(TwoLines::make(invitation.inviteeEmail, Typography::systemFont(12), second, section));
        row->addStretch(1);
        // Only someone without an account gets the copy button, so copyButton() returns null for
        // the other rows.
        if (unregistered) {
            auto* copy = new BorderlessButton(
                m_inviteCopied == invitation.id ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"), section);
            copy->setProperty("symbol", m_inviteCopied == invitation.id ? "checkmark" : "doc.on.doc");
            copy->setToolTip(tr("Copy an invite message to send them"));
            // It shows only a symbol: a reader hears its tip, and for whom.
            copy->setAccessibleName(spokenRow({ copy->toolTip(), invitation.inviteeEmail }));
            connect(copy, &QToolButton::clicked, this, [this, invitation] { copyInvite(invitation); });
            row->addWidget(copy);
            m_copyButtons.insert(invitation.id, copy);
        }
        QPushButton* withdraw = smallButton(tr("Withdraw"), QStringLiteral("arrow.uturn.left"), section);
        withdraw->setAccessibleName(spokenRow({ withdraw->text(), invitation.inviteeEmail }));
        connect(withdraw, &QPushButton::clicked, this, [this, invitation] { confirmWithdraw(invitation); });
        row->addWidget(withdraw);
        m_withdrawButtons.insert(invitation.id, withdraw);
        section->rows()->addLayout(row);
    }
    return section;
}

void GroupsView::renderOutgoing()
{
    // A withdrawn or copied invitation's row may hold the keyboard.
    const FocusKeeper keepFocus(m_page);
    // The old section leaves the layout before the new position is looked up, and is hidden at
    // once because deleteLater() removes it only on a later turn.
    if (m_outgoingSection) {
        m_sections->removeWidget(m_outgoingSection);
        m_outgoingSection->hide();
        m_outgoingSection->deleteLater();
    }
    m_outgoingLines.clear();
    m_copyButtons.clear();
    m_withdrawButtons.clear();
    m_outgoingSection = buildOutgoingSection(myRole() == QLatin1String("admin"));
    if (m_outgoingSection)
        m_sections->insertWidget(m_sections->indexOf(m_buttonsSection), m_outgoingSection);
}

void GroupsView::renderNow()
{
    // Cleared before the work, so a change made while the page is being built can queue another
    // render.
    m_renderQueued = false;
    // A load that brings nothing new leaves the page standing: nothing a
    // reader is reading, nor the control a sheet gives the keyboard back to,
    // is taken away under them.
    Shown shown = whatShows();
    // Before the first build m_shown is empty and cannot equal a snapshot, so the constructor's
    // call gets past this.
    if (shown == m_shown)
        return;
    // Invitations sent, answered or withdrawn (the opening's own load among
    // them) change only their section.
    const bool onlyOutgoing = m_shown && m_buttonsSection && [&] {
        Shown before = *m_shown;
        Shown now = shown;
        before.outgoing = now.outgoing = {};
        before.inviteCopied = now.inviteCopied = {};
        return before == now;
    }();
    m_shown = std::move(shown);
    if (onlyOutgoing) {
        renderOutgoing();
        return;
    }
    // A role picked, a member removed or an invitation sent rebuilds the page under the keyboard.
    const FocusKeeper keepFocus(m_page);
    // Every section goes but the form's trailing stretch.
    while (m_sections->count() > 1) {
        // takeAt() hands over the layout item but not its widget, so the item is deleted here and
        // the widget separately. The incoming section is spared: it only leaves the layout and is
        // added again below with its rows intact.
        QLayoutItem* item = m_sections->takeAt(0);
        QWidget* w = item->widget();
        if (w && w != m_incomingSection) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // Some of these sections are not built again in each render, so the pointers are emptied
    // first; otherwise they would go on pointing at widgets about to be deleted. The tables below
    // are cleared for the same reason.
    m_observerNotice = m_outgoingSection = m_buttonsSection = nullptr;
    m_pickers.clear();
    m_removers.clear();
    m_roleTexts.clear();
    m_memberLines.clear();
    m_outgoingLines.clear();
    m_copyButtons.clear();
    m_withdrawButtons.clear();

    const QString role = myRole();
    const bool admin = role == QLatin1String("admin");
    const std::optional<GroupDTO> group = m_session ? m_session->activeGroup() : std::nullopt;
    // Two sources of the role: this one, from the session, decides the observer notice, while the
    // one found in the member list decides the admin controls.
    const std::optional<QString> sessionRole = m_session ? m_session->myRole() : std::nullopt;

    // 1. Observer notice.
    if (sessionRole == QLatin1String("observer")) {
        auto* section = new GroupedSection(QString(), m_page);
        auto* row = new QHBoxLayout;
        row->addWidget(new SymbolView(QStringLiteral("eye"), Theme::secondaryLabel(), 12, section));
        row->addWidget(text(tr("You're viewing as an observer — group settings can't be changed from this role."),
                           Theme::secondaryLabel(), Typography::systemFont(11), section),
            1);
        section->rows()->addLayout(row);
        m_observerNotice = section;
        m_page->add(section);
    }

    // 2. Invitations for the user: kept across renders, changed row by row (showIncoming).
    if (m_incomingSection)
        m_page->add(m_incomingSection);

    // 3. The group.
    {
        auto* section = new GroupedSection(tr("Group"), m_page);
        QHBoxLayout* name = labelledRow(tr("Name"), section);
        m_nameValue = text(group ? group->name : kDash, Theme::secondaryLabel(), Typography::systemFont(13), section);
        name->addWidget(m_nameValue);
        m_rename = smallButton(tr("Rename…"), QStringLiteral("pencil"), section);
        // Someone who is not an admin sees the button disabled, with the reason as its tip. The
        // invite button below is instead left out altogether, and m_invite is then null.
        m_rename->setEnabled(admin);
        m_rename->setToolTip(admin || !m_session ? QString() : m_session->roleExplanation(std::nullopt));
        connect(m_rename, &QPushButton::clicked, this, &GroupsView::presentRename);
        name->addWidget(m_rename);
        section->rows()->addLayout(name);
        QHBoxLayout* yours = labelledRow(tr("Your role"), section);
        m_roleValue = text(GroupTexts::capitalised(role), Theme::secondaryLabel(), Typography::systemFont(13), section);
        yours->addWidget(m_roleValue);
        section->rows()->addLayout(yours);
        // Stays null when the group has no creation day, as the row is then not built.
        m_createdValue = nullptr;
        if (group && !group->createdOn.isEmpty()) {
            QHBoxLayout* created = labelledRow(tr("Created"), section);
            m_createdValue = text(
                Format::localDayLabel(group->createdOn), Theme::secondaryLabel(), Typography::systemFont(13), section);
            created->addWidget(m_createdValue);
            section->rows()->addLayout(created);
        }
        m_page->add(section);
    }

    // 4. Members.
    {
        auto* headerRow = new QWidget(m_page);
        auto* h = new QHBoxLayout(headerRow);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(header(tr("Members"), headerRow));
        h->addStretch(1);
        m_invite = nullptr;
        if (admin) {
            m_invite = smallButton(tr("Invite…"), QStringLiteral("person.badge.plus"), headerRow);
            m_invite->setObjectName(QStringLiteral("inviteButton"));
            connect(m_invite, &QPushButton::clicked, this, &GroupsView::presentInvite);
            h->addWidget(m_invite);
        }
        auto* section = new GroupedSection(headerRow, m_page);
        // Empty without a user, but then there is no membership either and admin is false, so the
        // comparison below does not give the user controls over their own row.
        const QString me = m_session && m_session->user() ? m_session->user()->id : QString();
        const QList<GroupUserDTO> members = m_session ? m_session->members() : QList<GroupUserDTO>();
        for (const GroupUserDTO& member : members) {
            auto* row = new QHBoxLayout;
            const QString name = displayName(member.user);
            m_memberLines.insert(member.id, { name, member.user.email });
            row->addWidget(TwoLines::make(name, Typography::systemFont(12, QFont::Medium), member.user.email, section));
            row->addStretch(1);
            // An admin gets the picker and remove button on the other members' rows. The admin's
            // own row shows plain text, as do all rows for anyone else, so rolePicker() and
            // removeButton() return null there.
            if (admin && member.userId != me) {
                auto* picker = new QComboBox(section);
                picker->addItem(tr("Admin"), QStringLiteral("admin"));
                picker->addItem(tr("Contributor"), QStringLiteral("contributor"));
                picker->addItem(tr("Observer"), QStringLiteral("observer"));
                // findData() gives -1 for a role that is not among the three, and the picker then
                // shows no choice instead of a wrong one.
                picker->setCurrentIndex(picker->findData(roleBinding(member)));
                picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
                // Its title is hidden and has no words of its own: it is the member's.
                ControlLabel::attachHidden(picker, name);
                // activated comes only from the user's own pick, not from setCurrentIndex(), so
                // building or rebuilding the page does not raise the question.
                connect(picker, &QComboBox::activated, this,
                    [this, picker, member](int index) { pickRole(member, picker->itemData(index).toString()); });
                row->addWidget(picker);
                m_pickers.insert(member.id, picker);
                auto* removeButton = new BorderlessButton(QStringLiteral("person.badge.minus"), section);
                removeButton->setObjectName(QStringLiteral("removeMember"));
                applyDestructiveLook(removeButton);
                removeButton->setToolTip(tr("Remove from group"));
                removeButton->setAccessibleName(spokenRow({ removeButton->toolTip(), name }));
                connect(removeButton, &QToolButton::clicked, this, [this, member] { confirmRemove(member); });
                row->addWidget(removeButton);
                m_removers.insert(member.id, removeButton);
            } else {
                auto* roleText = text(
                    GroupTexts::capitalised(member.role), Theme::secondaryLabel(), Typography::systemFont(11), section);
                row->addWidget(roleText);
                m_roleTexts.insert(member.id, roleText);
            }
            section->rows()->addLayout(row);
        }
        m_page->add(section);
    }

    // 5. Outgoing invitations.
    m_outgoingSection = buildOutgoingSection(admin);
    if (m_outgoingSection)
        m_page->add(m_outgoingSection);

    // 6. Group buttons.
    {
        auto* section = new GroupedSection(QString(), m_page);
        m_buttonsSection = section;
        auto* row = new QHBoxLayout;
        m_newGroup = new QPushButton(Symbols::icon(QStringLiteral("plus")), tr("New Group…"), section);
        connect(m_newGroup, &QPushButton::clicked, this, &GroupsView::presentCreate);
        m_leave = new DestructiveButton(tr("Leave Group…"), section);
        const std::optional<GroupUserDTO> mine = myMembership();
        // Needs a membership that records who added it. Without a membership, or with one that
        // nobody added, the button stays disabled.
        m_leave->setEnabled(mine && mine->addedByUserId.has_value());
        m_leave->setToolTip(tr("The group's creator can't leave it."));
        connect(m_leave, &QPushButton::clicked, this, &GroupsView::confirmLeave);
        row->addWidget(m_newGroup);
        row->addWidget(m_leave);
        row->addStretch(1);
        section->rows()->addLayout(row);
        m_page->add(section);
    }

    // 7. The last failure, in a card of its own that shows only while the failure does.
    m_failure = m_page->addFailureSection();
    m_failure->setText(m_error.value_or(QString()));
}

} // namespace pennafor
