#include "features/Notifications/NotificationsView.h"

#include "core/TextRules.h"
#include "core/session/InvitationsStore.h"
#include "core/session/Session.h"
#include "design/keyboard/SpokenRow.h"
#include "design/kit/Alert.h"
#include "design/kit/BusySpinner.h"
#include "design/kit/OpenAsSheet.h"
#include "design/kit/Placard.h"
#include "design/kit/ProminentButton.h"
#include "design/kit/TokenLabel.h"
#include "design/kit/ToolbarButton.h"
#include "design/kit/TwoLines.h"
#include "design/lists/KeyedRows.h"
#include "design/symbols/Symbols.h"
#include "design/theme/ControlSize.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "features/Notifications/NotificationList.h"
#include "features/Notifications/NotificationRowDelegate.h"
#include "features/Notifications/NotificationText.h"
#include "features/Notifications/NotificationsModel.h"
#include "features/Notifications/NotificationsStore.h"
#include "support/FocusOrder.h"
#include "support/Navigator.h"

#include <QHBoxLayout>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <utility>

namespace pennafor {

NotificationsView::NotificationsView(const ShellEnvironment& env, QWidget* parent)
    : SectionFrame(AppSections::title(AppSection::Notifications), env, parent)
    , m_env(env)
    , m_store(qobject_cast<NotificationsStore*>(env.notifications))
{
    setObjectName(QStringLiteral("notificationsView"));
    if (env.appSession)
        m_invitations = &env.appSession->invitations();

    m_clearAll = new ToolbarButton(tr("Clear All"), QStringLiteral("xmark.circle"), toolbar());
    m_clearAll->setObjectName(QStringLiteral("clearAll"));
    toolbarItems()->addWidget(m_clearAll);

    m_pages = new QStackedWidget(this);
    contentLayout()->addWidget(m_pages, 1);

    m_placeholder = new Placard(
        { QStringLiteral("bell"), tr("All caught up"), tr("Changes made by other group members land here.") }, m_pages);
    m_placeholder->setObjectName(QStringLiteral("allCaughtUp"));
    m_pages->addWidget(m_placeholder);

    // The invitations, the rows and the progress row scroll as one page.
    m_scroll = new QScrollArea(m_pages);
    m_scroll->setObjectName(QStringLiteral("notificationsScroll"));
    m_scroll->setFocusPolicy(Qt::NoFocus); // Tab reaches all it holds
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* listPage = new QWidget(m_scroll);
    listPage->setObjectName(QStringLiteral("notificationsPage"));
    // The rows' ground runs on to the bottom; the invitations keep the window's.
    listPage->setBackgroundRole(QPalette::Base);
    listPage->setAutoFillBackground(true);
    // As the rows empty and fill again the page changes height: what stays in
    // place (the invitations above them) is not painted again for it.
    listPage->setAttribute(Qt::WA_StaticContents);
    auto* column = new QVBoxLayout(listPage);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_invitationsBlock = new QWidget(listPage);
    m_invitationsBlock->setObjectName(QStringLiteral("invitationsBlock"));
    m_invitationsBlock->setBackgroundRole(QPalette::Window);
    m_invitationsBlock->setAutoFillBackground(true);
    auto* block = new QVBoxLayout(m_invitationsBlock);
    block->setContentsMargins(14, 10, 14, 6);
    block->setSpacing(6);
    auto* header = new TokenLabel(
        tr("Invitations for you"), Theme::secondaryLabel(), Typography::systemFont(11, QFont::DemiBold), listPage);
    block->addWidget(header);
    m_invitationRows = new QVBoxLayout;
    m_invitationRows->setSpacing(6);
    block->addLayout(m_invitationRows);
    m_shownInvitations = std::make_unique<KeyedRows<InvitationDTO>>(
        m_invitationRows, [](const InvitationDTO& invitation) { return invitation.id; },
        [this](const InvitationDTO& invitation) { return invitationRow(invitation); });
    column->addWidget(m_invitationsBlock);

    m_model = new NotificationsModel(m_store, this);
    auto* list = new NotificationList(listPage);
    m_list = list;
    m_list->setObjectName(QStringLiteral("notificationsList"));
    m_list->setAccessibleName(AppSections::title(AppSection::Notifications)); // its screen's title
    m_list->setModel(m_model);
    auto* delegate = new NotificationRowDelegate(m_list);
    m_list->setItemDelegate(delegate);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    m_list->setUniformItemSizes(false);
    m_list->setResizeMode(QListView::Adjust);
    column->addWidget(m_list);

    m_progressRow = new QWidget(listPage);
    auto* progressRow = new QHBoxLayout(m_progressRow);
    m_progress = new BusySpinner(BusySpinner::Size::Small, m_progressRow);
    m_progress->setObjectName(QStringLiteral("loadingRow"));
    progressRow->addStretch();
    progressRow->addWidget(m_progress);
    progressRow->addStretch();
    progressRow->setContentsMargins(0, 8, 0, 8);
    // Its place is kept while it is hidden: a page loading and done does not
    // change the page's height (and so its scroll bar) twice.
    QSizePolicy keptPlace = m_progressRow->sizePolicy();
    keptPlace.setRetainSizeWhenHidden(true);
    m_progressRow->setSizePolicy(keptPlace);
    column->addWidget(m_progressRow);
    column->addStretch(1);
    m_scroll->setWidget(listPage);
    m_pages->addWidget(m_scroll);

    connect(delegate, &NotificationRowDelegate::openRequested, this,
        [this](const QModelIndex& index) { openRow(index.row()); });
    // Return on the row the keyboard is on opens it, as a click does.
    connect(m_list, &QAbstractItemView::activated, this, [this](const QModelIndex& index) { openRow(index.row()); });
    connect(delegate, &NotificationRowDelegate::dismissRequested, this,
        [this](const QModelIndex& index) { dismissRow(index.row()); });
    connect(m_clearAll, &QAbstractButton::clicked, this, [this] {
        if (m_store)
            m_store->dismissAll();
    });
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &NotificationsView::checkPaging);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &NotificationsView::checkPaging);
    connect(m_model, &QAbstractItemModel::modelReset, this, &NotificationsView::checkPaging);
    // A taller window, or the rows moving up the page as the invitations
    // above them shrink or go, can bring the last row into view without any
    // scrolling. The rows' own move is watched, not the invitations': the
    // block hides before the page lays the rows out where it stood.
    m_scroll->viewport()->installEventFilter(this);
    m_list->installEventFilter(this);
    // The list is as tall as its rows: any change of rows changes its height.
    for (auto signal : { &QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved })
        connect(m_model, signal, list, &NotificationList::rowsChanged);
    connect(m_model, &QAbstractItemModel::modelReset, list, &NotificationList::rowsChanged);
    // Dimming repaints the rows; only a change of their text changes their height.
    connect(m_model, &QAbstractItemModel::dataChanged, list,
        [list](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
            if (roles.isEmpty() || roles.contains(Qt::DisplayRole))
                list->rowsChanged();
        });

    if (m_store) {
        connect(m_store, &ShellNotifications::notificationsChanged, this, &NotificationsView::refresh);
        connect(m_store, &ShellNotifications::unseenCountChanged, this, &NotificationsView::refresh);
        connect(m_store, &NotificationsStore::isLoadingChanged, this, &NotificationsView::refresh);
        connect(m_store, &NotificationsStore::errorChanged, this, &NotificationsView::showError);
    }
    if (m_invitations)
        connect(m_invitations, &InvitationsStore::pendingChanged, this, &NotificationsView::showInvitations);
    showInvitations();
    refresh();
    settlePage();
}

