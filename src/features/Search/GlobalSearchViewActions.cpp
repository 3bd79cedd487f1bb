// The full search sheet's result actions: opening an event, its menu and
// editors, the delete confirmation, the tag and account menus and the alert.
#include "features/Search/GlobalSearchView.h"

#include "core/AppNotices.h"
#include "core/TextRules.h"
#include "core/api/APIClient.h"
#include "core/info/InfoTarget.h"
#include "core/session/Session.h"
#include "design/keyboard/FocusKeeper.h"
#include "design/kit/Alert.h"
#include "design/kit/DestructiveButton.h"
#include "design/kit/OpenAsSheet.h"
#include "design/symbols/Symbols.h"
#include "features/Events/EventsSheets.h"
#include "features/Inventory/AccountEditor.h"
#include "features/Inventory/DeleteFlows.h"
#include "features/Inventory/InventoryActionsMenu.h"
#include "features/Inventory/TagEditor.h"
#include "support/Navigator.h"
#include "support/SearchModel.h"

#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

namespace pennafor {

// The navigator is checked inside the action rather than around it, so the sheet closes even when
// there is none. The event is captured by value, which frees the action from the lifetime of the
// caller's reference.
void GlobalSearchView::showEventInFeed(const EventDTO& event)
{
    leadTo([this, event] {
        if (m_env.navigator)
            m_env.navigator->openEvent(event.id, event.forDate);
    });
}

// The action runs synchronously between the focus hold and close(), so both see the window below
// as it is while this sheet is still open.
void GlobalSearchView::leadTo(const std::function<void()>& go)
{
    // This has to come first: once close() has run, the focus may already have returned to the
    // parent window's old control.
    FocusKeeper::holdComebackThroughLead(parentWidget());
    go();
    close();
}

// Without a session the shared client answers, so callers get a usable reference either way.
APIClient& GlobalSearchView::api() const
{
    return m_env.appSession ? m_env.appSession->api() : APIClient::shared();
}

// With no session the answer is no. Otherwise the session decides from the event's owner, and
// eventMenu uses the result to offer, grey out or omit its changing entries.
bool GlobalSearchView::mayChange(const EventDTO& event) const
{
    return m_env.appSession && m_env.appSession->canModify(event.userId);
}

// The right to change is read once, while the menu is built, and the entries keep that answer for
// as long as the menu is open. Each entry holds its own copy of the event, so a refresh of the
// results under an open menu does not alter what the entry acts on. The view is the context object
// of the connections, so they end with it.
QMenu* GlobalSearchView::eventMenu(const EventDTO& event, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("eventMenu"));
    const bool canChange = mayChange(event);
    // The entries run later than this line, so they hold a guarded pointer and test it when
    // triggered.
    QPointer<Navigator> navigator(m_env.navigator);
    menu->addAction(Symbols::icon(QStringLiteral("list.bullet.rectangle")), tr("Show in Events"), this,
        [this, event] { showEventInFeed(event); });
    if (canChange) {
        menu->addAction(
            Symbols::icon(QStringLiteral("pencil")), tr("Edit…"), this, [this, event] { editEvent(event); });
    }
    // The entry exists only for an event that has a scan id, and the action below relies on that
    // when it dereferences the optional. Unlike Edit and Delete, which are left out when the event
    // may not be changed, this one stays listed but disabled.
    if (event.receiptScanId) {
        QAction* batch = menu->addAction(Symbols::icon(QStringLiteral("doc.text.viewfinder")),
            tr("Edit Scanned Batch…"), this, [this, navigator, event] {
                leadTo([navigator, event] {
                    if (navigator)
                        navigator->openReceiptBatch(*event.receiptScanId, event.groupId);
                });
            });
        batch->setEnabled(canChange);
    }
    menu->addAction(
        Symbols::icon(QStringLiteral("square.and.arrow.up")), tr("Export Day as PDF…"), this, [this, navigator, event] {
            leadTo([navigator, event] {
                if (navigator)
                    navigator->setExportSheet(Navigator::ExportSheet::forDay(event.forDate));
            });
        });
    menu->addAction(
        Symbols::icon(QStringLiteral("info.circle")), tr("Details…"), this, [this, navigator, event, canChange] {
            // Navigator and session are tested again at the click, while canChange is still the
            // value from when the menu was built.
            leadTo([this, navigator, event, canChange] {
                if (navigator && m_env.appSession)
                    navigator->setInfoSheet(InfoTarget::event(event, *m_env.appSession, canChange));
            });
        });
    if (canChange) {
        menu->addSeparator();
        QAction* remove = menu->addAction(
            Symbols::icon(QStringLiteral("trash")), tr("Delete…"), this, [this, event] { confirmDelete(event); });
        markDestructive(remove);
    }
    return menu;
}

// Transfers and ordinary events have separate editors, each obtained from an installed factory. If
// the factory needed is not set, the call does nothing. The transfer editor's callback passes no
// event, so the whole search is refreshed; the event editor hands back the saved event, which
// replaces the old one in the results without a new search.
void GlobalSearchView::editEvent(const EventDTO& event)
{
    const EventsSheets& sheets = EventsSheets::installed();
    // The editor's callback can fire after the model is gone, hence the guarded pointer instead of
    // the member.
    QPointer<SearchModel> search(m_search);
    if (event.isTransfer()) {
        if (!sheets.transferEditor)
            return;
        present(sheets.transferEditor(
            TransferEditorTarget::edit(event), std::nullopt,
            [search] {
                if (search)
                    search->refresh();
            },
            this));
        return;
    }
    if (!sheets.eventEditor)
        return;
    present(sheets.eventEditor(
        EventEditorTarget::edit(event),
        [search](const EventDTO& saved) {
            if (search)
                search->replaceEvent(saved);
        },
        this));
}

