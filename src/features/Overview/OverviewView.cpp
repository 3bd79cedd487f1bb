#include "features/Overview/OverviewView.h"

#include "core/AppNotices.h"
#include "core/DetachedTask.h"
#include "core/api/APIClient.h"
#include "core/overview/DashboardStore.h"
#include "core/session/InvitationsStore.h"
#include "core/session/Session.h"
#include "design/keyboard/FocusKeeper.h"
#include "design/kit/BorderlessButton.h"
#include "design/kit/BusySpinner.h"
#include "design/kit/Placard.h"
#include "design/kit/WindowBackdrop.h"
#include "design/layout/ViewportWidth.h"
#include "design/lists/LetGo.h"
#include "design/lists/PassBudget.h"
#include "design/symbols/Symbols.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "features/Charts/TopEventsList.h"
#include "features/Overview/AccountsCard.h"
#include "features/Overview/BudgetsCard.h"
#include "features/Overview/InvitationsBanner.h"
#include "features/Overview/OverviewHero.h"
#include "features/Overview/OverviewParts.h"
#include "features/Overview/RecentCard.h"
#include "features/Overview/TagsCard.h"
#include "support/FocusOrder.h"
#include "support/Navigator.h"
#include "support/ShellSession.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace pennafor {

namespace {

// The gap between the board's rows and between stacked cards, and the board's
// padding two points more: this where the window has the room, down to the least
// where it is short, so that the cards keep their first rows whole.
constexpr int kRowSpacing = 14;
constexpr int kLeastRowSpacing = 6;
constexpr int kPaddingOverGap = 2;

/// A card that first gets the height its rows ask for and then shares what is
/// left with the others; a stretch factor would split the height evenly, leaving
/// one card scrolling while its neighbour stands half empty.
QWidget* fillingHeight(QWidget* card)
{
    card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    return card;
}

/// A column of the cards' grid. The grid gives its columns equal shares of the
/// width whatever they hold: a column asks only for the least width its cards
/// need, never for the width of a long name in them (elided where it is short).
class CardColumn : public QVBoxLayout {
public:
    QSize sizeHint() const override { return { minimumSize().width(), QVBoxLayout::sizeHint().height() }; }
};

/// The board's content under the banner. Let go of (with the screen, or for
/// a new content), it is deleted a slice at a time, never the whole board at
/// once: its budget rows one by one, then its cards one by one.
class BoardContent : public QWidget {
public:
    explicit BoardContent(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("overviewContent"));
    }

    void setBudgets(BudgetsCard* budgets) { m_budgets = budgets; }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == LetGo::eventType()) {
            if (m_budgets && !m_budgets->rows().isEmpty())
                LetGo::inParts(m_budgets->rows().first()->parentWidget());
            LetGo::inParts(this);
        }
        return QWidget::event(event);
    }

private:
    QPointer<BudgetsCard> m_budgets;
};

QToolButton* stepButton(const QString& symbol, const QString& help, QWidget* parent)
{
    auto* button = new BorderlessButton(symbol, parent);
    button->setToolTip(help);
    button->setAccessibleName(help);
    return button;
}

} // namespace

