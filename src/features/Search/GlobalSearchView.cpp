/*
 * Searches events, budgets, tags and accounts from one field and shows the matches in columns.
 * Events come from SearchModel, which is given the text on each edit; the other three are filtered
 * here from name indexes. Tags and accounts are taken from the session, whereas budgets are
 * fetched once results for a query arrive, with a generation number to drop outdated answers.
 * After a change, syncLists() hands the matches to the columns and syncContent() picks the page to
 * show: hint, results or placeholder. Activating a row leads to the event, the budget or the
 * insights of a tag or account.
 */
#include "features/Search/GlobalSearchView.h"

#include "core/AppNotices.h"
#include "core/CFormat.h"
#include "core/ConverterHandoff.h"
#include "core/TextRules.h"
#include "core/api/APIClient.h"
#include "core/realtime/DomainBroadcast.h"
#include "core/session/Session.h"
#include "design/keyboard/ContextMenuOffer.h"
#include "design/keyboard/SpokenRow.h"
#include "design/kit/BusySpinner.h"
#include "design/kit/Placard.h"
#include "design/kit/SeparatorLine.h"
#include "design/kit/TokenLabel.h"
#include "design/records/EventRowView.h"
#include "design/records/TagView.h"
#include "design/symbols/SymbolView.h"
#include "design/symbols/Symbols.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "features/Search/SearchColumns.h"
#include "features/Search/SearchRowParts.h"
#include "features/Search/SuggestionRowButton.h"
#include "support/Navigator.h"
#include "support/SearchModel.h"
#include "support/SearchSource.h"
#include "support/ShellSession.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <optional>

namespace pennafor {

// Sets up the model first, then the widgets, then the connections. build() must precede the
// connections because their slots use the columns and the page stack, and the columns are built on
// m_search.
GlobalSearchView::GlobalSearchView(
    const ShellEnvironment& env, QSize windowSize, QWidget* parent, std::shared_ptr<SearchSource> source)
    : QDialog(parent)
    , m_env(env)
    , m_search(new SearchModel(this))
{
    setObjectName(QStringLiteral("globalSearch"));
    setWindowTitle(tr("Search Everywhere"));
    // Requests go where the session's go.
    if (!source && env.appSession)
        source = std::make_shared<APISearchSource>(env.appSession->api());
    // A source passed in wins over the one made from the app session. With neither, setSource() is
    // not called at all.
    if (source)
        m_search->setSource(std::move(source));
    m_search->setDelay(env.delay);
    m_search->setSession(env.session);
    build(windowSize);
    rebuildNameIndexes();

    connect(m_search, &SearchModel::resultsChanged, this, &GlobalSearchView::resultsChanged);
    // Only the spinner and the page depend on whether a search is running, so the lists are not
    // computed again here.
    connect(m_search, &SearchModel::isSearchingChanged, this, &GlobalSearchView::syncContent);
    if (env.session) {
        connect(env.session, &ShellSession::activeGroupIDChanged, this, &GlobalSearchView::groupChanged);
        // The order inside the slot matters: lists and page are both computed from the indexes,
        // which must hold the new names first.
        for (auto signal : { &ShellSession::tagsChanged, &ShellSession::accountsChanged }) {
            connect(env.session, signal, this, [this] {
                rebuildNameIndexes();
                syncLists();
                syncContent();
            });
        }
    }
    connect(&AppNotices::instance(), &AppNotices::domain, this, &GlobalSearchView::domainChanged);
    syncContent();
}

GlobalSearchView::~GlobalSearchView() = default;

// Leaves a margin of 48 across and 64 down, but never goes below 800 by 480. A window of 1280 by
// 800 gives 1232 by 736; one of 820 by 500 would give 772 by 436 and gets 800 by 480.
QSize GlobalSearchView::frameSize(QSize windowSize)
{
    return { std::max(windowSize.width() - 48, 800), std::max(windowSize.height() - 64, 480) };
}

void GlobalSearchView::build(QSize windowSize)
{
    // The size is worked out once from the window size passed in and then fixed; it does not
    // follow a later resize of the window.
    setFixedSize(frameSize(windowSize));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* fieldRow = new QHBoxLayout;
    fieldRow->setContentsMargins(14, 14, 14, 14);
    fieldRow->setSpacing(8);
    fieldRow->addWidget(new SymbolView(QStringLiteral("magnifyingglass"), Theme::secondaryLabel(), 16, this));
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("globalSearchField"));
    m_field->setFrame(false);
    m_field->setPlaceholderText(tr("Search events, accounts, tags, budgets…"));
    // Its prompt is the only title it has.
    m_field->setAccessibleName(m_field->placeholderText());
    m_field->setFont(Typography::systemFont(16));
    // Borderless: the field sits on the sheet itself.
    QPalette fieldPalette = m_field->palette();
    fieldPalette.setColor(QPalette::Base, Qt::transparent);
    m_field->setPalette(fieldPalette);
    fieldRow->addWidget(m_field, 1);
    m_progress = new BusySpinner(BusySpinner::Size::Small, this);
    m_progress->setObjectName(QStringLiteral("searchSpinner"));
    m_progress->hide();
    fieldRow->addWidget(m_progress);
    column->addLayout(fieldRow);
    // textChanged fires for text set by code as well as for typing, so both take the same path
    // through queryEdited().
    connect(m_field, &QLineEdit::textChanged, this, &GlobalSearchView::queryEdited);
    connect(m_field, &QLineEdit::returnPressed, this, &GlobalSearchView::openFirstResult);