NotificationsView::~NotificationsView() = default;

bool NotificationsView::showsPlaceholder() const
{
    return m_pages->currentWidget() == m_placeholder;
}

void NotificationsView::showEvent(QShowEvent* event)
{
    SectionFrame::showEvent(event);
    onShow();
}

void NotificationsView::wentAway()
{
    // What ends with a screen that goes: its showing's task and its alert.
    ++m_showing;
    if (m_alert)
        m_alert->deleteLater();
}

void NotificationsView::cameBack()
{
    // As a new screen starts: at the top of the page, on no row. Tab into
    // the list makes its first row current (NotificationList::focusInEvent).
    m_scroll->verticalScrollBar()->setValue(0);
    m_list->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

QCoro::Task<> NotificationsView::onShow()
{
    QPointer<NotificationsView> self(this);
    QPointer<NotificationsStore> store(m_store);
    QPointer<InvitationsStore> invitations(m_invitations);
    const quint64 showing = ++m_showing;
    const auto current = [&self, showing] { return self && self->m_showing == showing; };
    if (store) {
        co_await store->loadFirstPage();
        if (!current() || !store)
            co_return;
        co_await store->markSeen();
    }
    if (current() && invitations)
        co_await invitations->refresh();
}

bool NotificationsView::eventFilter(QObject* watched, QEvent* event)
{
    // The frame watches widgets of its own too, some before the page exists.
    const auto type = event->type();
    if ((m_scroll && watched == m_scroll->viewport() && type == QEvent::Resize)
        || (m_list && watched == m_list && type == QEvent::Move))
        checkPaging();
    return SectionFrame::eventFilter(watched, event);
}

void NotificationsView::refresh()
{
    const bool empty = !m_store || m_store->notifications().isEmpty();
    const qint64 unseen = m_store ? m_store->unseenCount() : 0;
    setSubtitle(unseen > 0 ? tr("%n unread", nullptr, int(qMin<qint64>(unseen, INT_MAX))) : QString());
    m_clearAll->setEnabled(!empty);
    // A reload's rows come back where they were.
    if (auto* list = qobject_cast<NotificationList*>(m_list))
        list->holdHeight(m_store && m_store->isLoading());
    // The page and the progress row settle once the pass's writes are done:
    // a reload empties the list and starts loading in one go, and the page
    // would otherwise flip to the placeholder and back, laying out and
    // painting everything it holds each time.
    if (std::exchange(m_pageDue, true))
        return;
    QMetaObject::invokeMethod(this, &NotificationsView::settlePage, Qt::QueuedConnection);
}

void NotificationsView::settlePage()
{
    m_pageDue = false;
    const bool empty = !m_store || m_store->notifications().isEmpty();
    const bool loading = m_store && m_store->isLoading();
    m_pages->setCurrentWidget(empty && !loading ? m_placeholder : static_cast<QWidget*>(m_scroll));
    m_progressRow->setVisible(loading);
}

void NotificationsView::showInvitations()
{
    // Only the rows of invitations that came, went or changed are touched:
    // answering one of thousands costs one row.
    const QList<InvitationDTO> pending = m_invitations ? m_invitations->pending() : QList<InvitationDTO>();
    // The keyboard on the last one's buttons goes to the first control under the block.
    if (pending.isEmpty())
        FocusOrder::moveOutOf(m_invitationsBlock, m_scroll->widget());
    m_shownInvitations->sync(pending);
    m_invitationsBlock->setVisible(!pending.isEmpty());
}

QWidget* NotificationsView::invitationRowOf(const QString& invitationID) const
{
    return m_shownInvitations->row(invitationID);
}

QWidget* NotificationsView::invitationRow(const InvitationDTO& invitation)
{
    auto* row = new QWidget(m_invitationsBlock);
    row->setObjectName(QStringLiteral("invitation-") + invitation.id);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    const QString inviter = invitation.invitedByUser
        ? TextRules::isolated(TextRules::onOneLine(invitation.invitedByUser->name))
        : tr("someone");
    line->addWidget(TwoLines::make(invitation.groupName, Typography::systemFont(12, QFont::Medium),
        tr("from %1 · as %2").arg(inviter, invitation.role), row));
    line->addStretch();

    auto* accept = new ProminentButton(tr("Accept"), Theme::accent(), row);
    accept->setIcon(Symbols::icon(QStringLiteral("checkmark"), Theme::label()));
    accept->setObjectName(QStringLiteral("accept"));
    auto* decline = new QPushButton(Symbols::icon(QStringLiteral("xmark")), tr("Decline"), row);
    decline->setObjectName(QStringLiteral("decline"));
    auto* block = new QPushButton(Symbols::icon(QStringLiteral("hand.raised")), tr("Block"), row);
    block->setObjectName(QStringLiteral("block"));
    block->setToolTip(tr("Decline and stop this person from inviting you again"));
    for (QPushButton* button : { static_cast<QPushButton*>(accept), decline, block }) {
        setSmallControlSize(button);
        // Each answer says which invitation it answers, to one who hears it.
        button->setAccessibleName(spokenRow({ button->text(), invitation.groupName }));
        line->addWidget(button);
    }
    const auto respond = [this, invitation](bool acceptIt, bool blockIt) {
        if (m_invitations && m_env.appSession)
            m_invitations->respond(invitation, acceptIt, blockIt, *m_env.appSession);
    };
    connect(accept, &QPushButton::clicked, this, [respond] { respond(true, false); });
    connect(decline, &QPushButton::clicked, this, [respond] { respond(false, false); });
    connect(block, &QPushButton::clicked, this, [respond] { respond(false, true); });
    return row;
}

void NotificationsView::showError()
{
    if (!m_store || !m_store->error())
        return;
    if (m_alert) {
        Alert::setMessage(m_alert, *m_store->error());
        return;
    }
    Alert alert(this, tr("Something went wrong"), *m_store->error());
    alert.named(QStringLiteral("notificationsAlert"));
    alert.addButton(tr("OK"), Alert::Role::Default, QStringLiteral("checkmark"));
    m_alert = alert.box();
    // However it closes, the failure is cleared.
    connect(m_alert, &QMessageBox::finished, this, [this] {
        if (m_store)
            m_store->clearError();
    });
    openAsSheet(m_alert);
}

void NotificationsView::openRow(int row)
{
    if (!m_env.navigator || row < 0 || row >= m_model->rowCount())
        return;
    const NotificationDTO n = m_model->notification(row);
    m_env.navigator->open(NotificationText::destination(n), NotificationText::forDate(n));
}

void NotificationsView::dismissRow(int row)
{
    if (m_store && row >= 0 && row < m_model->rowCount())
        m_store->dismiss(m_model->notification(row));
}

void NotificationsView::checkPaging()
{
    // After the page has laid out the new rows: is the last one in view?
    QTimer::singleShot(0, this, [this] {
        if (!m_store || m_model->rowCount() == 0 || !m_list->isVisible())
            return;
        const QRect last = m_list->visualRect(m_model->index(m_model->rowCount() - 1));
        if (!last.isValid())
            return;
        const QRect onPage(m_list->viewport()->mapTo(m_scroll->viewport(), last.topLeft()), last.size());
        if (m_scroll->viewport()->rect().intersects(onPage))
            m_store->loadMore();
    });
}

} // namespace pennafor