OverviewView::OverviewView(const ShellEnvironment& env, QWidget* parent, APIClient* api)
    : SectionFrame(AppSections::title(AppSection::Overview), env, parent)
    , m_env(env)
{
    setObjectName(QStringLiteral("overviewView"));
    Session* session = env.appSession;
    m_store = new DashboardStore(
        session, api ? *api : APIClient::shared(), session ? &session->invitations() : nullptr, this);
    m_rest = new QTimer(this);
    m_rest->setSingleShot(true);
    m_rest->setInterval(PassBudget::kRestDelayMs);
    connect(m_rest, &QTimer::timeout, this, &OverviewView::buildRest);
    buildToolbar();

    auto* area = new WindowBackdrop(this);
    m_stack = new QStackedLayout(area);
    m_blank = new WindowBackdrop(area);
    m_stack->addWidget(m_blank);
    m_loading = new WindowBackdrop(area);
    auto* spin = new QVBoxLayout(m_loading);
    auto* progress = new BusySpinner(BusySpinner::Size::Small, m_loading);
    progress->setObjectName(QStringLiteral("overviewSpinner"));
    spin->addWidget(progress, 0, Qt::AlignCenter);
    m_stack->addWidget(m_loading);
    m_fresh = buildFreshStart();
    m_stack->addWidget(m_fresh);
    // The board fills the area and its cards scroll their own rows; only a window
    // too short for every card's first rows scrolls the board as a whole.
    m_boardArea = new QScrollArea(area);
    m_boardArea->setObjectName(QStringLiteral("overviewBoardArea"));
    m_boardArea->setFrameShape(QFrame::NoFrame);
    m_boardArea->setWidgetResizable(true);
    m_boardArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_boardArea->viewport()->installEventFilter(this);
    // No Tab stop of its own: where the window is too short for the board,
    // Tab scrolls each control it reaches into view, and the page keys
    // pressed on one scroll the board.
    m_boardArea->setFocusPolicy(Qt::NoFocus);
    nameAfterTitle(m_boardArea);
    buildBoard();
    m_stack->addWidget(m_boardArea);
    contentLayout()->addWidget(area, 1);

    connect(m_store, &DashboardStore::changed, this, &OverviewView::refresh);
    connect(m_store, &DashboardStore::monthChanged, this, [this] {
        updateToolbar();
        m_store->loadIfKeyChanged();
    });
    if (env.session) {
        connect(env.session, &ShellSession::activeGroupIDChanged, this, [this] { m_store->loadIfKeyChanged(); });
        connect(env.session, &ShellSession::userChanged, this, [this] { m_store->loadIfKeyChanged(); });
        connect(env.session, &ShellSession::membersChanged, this, &OverviewView::refresh);
    }
    if (session) {
        // The banner alone follows the invitations; the board stays as it is.
        connect(&session->invitations(), &InvitationsStore::pendingChanged, this, &OverviewView::showInvitations);
        connect(session, &Session::accountsChanged, this, &OverviewView::refresh);
        connect(session, &Session::membersChanged, this, &OverviewView::refresh);
        connect(session, &Session::preferencesChanged, this, [this] {
            m_built.reset();
            refresh();
        });
    }
    connect(&AppNotices::instance(), &AppNotices::domain, m_store, &DashboardStore::apply);
    updateToolbar();
    placeBanner();
    refresh();
    m_store->loadIfKeyChanged();
}

void OverviewView::buildBoard()
{
    m_board = new WindowBackdrop;
    m_board->setObjectName(QStringLiteral("overviewBoard"));
    holdToViewportWidth(m_board);
    auto* column = new QVBoxLayout(m_board);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(kRowSpacing);
    m_gap = kRowSpacing;
    m_boardArea->setWidget(m_board);
}

void OverviewView::buildToolbar()
{
    auto* stepper = new QWidget(this);
    stepper->setObjectName(QStringLiteral("monthStepper"));
    auto* row = new QHBoxLayout(stepper);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    m_previous = stepButton(QStringLiteral("chevron.left"), overviewTr("Previous month"), stepper);
    m_previous->setObjectName(QStringLiteral("previousMonth"));
    m_monthLabel = new QLabel(stepper);
    m_monthLabel->setObjectName(QStringLiteral("monthTitle"));
    m_monthLabel->setFont(Typography::systemFont(12, QFont::Medium));
    m_monthLabel->setAlignment(Qt::AlignCenter);
    m_next = stepButton(QStringLiteral("chevron.right"), overviewTr("Next month"), stepper);
    m_next->setObjectName(QStringLiteral("nextMonth"));
    row->addWidget(m_previous);
    row->addWidget(m_monthLabel);
    row->addWidget(m_next);
    toolbarItems()->addWidget(stepper);
    connect(m_previous, &QToolButton::clicked, this, [this] { m_store->step(-1); });
    connect(m_next, &QToolButton::clicked, this, [this] { m_store->step(1); });
}