    column->addWidget(new SeparatorLine(Qt::Horizontal, this));

    m_stack = new QStackedWidget(this);
    m_hint = new QWidget(m_stack);
    m_hint->setObjectName(QStringLiteral("searchHint"));
    {
        auto* hint = new QVBoxLayout(m_hint);
        hint->setSpacing(6);
        hint->addStretch();
        hint->addWidget(new TokenLabel(tr("Type at least two characters"), Theme::tertiaryLabel(),
                            Typography::systemFont(12), m_hint),
            0, Qt::AlignHCenter);
        hint->addStretch();
    }
    m_results = new QWidget(m_stack);
    {
        auto* results = new QVBoxLayout(m_results);
        results->setContentsMargins(10, 10, 10, 10);
        // The builders capture this dialog. That holds because the columns sit inside m_results, a
        // descendant of the dialog, and go when it goes.
        SearchColumns::RowBuilders rows {
            [this](const EventDTO& e, QWidget* p) { return eventRow(e, p); },
            [this](const LimitDTO& b, QWidget* p) { return budgetRow(b, p); },
            [this](const TagDTO& t, QWidget* p) { return tagRow(t, p); },
            [this](const TransactionAccountDTO& a, QWidget* p) { return accountRow(a, p); },
        };
        m_columns = new SearchColumns(
            m_search, std::move(rows), [](int) {}, m_results);
        results->addWidget(m_columns);
    }
    m_placeholder = new Placard(
        { QStringLiteral("magnifyingglass"), QString(), tr("Check the spelling or try a new search.") }, m_stack);
    m_placeholder->setObjectName(QStringLiteral("noResults"));
    // The pages are switched by pointer, not index, so their order carries no meaning beyond the
    // first one added being current until syncContent() runs.
    m_stack->addWidget(m_hint);
    m_stack->addWidget(m_results);
    m_stack->addWidget(m_placeholder);
    column->addWidget(m_stack, 1);
}

QLabel* GlobalSearchView::placeholderText() const
{
    return m_placeholder->labelView();
}

void GlobalSearchView::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog gets a show event each time it is shown again. Focus and the model's group are set
    // only the first time, so a later show does not take the keyboard from where it is.
    if (m_appeared)
        return;
    m_appeared = true;
    m_field->setFocus(Qt::OtherFocusReason);
    // Without a session the group is nullopt. Later switches of group come through groupChanged().
    m_search->configure(m_env.session ? m_env.session->activeGroupID() : std::nullopt, false);
}

// m_query is stored before anything else because the matching functions and content() read it.
// Tags, accounts and fetched budgets thus answer each edit at once, without waiting for the event
// search.
void GlobalSearchView::queryEdited(const QString& text)
{
    if (text == m_query)
        return;
    m_query = text;
    m_search->setText(text);
    syncLists();
    syncContent();
}

void GlobalSearchView::resultsChanged()
{
    const QString query = m_search->results().query;
    // The same query can deliver results more than once, for instance after a refresh. Only a new
    // query is a reason to look for budgets.
    if (query != m_lastResultsQuery) {
        m_lastResultsQuery = query;
        loadBudgets();
    }
    syncContent();
}

