/*
 * Builds the events screen and runs it: a feed table with its bars, an inspector beside it, a
 * toolbar, and the sheets and alerts that edit, move, delete or scan events. The store holds the
 * rows and the filters, and its signals lead to the update functions, which redraw from the store
 * and the session. User actions, navigator requests and live notices go the other way, into the
 * store. The selection is shared by the menus, the inspector and the delete flow, so a change of
 * it has to be followed by publish(). Work that waits holds QPointers, since the view can go away
 * meanwhile.
 */
#include "features/Events/EventsView.h"

#include "core/AppNotices.h"
#include "core/DetachedTask.h"
#include "core/Format.h"
#include "core/TextRules.h"
#include "core/api/APIClient.h"
#include "core/events/EventsFeedModel.h"
#include "core/events/EventsStore.h"
#include "core/events/FeedSession.h"
#include "core/session/Session.h"
#include "design/keyboard/Announcement.h"
#include "design/keyboard/ContextMenuOffer.h"
#include "design/keyboard/FocusKeeper.h"
#include "design/kit/Alert.h"
#include "design/kit/BusySpinner.h"
#include "design/kit/DestructiveButton.h"
#include "design/kit/OpenAsSheet.h"
#include "design/kit/Placard.h"
#include "design/kit/ProminentButton.h"
#include "design/kit/TokenLabel.h"
#include "design/kit/ToolbarButton.h"
#include "design/lists/PaintPacer.h"
#include "design/symbols/SymbolView.h"
#include "design/symbols/Symbols.h"
#include "design/theme/ControlSize.h"
#include "design/theme/Theme.h"
#include "design/theme/TypedText.h"
#include "design/theme/Typography.h"
#include "features/Events/EventInspector.h"
#include "features/Events/EventsTable.h"
#include "features/Events/FilterMenu.h"
#include "features/Events/FilterPillsRow.h"
#include "support/FocusedValues.h"
#include "support/Navigator.h"
#include "support/TableScroller.h"

#include "core/models/CreateEventRequest.h"
#include "features/ReceiptScan/ReceiptScanTypes.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>
#include <variant>

namespace pennafor {

namespace {

// How long onFocusEvent() leaves an event's row highlighted before the delayed call takes the
// highlight off again.
constexpr std::chrono::milliseconds kFlashTime { 3500 };
// The wait between accepting the receipt terms and opening the scan sheet, so that one sheet is on
// its way out before the next comes up.
constexpr std::chrono::milliseconds kTermsToScan { 350 };

// A void call has no value to put in the optional, so std::monostate stands in for it. Callers can
// then test success the same way for both kinds of call: an empty reply means stop.
template <class T>
using StoreReply = std::optional<std::conditional_t<std::is_void_v<T>, std::monostate, T>>;

/// Awaits a store call. A failure becomes the store's error; the reply is empty
/// when the call failed or when `view` or `store` went away meanwhile.
template <class T>
QCoro::Task<StoreReply<T>> storeReply(QCoro::Task<T> call, QPointer<QObject> view, QPointer<EventsStore> store)
{
    // The failure text is kept aside instead of being handed to the store in the catch block: the
    // store may have been destroyed while the call was suspended, and that is checked first, after
    // the try.
    StoreReply<T> reply;
    std::optional<QString> failure;
    try {
        // A void call leaves nothing to assign, so the reply is filled by hand; without the
        // emplace() a successful call would look like a failed one.
        if constexpr (std::is_void_v<T>) {
            co_await std::move(call);
            reply.emplace();
        } else {
            reply = co_await std::move(call);
        }
    } catch (const std::exception& error) {
        failure = Session::describe(error);
    }
    // Checked before the failure is reported. A caller that gets a filled reply therefore knows
    // that the view and the store it passed were both alive at this point, and may use them until
    // its next wait.
    if (!view || !store)
        co_return std::nullopt;
    if (failure) {
        store->setError(failure);
        co_return std::nullopt;
    }
    co_return reply;
}

QToolButton* toolButton(
    const QString& name, const QString& title, const QString& symbol, const QString& help, QWidget* parent)
{
    auto* button = new ToolbarButton(title, symbol, parent);
    button->setObjectName(name);
    button->setToolTip(help);
    return button;
}

// Makes a horizontal strip for the table page and hands its layout back through `row`, so the
// caller can fill it. `vertical` is the top and bottom margin; the side margins are fixed at 12.
QWidget* bar(QWidget* parent, QHBoxLayout** row, int vertical)
{
    auto* widget = new QWidget(parent);
    // A plain QWidget paints no background of its own unless told to; this fills the strip with
    // the palette's window colour.
    widget->setAutoFillBackground(true);
    widget->setBackgroundRole(QPalette::Window);
    *row = new QHBoxLayout(widget);
    (*row)->setContentsMargins(12, vertical, 12, vertical);
    (*row)->setSpacing(8);
    return widget;
}

/// A bar's text: on one line where the bar has room for it, on more where
/// it has not (a long day's name beside "Load newer" in the smallest window)
/// rather than widening the screen, which would take the sidebar's width.
class BarLabel : public TokenLabel {
public:
    explicit BarLabel(QWidget* parent)
        : TokenLabel(QString(), Theme::secondaryLabel(), Typography::systemFont(11), parent)
    {
        setWrapped();
    }

    QSize sizeHint() const override
    {
        // Asks for the width of the whole text on one line. The text advance is rounded up and one
        // pixel added, so that rounding can't force a wrap: an advance of 100.3 with side margins
        // of 2 gives 101 + 2 + 2 + 1 = 106. The height is then the one the label needs at that
        // width, and a narrower layout still lets the text wrap.
        const QMargins margins = contentsMargins();
        const int oneLine
            = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text()))) + margins.left() + margins.right() + 1;
        return { oneLine, heightForWidth(oneLine) };
    }
};

QLabel* barLabel(QWidget* parent)
{
    return new BarLabel(parent);
}

// Picks where the store gets its pages. An environment that brings its own source factory wins;
// otherwise the pages come from the shared API client.
std::unique_ptr<EventsPageSource> sourceFor(const ShellEnvironment& env)
{
    if (env.eventsSource)
        return env.eventsSource();
    return std::make_unique<APIPageSource>(APIClient::shared());
}

/// Loads the feed anew from its newest page, whatever the window showed
/// before (pages loaded since are let go); then the row that was current in
/// `table` (an event, or a day's header) is current again when the reloaded
/// window holds it, or else the top row. A full load is never dropped for
/// paging, which waits while it runs: the action's result always shows.
QCoro::Task<> reloadKeepingCurrent(EventsStore& store, QPointer<EventsTable> table, QString groupID)
{
    // Taken as a key before the load, because the load replaces the rows and a row number from
    // before would point at something else after it. The table pointer is tested again after the
    // wait for the same reason it is a QPointer.
    const std::optional<EventsTable::RowKey> current = table ? table->currentKey() : std::nullopt;
    co_await store.load(groupID);
    if (table && current)
        table->makeCurrent(table->rowOf(*current).value_or(0));
}

} // namespace