// One sheet at a time: a sheet still open is closed before the new one takes its place in m_sheet.
// A null sheet returns early and leaves the open one alone. Because m_sheet is a QPointer, it
// reads as null once its sheet has been destroyed.
void GlobalSearchView::present(QDialog* sheet)
{
    if (!sheet)
        return;
    if (m_sheet)
        m_sheet->close();
    m_sheet = sheet;
    openAsSheet(sheet);
}

// This only asks. The request is sent by deleteEvent when the destructive button is clicked, so
// cancelling leaves the event untouched.
void GlobalSearchView::confirmDelete(const EventDTO& event)
{
    const QString subject = event.subject.isEmpty() ? tr("Untitled") : TextRules::isolated(event.subject);
    Alert alert(this, tr("Delete “%1”?").arg(subject), tr("This can't be undone."));
    alert.named(QStringLiteral("deleteConfirmation")).windowTitle(tr("Delete Event"));
    QPushButton* remove = alert.addButton(tr("Delete"), Alert::Role::Destructive, QStringLiteral("trash"));
    alert.addPlatformCancel();
    connect(remove, &QPushButton::clicked, this, [this, event] { deleteEvent(event); });
    present(alert.box());
}

// The event is taken by value because the coroutine goes on after its caller has returned, when a
// reference could dangle.
QCoro::Task<> GlobalSearchView::deleteEvent(EventDTO event)
{
    QPointer<GlobalSearchView> self(this);
    // The error text is kept past the handler because the steps below differ on it: the notice
    // goes out on success alone, the alert on failure alone, and the refresh follows both.
    std::optional<QString> failure;
    try {
        co_await api().deleteEvent(event.id);
    } catch (const std::exception& error) {
        failure = Session::describe(error);
    }
    if (!failure) // the hub does not tell this window of its own change
        AppNotices::instance().postDomain(DomainBroadcast::deletedHere(event));
    // The view may have been destroyed during the await, so members are off limits until this
    // test. The notice above does not need the view and is posted regardless, so its listeners
    // learn of the deletion even if the search has closed.
    if (!self)
        co_return;
    // A failure is said before the refresh brings the event back.
    if (failure)
        showError(*failure);
    m_search->refresh();
}

// The alert goes through present(), so it replaces whatever sheet or confirmation is open at the
// time.
void GlobalSearchView::showError(const QString& message)
{
    Alert alert(this, tr("Something went wrong"), message);
    alert.named(QStringLiteral("searchError"));
    alert.addButton(tr("OK"), Alert::Role::Default, QStringLiteral("checkmark"));
    present(alert.box());
}

// Without a session or navigator the result is an empty menu rather than null, so a caller can use
// the pointer without a test. The editor and the delete flow are created when chosen, not with the
// menu, and go through present() like the event sheets.
QMenu* GlobalSearchView::tagMenu(const TagDTO& tag, QWidget* parent)
{
    if (!m_env.appSession || !m_env.navigator)
        return new QMenu(parent);
    InventoryMenuCallbacks callbacks;
    callbacks.leave = [this] { close(); };
    callbacks.edit = [this, tag] { present(new TagEditor(TagEditorTarget::edit(tag), m_env.appSession, this)); };
    callbacks.remove = [this, tag] { present(new TagDeleteFlow(tag, m_env.appSession, this)); };
    return new TagActionsMenu(tag, *m_env.appSession, *m_env.navigator, std::move(callbacks), parent);
}

QMenu* GlobalSearchView::accountMenu(const TransactionAccountDTO& account, QWidget* parent)
{
    if (!m_env.appSession || !m_env.navigator)
        return new QMenu(parent);
    InventoryMenuCallbacks callbacks;
    callbacks.leave = [this] { close(); };
    callbacks.edit = [this, account] {
        present(new AccountEditor(AccountEditorTarget::edit(account), m_env.appSession, std::nullopt, {}, this));
    };
    // The returned task is dropped on purpose: a QCoro task runs on without its handle, and the
    // coroutine handles its standard exceptions itself.
    callbacks.toggleArchived = [this, account] { toggleArchived(account); };
    callbacks.remove = [this, account] { present(new AccountDeleteFlow(account, m_env.appSession, this)); };
    return new AccountActionsMenu(account, *m_env.appSession, *m_env.navigator, std::move(callbacks), parent);
}

// View and session are both guarded, as either can go away while the request is under way. The
// account is taken by value for the same reason.
QCoro::Task<> GlobalSearchView::toggleArchived(TransactionAccountDTO account)
{
    QPointer<GlobalSearchView> self(this);
    QPointer<Session> session(m_env.appSession);
    if (!session)
        co_return;
    try {
        co_await AccountActionsMenu::toggleArchived(std::move(account), *session);
    } catch (const std::exception& error) {
        // With the view gone there is nowhere to show the alert, so the error is dropped.
        if (self)
            self->showError(Session::describe(error));
    }
}

} // namespace pennafor