void GlobalSearchView::groupChanged()
{
    // Budgets of the group before must not answer for the new one.
    ++m_budgetGeneration;
    m_limits.clear();
    m_budgetIndex = {};
    // The old budgets are already gone at this point, so a signal sent while the model takes the
    // new group cannot bring them back on screen.
    m_search->configure(m_env.session ? m_env.session->activeGroupID() : std::nullopt, false);
    syncLists();
    syncContent();
}

// Filters only what has been fetched and starts no request, so it is empty until the first answer.
// Like its two siblings below it uses the field's current text, which may be ahead of the query
// the events belong to.
QList<LimitDTO> GlobalSearchView::matchingBudgets() const
{
    return m_budgetIndex.filter(m_query);
}

QList<TagDTO> GlobalSearchView::matchingTags() const
{
    return m_tagIndex.filter(m_query);
}

QList<TransactionAccountDTO> GlobalSearchView::matchingAccounts() const
{
    return m_accountIndex.filter(m_query);
}

// Builds an index again only when its items differ, since the session's signals do not say which
// list changed. Without a session both lists are empty, which also clears indexes filled before.
void GlobalSearchView::rebuildNameIndexes()
{
    const QList<TagDTO> tags = m_env.session ? m_env.session->tags() : QList<TagDTO> {};
    const QList<TransactionAccountDTO> accounts
        = m_env.session ? m_env.session->accounts() : QList<TransactionAccountDTO> {};
    if (tags != m_tagIndex.items())
        m_tagIndex = FuzzySearch::Index<TagDTO>(tags, [](const TagDTO& t) { return t.name; });
    if (accounts != m_accountIndex.items())
        m_accountIndex = FuzzySearch::Index<TransactionAccountDTO>(
            accounts, [](const TransactionAccountDTO& a) { return a.name; });
}

void GlobalSearchView::syncLists()
{
    // Computes all three lists on every call; the callers decide when the query or an index has
    // changed.
    m_columns->setLists(matchingBudgets(), matchingTags(), matchingAccounts());
}

GlobalSearchView::Content GlobalSearchView::content() const
{
    // The text is trimmed for this test only, so blanks around a short query do not make it
    // searchable.
    if (!SearchModel::isSearchable(SearchModel::trimmed(m_query)))
        return Content::Hint;
    const qsizetype total = m_search->results().events.size() + matchingAccounts().size() + matchingTags().size()
        + matchingBudgets().size();
    // A running search keeps the results page even with nothing found yet. Otherwise "No Results"
    // would flash up between typing and the answer.
    if (total > 0 || m_search->isSearching())
        return Content::Results;
    return Content::Placeholder;
}

bool GlobalSearchView::showsProgress() const
{
    // isHidden() reflects the explicit show or hide of the spinner. isVisible() would also be
    // false whenever the dialog itself is not on screen.
    return !m_progress->isHidden();
}

void GlobalSearchView::syncContent()
{
    m_progress->setVisible(m_search->isSearching());
    switch (content()) {
    case Content::Hint:
        m_stack->setCurrentWidget(m_hint);
        break;
    case Content::Results:
        m_stack->setCurrentWidget(m_results);
        break;
    case Content::Placeholder:
        // Starts from the current content, so icon and hint stay and only the label changes. This
        // must remain the last case unless it gets braces: C++ does not allow a jump to a later
        // label past this initialisation.
        Placard::Content content = m_placeholder->content();
        content.label = tr("No Results for “%1”").arg(TextRules::isolated(m_query));
        m_placeholder->setContent(content);
        m_stack->setCurrentWidget(m_placeholder);
        break;
    }
}

// Return takes the first hit in a fixed order: events, accounts, tags, budgets. With no events,
// two accounts and one tag, it opens the first account. With no match at all it does nothing.
void GlobalSearchView::openFirstResult()
{
    const QList<EventDTO>& events = m_search->results().events;
    if (!events.isEmpty()) {
        showEventInFeed(events.first());
        return;
    }
    // Needed by all the branches below, which call the navigator without testing it again.
    if (!m_env.navigator)
        return;
    if (const QList<TransactionAccountDTO> accounts = matchingAccounts(); !accounts.isEmpty()) {
        m_env.navigator->openAccountInsights(accounts.first().id);
        return;
    }
    if (const QList<TagDTO> tags = matchingTags(); !tags.isEmpty()) {
        m_env.navigator->openTagInsights(tags.first().id);
        return;
    }
    if (const QList<LimitDTO> budgets = matchingBudgets(); !budgets.isEmpty()) {
        // The id is copied into the callback because the list it comes from ends with this block.
        leadTo([this, id = budgets.first().id] { m_env.navigator->openBudget(id); });
    }
}