// Builds the widgets first, then connects them, then does one full update by hand and starts the
// first load. The store has to exist before the body runs, since the model, the filter pills and
// the inspector are each given a reference to it.
EventsView::EventsView(const ShellEnvironment& env, QWidget* parent)
    : SectionFrame(tr("Events"), env, parent)
    , m_env(env)
    , m_session(env.feedSession)
    , m_store(std::make_unique<EventsStore>(sourceFor(env)))
{
    setObjectName(QStringLiteral("eventsView"));
    m_model = new EventsFeedModel(*m_store, m_session, this);

    // ---- Content states
    m_stack = new QStackedWidget(this);
    m_progress = new QWidget(m_stack);
    {
        auto* column = new QVBoxLayout(m_progress);
        auto* spinner = new BusySpinner(BusySpinner::Size::Small, m_progress);
        spinner->setObjectName(QStringLiteral("eventsSpinner"));
        column->addStretch();
        column->addWidget(spinner, 0, Qt::AlignCenter);
        column->addStretch();
    }
    // The description starts out empty; updateContent() puts the store's error text there each
    // time this page is chosen. Its button runs the same full load as the toolbar's return button.
    m_error = new Placard({ QStringLiteral("exclamationmark.triangle"), tr("Couldn't load events"), QString(),
                              tr("Try Again"), QStringLiteral("arrow.clockwise"), Placard::ActionStyle::Prominent },
        m_stack);
    m_error->descriptionView()->setObjectName(QStringLiteral("errorStateText"));
    m_error->actionButton()->setObjectName(QStringLiteral("tryAgain"));
    connect(m_error, &Placard::actionTriggered, this, &EventsView::refresh);
    m_empty = new Placard({}, m_stack);
    // Filled once here and again whenever the empty page is chosen, because its wording depends on
    // whether filters are set.
    updateEmptyState();
    m_empty->labelView()->setObjectName(QStringLiteral("emptyTitle"));
    m_empty->descriptionView()->setObjectName(QStringLiteral("emptyText"));
    m_empty->actionButton()->setObjectName(QStringLiteral("emptyButton"));
    // One button with two jobs. The test is the same one updateEmptyState() uses to label it, so
    // the label and the action have to be changed together: with filters it reads "Clear Filters"
    // and clears them, without them it reads "New Event" and opens the editor.
    connect(m_empty, &Placard::actionTriggered, this, [this] {
        if (m_store->hasFilters())
            m_store->clearFilters();
        else
            newEvent();
    });

    m_tablePage = new QWidget(m_stack);
    {
        auto* column = new QVBoxLayout(m_tablePage);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        m_pills = new FilterPillsRow(*m_store, m_session, m_tablePage);
        column->addWidget(m_pills);
        // Reused for the three bars of this page: each call of bar() points it at the new bar's
        // layout, so a bar has to be filled before the next one is made.
        QHBoxLayout* row = nullptr;
        m_newerBar = bar(m_tablePage, &row, 4);
        m_newerBar->setObjectName(QStringLiteral("newerBar"));
        row->addStretch();
        m_newerLabel = barLabel(m_newerBar);
        row->addWidget(m_newerLabel);
        auto* loadNewer = new QPushButton(QStringLiteral("Load newer"), m_newerBar);
        loadNewer->setObjectName(QStringLiteral("loadNewer"));
        setSmallControlSize(loadNewer);
        connect(loadNewer, &QPushButton::clicked, this, [this] { m_store->loadNewer(); });
        row->addWidget(loadNewer);
        row->addStretch();
        column->addWidget(m_newerBar);

        // The one item of the column with a stretch factor, so the table takes the height the bars
        // leave and gives it up when a bar appears.
        m_table = new EventsTable(*m_model, m_tablePage);
        column->addWidget(m_table, 1);

        m_errorBar = bar(m_tablePage, &row, 6);
        m_errorBar->setObjectName(QStringLiteral("errorBar"));
        row->addWidget(
            new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), Theme::amountNegative(), 14, m_errorBar));
        m_errorBarText = new TokenLabel(QString(), Theme::label(), Typography::systemFont(11), m_errorBar);
        // Keeps a long failure text from pushing the table away: the bar grows to two lines of
        // text at most.
        m_errorBarText->setMaximumLines(2);
        row->addWidget(m_errorBarText, 1);
        auto* dismiss = new QPushButton(Symbols::icon(QStringLiteral("xmark")), tr("Dismiss"), m_errorBar);
        dismiss->setObjectName(QStringLiteral("dismissError"));
        setSmallControlSize(dismiss);
        connect(dismiss, &QPushButton::clicked, this, [this] { m_store->setError(std::nullopt); });
        row->addWidget(dismiss);
        column->addWidget(m_errorBar);

        m_bottomBar = bar(m_tablePage, &row, 4);
        m_bottomBar->setObjectName(QStringLiteral("bottomBar"));
        m_bottomLabel = barLabel(m_bottomBar);
        row->addWidget(m_bottomLabel, 0, Qt::AlignCenter);
        column->addWidget(m_bottomBar);
    }
    m_stack->addWidget(m_progress);
    m_stack->addWidget(m_error);
    m_stack->addWidget(m_tablePage);
    m_stack->addWidget(m_empty);

    m_split = new QSplitter(Qt::Horizontal, this);
    m_split->setChildrenCollapsible(false);
    m_split->addWidget(m_stack);
    const EventsSheets& sheets = EventsSheets::installed();
    // The inspector is made by the installed sheets and is given the selection as a callback. It
    // reads m_selection at the moment it asks, so it holds no copy that could go stale; publish()
    // tells it when to look again.
    m_inspector = sheets.inspector(
        *m_store, [this] { return m_selection; },
        [this](const EventDTO& e) {
            if (e.isTransfer())
                openTransferEditor(TransferEditorTarget::edit(e));
            else
                openEditor(EventEditorTarget::edit(e));
        },
        [this](const EventEditorSeed& seed) {
            // Creating from a seed needs a group and at least one active account, and the first
            // active account is the one preset. With either missing the request is dropped without
            // a message.
            const auto group = activeGroupID();
            const auto accounts = m_session ? m_session->activeAccounts() : QList<TransactionAccountDTO> {};
            if (group && !accounts.isEmpty())
                openEditor(EventEditorTarget::create(*group, accounts.first().id, seed));
        },
        m_split);
    m_inspector->setMinimumWidth(240);
    m_inspector->setMaximumWidth(360);
    m_split->addWidget(m_inspector);
    // Extra width goes to the feed: index 0 has stretch 1 while the inspector keeps the default of
    // 0. The inspector still moves between its minimum of 240 and maximum of 360 when the user
    // drags the handle.
    m_split->setStretchFactor(0, 1);
    m_split->setSizes({ 800, 280 });
    contentLayout()->addWidget(m_split, 1);

    // ---- Toolbar
    QHBoxLayout* items = toolbarItems();
    // Each filter menu is given a getter and a setter on the store, so the store stays the owner
    // of the chosen ids. The options to choose from come later, from updateToolbar().
    m_accountsMenu = new FilterMenu(
        tr("Accounts"), QStringLiteral("creditcard"), [this] { return m_store->accountFilter(); },
        [this](const QSet<QString>& ids) { m_store->setAccountFilter(ids); }, FilterMenu::Kind::Names, toolbar());
    m_accountsMenu->setObjectName(QStringLiteral("accountsFilter"));
    m_tagsMenu = new FilterMenu(
        tr("Tags"), QStringLiteral("tag"), [this] { return m_store->tagFilter(); },
        [this](const QSet<QString>& ids) { m_store->setTagFilter(ids); }, FilterMenu::Kind::Tags, toolbar());
    m_tagsMenu->setObjectName(QStringLiteral("tagsFilter"));
    m_peopleMenu = new FilterMenu(
        tr("People"), QStringLiteral("person.2"), [this] { return m_store->userFilter(); },
        [this](const QSet<QString>& ids) { m_store->setUserFilter(ids); }, FilterMenu::Kind::Names, toolbar());
    m_peopleMenu->setObjectName(QStringLiteral("peopleFilter"));
    m_clearFilters = toolButton(QStringLiteral("clearFilters"), tr("Clear Filters"),
        QStringLiteral("xmark.circle.fill"), tr("Clear all filters (Ctrl+Shift+K)"), toolbar());
    connect(m_clearFilters, &QToolButton::clicked, this, [this] { m_store->clearFilters(); });
    m_returnToNewest = toolButton(QStringLiteral("returnToNewest"), tr("Return to today"),
        QStringLiteral("arrow.uturn.up"), tr("Back to the newest events"), toolbar());
    connect(m_returnToNewest, &QToolButton::clicked, this, &EventsView::refresh);
    m_calendar = toolButton(QStringLiteral("calendar"), tr("Calendar"), QStringLiteral("calendar"),
        tr("Open the calendar (Ctrl+J)"), toolbar());
    connect(m_calendar, &QToolButton::clicked, this, &EventsView::openCalendar);
    m_newEvent = toolButton(
        QStringLiteral("newEventMenu"), tr("New Event"), QStringLiteral("plus"), tr("New Event (Ctrl+N)"), toolbar());
    m_newEvent->setAccessibleName(tr("New Event"));
    m_newEvent->setProperty("foldsLast", true); // the screen's main action keeps its label longest
    // Splits the button: a click on its main part emits clicked() and starts a new event, while
    // the arrow beside it opens the menu with the transfer and the receipt scan.
    m_newEvent->setPopupMode(QToolButton::MenuButtonPopup);
    auto* menu = new QMenu(m_newEvent);
    // The shortcut lives in the window's menu commands; the item only names it.
    menu->addAction(Symbols::icon(QStringLiteral("plus.circle")), tr("New Event") + QStringLiteral("\tCtrl+N"), this,
        &EventsView::newEvent);
    menu->addAction(
        Symbols::icon(QStringLiteral("arrow.left.arrow.right")), tr("New Transfer"), this, &EventsView::newTransfer);
    // Kept as a member because updateToolbar() changes its text and its enabled state with the
    // availability of receipt scanning.
    m_receiptAction = menu->addAction(
        Symbols::icon(QStringLiteral("doc.text.viewfinder")), tr("Scan Receipt…"), this, &EventsView::scanReceipt);
    m_newEvent->setMenu(menu);
    connect(m_newEvent, &QToolButton::clicked, this, &EventsView::newEvent);
    for (QWidget* w : std::initializer_list<QWidget*> {
             m_accountsMenu, m_tagsMenu, m_peopleMenu, m_clearFilters, m_returnToNewest, m_calendar, m_newEvent })
        items->addWidget(w);
    m_inspectorToggle = toolButton(QStringLiteral("toggleInspector"), tr("Toggle Inspector"),
        QStringLiteral("sidebar.trailing"), tr("Toggle Inspector (Ctrl+Alt+I)"), toolbar());
    m_inspectorToggle->setToolButtonStyle(Qt::ToolButtonIconOnly);
    connect(m_inspectorToggle, &QToolButton::clicked, this, &EventsView::toggleInspector);
    trailingItems()->addWidget(m_inspectorToggle);

    // ---- The store drives the content, the bars, the titles and the actions
    EventsStore* store = m_store.get();
    // A braced list in a range-for needs one common type, so a signal can join this list only if
    // it has the same signature as the others. The four updates read the current state and take
    // nothing from the signal, which is why one handler serves them together.
    for (auto signal : { &EventsStore::isLoadingChanged, &EventsStore::isLoadingMoreChanged, &EventsStore::errorChanged,
             &EventsStore::hasOlderChanged, &EventsStore::hasNewerChanged, &EventsStore::windowChanged,
             &EventsStore::totalCountChanged, &EventsStore::tagFilterChanged, &EventsStore::accountFilterChanged,
             &EventsStore::userFilterChanged })
        connect(store, signal, this, [this] {
            // Removing the last filter from its pill hides the row under the keyboard.
            const FocusKeeper keepFocus(m_pills);
            updateContent();
            updateBars();
            updateTitles();
            updateToolbar();
            // A bar that came or went (a jump shows "Load newer") gives the
            // table its new height now: laid out on the next turn, after the
            // table painted its new rows, they would all paint again.
            m_tablePage->layout()->activate();
        });
    // The published actions include "clear filters" only while a filter is set, so a filter change
    // has to publish them anew, besides redrawing the screen through the handler above.
    for (auto signal :
        { &EventsStore::tagFilterChanged, &EventsStore::accountFilterChanged, &EventsStore::userFilterChanged })
        connect(store, signal, this, &EventsView::publish);
    // The store asks for a day or an event to be shown by setting a focus value; the two handlers
    // read it once and clear it.
    connect(store, &EventsStore::focusDateChanged, this, &EventsView::onFocusDate);
    connect(store, &EventsStore::focusEventIDChanged, this, &EventsView::onFocusEvent);
    // The table's own selection change is stored and published but not sent back with
    // applySelection(), as setSelection() would do: the table already shows it.
    connect(m_table, &EventsTable::selectionEdited, this, [this](const QSet<QString>& ids) {
        m_selection = ids;
        publish();
    });
    connect(m_table, &EventsTable::eventActivated, this, &EventsView::editEvent);
    connect(m_table, &EventsTable::olderWanted, this, [this] { m_store->loadOlder(); });
    connect(m_table, &EventsTable::tagInsightsRequested, this, [this](const QString& id) {
        if (Navigator* nav = m_env.navigator)
            nav->openTagInsights(id);
    });
    // Returning null means there is nothing to offer at this point, as for a click below the last
    // row.
    offerContextMenu(m_table, [this](const QPoint& point) -> QMenu* {
        const QModelIndex index = m_table->indexAt(point);
        if (!index.isValid())
            return nullptr;
        // The selection when the click (or the keyboard's row) falls on it, else that row.
        const QString id = index.data(EventsFeedModel::RowIDRole).toString();
        const QSet<QString> ids = m_selection.contains(id) ? m_selection : QSet<QString> { id };
        return contextMenu(ids, m_table);
    });
    // The same conditions as for a new event, with the day of the pressed header as the seed's
    // date.
    connect(m_table, &EventsTable::addForDayRequested, this, [this](const QString& day) {
        const auto group = activeGroupID();
        const auto accounts = m_session ? m_session->activeAccounts() : QList<TransactionAccountDTO> {};
        if (!group || accounts.isEmpty())
            return;
        EventEditorSeed seed;
        seed.forDate = day;
        openEditor(EventEditorTarget::create(*group, accounts.first().id, seed));
    });
    connect(m_table, &EventsTable::exportDayRequested, this, [this](const QString& day) {
        if (Navigator* nav = m_env.navigator)
            nav->setExportSheet(Navigator::ExportSheet::forDay(day));
    });
    connect(m_table, &EventsTable::accountInsightsRequested, this, [this](const QString& id) {
        if (Navigator* nav = m_env.navigator)
            nav->openAccountInsights(id);
    });
    // A load that ends with the oldest day's last rows in view asks for more.
    for (auto signal : { &EventsStore::isLoadingChanged, &EventsStore::isLoadingMoreChanged })
        connect(store, signal, m_table, &EventsTable::probeForOlder, Qt::QueuedConnection);

    // ---- The session, the navigator, the app and the live notices
    if (m_session) {
        FeedSession* session = m_session;
        // A change of the active group starts the whole feed again. The signals in the loop below
        // concern details of the same group, so they redraw the titles and the toolbar and publish
        // the actions, without a load.
        connect(session, &FeedSession::activeGroupIDChanged, this, &EventsView::restart);
        for (auto signal : { &FeedSession::activeGroupChanged, &FeedSession::accountsChanged, &FeedSession::tagsChanged,
                 &FeedSession::membersChanged, &FeedSession::canEditChanged, &FeedSession::receiptScanningChanged })
            connect(session, signal, this, [this] {
                updateTitles();
                updateToolbar();
                publish();
            });
        // Days without events are hidden until the preferences are known. It is called once by
        // hand after connecting, because preferences that are already loaded send no further
        // signal.
        auto followEmptyDays = [this] {
            const auto prefs = m_session ? m_session->preferences() : std::nullopt;
            m_store->setShowEmptyDays(prefs ? prefs->showDaysWithoutEvents : false);
        };
        connect(session, &FeedSession::preferencesChanged, this, followEmptyDays);
        followEmptyDays();
    }
    if (Navigator* nav = env.navigator) {
        // The order matters: holdKeyboardForFocus() looks for a request that is still pending, and
        // consumePendingFocus() takes it away.
        connect(nav, &Navigator::pendingFocusChanged, this, [this] {
            holdKeyboardForFocus();
            consumePendingFocus();
        });
        connect(nav, &Navigator::pendingReceiptBatchChanged, this, &EventsView::consumePendingReceiptBatch);
        connect(nav, &Navigator::pendingFeedFilterChanged, this, &EventsView::consumePendingFilter);
        connect(nav, &Navigator::pendingFeedDateChanged, this, &EventsView::consumePendingFeedDate);
    }
    // Coming back to the app asks again whether receipts can be scanned, as that may have changed
    // while the user was elsewhere. It is asked just for members who can edit, the ones who see
    // the menu that holds the item.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && m_session && m_session->canEdit())
            m_session->loadReceiptScanAvailability();
    });
    connect(&AppNotices::instance(), &AppNotices::domain, this,
        [this](const DomainBroadcast& broadcast) { apply(broadcast); });

    // The connections above answer changes only, so the state that already exists is shown by one
    // pass through the same functions.
    updateContent();
    updateBars();
    updateTitles();
    updateToolbar();
    publish();
    // Made for an event asked for from a sheet still open over the window.
    holdKeyboardForFocus();
    restart();
}

