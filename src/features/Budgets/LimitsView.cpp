#include "features/Budgets/LimitsView.h"

#include "core/AppNotices.h"
#include "core/TextRules.h"
#include "core/api/APIClient.h"
#include "core/realtime/DomainBroadcast.h"
#include "core/session/Session.h"
#include "design/keyboard/ContextMenuOffer.h"
#include "design/keyboard/FocusKeeper.h"
#include "design/kit/Alert.h"
#include "design/kit/BusySpinner.h"
#include "design/kit/DestructiveButton.h"
#include "design/kit/InlineFailure.h"
#include "design/kit/OpenAsSheet.h"
#include "design/kit/Placard.h"
#include "design/kit/ToolbarButton.h"
#include "design/symbols/Symbols.h"
#include "design/theme/DefaultMotion.h"
#include "design/theme/Theme.h"
#include "design/theme/TypedText.h"
#include "features/Budgets/LimitCard.h"
#include "features/Budgets/LimitGrid.h"
#include "features/Budgets/LimitRules.h"
#include "support/Navigator.h"
#include "support/ScrollMotion.h"

#include <QGridLayout>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace pennafor {

LimitsView::LimitsView(const ShellEnvironment& env, QWidget* parent)
    : SectionFrame(AppSections::title(AppSection::Limits), env, parent)
    , m_env(env)
    , m_session(env.appSession)
{
    m_newBudget = new ToolbarButton(tr("New Budget"), QStringLiteral("plus"), toolbar());
    connect(m_newBudget, &QToolButton::clicked, this, [this] { openEditor(LimitEditor::Target::create()); });
    toolbarItems()->addWidget(m_newBudget);

    m_pages = new QStackedWidget(this);
    contentLayout()->addWidget(m_pages, 1);

    // Spinner.
    auto* spinnerPage = new QWidget(m_pages);
    auto* spinnerColumn = new QVBoxLayout(spinnerPage);
    auto* spinner = new BusySpinner(BusySpinner::Size::Small, spinnerPage);
    spinner->setObjectName(QStringLiteral("budgetsSpinner"));
    spinnerColumn->addWidget(spinner, 0, Qt::AlignCenter);
    m_pages->addWidget(spinnerPage);

    // Failure with "Try Again".
    m_failure = new Placard({ QStringLiteral("exclamationmark.triangle"), tr("Couldn't load budgets"), QString(),
                                tr("Try Again"), QStringLiteral("arrow.clockwise"), Placard::ActionStyle::Prominent },
        m_pages);
    m_tryAgain = m_failure->actionButton();
    connect(m_failure, &Placard::actionTriggered, this, [this] { load(); });
    m_pages->addWidget(m_failure);

    // Grid, with a failed delete's text above it.
    auto* gridPage = new QWidget(m_pages);
    auto* gridColumn = new QVBoxLayout(gridPage);
    gridColumn->setContentsMargins(0, 0, 0, 0);
    gridColumn->setSpacing(0);
    m_gridFailure = new InlineFailure(gridPage);
    m_gridFailure->setContentsMargins(16, 10, 16, 0);
    gridColumn->addWidget(m_gridFailure);
    m_scroll = new QScrollArea(gridPage);
    m_scroll->setFocusPolicy(Qt::NoFocus); // Tab reaches every card and scrolls it into view
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid = new LimitGrid([this](const LimitDTO& limit) { return makeCard(limit); }, [this] { return cardContext(); });
    m_scroll->setWidget(m_grid);
    m_grid->watch(m_scroll);
    m_scrollMotion = new ScrollMotion(m_scroll->verticalScrollBar(), this);
    gridColumn->addWidget(m_scroll, 1);
    m_pages->addWidget(gridPage);

    // Empty.
    auto* empty = new Placard({ QStringLiteral("gauge.with.needle"), tr("No budgets"),
                                  tr("Set a monthly or one-off spending budget and Pennafor² tracks it live."),
                                  tr("New Budget"), QStringLiteral("plus"), Placard::ActionStyle::Prominent },
        m_pages);
    m_emptyNewBudget = empty->actionButton();
    connect(empty, &Placard::actionTriggered, this, [this] { openEditor(LimitEditor::Target::create()); });
    m_pages->addWidget(empty);

    connect(&AppNotices::instance(), &AppNotices::domain, this, &LimitsView::onDomain);
    if (m_env.navigator)
        connect(m_env.navigator, &Navigator::pendingBudgetFocusChanged, this, &LimitsView::consumeFocus);
    if (m_session) {
        connect(m_session, &Session::activeGroupIDChanged, this, [this] { load(); });
        connect(m_session, &Session::membersChanged, this, &LimitsView::updatePermissions);
        connect(m_session, &Session::userChanged, this, &LimitsView::updatePermissions);
        // The names on the cards follow the session. The figures keep the
        // currency they were fetched in until the next load brings new ones;
        // only budgets fetched before the base currency was known take it
        // when it comes.
        connect(m_session, &Session::preferencesChanged, this, [this] {
            if (m_fetchedBase)
                return;
            m_fetchedBase = baseCurrency();
            if (m_fetchedBase)
                refreshCardContext();
        });
        connect(m_session, &Session::accountsChanged, this, &LimitsView::refreshCardContext);
        connect(m_session, &Session::tagsChanged, this, &LimitsView::refreshCardContext);
    }
    updatePermissions();
    render();
    load();
}