QWidget* OverviewView::buildFreshStart()
{
    auto* page = new WindowBackdrop(this);
    page->setObjectName(QStringLiteral("freshStart"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    auto* placard = new Placard(
        { QStringLiteral("sparkles"), overviewTr("A fresh start"),
            overviewTr("This group has no events yet. Log the first one and the dashboard "
                       "comes alive."),
            overviewTr("Go to Events"), QStringLiteral("list.bullet.rectangle"), Placard::ActionStyle::Prominent },
        page);
    placard->labelView()->setObjectName(QStringLiteral("freshStartTitle"));
    column->addWidget(placard);
    m_goToEvents = placard->actionButton();
    m_goToEvents->setObjectName(QStringLiteral("goToEvents"));
    QPushButton* setUp = placard->addAction(
        overviewTr("Set up accounts & tags"), QStringLiteral("creditcard"), Placard::ActionStyle::Default);
    setUp->setObjectName(QStringLiteral("setUpInventory"));
    connect(placard, &Placard::actionTriggered, this, [this] { goTo(AppSection::Events); });
    connect(setUp, &QPushButton::clicked, this, [this] { goTo(AppSection::Inventory); });
    return page;
}

void OverviewView::goTo(AppSection section)
{
    if (m_env.navigator && m_env.navigator->section() != section)
        m_env.navigator->setSection(section);
}

void OverviewView::setMode(DashboardMode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    refresh();
}

QString OverviewView::topEventsKey() const
{
    const auto month = m_store->month();
    return QString::number(month.year) + u'-' + QString::number(month.month) + u'-'
        + DashboardFigures::rawValue(m_mode);
}

void OverviewView::updateToolbar()
{
    m_monthLabel->setText(m_store->monthTitle());
    m_next->setEnabled(!m_store->isCurrentMonth());
}

void OverviewView::showInvitations()
{
    placeBanner();
    fitGaps();
}

void OverviewView::placeBanner()
{
    Session* session = m_env.appSession;
    const QList<InvitationDTO> pending = session ? session->invitations().pending() : QList<InvitationDTO>();
    if (pending.isEmpty()) {
        if (m_banner) {
            // The keyboard on the last invitation's buttons goes to the board's first control.
            FocusOrder::moveOutOf(m_banner, m_board);
            m_banner->hide();
            m_banner->deleteLater();
            m_banner = nullptr;
        }
        return;
    }
    if (m_banner) {
        m_banner->setPending(pending);
        return;
    }
    QPointer<Session> guard(session);
    m_banner = new InvitationsBanner(
        pending,
        [this, guard](const InvitationDTO& invitation, bool accept, bool block) {
            if (!guard)
                return;
            if (accept)
                detach(join(invitation));
            else
                detach(guard->invitations().respond(invitation, accept, block, *guard));
        },
        m_board);
    // It sets its height by its width: the gaps between the board's rows follow.
    m_banner->installEventFilter(this);
    // At the board's top, where it stays while the content under it is rebuilt.
    static_cast<QBoxLayout*>(m_board->layout())->insertWidget(0, m_banner);
    m_banner->show();
    // First among the board's children, so a reader meets it before the
    // board under it, as Tab does (FocusOrder chains the window by what it
    // shows): a board standing already is not built again for it.
    m_banner->lower();
}

QCoro::Task<> OverviewView::join(InvitationDTO invitation)
{
    QPointer<Session> session(m_env.appSession);
    if (!session)
        co_return;
    QPointer<OverviewView> self(this);
    // The banner goes, the group changes and its overview is built, each
    // under the keyboard: it waits, unheard, and is heard once, where it lands.
    m_joinKeeper = std::make_unique<FocusKeeper>(this);
    m_joining = true;
    co_await session->invitations().respond(std::move(invitation), true, false, *session);
    if (!self)
        co_return;
    m_joining = false;
    enterJoinedGroup();
}

void OverviewView::enterJoinedGroup()
{
    if (!m_joinKeeper || m_joining || m_store->isLoading())
        return;
    // Unless the keyboard went elsewhere meanwhile. On the board, as after
    // the banner's other answers, its first control; not the area it scrolls in.
    QWidget* shown = m_stack->currentWidget();
    if (!window()->focusWidget())
        m_joinKeeper->enter(shown == m_boardArea ? m_board : shown);
    m_joinKeeper.reset();
}

OverviewView::BoardInputs OverviewView::boardInputs() const
{
    Session* session = m_env.appSession;
    const DashboardDTO& dashboard = *m_store->dashboard();
    return { dashboard, m_mode, m_showInactive, session ? session->members() : QList<GroupUserDTO>(),
        DashboardFigures::visibleAccounts(
            dashboard.accounts, session ? session->accounts() : QList<TransactionAccountDTO>()),
        QDate::currentDate() };
}

void OverviewView::refresh()
{
    // Let go of, it shows nothing anew (a queued mode or toggle comes late).
    if (isLetGo())
        return;
    // A group joined from the banner is entered once its overview stands.
    const auto entered = qScopeGuard([this] { enterJoinedGroup(); });
    updateToolbar();
    const auto& dashboard = m_store->dashboard();
    setSubtitle(dashboard ? dashboard->groupName : QString());
    if (dashboard) {
        if (dashboard->totalEventCount == 0) {
            m_state = State::FreshStart;
            m_goToEvents->setVisible(m_env.appSession && m_env.appSession->canEdit());
            m_stack->setCurrentWidget(m_fresh);
        } else {
            m_state = State::Populated;
            // A load announces its start and its end as well as its answer:
            // the board is built again only when what it shows has changed.
            BoardInputs inputs = boardInputs();
            if (!m_built || *m_built != inputs) {
                m_built = std::move(inputs);
                rebuildBoard();
            }
            m_stack->setCurrentWidget(m_boardArea);
        }
        return;
    }
    if (m_store->isLoading()) {
        m_state = State::Loading;
        m_stack->setCurrentWidget(m_loading);
        return;
    }
    if (m_store->error()) {
        m_state = State::Failed;
        if (m_failure)
            m_failure->deleteLater();
        m_failure = new Placard(
            { QStringLiteral("exclamationmark.triangle"), overviewTr("Couldn't load the overview"), *m_store->error(),
                overviewTr("Try Again"), QStringLiteral("arrow.clockwise"), Placard::ActionStyle::Prominent },
            m_stack->parentWidget());
        m_failure->setObjectName(QStringLiteral("overviewFailure"));
        connect(m_failure, &Placard::actionTriggered, this, [this] { detach(m_store->load()); });
        m_stack->addWidget(m_failure);
        m_stack->setCurrentWidget(m_failure);
        return;
    }
    m_state = State::Blank;
    m_stack->setCurrentWidget(m_blank);
}

void OverviewView::rebuildBoard()
{
    // A live change rebuilds the board under the keyboard.
    FocusKeeper keepFocus(m_boardArea);
    // Built from what the refresh gathered and compared.
    const DashboardDTO& dashboard = m_built->dashboard;
    const QList<GroupUserDTO>& members = m_built->members;
    Session* session = m_env.appSession;
    Navigator* navigator = m_env.navigator;

    // Keep what the top-events list had open while its key stays.
    const QString topKey = topEventsKey();
    if (topKey != m_topKey)
        m_topState = {};
    else if (m_top)
        m_topState = m_top->list()->state();
    m_topKey = topKey;

    // The board shows first what is in view: a long list's rows beyond what
    // the window can show come a frame later, but every row of the card the
    // keyboard is in now comes at once, for the keyboard to find its row.
    QWidget* focused = window()->focusWidget();
    const bool keyboardOnBudgets = m_budgets && focused && m_budgets->isAncestorOf(focused);
    const int firstHeight = keyboardOnBudgets ? -1 : window()->height();

    QWidget* old = m_content;
    auto* content = new BoardContent(m_board);
    m_content = content;
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);

    auto* pickerRow = new QHBoxLayout;
    pickerRow->setSpacing(12);
    m_picker = new OverviewModePicker(m_mode, m_content);
    connect(m_picker, &IconSegmentedPicker::valueChanged, this, [this](const QVariant& value) {
        if (const auto mode = DashboardFigures::modeFromRaw(value.toString())) {
            // Rebuilt after the click has been handled.
            QMetaObject::invokeMethod(
                this, [this, mode] { setMode(*mode); }, Qt::QueuedConnection);
        }
    });
    pickerRow->addWidget(m_picker);
    pickerRow->addStretch(1);
    m_members = new MembersRow(members, m_content);
    pickerRow->addWidget(m_members);
    column->addLayout(pickerRow);

    m_hero = new OverviewHero(dashboard, m_mode, m_content);
    column->addWidget(m_hero);
    m_strip = new KpiStrip(dashboard, m_mode, m_content);
    column->addWidget(m_strip);

    auto* cards = new QGridLayout;
    cards->setSpacing(14);
    cards->setVerticalSpacing(kRowSpacing);
    m_cards = cards;
    m_cardColumns.clear();
    m_cardsWrapped = false;
    auto* first = new CardColumn;
    first->setSpacing(kRowSpacing);
    m_budgets = nullptr;
    if (dashboard.budgets && !dashboard.budgets->isEmpty()) {
        m_budgets = new BudgetsCard(
            *dashboard.budgets, dashboard.baseCurrency, QDateTime::currentDateTime(),
            [navigator](const QString& id) {
                if (navigator)
                    navigator->openBudget(id);
            },
            m_content, firstHeight);
        content->setBudgets(m_budgets);
        first->addWidget(fillingHeight(m_budgets));
    }
    m_accounts = new AccountsCard(
        m_built->accounts, m_mode, m_showInactive,
        [navigator](const QString& id) {
            if (navigator)
                navigator->openAccountInsights(id);
        },
        m_content);
    connect(m_accounts, &AccountsCard::toggleRequested, this, [this] {
        m_showInactive = !m_showInactive;
        QMetaObject::invokeMethod(this, &OverviewView::refresh, Qt::QueuedConnection);
    });
    first->addWidget(fillingHeight(m_accounts));
    m_period = new PeriodInfoCard(dashboard, m_content);
    first->addWidget(m_period);
    cards->addLayout(first, 0, 0);
    m_cardColumns << first;

    m_tags = nullptr;
    if (!dashboard.spendingByTags.isEmpty()) {
        QPointer<Session> guard(session);
        m_tags = new TagsCard(
            dashboard.spendingByTags, dashboard.baseCurrency,
            [guard](const QString& tagID) { return guard ? guard->tagIcon(tagID) : std::nullopt; },
            [navigator](const QString& id) {
                if (navigator)
                    navigator->openTagInsights(id);
            },
            m_content);
        auto* tagsColumn = new CardColumn;
        tagsColumn->addWidget(m_tags);
        cards->addLayout(tagsColumn, 0, 1);
        m_cardColumns << tagsColumn;
    }

    auto* third = new CardColumn;
    third->setSpacing(kRowSpacing);
    m_top = nullptr;
    const auto top = DashboardFigures::topList(dashboard, m_mode);
    const auto open = [this](const QString& id, const QString& day) { openEvent(id, day); };
    if (top && !top->isEmpty()) {
        m_top
            = new TopEventsCard(*top, dashboard.baseCurrency, members, m_env.feedSession, open, m_topState, m_content);
        third->addWidget(fillingHeight(m_top));
    }
    m_recent = new RecentCard(dashboard.recentEvents, dashboard.baseCurrency, m_env.feedSession, open, m_content);
    third->addWidget(fillingHeight(m_recent));
    cards->addLayout(third, 0, m_cardColumns.size());
    m_cardColumns << third;
    for (int i = 0; i < m_cardColumns.size(); ++i)
        cards->setColumnStretch(i, 1);
    cards->setRowStretch(0, 1);
    column->addLayout(cards, 1);

    auto* board = static_cast<QBoxLayout*>(m_board->layout());
    if (old)
        board->removeWidget(old);
    board->addWidget(m_content, 1);
    applyGaps();
    m_content->show();
    arrangeCards();
    fitGaps();
    // The new content placed, a control in the old one hands the keyboard
    // straight to the one standing in its place before the old one goes.
    board->activate();
    if (old) {
        keepFocus.handOver(old);
        // Out of sight now, deleted a slice at a time once the new content has painted.
        LetGo::widget(old);
    }
    if (m_budgets && !m_budgets->isComplete())
        m_rest->start();
    else
        m_rest->stop();
}

bool OverviewView::isBuildingRest() const
{
    return m_rest->isActive();
}

void OverviewView::buildRest()
{
    if (m_budgets && m_budgets->buildMore()) {
        m_rest->start();
        return;
    }
    // With every row, the cards may ask for other widths.
    arrangeCards();
    fitGaps();
}

void OverviewView::endLiveWork()
{
    // The load running ends with the screen: its answer is dropped.
    m_store->cancel();
    m_rest->stop();
}

bool OverviewView::eventFilter(QObject* watched, QEvent* event)
{
    if (m_boardArea && watched == m_boardArea->viewport() && event->type() == QEvent::Resize) {
        arrangeCards();
        fitGaps();
    }
    if (m_banner && watched == m_banner && event->type() == QEvent::Resize)
        fitGaps();
    return SectionFrame::eventFilter(watched, event);
}

void OverviewView::arrangeCards()
{
    if (!m_cards || !m_board || m_cardColumns.size() < 2)
        return;
    const QMargins margins = m_board->layout()->contentsMargins();
    int threeAcross = margins.left() + margins.right() + m_cards->horizontalSpacing() * int(m_cardColumns.size() - 1);
    for (QLayoutItem* columnItem : std::as_const(m_cardColumns))
        threeAcross += columnItem->minimumSize().width();
    const bool wrap = m_boardArea->viewport()->width() < threeAcross;
    if (wrap == m_cardsWrapped)
        return;
    m_cardsWrapped = wrap;
    // The last column moves under the others, across their width, and back.
    QLayoutItem* last = m_cardColumns.last();
    const int lastColumn = int(m_cardColumns.size() - 1);
    m_cards->removeItem(last);
    if (wrap) {
        m_cards->addItem(last, 1, 0, 1, lastColumn);
        m_cards->setColumnStretch(lastColumn, 0);
        m_cards->setRowStretch(1, 1);
    } else {
        m_cards->addItem(last, 0, lastColumn);
        m_cards->setColumnStretch(lastColumn, 1);
        m_cards->setRowStretch(1, 0);
    }
}

void OverviewView::setGaps(int gap)
{
    if (gap == m_gap)
        return;
    m_gap = gap;
    applyGaps();
}

void OverviewView::applyGaps()
{
    auto* board = static_cast<QBoxLayout*>(m_board->layout());
    const int padding = m_gap + kPaddingOverGap;
    board->setContentsMargins(16, padding, 16, padding);
    board->setSpacing(m_gap);
    if (m_cards)
        m_cards->setVerticalSpacing(m_gap);
    for (QLayoutItem* item : std::as_const(m_cardColumns)) {
        if (auto* stack = qobject_cast<QBoxLayout*>(item->layout()))
            stack->setSpacing(m_gap);
    }
    if (m_content) {
        static_cast<QBoxLayout*>(m_content->layout())->setSpacing(m_gap);
        // The board keeps the content's sizes until told they changed.
        m_content->updateGeometry();
    }
    board->invalidate();
}

void OverviewView::fitGaps()
{
    if (!m_content || !m_cards)
        return;
    // The widest gaps with which the board fits its area without scrolling.
    const int room = m_boardArea->viewport()->height();
    for (int gap = kRowSpacing; gap >= kLeastRowSpacing; --gap) {
        setGaps(gap);
        if (m_board->layout()->minimumSize().height() <= room)
            return;
    }
}

void OverviewView::openEvent(const QString& id, const QString& day)
{
    if (m_env.navigator)
        m_env.navigator->openEvent(id, day);
}

} // namespace pennafor