EventsView::~EventsView()
{
    // The model reads the store: it goes first.
    m_table->setModel(nullptr);
    // The model is a child of this view, so QObject would delete it in the base destructor, after
    // the store that belongs to this class is already destroyed. Deleting it here, with the table
    // let go of it first, keeps the model from outliving what it reads.
    delete m_model;
    m_model = nullptr;
}

void EventsView::endLiveWork()
{
    // The window's menus no longer act on it, and no load answers it.
    FocusedValues::instance().withdrawEventsActions(this);
    // Meant for the end of the view's work while the object itself may live a little longer; the
    // store stays in place, so late readers still find it.
    m_store->stop();
}

QWidget* EventsView::contentWidget(Content content) const
{
    // Has no default branch, so that a compiler can warn when a new Content value lacks a page.
    // The return after the switch serves a value outside the enum.
    switch (content) {
    case Content::Progress:
        return m_progress;
    case Content::Error:
        return m_error;
    case Content::Table:
        return m_tablePage;
    case Content::Empty:
        return m_empty;
    }
    return nullptr;
}

QWidget* EventsView::pillsRow() const
{
    return m_pills;
}

std::optional<QString> EventsView::activeGroupID() const
{
    // Empty both when no group is active and when the session is gone, so callers need one test
    // for the two.
    return m_session ? m_session->activeGroupID() : std::nullopt;
}

// ---------------------------------------------------------------- lifecycle