LimitsView::Page LimitsView::page() const
{
    return Page(m_pages->currentIndex());
}

QList<LimitCard*> LimitsView::cards() const
{
    for (qsizetype i = 0; i < m_limits.size(); ++i)
        m_grid->card(i);
    return m_grid->builtCards();
}

QList<LimitCard*> LimitsView::builtCards() const
{
    return m_grid->builtCards();
}

LimitCard* LimitsView::card(const QString& id) const
{
    for (qsizetype i = 0; i < m_limits.size(); ++i) {
        if (m_limits[i].id == id)
            return m_grid->card(i);
    }
    return nullptr;
}

void LimitsView::updatePermissions()
{
    const bool canEdit = m_session && m_session->canEdit();
    m_newBudget->setEnabled(canEdit);
    m_newBudget->setToolTip(canEdit ? tr("New Budget")
            : m_session             ? m_session->roleExplanation(std::nullopt)
                                    : QString());
    m_emptyNewBudget->setVisible(canEdit);
}

QCoro::Task<> LimitsView::load()
{
    if (!m_session)
        co_return;
    const std::optional<QString> group = m_session->activeGroupID();
    if (!group)
        co_return;
    // Only the newest load may write: a reply for an earlier group or load is dropped.
    const quint64 generation = ++m_generation;
    QPointer<LimitsView> self(this);
    m_isLoading = true;
    m_error.reset();
    render();
    const std::optional<QString> base = baseCurrency();
    std::optional<QList<LimitDTO>> reply;
    QString failure;
    try {
        reply = co_await APIClient::shared().limits(*group);
    } catch (const std::exception& e) {
        failure = Session::describe(e);
    }
    if (!self || generation != m_generation)
        co_return;
    // The newest load ends here, and whatever keeps the keyboard over the
    // cards meanwhile goes as it does.
    const auto release = qScopeGuard([this] { m_reloadKeeper.reset(); });
    if (m_session->activeGroupID() != group)
        co_return;
    m_isLoading = false;
    if (reply) {
        const std::optional<QString> fetched = base ? base : baseCurrency();
        const bool relabel = fetched != m_fetchedBase;
        m_fetchedBase = fetched;
        setLimits(LimitRules::sorted(*reply));
        // The cards kept for budgets that read the same carry the figures' new currency too.
        if (relabel)
            refreshCardContext();
    } else {
        setLimits({});
        m_error = failure;
    }
    render();
}

void LimitsView::endLiveWork()
{
    // A load or delete running ends with the screen: its answer is dropped.
    ++m_generation;
}

void LimitsView::setLimits(QList<LimitDTO> limits)
{
    // The keyboard on a card stays on its budget's card, built anew if it changed.
    FocusKeeper keepFocus(m_grid);
    const bool wasEmpty = m_limits.isEmpty();
    m_limits = std::move(limits);
    m_grid->setLimits(m_limits, &keepFocus);
    if (wasEmpty != m_limits.isEmpty())
        QMetaObject::invokeMethod(this, &LimitsView::consumeFocus, Qt::QueuedConnection);
}

LimitCard* LimitsView::makeCard(const LimitDTO& limit)
{
    auto* card = new LimitCard(limit, cardContext());
    card->setRingOpacity(m_highlighted == limit.id ? 1 : 0);
    offerContextMenu(card, [this, card](const QPoint&) { return contextMenu(card->limit(), this); });
    connect(card, &LimitCard::doubleClicked, this, [this, card] {
        if (m_session && m_session->canModify(card->limit().createdByUserId))
            openEditor(LimitEditor::Target::edit(card->limit()));
    });
    return card;
}

LimitCard::Context LimitsView::cardContext() const
{
    LimitCard::Context context;
    if (!m_session)
        return context;
    context.currency = m_fetchedBase;
    QPointer<Session> session(m_session);
    context.accountName = [session](const QString& id) -> std::optional<QString> {
        if (!session)
            return std::nullopt;
        const auto account = session->account(id);
        return account ? std::optional<QString>(account->name) : std::nullopt;
    };
    context.tagNames = [session](const QStringList& ids) { return session ? session->tagNames(ids) : QStringList(); };
    return context;
}

std::optional<QString> LimitsView::baseCurrency() const
{
    return m_session && m_session->preferences() ? m_session->preferences()->baseCurrency : std::nullopt;
}

void LimitsView::refreshCardContext()
{
    // In place: the scroll position, the highlight ring and the keyboard focus stay as they are.
    const LimitCard::Context context = cardContext();
    for (LimitCard* card : m_grid->builtCards())
        card->setContext(context);
    m_grid->relayout();
}

QLabel* LimitsView::failureDescription() const
{
    return m_failure->descriptionView();
}