// Fetches only while no budgets are held, so later queries reuse the first answer. After a
// failure, or for a group without budgets, the list is still empty and the next new query asks
// again.
void GlobalSearchView::loadBudgets()
{
    if (!m_limits.isEmpty() || m_search->results().query.isEmpty() || !m_env.session)
        return;
    const std::optional<QString> group = m_env.session->activeGroupID();
    if (!group)
        return;
    // Passes the generation unchanged: this request replaces nothing, it only has to be dropped if
    // the group changes or a reload starts meanwhile.
    fetchBudgets(m_budgetGeneration, *group);
}

void GlobalSearchView::reloadBudgets()
{
    // Budgets another member added, changed or took away: the column lists
    // them as a sheet opened now would, once the budgets were asked for.
    if (m_search->results().query.isEmpty() || !m_env.session)
        return;
    // Raising the generation first makes a request still under way outdated. If one left with 3,
    // this one carries 4, and the answer to 3 is ignored even if it arrives last. The budgets on
    // screen stay until the new ones are in.
    if (const std::optional<QString> group = m_env.session->activeGroupID())
        fetchBudgets(++m_budgetGeneration, *group);
}

// Takes its arguments by value because the coroutine goes on after the caller has returned, when a
// reference to the caller's string would dangle.
QCoro::Task<> GlobalSearchView::fetchBudgets(quint64 generation, QString groupID)
{
    // The dialog can be destroyed while the request is pending. After the await, `self` has to be
    // tested before any member is read, which is why it stands first in the condition below.
    QPointer<GlobalSearchView> self(this);
    std::optional<QList<LimitDTO>> limits;
    // An exception leaves `limits` without a value, which tells a failure from a successful but
    // empty answer. The empty answer does replace the old budgets.
    try {
        limits = co_await api().limits(groupID);
    } catch (const std::exception&) { }
    // A failure leaves the budgets there were: none before the first answer.
    if (!self || generation != m_budgetGeneration || !limits)
        co_return;
    m_limits = std::move(*limits);
    m_budgetIndex = FuzzySearch::Index<LimitDTO>(m_limits, [](const LimitDTO& l) { return l.name; });
    syncLists();
    syncContent();
}

// Acts on the kind of change only and asks the server again. Changes to tags and accounts have no
// case here, as they arrive through the session's own signals.
void GlobalSearchView::domainChanged(const DomainBroadcast& broadcast)
{
    switch (broadcast.type) {
    case DomainEventType::EventCreated:
    case DomainEventType::EventUpdated:
    case DomainEventType::EventDeleted:
    case DomainEventType::Resync:
        m_search->refresh();
        break;
    case DomainEventType::LimitChanged:
        reloadBudgets();
        break;
    default:
        break;
    }
}

// ---- Rows

namespace {
/// A result row; a screen reader reads it as `spoken`, what the row shows.
SuggestionRowButton* rowButton(QWidget* label, const QString& spoken, QWidget* parent)
{
    auto* button = new SuggestionRowButton(parent);
    button->setLabel(label);
    button->setAccessibleName(spoken);
    // Here every row is a button the keyboard reaches (the toolbar's panel stays pointer-only).
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}
} // namespace

QWidget* GlobalSearchView::eventRow(const EventDTO& event, QWidget* parent)
{
    auto* label = new EventRowView(event, EventRowView::Flavor::search(), m_env.feedSession, nullptr);
    // The button's spoken name is built from the model the row view made of the event, so both are
    // derived from the same data.
    auto* button = rowButton(label, SearchRowParts::spokenEvent(label->model()), parent);
    // The amount opens the converter; the rest of the row opens the event.
    QPointer<EventRowView> row(label);
    // Runs with the click's position in the button. True means the click went to the converter;
    // false leaves it to the clicked handler, which opens the event.
    button->setClickFilter([button, row](const QPoint& at) {
        if (!row)
            return false;
        // The cell is kept in a local because the piece found in it is used through a pointer
        // until the seed is handed over. The position is mapped into the row first, since its
        // layout is in the row's own coordinates.
        const EventRowPainter::Cell cell = row->layoutRow().cell;
        const EventRowPainter::Piece* piece = cell.hit(row->mapFrom(button, at));
        if (!piece || piece->action != EventRowPainter::Piece::Action::Converter)
            return false;
        ConverterHandoff::hand(piece->seed);
        return true;
    });
    // The event is captured by value: the reference belongs to the builder's caller and need not
    // last as long as the button.
    connect(button, &QAbstractButton::clicked, this, [this, event] { showEventInFeed(event); });
    offerContextMenu(button, [this, event](const QPoint&) { return eventMenu(event, this); });
    return button;
}