void EventsView::restart()
{
    // Keyed by the active group: a new group starts afresh, the old run stops.
    startUp(++m_startGeneration);
}

// Runs one start of the feed. Each run keeps the number it was started with and compares it with
// m_startGeneration after its waits: if run 4 is loading when the group changes, the counter
// becomes 5, and run 4 finds 4 != 5 when it resumes and stops without consuming requests meant for
// the new group.
QCoro::Task<> EventsView::startUp(quint64 generation)
{
    QPointer<EventsView> self(this);
    QPointer<FeedSession> session = m_session;
    const auto group = activeGroupID();
    if (!session || !group)
        co_return;
    // QCoro tasks start as soon as they are called, so the rates are already on their way while
    // the currencies are awaited. Awaiting both afterwards takes about as long as the slower of
    // the two, not their sum.
    auto rates = session->loadRates();
    co_await session->loadCurrencies();
    co_await rates;
    // Tested before m_store is used: with the view gone there is no member left to touch, and with
    // a newer run under way the load would belong to the old group.
    if (!self || generation != m_startGeneration)
        co_return;
    co_await m_store->load(*group);
    if (!self || generation != m_startGeneration)
        co_return;
    // Has to be set before the calls below, since the focus, the filter and the date are left
    // pending as long as it is false. It stays true for later restarts.
    m_firstLoadDone = true;
    consumePendingFocus();
    consumePendingFilter();
    // A date asked for with the section waits for the first load, as a focus does.
    consumePendingFeedDate();
    consumePendingReceiptBatch();
    // The session is tested again because the load was a wait in which it may have been destroyed.
    if (session && session->canEdit())
        co_await session->loadReceiptScanAvailability();
}

// Takes the navigator's request to show an event and passes it to the store. It is called on each
// change of the request and again after the first load, so a request that came too early is picked
// up then.
void EventsView::consumePendingFocus()
{
    Navigator* nav = m_env.navigator;
    // Also reached when this function clears the request itself, further down. m_focusing tells
    // that case apart: while the store still looks for the event, the held keyboard must not be
    // let go.
    if (!nav || !nav->pendingFocus()) {
        // Asked for no more (a sign-out reset the navigator): the way back is free.
        if (!m_focusing)
            m_keyboardOnItsWay.reset();
        return;
    }
    // Left pending on purpose: startUp() calls again once the first page is in.
    if (!m_firstLoadDone)
        return;
    const Navigator::EventFocus focus = *nav->pendingFocus();
    // Set before the request is cleared, because clearing it can signal the change and lead
    // straight back into this function, where the branch above would otherwise release the
    // keyboard too early.
    m_focusing = true;
    nav->setPendingFocus(std::nullopt);
    // Opened from elsewhere (a search result, a notification): the keyboard goes to the event's row.
    m_keyboardToAnchor = true;
    QPointer<EventsView> self(this);
    // The search runs on its own after this function returns. The continuation may run after the
    // view is destroyed, hence the QPointer in place of `this`.
    detach(m_store->focus(focus.eventID, focus.forDate).then([self] {
        if (!self)
            return;
        // Found or not: the keyboard comes back into the window, to the row if it was found.
        self->m_focusing = false;
        self->m_keyboardOnItsWay.reset();
    }));
}

void EventsView::holdKeyboardForFocus()
{
    Navigator* nav = m_env.navigator;
    QWidget* below = window();
    const QWidget* sheet = QApplication::activeModalWidget();
    // Holds the keyboard only when a modal sheet belonging to this very window is open over it and
    // a request is waiting. It does nothing when a hold exists already, when the view is not
    // inside a window yet (window() then returns the view itself), or when the modal widget is the
    // window itself or hangs from another one.
    if (m_keyboardOnItsWay || !nav || !nav->pendingFocus() || below == this || !sheet || sheet == below
        || !sheet->parentWidget() || sheet->parentWidget()->window() != below)
        return;
    m_keyboardOnItsWay = FocusKeeper::holdComeback(below);
}

void EventsView::consumePendingFilter()
{
    Navigator* nav = m_env.navigator;
    if (!nav || !m_firstLoadDone || !nav->pendingFeedFilter())
        return;
    // Copied before the request is cleared, since clearing it empties the optional the value came
    // from. The existing filters are then removed first, so the request replaces them: one that
    // names only tags leaves no account or people filter behind.
    const Navigator::FeedFilter filter = *nav->pendingFeedFilter();
    nav->setPendingFeedFilter(std::nullopt);
    m_store->clearFilters();
    if (!filter.accountIDs.isEmpty())
        m_store->setAccountFilter(filter.accountIDs);
    if (!filter.tagIDs.isEmpty())
        m_store->setTagFilter(filter.tagIDs);
}

void EventsView::consumePendingFeedDate()
{
    Navigator* nav = m_env.navigator;
    if (!nav || !m_firstLoadDone || !nav->pendingFeedDate())
        return;
    // Copied first for the same reason as the filter, then cleared so that the day is jumped to
    // once.
    const QString day = *nav->pendingFeedDate();
    nav->setPendingFeedDate(std::nullopt);
    m_store->jump(day);
}

void EventsView::consumePendingReceiptBatch()
{
    Navigator* nav = m_env.navigator;
    // Does not wait for the first load, unlike the other three requests: the sheet is opened from
    // the scan and group ids the request carries, not from the rows.
    if (!nav || !nav->pendingReceiptBatch())
        return;
    const Navigator::ReceiptBatchFocus batch = *nav->pendingReceiptBatch();
    nav->setPendingReceiptBatch(std::nullopt);
    openReceiptScan(ReceiptScanMode::batch(batch.scanID, batch.groupID));
}