void LimitsView::render()
{
    Page page = Page::Empty;
    if (m_isLoading && m_limits.isEmpty())
        page = Page::Spinner;
    else if (m_error && m_limits.isEmpty())
        page = Page::Failure;
    else if (!m_limits.isEmpty())
        page = Page::Grid;
    m_failure->setDescription(m_error.value_or(QString()));
    // A failed delete while budgets are listed shows above the grid until the next load.
    m_gridFailure->setText(page == Page::Grid ? m_error.value_or(QString()) : QString());
    m_pages->setCurrentIndex(int(page));
}

void LimitsView::onDomain(const DomainBroadcast& broadcast)
{
    switch (broadcast.type) {
    case DomainEventType::EventCreated:
    case DomainEventType::EventUpdated:
    case DomainEventType::EventDeleted:
    case DomainEventType::LimitChanged:
    case DomainEventType::Resync:
        load();
        break;
    default:
        break;
    }
}

QMenu* LimitsView::contextMenu(const LimitDTO& limit, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    const bool allowed = m_session && m_session->canModify(limit.createdByUserId);
    QAction* edit = menu->addAction(Symbols::icon(QStringLiteral("pencil")), tr("Edit…"), this,
        [this, limit] { openEditor(LimitEditor::Target::edit(limit)); });
    edit->setEnabled(allowed);
    edit->setToolTip(allowed || !m_session ? QString() : typedText(m_session->roleExplanation(limit.createdByUserId)));
    menu->setToolTipsVisible(true);
    menu->addSeparator();
    QAction* remove = menu->addAction(
        Symbols::icon(QStringLiteral("trash")), tr("Delete…"), this, [this, limit] { confirmDelete(limit); });
    remove->setEnabled(allowed);
    markDestructive(remove);
    return menu;
}

void LimitsView::openEditor(LimitEditor::Target target)
{
    if (!m_session || m_editor)
        return;
    QPointer<LimitsView> self(this);
    m_editor = new LimitEditor(
        std::move(target), *m_session,
        [self] {
            if (!self)
                return;
            // The saved budget's card is built anew once the list is back.
            self->m_reloadKeeper = std::make_unique<FocusKeeper>(self->m_grid);
            self->load();
        },
        this);
    openAsSheet(m_editor);
}

void LimitsView::confirmDelete(const LimitDTO& limit)
{
    if (m_confirm)
        return;
    Alert alert(this, tr("Delete “%1”?").arg(TextRules::isolated(limit.name)),
        tr("Only the budget is removed — events are untouched."));
    alert.windowTitle(tr("Delete Budget"));
    QPushButton* remove = alert.addButton(tr("Delete"), Alert::Role::Destructive, QStringLiteral("trash"));
    alert.setDefault(alert.addButton(tr("Cancel"), Alert::Role::Cancel, QStringLiteral("xmark")));
    connect(remove, &QPushButton::clicked, this, [this, limit] { performDelete(limit); });
    m_confirm = alert.open();
}

QCoro::Task<> LimitsView::performDelete(LimitDTO limit)
{
    if (!m_session)
        co_return;
    const std::optional<QString> group = m_session->activeGroupID();
    if (!group)
        co_return;
    QPointer<LimitsView> self(this);
    const quint64 generation = m_generation;
    try {
        co_await APIClient::shared().deleteLimit(*group, limit.id);
    } catch (const std::exception& e) {
        // A failure for a list that has since been replaced says nothing about it.
        if (self && generation == m_generation) {
            m_error = Session::describe(e);
            render();
        }
        co_return;
    }
    if (self)
        co_await self->load();
}

void LimitsView::consumeFocus()
{
    if (!m_env.navigator)
        return;
    const std::optional<QString> id = m_env.navigator->pendingBudgetFocus();
    if (!id)
        return;
    LimitCard* target = card(*id);
    if (!target)
        return;
    m_env.navigator->setPendingBudgetFocus(std::nullopt);
    m_grid->adjustSize();
    // The card scrolls to the middle of the view with the default animation.
    const int centre = target->geometry().center().y() - m_scroll->viewport()->height() / 2;
    m_scrollMotion->scrollTo(centre);
    if (m_highlighted && m_highlighted != id)
        animateRing(*m_highlighted, 0);
    m_highlighted = id;
    animateRing(*id, 1);
    const QString focused = *id;
    m_env.delay(std::chrono::seconds(2), this, [this, focused] {
        if (m_highlighted != focused)
            return;
        m_highlighted.reset();
        animateRing(focused, 0);
    });
}

void LimitsView::animateRing(const QString& id, qreal to)
{
    // A card not built yet takes its ring from `m_highlighted` when it is.
    LimitCard* target = m_grid->builtCard(id);
    if (!target)
        return;
    auto* animation = new QVariantAnimation(target);
    animation->setDuration(400);
    animation->setEasingCurve(DefaultMotion::kEaseOut);
    animation->setStartValue(target->ringOpacity());
    animation->setEndValue(to);
    QPointer<LimitCard> guarded(target);
    connect(animation, &QVariantAnimation::valueChanged, target, [guarded](const QVariant& v) {
        if (guarded)
            guarded->setRingOpacity(v.toReal());
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace pennafor