// Common layout of the budget and account rows: icon, title, detail. The title takes the spare
// width, so the detail ends up at the right edge.
QWidget* GlobalSearchView::resultRow(const QString& icon, const QString& title, const QString& detail, QWidget* parent)
{
    auto* label = new QWidget(parent);
    auto* line = new QHBoxLayout(label);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    auto* symbol = new SymbolView(icon, Theme::secondaryLabel(), 13, label);
    // A fixed width for the symbol lets titles line up whatever icon stands before them.
    symbol->setFixedWidth(18);
    line->addWidget(symbol);
    line->addWidget(SearchRowParts::text(title, Theme::label(), Typography::systemFont(12), label), 1);
    auto* detailLabel = SearchRowParts::text(detail, Theme::tertiaryLabel(), Typography::systemFont(10), label);
    detailLabel->setObjectName(QStringLiteral("rowDetail"));
    // The detail is never shortened; when space runs out it is the title that has to give way.
    detailLabel->setElided(false);
    line->addWidget(detailLabel);
    return label;
}

QWidget* GlobalSearchView::budgetRow(const LimitDTO& budget, QWidget* parent)
{
    // The percentage is rounded to a whole number, so 82.6 reads "83% used". The same string
    // serves the row and the screen reader, which keeps them from drifting apart.
    const QString used = cFormat("%.0f", budget.currentPercentage) + tr("% used");
    auto* button = rowButton(resultRow(QStringLiteral("gauge.with.needle"), budget.name, used, nullptr),
        spokenRow({ budget.name, used }), parent);
    // No context menu: a budget result only opens the budget.
    const QString id = budget.id;
    connect(button, &QAbstractButton::clicked, this, [this, id] {
        // The navigator is tested when the callback runs, not when the row is built.
        leadTo([this, id] {
            if (m_env.navigator)
                m_env.navigator->openBudget(id);
        });
    });
    return button;
}

QWidget* GlobalSearchView::tagRow(const TagDTO& tag, QWidget* parent)
{
    // Laid out by hand instead of through resultRow(), because the name is drawn by a TagView and
    // not as plain text beside an icon. The label has no parent until rowButton() gives it to the
    // button.
    auto* label = new QWidget;
    auto* line = new QHBoxLayout(label);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    TagView::Options options;
    options.id = tag.id;
    options.flavor = TagView::Flavor::Option;
    options.size = 12;
    options.placeholder = QStringLiteral("tag");
    line->addWidget(new TagView(tag.name, options, label));
    line->addStretch(1);
    line->addWidget(SearchRowParts::text(tr("Insights"), Theme::tertiaryLabel(), Typography::systemFont(10), label));
    auto* button = rowButton(label, spokenRow({ tag.name, tr("Insights") }), parent);
    const QString id = tag.id;
    // Opening needs just the id, while the context menu below keeps a copy of the whole tag.
    connect(button, &QAbstractButton::clicked, this, [this, id] {
        if (m_env.navigator)
            m_env.navigator->openTagInsights(id);
    });
    offerContextMenu(button, [this, tag](const QPoint&) { return tagMenu(tag, this); });
    return button;
}

QWidget* GlobalSearchView::accountRow(const TransactionAccountDTO& account, QWidget* parent)
{
    // The detail names where the click leads, as in the tag rows, where a budget row shows a
    // figure.
    auto* button = rowButton(resultRow(QStringLiteral("creditcard"), account.name, tr("Insights"), nullptr),
        spokenRow({ account.name, tr("Insights") }), parent);
    const QString id = account.id;
    connect(button, &QAbstractButton::clicked, this, [this, id] {
        if (m_env.navigator)
            m_env.navigator->openAccountInsights(id);
    });
    offerContextMenu(button, [this, account](const QPoint&) { return accountMenu(account, this); });
    return button;
}

} // namespace pennafor