void EventsView::apply(const DomainBroadcast& broadcast)
{
    // A notice without a group passes for whichever group is active. One that names a group is
    // dropped if another is active or none is: with "A" active, news of "B" ends here.
    if (broadcast.groupId && (!activeGroupID() || *activeGroupID() != *broadcast.groupId))
        return; // another group's news
    switch (broadcast.type) {
    case DomainEventType::EventCreated:
    case DomainEventType::EventUpdated:
        // Without the event itself there is nothing to merge, so such a notice changes no rows.
        // Created and updated share the path because the store's upsert takes both.
        if (broadcast.event) {
            // A receipt arrives event by event: the table shows them in a few paints.
            m_table->livePace()->changing();
            m_store->upsert(*broadcast.event);
        }
        break;
    case DomainEventType::EventDeleted:
        if (broadcast.entityId) {
            m_table->livePace()->changing();
            m_store->remove({ *broadcast.entityId });
        }
        break;
    case DomainEventType::TagChanged:
    case DomainEventType::AccountChanged:
    case DomainEventType::GroupChanged:
        // Asks the session to load the group's details anew; what changed reaches the screen
        // through the session signals connected in the constructor.
        if (m_session)
            m_session->loadGroupContext();
        break;
    case DomainEventType::Resync:
        // Notices may have been missed, so the loaded window is brought up to date as a whole
        // rather than event by event.
        m_store->resyncWindow();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- state shown

void EventsView::updateContent()
{
    const EventsStore& s = *m_store;
    // Rows decide first: as soon as there are some, the table stays, whether a load runs or fails,
    // and an error goes to the bar under it. Without rows a running load comes before an error, so
    // trying again shows the spinner and not the old failure; with neither, the feed counts as
    // empty.
    Content next = Content::Empty;
    if ((s.isLoading() || s.isSearchingOlder()) && s.isEmpty())
        next = Content::Progress;
    else if (s.error() && s.isEmpty())
        next = Content::Error;
    else if (!s.isEmpty())
        next = Content::Table;
    if (next == Content::Error)
        m_error->setDescription(*s.error());
    if (next == Content::Empty)
        updateEmptyState();
    m_content = next;
    m_stack->setCurrentWidget(contentWidget(next));
}

// Chooses between an empty result of filtering and a group without events. The button text set
// here has to match what the button does, which is decided by the same hasFilters() test in the
// constructor.
void EventsView::updateEmptyState()
{
    if (m_store->hasFilters()) {
        m_empty->setContent(
            { QStringLiteral("magnifyingglass"), tr("No results"), tr("No events match the current filters."),
                tr("Clear Filters"), QStringLiteral("xmark.circle"), Placard::ActionStyle::Prominent });
    } else {
        m_empty->setContent(
            { QStringLiteral("tray"), tr("No events yet"), tr("Add your first event to start tracking this group."),
                tr("New Event"), QStringLiteral("plus"), Placard::ActionStyle::Prominent });
    }
}

void EventsView::updateTitles()
{
    const auto group = m_session ? m_session->activeGroup() : std::nullopt;
    setTitle(group ? group->name : tr("Events"));
    // The total is 64 bits wide but the plural form of tr() takes an int, so it is capped:
    // 3,000,000,000 would show as 2,147,483,647 instead of wrapping to a negative number.
    const qint64 total = m_store->totalCount();
    // Only the tag filter brings the "12 of 340 events" form, with the visible count before the
    // total. With account or people filters alone the plain total is shown.
    if (!m_store->tagFilter().isEmpty())
        setSubtitle(tr("%1 of %n events", nullptr, int(std::min<qint64>(total, std::numeric_limits<int>::max())))
                        .arg(m_store->visibleCount()));
    else
        setSubtitle(tr("%n events", nullptr, int(std::min<qint64>(total, std::numeric_limits<int>::max()))));
}

QString EventsView::anchoredLabel() const
{
    // Names the first day that has events. Sections can be empty when days without events are
    // shown, and such a day would say little about where the user is.
    for (const auto& s : m_store->sections()) {
        if (!s.events.empty())
            return tr("Viewing around %1 — newer events above").arg(Format::dayLabel(s.day));
    }
    return tr("Newer events above");
}

void EventsView::updateBars()
{
    const EventsStore& s = *m_store;
    m_pills->setVisible(s.hasFilters());
    m_newerBar->setVisible(s.hasNewer());
    m_newerLabel->setText(anchoredLabel());
    // The same error is shown in one of two places: here while rows are on screen, on the full
    // page when there are none. The condition mirrors the one in updateContent().
    const bool showError = s.error() && !s.isEmpty();
    m_errorBar->setVisible(showError);
    if (showError)
        m_errorBarText->setText(*s.error());
    // The bottom bar is hidden when this stays empty: while an error is shown, while older events
    // remain to be loaded, or when there are no rows. A running page load comes before the
    // end-of-feed text.
    QString bottom;
    if (!showError) {
        if (s.isLoadingMore())
            bottom = QStringLiteral("Loading…");
        else if (!s.hasOlder() && !s.isEmpty())
            bottom = QStringLiteral("All events loaded");
    }
    m_bottomLabel->setText(bottom);
    m_bottomBar->setVisible(!bottom.isEmpty());
}

void EventsView::updateToolbar()
{
    const FeedSession* session = m_session.data();
    QList<FilterMenu::Option> accounts;
    QList<FilterMenu::Option> tags;
    QList<FilterMenu::Option> people;
    if (session) {
        for (const auto& a : session->activeAccounts())
            accounts.append({ a.id, a.name });
        // Sorted again only when the tags change: the toolbar follows every
        // change of the rows.
        const QList<TagDTO> current = session->tags();
        // isSharedWith() compares the lists' storage, not their elements, so the usual case costs
        // next to nothing. m_tagOptionsFrom keeps a share of the storage, which makes a later edit
        // of the session's list detach to new storage and so show up here as a change.
        if (!current.isSharedWith(m_tagOptionsFrom)) {
            m_tagOptionsFrom = current;
            QList<TagDTO> sorted = current;
            // Plain text order: capitals first, no locale.
            std::stable_sort(sorted.begin(), sorted.end(),
                [](const TagDTO& a, const TagDTO& b) { return TextRules::compareCodePoints(a.name, b.name) < 0; });
            m_tagOptions.clear();
            for (const auto& t : sorted)
                m_tagOptions.append({ t.id, t.name });
        }
        tags = m_tagOptions;
        const auto members = session->members();
        // Filtering by person needs someone to tell apart: with one member the list stays empty
        // and the menu is hidden below, with two both are offered.
        if (members.size() >= 2) {
            for (const auto& m : members)
                people.append({ m.userId, session->memberName(m.userId) });
        }
    }
    m_accountsMenu->setOptions(accounts);
    m_tagsMenu->setOptions(tags);
    m_peopleMenu->setOptions(people);
    m_peopleMenu->setVisible(!people.isEmpty());
    // Done after the options are set, and also when only the chosen ids changed, since this
    // function follows the filter signals too.
    for (FilterMenu* menu : { m_accountsMenu, m_tagsMenu, m_peopleMenu })
        menu->refresh();
    m_clearFilters->setVisible(m_store->hasFilters());
    m_returnToNewest->setVisible(m_store->hasNewer());
    const bool canEdit = session && session->canEdit();
    m_newEvent->setVisible(canEdit);
    // Empty means not known yet, which is treated as available; only a definite "not enabled"
    // greys the item out. runScanReceipt() asks for the real answer when the item is used.
    const auto availability = session ? session->receiptScanning() : std::nullopt;
    const bool disabled = availability && !availability->isEnabled();
    m_receiptAction->setText(disabled ? tr("Scan receipt · temporarily disabled") : tr("Scan Receipt…"));
    m_receiptAction->setEnabled(!disabled);
}

// ---------------------------------------------------------------- selection and actions

void EventsView::setSelection(const QSet<QString>& ids)
{
    // For a selection made by the program rather than by the user's hand in the table: it is
    // stored, shown in the table and published, in that order, so that publish() already reads the
    // new ids.
    m_selection = ids;
    m_table->applySelection(ids);
    publish();
}

EventsActions EventsView::actions()
{
    // Builds the set of commands that make sense at this moment. A command that does not apply is
    // left unset, so the set is a snapshot and has to be published again when the selection, the
    // filters or the session change.
    EventsActions a;
    QPointer<EventsView> self(this);
    // The returned actions are handed to window-wide code that can outlive the view, so each call
    // goes through a QPointer and does nothing once the view is gone.
    auto bind = [self](void (EventsView::*method)()) {
        return [self, method] {
            if (self)
                (self->*method)();
        };
    };
    a.newEvent = bind(&EventsView::newEvent);
    a.newTransfer = bind(&EventsView::newTransfer);
    const auto availability = m_session ? m_session->receiptScanning() : std::nullopt;
    if (m_session && m_session->canEdit() && (!availability || availability->isEnabled()))
        a.scanReceipt = bind(&EventsView::scanReceipt);
    // Editing and duplicating need exactly one event, deleting at least one. The edit action reads
    // the selection when it runs and tests it again, because it may have changed since the actions
    // were published.
    if (m_selection.size() == 1) {
        a.editSelected = [self] {
            if (self && !self->m_selection.isEmpty())
                self->editEvent(*self->m_selection.begin());
        };
        a.duplicateSelected = bind(&EventsView::duplicateSelected);
    }
    if (!m_selection.isEmpty())
        a.deleteSelected = bind(&EventsView::confirmDelete);
    a.selectionCount = int(m_selection.size());
    a.refresh = bind(&EventsView::refresh);
    if (m_store->hasFilters())
        a.clearFilters = [self] {
            if (self)
                self->m_store->clearFilters();
        };
    a.jumpToDate = bind(&EventsView::openCalendar);
    a.toggleInspector = bind(&EventsView::toggleInspector);
    return a;
}

void EventsView::publish()
{
    FocusedValues::instance().publishEventsActions(this, actions(), m_table);
    // The inspector comes from the installed sheets and may be some other widget; the cast is then
    // null and the refresh is skipped.
    if (auto* inspector = qobject_cast<EventInspector*>(m_inspector))
        inspector->refresh();
}

void EventsView::refresh()
{
    // The task is not awaited: it starts at once, and its progress and outcome arrive through the
    // store's signals. Without a group there is nothing to load.
    if (const auto group = activeGroupID())
        m_store->load(*group);
}

void EventsView::toggleInspector()
{
    // A flag of its own, because isVisible() is also false while the window itself is hidden, and
    // the toggle would then go the wrong way.
    m_inspectorShown = !m_inspectorShown;
    m_inspector->setVisible(m_inspectorShown);
}

void EventsView::editEvent(const QString& eventID)
{
    // Null when the event is not among the loaded ones, for instance when it was removed after the
    // table sent its id; the request then ends here.
    const EventDTO* e = m_store->event(eventID);
    if (!e)
        return;
    if (e->isTransfer())
        openTransferEditor(TransferEditorTarget::edit(*e));
    else
        openEditor(EventEditorTarget::edit(*e));
}

void EventsView::duplicateSelected()
{
    if (m_selection.isEmpty())
        return;
    const EventDTO* e = m_store->event(*m_selection.begin());
    // A transfer is two linked events, and copying one leg would not make another transfer. The
    // context menu leaves out its duplicate item for the same case.
    if (!e || e->isTransfer())
        return;
    openEditor(EventEditorTarget::duplicate(*e));
}

void EventsView::newEvent()
{
    const auto group = activeGroupID();
    const auto accounts = m_session ? m_session->activeAccounts() : QList<TransactionAccountDTO> {};
    if (!group || accounts.isEmpty())
        return;
    openEditor(EventEditorTarget::create(*group, accounts.first().id));
}

void EventsView::newTransfer()
{
    const auto group = activeGroupID();
    // Money has to go from one account to another, so fewer than two active accounts rule a
    // transfer out.
    if (!group || !m_session || m_session->activeAccounts().size() < 2)
        return;
    openTransferEditor(TransferEditorTarget::create(*group));
}

void EventsView::scanReceipt()
{
    // The group is passed on by value, so that the scan stays with the group it was asked for even
    // if another becomes active during the wait.
    const auto group = activeGroupID();
    if (!m_session || !m_session->canEdit() || !group)
        return;
    runScanReceipt(*group);
}

QCoro::Task<> EventsView::runScanReceipt(QString groupID)
{
    QPointer<EventsView> self(this);
    QPointer<FeedSession> session = m_session;
    // Four outcomes follow. An unknown availability is asked for once; if it is still unknown, the
    // scan opens anyway. Enabled with accepted terms opens the scan, enabled without them shows
    // the terms first, and disabled shows a message.
    auto availability = session->receiptScanning();
    if (!availability) {
        co_await session->loadReceiptScanAvailability();
        if (!self || !session)
            co_return;
        availability = session->receiptScanning();
    }
    if (!availability || (availability->isEnabled() && availability->termsAccepted)) {
        openReceiptScan(ReceiptScanMode::scan(groupID));
    } else if (availability->isEnabled()) {
        auto onAccepted = [self] {
            if (!self)
                return;
            // Read again at the moment of accepting, since the active group may have changed while
            // the terms were open.
            const auto group = self->activeGroupID();
            if (!group)
                return;
            // The keyboard goes on into the scan: the way back to this window
            // as the terms close, before the scan is up, is not heard.
            auto onItsWay = std::make_shared<Announcement::Unheard>(FocusKeeper::comebackIn(self->window()));
            self->m_env.delay(kTermsToScan, self, [self, g = *group, onItsWay]() mutable {
                if (self)
                    self->openReceiptScan(ReceiptScanMode::scan(g));
                // Let go of only after the scan sheet has been opened, so the silence covers the
                // whole gap between the two sheets. The lambda is mutable for this line.
                onItsWay.reset();
            });
        };
        presentSheet(EventsSheets::installed().receiptTerms(onAccepted, this), QStringLiteral("terms"));
    } else {
        Alert alert(this, tr("Receipt scanning is temporarily disabled"),
            availability->message.value_or(tr("Try again later.")));
        alert.named(QStringLiteral("unavailableAlert"));
        alert.addButton(tr("Got it"), Alert::Role::Default);
        presentMessage(alert.box());
    }
}

// ---------------------------------------------------------------- sheets

void EventsView::presentSheet(QDialog* sheet, const QString& id)
{
    // Takes ownership of the sheet: it is either opened or deleted here. A null sheet is accepted
    // and means there is nothing to show.
    if (!sheet)
        return;
    // A second request for what is already open leaves the open sheet, and whatever was typed into
    // it, as it is. A different id closes the open sheet and replaces it.
    if (m_sheet && m_sheetID == id) {
        delete sheet; // the same target is already shown
        return;
    }
    if (m_sheet)
        m_sheet->close();
    m_sheet = sheet;
    m_sheetID = id;
    // Clears the id so that the same target can be opened again later. The comparison matters when
    // one sheet replaces another: if the old one finishes after m_sheet points to the new one, the
    // new sheet's id must stay.
    connect(sheet, &QDialog::finished, this, [this, sheet] {
        if (m_sheet == sheet)
            m_sheetID.clear();
    });
    openAsSheet(sheet);
}

void EventsView::presentMessage(QMessageBox* box)
{
    // One message at a time. Unlike a sheet it has no id to compare, so a newer message always
    // replaces the older.
    if (m_message)
        m_message->close();
    m_message = box;
    openAsSheet(box);
}

void EventsView::openEditor(const EventEditorTarget& target)
{
    QPointer<EventsView> self(this);
    // An edited event is the row the user was on: on another day it stands
    // far from where it was, and the view follows it. A new one joins the
    // rows without moving the view from those being read.
    const bool follow = target.kind == EventEditorTarget::Kind::Edit;
    // Runs when the editor reports a saved event. The row is looked up after the upsert, which may
    // have moved it to another day; it has none when the saved event lies outside the rows shown,
    // and then only the selection is set.
    auto onSave = [self, follow](const EventDTO& saved) {
        if (!self)
            return;
        self->m_store->upsert(saved);
        self->setSelection({ saved.id });
        if (const auto row = self->m_store->tableRowIndex(saved.id)) {
            self->m_table->makeCurrent(*row);
            if (follow)
                self->m_table->scroller()->setRequest(TableScroller::Request::to(*row));
        }
    };
    presentSheet(EventsSheets::installed().eventEditor(target, onSave, this), target.id());
}

void EventsView::openTransferEditor(const TransferEditorTarget& target)
{
    QPointer<EventsView> self(this);
    std::optional<EventDTO> counterpart;
    // An edited transfer is handed over with its other leg when the store finds it; a new one has
    // no other leg yet.
    if (target.kind == TransferEditorTarget::Kind::Edit)
        counterpart = m_store->transferCounterpart(target.event);
    auto onSaved = [self] {
        // A saved transfer shows through a full reload of the feed from its
        // newest page, not merged in; the selection stays as it is, and the
        // keyboard goes on from the row it was on when that row is still loaded.
        if (const auto group = self ? self->activeGroupID() : std::nullopt)
            detach(self->anchorTable(reloadKeepingCurrent(*self->m_store, self->m_table, *group)));
    };
    presentSheet(EventsSheets::installed().transferEditor(target, counterpart, onSaved, this), target.id());
}

void EventsView::openReceiptScan(const ReceiptScanMode& mode)
{
    QPointer<EventsView> self(this);
    auto onSaved = [self](const ReceiptSaveOutcome& outcome) {
        if (self)
            self->apply(outcome);
    };
    presentSheet(EventsSheets::installed().receiptScan(mode, onSaved, this), mode.id());
}

void EventsView::openCalendar()
{
    const auto& sections = m_store->sections();
    std::optional<QString> anchored;
    // The top day is passed only while newer events exist above the loaded window, that is, when
    // the feed was jumped to another date. At the newest end it stays empty.
    if (m_store->hasNewer() && !sections.empty())
        anchored = sections.front().day;
    QPointer<EventsView> self(this);
    auto onPick = [self](const QString& day) {
        // The jump goes through anchorTable() so that the table, if it has the keyboard, announces
        // its row once the new rows are in.
        if (self)
            detach(self->anchorTable(self->m_store->jump(day)));
    };
    auto onToday = [self] {
        if (self)
            self->refresh();
    };
    presentSheet(
        EventsSheets::installed().calendar(activeGroupID().value_or(QString()), anchored, onPick, onToday, this),
        QStringLiteral("calendar"));
}

void EventsView::announceOwnChange(DomainEventType type)
{
    // Tells the rest of the app that this screen changed something. The notice is made from a type
    // and a group alone; should it come back to this view, apply() has no event or id to act on
    // and leaves the rows alone.
    if (const auto group = activeGroupID())
        AppNotices::instance().postDomain(DomainBroadcast::changedHere(type, *group));
}

void EventsView::apply(const ReceiptSaveOutcome& outcome)
{
    // Two kinds of result. An edited batch updates and removes events and stays where it is; a new
    // scan adds its events and then moves the feed to the landing event, if one is named.
    announceOwnChange(DomainEventType::EventUpdated);
    if (outcome.kind == ReceiptSaveOutcome::Kind::Batch) {
        for (const auto& e : outcome.updated)
            m_store->upsert(e);
        if (!outcome.deleted.isEmpty()) {
            const QSet<QString> gone(outcome.deleted.begin(), outcome.deleted.end());
            m_store->remove(gone);
            // Removed events may not stay selected, or the menus would act on ids that are gone: a
            // selection of a and b with b deleted leaves a.
            setSelection(m_selection - gone);
        }
        return;
    }
    for (const auto& e : outcome.events)
        m_store->upsert(e);
    if (outcome.landing)
        detach(anchorTable(m_store->focus(outcome.landing->eventID, outcome.landing->date)));
}

// ---------------------------------------------------------------- anchors

QCoro::Task<> EventsView::anchorTable(QCoro::Task<> anchoring)
{
    // The sheet that started it (the calendar, a receipt) is still open: where the keyboard comes back to.
    QWidget* keyboard = FocusKeeper::comebackIn(window());
    // With no sheet holding the way back, the window's own focus widget tells where the keyboard
    // is.
    if (!keyboard)
        keyboard = window()->focusWidget();
    // The task is already running when it is passed in, as QCoro tasks start at once. If the
    // keyboard is not headed for the table, the task goes back to the caller unchanged.
    if (keyboard != m_table)
        return anchoring;
    // Numbers the anchorings so that overlapping ones settle the table once: if 7 is running when
    // 8 starts, the end of 7 finds 8 in m_anchorWait and does nothing, and the end of 8 settles.
    const quint64 wait = ++m_anchorWait;
    m_table->awaitCurrent();
    QPointer<EventsView> self(this);
    return std::move(anchoring).then([self, wait] {
        // A later anchoring the table waits for settles it.
        if (self && self->m_anchorWait == wait)
            self->m_table->settleCurrent();
    });
}

void EventsView::onFocusDate()
{
    const auto day = m_store->focusDate();
    if (!day)
        return;
    // The request is cleared before it is acted on. Should clearing signal the change, the call
    // that comes back finds no day and returns at once.
    m_store->setFocusDate(std::nullopt);
    if (const auto row = m_store->tableRowIndexOfDay(*day)) {
        // The day's header becomes current; the selection stays as it was.
        m_table->makeCurrent(*row);
        m_table->scroller()->setRequest(TableScroller::Request::to(*row));
    }
}

void EventsView::onFocusEvent()
{
    const auto id = m_store->focusEventID();
    if (!id)
        return;
    const QString x = *id;
    m_store->setFocusEventID(std::nullopt);
    setSelection({ x });
    // Read and reset in one step: only the focus that came from the navigator moves the keyboard.
    // A later one, such as a receipt's landing event, finds false and leaves the keyboard where it
    // is.
    const bool keyboardToRow = std::exchange(m_keyboardToAnchor, false);
    // No row means the event is not among those shown; the table is then not moved and the
    // keyboard not handed over, though the id is still selected.
    if (const auto row = m_store->tableRowIndex(x)) {
        m_table->makeCurrent(*row);
        m_table->scroller()->setRequest(TableScroller::Request::to(*row));
        if (keyboardToRow)
            FocusKeeper::handTo(m_table);
    }
    m_table->setFlashedEventID(x);
    QPointer<EventsView> self(this);
    // The id is compared when the time is up. If A is highlighted and B follows 2 seconds later,
    // A's call comes at 3.5 seconds, finds B and leaves it; B's own call ends it 2 seconds after
    // that.
    m_env.delay(kFlashTime, this, [self, x] {
        // A later anchor moved the highlight: leave it.
        if (self && self->m_table->flashedEventID() == x)
            self->m_table->setFlashedEventID(std::nullopt);
    });
}

// ---------------------------------------------------------------- deletes

QString EventsView::deleteTitle() const
{
    // A single loaded event is named by its subject, so the user sees what is about to go;
    // otherwise the number of selected events is given.
    if (m_selection.size() == 1) {
        if (const EventDTO* e = m_store->event(*m_selection.begin())) {
            const QString subject = e->subject.isEmpty() ? tr("Untitled") : TextRules::isolated(e->subject);
            return QStringLiteral("Delete “") + subject + QStringLiteral("”?");
        }
    }
    return QStringLiteral("Delete ") + QString::number(m_selection.size()) + QStringLiteral(" events?");
}

QString EventsView::deleteMessage() const
{
    // One transfer in the selection is enough for the longer warning, so the search stops at the
    // first.
    for (const QString& id : m_selection) {
        if (const EventDTO* e = m_store->event(id); e && e->isTransfer())
            return tr("Deleting a transfer removes both of its legs. This can't be undone.");
    }
    return tr("This can't be undone.");
}

QMenu* EventsView::contextMenu(const QSet<QString>& rowIDs, QWidget* parent)
{
    auto* menu = new QMenu(parent ? parent : this);
    menu->setObjectName(QStringLiteral("eventsContextMenu"));
    // QMenu shows no tooltips on its items by default, and the tooltips here explain why an item
    // is greyed out.
    menu->setToolTipsVisible(true);
    // Copies, not pointers into the store: the menu can stay open while live notices change the
    // rows. Ids the store no longer knows are skipped, and if none remain the menu is returned
    // empty.
    QList<EventDTO> events;
    for (const QString& id : rowIDs) {
        if (const EventDTO* e = m_store->event(id))
            events.append(*e);
    }
    if (events.isEmpty())
        return menu;
    const FeedSession* session = m_session.data();
    // Whether an event may be changed depends on who created it. Without a session the answer is
    // no.
    auto mayModify = [session](const EventDTO& e) { return session && session->canModify(e.userId); };
    auto add = [menu](const QString& title, const QString& symbol, bool enabled) {
        QAction* action = menu->addAction(Symbols::icon(symbol), title);
        action->setEnabled(enabled);
        return action;
    };
    QPointer<EventsView> self(this);

    // Stays false for several events and is set for a single one. The batch deletion at the end of
    // the menu reads it too, and that item is offered for a single event alone.
    bool mayChange = false;
    if (events.size() == 1) {
        const EventDTO e = events.first();
        mayChange = mayModify(e);
        QAction* editItem = add(tr("Edit…"), QStringLiteral("pencil"), mayChange);
        if (!mayChange && session)
            editItem->setToolTip(typedText(session->roleExplanation(e.userId)));
        connect(editItem, &QAction::triggered, this, [this, e] {
            if (e.isTransfer())
                openTransferEditor(TransferEditorTarget::edit(e));
            else
                openEditor(EventEditorTarget::edit(e));
        });
        if (e.receiptScanId) {
            connect(add(tr("Edit Scanned Batch…"), QStringLiteral("doc.text.viewfinder"), mayChange),
                &QAction::triggered, this,
                [this, e] { openReceiptScan(ReceiptScanMode::batch(*e.receiptScanId, e.groupId)); });
        }
        // A transfer gets neither of these items; duplicating and hiding are offered for ordinary
        // events.
        if (!e.isTransfer()) {
            connect(add(tr("Duplicate"), QStringLiteral("plus.square.on.square"), session && session->canEdit()),
                &QAction::triggered, this, [this, e] { openEditor(EventEditorTarget::duplicate(e)); });
            QAction* hide = e.isHidden ? add(tr("Unhide"), QStringLiteral("eye"), mayChange)
                                       : add(tr("Hide"), QStringLiteral("eye.slash"), mayChange);
            connect(hide, &QAction::triggered, this, [self, e] {
                if (self)
                    self->toggleHidden(e);
            });
        }
        menu->addSeparator();
        connect(
            add(tr("Details…"), QStringLiteral("info.circle"), true), &QAction::triggered, this, [this, e, mayChange] {
                if (Navigator* nav = m_env.navigator)
                    nav->setInfoSheet(infoTarget(e, mayChange));
            });
        connect(add(tr("Copy Subject"), QStringLiteral("doc.on.doc"), true), &QAction::triggered, this, [e] {
            QClipboard* clipboard = QGuiApplication::clipboard();
            clipboard->clear();
            clipboard->setText(e.subject);
        });
        connect(add(tr("Convert Amount…"), QStringLiteral("dollarsign.arrow.circlepath"), true), &QAction::triggered,
            this, [this, e] {
                Navigator* nav = m_env.navigator;
                if (!nav)
                    return;
                // The seed is stored before the window is opened, so the window finds it there.
                // The opener is a function that may be unset, hence the test before it is called.
                nav->setConverterSeed(Navigator::ConverterSeed {
                    e.amount, m_session ? m_session->currencyCode(e.transactionAccountId) : std::nullopt });
                if (nav->openConverterWindow())
                    nav->openConverterWindow()();
            });
    }

    // One event the user may not change turns off moving and deleting for the whole set. The list
    // is not empty here, so all_of() can't be true for lack of events.
    const bool allMayChange = std::all_of(events.begin(), events.end(), mayModify);
    QStringList ids;
    for (const EventDTO& e : events)
        ids.append(e.id);
    QMenu* move = menu->addMenu(Symbols::icon(QStringLiteral("arrow.uturn.right.square")), tr("Move to Account"));
    move->setObjectName(QStringLiteral("moveToAccount"));
    move->setEnabled(allMayChange);
    if (session) {
        for (const TransactionAccountDTO& account : session->selectableAccounts()) {
            // A copy of its own for the lambda, which runs long after the loop and its list of
            // accounts are gone.
            const QString accountID = account.id;
            connect(move->addAction(Symbols::icon(QStringLiteral("creditcard")), typedButtonText(account.name)),
                &QAction::triggered, this, [self, ids, accountID] {
                    if (self)
                        self->moveEvents(ids, accountID);
                });
        }
    }
    menu->addSeparator();
    const QString deleteText = events.size() == 1 ? tr("Delete…") : tr("Delete %1 Events…").arg(events.size());
    QAction* remove = add(deleteText, QStringLiteral("trash"), allMayChange);
    markDestructive(remove);
    if (!allMayChange && session)
        remove->setToolTip(session->roleExplanation(std::nullopt));
    const QSet<QString> idSet(ids.begin(), ids.end());
    // confirmDelete() works on m_selection, so the rows the menu was opened for become the
    // selection first. They can differ when the click fell outside the selected rows.
    connect(remove, &QAction::triggered, this, [this, idSet] {
        setSelection(idSet);
        confirmDelete();
    });
    if (events.size() == 1 && events.first().receiptScanId) {
        const QString scanID = *events.first().receiptScanId;
        QAction* batch = add(tr("Delete Scanned Batch…"), QStringLiteral("doc.text.viewfinder"), mayChange);
        markDestructive(batch);
        batch->setObjectName(QStringLiteral("deleteScannedBatch"));
        connect(batch, &QAction::triggered, this, [self, scanID] {
            if (self)
                self->requestBatchDeletion(scanID);
        });
    }
    return menu;
}

QCoro::Task<> EventsView::requestBatchDeletion(QString scanID)
{
    // The batch is fetched before the question is asked, because the count in it has to cover the
    // whole scan, and the feed may hold only a part of its events. A failed fetch ends here with
    // the store's error set.
    const auto batch = co_await storeReply(m_store->receiptBatch(scanID), this, m_store.get());
    if (!batch)
        co_return;
    confirmBatchDeletion(scanID, batch->events.size());
}

void EventsView::confirmBatchDeletion(const QString& scanID, qsizetype count)
{
    Alert alert(this, tr("Delete this scanned batch?"),
        tr("%1 events from this scanned batch will be deleted. This can't be undone.").arg(count));
    alert.named(QStringLiteral("batchDeleteConfirmation")).windowTitle(tr("Delete Scanned Batch"));
    QPushButton* remove = alert.addButton(tr("Delete"), Alert::Role::Destructive, QStringLiteral("trash"));
    remove->setObjectName(QStringLiteral("confirmDelete"));
    // Cancel is the default button, so pressing Enter out of habit deletes nothing.
    alert.setDefault(alert.addButton(tr("Cancel"), Alert::Role::Cancel, QStringLiteral("xmark")));
    connect(remove, &QPushButton::clicked, this, [this, scanID] { deleteScannedBatch(scanID); });
    presentMessage(alert.box());
}

QCoro::Task<> EventsView::deleteScannedBatch(QString scanID)
{
    QPointer<EventsStore> store(m_store.get());
    const auto result = co_await storeReply(m_store->deleteReceiptBatch(scanID), this, store);
    if (!result)
        co_return;
    // The service's list decides what leaves, not the count that was asked about.
    const QSet<QString> gone(result->deletedEventIds.begin(), result->deletedEventIds.end());
    // Skipped when the service deleted nothing, so no notice goes out for a change that did not
    // happen. The selection line below is then without effect on the ids.
    if (!gone.isEmpty()) {
        store->remove(gone);
        announceOwnChange(DomainEventType::EventDeleted);
    }
    setSelection(m_selection - gone);
}

InfoTarget EventsView::infoTarget(const EventDTO& e, bool canEditBatch) const
{
    InfoTarget t;
    t.kind = InfoTarget::Kind::Event;
    t.id = e.subject;
    t.title = e.subject;
    // The model uses an empty string for "no date", the info sheet an empty optional; the notes
    // below are converted the same way.
    t.createdOn = e.createdOn.isEmpty() ? std::nullopt : std::optional(e.createdOn);
    t.createdByUserID = e.userId;
    // Tags are stored as ids. One the session can't resolve is left out rather than shown as an
    // id.
    for (const QString& tagID : e.tags) {
        if (const auto tag = m_session ? m_session->tag(tagID) : std::nullopt)
            t.tagNames.append(tag->name);
    }
    t.quantity = e.measures ? e.measures->quantity : std::nullopt;
    t.amount = e.amount;
    t.currencyCode = m_session ? m_session->currencyCode(e.transactionAccountId) : std::nullopt;
    t.isTransfer = e.isTransfer();
    t.isHidden = e.isHidden;
    t.receiptScanId = e.receiptScanId;
    t.canEditBatch = canEditBatch;
    t.groupID = e.groupId;
    t.notes = e.notes.isEmpty() ? std::nullopt : std::optional(e.notes);
    t.measures = e.measures;
    t.location = e.location;
    t.discountPercent = e.discountPercent;
    return t;
}

QCoro::Task<> EventsView::toggleHidden(EventDTO event)
{
    QPointer<EventsStore> store(m_store.get());
    // The event is a parameter by value, so it lives in the coroutine and not in the menu that
    // started it. The request is built from the old state and the local copy is flipped only after
    // the service agreed; a failure leaves the row unchanged.
    if (!co_await storeReply(m_store->replaceEvent(CreateEventRequest::hideToggle(event).toJson()), this, store))
        co_return;
    event.isHidden = !event.isHidden;
    store->upsert(event);
    announceOwnChange(DomainEventType::EventUpdated);
}

QCoro::Task<> EventsView::moveEvents(QStringList ids, QString accountID)
{
    const auto group = activeGroupID();
    if (!group)
        co_return;
    // One anchoring from the request on: the table back from the menu
    // announces its row once, when the reload is in, not also before.
    co_await anchorTable(moveThenReload(std::move(ids), std::move(accountID), *group));
}

QCoro::Task<> EventsView::moveThenReload(QStringList ids, QString accountID, QString groupID)
{
    QPointer<EventsStore> store(m_store.get());
    // Past this point the reply was filled, so both the view and the store were alive when the
    // call returned, and the members used next are valid.
    if (!co_await storeReply(m_store->moveEvents(groupID, ids, accountID), this, store))
        co_return;
    announceOwnChange(DomainEventType::EventUpdated);
    // Loaded anew from the newest page; the keyboard stays on the row it was
    // on, found by what it shows, when that row is still loaded, and the
    // selection as it was.
    co_await reloadKeepingCurrent(*store, m_table, groupID);
}

void EventsView::confirmDelete()
{
    // The question names what is selected now, and deleteSelected() reads the selection when the
    // button is pressed.
    if (m_selection.isEmpty())
        return;
    Alert alert(this, deleteTitle(), deleteMessage());
    alert.named(QStringLiteral("deleteConfirmation"))
        .windowTitle(m_selection.size() == 1 ? tr("Delete Event") : tr("Delete Events"));
    QPushButton* remove = alert.addButton(tr("Delete"), Alert::Role::Destructive, QStringLiteral("trash"));
    remove->setObjectName(QStringLiteral("confirmDelete"));
    alert.setDefault(alert.addButton(tr("Cancel"), Alert::Role::Cancel, QStringLiteral("xmark")));
    connect(remove, &QPushButton::clicked, this, [this] { deleteSelected(); });
    presentMessage(alert.box());
}

QCoro::Task<> EventsView::deleteSelected()
{
    // One run at a time: a second confirmation while one runs is refused.
    if (m_deleting)
        co_return;
    m_deleting = true;
    QPointer<EventsView> self(this);
    // The ids are copied because the selection may change during the waits below. Sorting gives a
    // fixed order, which a QSet does not have.
    QStringList snapshot(m_selection.begin(), m_selection.end());
    snapshot.sort();
    QSet<QString> leaving;
    std::optional<QString> failure;
    for (const QString& id : snapshot) {
        // Already gone with its other leg: a DELETE of it would only answer "not found".
        if (leaving.contains(id))
            continue;
        // The other leg of a transfer goes with it on the service.
        std::optional<EventDTO> counterpart;
        // Looked up before the deletion and copied, since the store's pointer may not survive the
        // wait. With both legs a and b selected, deleting a puts a and b into `leaving`, and b is
        // then skipped in the loop.
        if (const EventDTO* e = m_store->event(id); e && e->isTransfer())
            counterpart = m_store->transferCounterpart(*e);
        try {
            co_await m_store->deleteEvent(id);
        } catch (const std::exception& error) {
            failure = Session::describe(error);
        }
        if (!self)
            co_return;
        // Stops at the first failure. With a, b and c selected and b failing, a is removed from
        // the feed, while b and c stay there and remain selected, ready for another try.
        if (failure)
            break;
        // Entered only after the service has confirmed, so this set holds nothing that might still
        // exist there.
        leaving.insert(id);
        if (counterpart)
            leaving.insert(counterpart->id);
    }
    // What was deleted leaves the feed and the selection, also after a failure.
    if (!leaving.isEmpty()) {
        m_store->remove(leaving);
        announceOwnChange(DomainEventType::EventDeleted);
    }
    setSelection(m_selection - leaving);
    // Set last, after the rows and the selection are right, so the error is shown over the feed as
    // it now stands.
    if (failure)
        m_store->setError(failure);
    m_deleting = false;
}

} // namespace pennafor
