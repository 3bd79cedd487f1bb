/*
 * Shows accounts and tags in two side-by-side tables and opens the editors, delete flows and
 * context menus for their rows. Session signals lead to one method, refresh, which refills both
 * models, picks the tags page to show and then puts the selections back. The selection is
 * remembered as record ids rather than row numbers, because a refill can move, add or drop rows.
 * Requests from the navigator to focus a record set those same ids, then scroll to the row and
 * flash it. The tables do no editing in place: changes go through a sheet or a menu action. A null
 * session gives empty tables and disabled add buttons.
 */
#include "features/Inventory/InventoryView.h"

#include "core/AppNotices.h"
#include "core/ConverterHandoff.h"
#include "core/session/Session.h"
#include "design/keyboard/ContextMenuOffer.h"
#include "design/kit/Alert.h"
#include "design/kit/AmountButton.h"
#include "design/kit/BorderlessButton.h"
#include "design/kit/OpenAsSheet.h"
#include "design/kit/Placard.h"
#include "design/kit/SeparatorLine.h"
#include "design/kit/TokenLabel.h"
#include "design/lists/KeptCurrentRow.h"
#include "design/lists/QuietTableView.h"
#include "design/lists/RecordInPlace.h"
#include "design/symbols/SymbolView.h"
#include "design/symbols/Symbols.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "features/Inventory/AccountEditor.h"
#include "features/Inventory/DeleteFlows.h"
#include "features/Inventory/InventoryActionsMenu.h"
#include "features/Inventory/InventoryHighlight.h"
#include "features/Inventory/InventoryOrder.h"
#include "features/Inventory/InventoryTables.h"
#include "features/Inventory/TagEditor.h"
#include "support/AppSection.h"
#include "support/Navigator.h"
#include "support/TableScroller.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

namespace pennafor {

// Info is the lowest level on by default, so the focus and scroll messages below print without any
// logging rules.
Q_LOGGING_CATEGORY(lcInvFocus, "invfocus", QtInfoMsg)

namespace {
using namespace std::chrono_literals;

/// The observer banner's tinted strip, painted with the brand blue at 8 %.
class Banner : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The colour is resolved here rather than stored, so a repaint picks up whatever the theme
    // gives at that moment.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QColor tint = Theme::brandBlue().resolve(this);
        tint.setAlphaF(0.08);
        painter.fillRect(rect(), tint);
    }
};

// Serves both record types, since each has an `id`. The list's order is kept, because inPlaceOf
// looks for a record's neighbours by position.
template <typename Record>
QStringList idsOf(const QList<Record>& rows)
{
    QStringList ids;
    ids.reserve(rows.size());
    for (const Record& row : rows)
        ids << row.id;
    return ids;
}

/// The record whose row `table` makes current in place of `id`'s: while the
/// keyboard is in the table and `id` left, the one that followed it in
/// `before` and stays (else the nearest before it); `id` otherwise.
std::optional<QString> inPlaceOf(
    const QTableView* table, const QStringList& before, const QStringList& now, const std::optional<QString>& id)
{
    // -1 stands both for no id and for an id the table did not hold before, such as one requested
    // ahead of its record's arrival. Either way there is no old position to search from, so the id
    // is handed back unchanged.
    const qsizetype at = id ? before.indexOf(*id) : -1;
    if (at < 0 || !table->hasFocus())
        return id;
    // With `before` A, B, C and B current, a `now` of A, C gives C and a `now` of A alone gives A.
    // If nothing is left the old id comes back, so the caller sees no move.
    return recordInPlaceOf(before, at, now).value_or(*id);
}

// Sets up what the two tables share. A view takes ownership of neither its model nor its delegate,
// so callers must parent both to something that outlives the table's use of them.
QTableView* makeTable(QAbstractItemModel* model, QStyledItemDelegate* delegate, QWidget* parent)
{
    auto* table = new QuietTableView(parent);
    // This also gives the table the selection model for these rows, so connections to
    // selectionModel() have to be made after makeTable returns.
    table->setModel(model);
    table->setItemDelegate(delegate);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    table->setShowGrid(false);
    table->setAlternatingRowColors(true);
    table->setFrameShape(QFrame::NoFrame);
    // With no edit triggers, a double-click or Enter opens no cell editor; the activated signal is
    // what the panes use to open a sheet.
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab moves on to the next control; the arrows move within the table.
    table->setTabKeyNavigation(false);
    // Without tracking, the viewport would get mouse moves only while a button is held down.
    table->setMouseTracking(true);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(28);
    table->horizontalHeader()->setHighlightSections(false);
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return table;
}

// Least widths, in pixels, that holdMinimumWidth allows the two columns the user can drag.
constexpr int kLifetimeMinimum = 90;
constexpr int kCreatedMinimum = 80;

/// Keeps a column of `header` from being dragged below `minimum`; the header's
/// own minimum is shared by every column, and the others may be narrower.
void holdMinimumWidth(QHeaderView* header, int column, int minimum)
{
    // The correction emits sectionResized again, this time with `size` equal to `minimum`, which
    // fails the test and ends the exchange. Dragging a column held at 90 down to 70 thus gives two
    // signals: 70, which is corrected, and 90, which is left alone. The header is also the
    // connection's context, so the captured pointer cannot be used after the header is gone.
    QObject::connect(
        header, &QHeaderView::sectionResized, header, [header, column, minimum](int logical, int, int size) {
            if (logical == column && size < minimum)
                header->resizeSection(logical, minimum);
        });
}

// Gives the log line a dash for an absent id, as in "tag=- account=...".
QString optionalText(const std::optional<QString>& id)
{
    return id.value_or(QStringLiteral("-"));
}
} // namespace

// The banner and both panes must be built before the connections and the closing refresh, since
// the handlers and refresh use the tables, models and labels without checking them for null.
InventoryView::InventoryView(const ShellEnvironment& env, QWidget* parent)
    : SectionFrame(AppSections::title(AppSection::Inventory), env, parent)
    , m_env(env)
    , m_session(env.appSession)
    , m_highlight(new InventoryHighlight(env.delay, this))
{
    m_banner = makeBanner();
    contentLayout()->addWidget(m_banner);
    m_splitter = new QSplitter(Qt::Horizontal, this);
    // Dragging the handle can't hide a pane, so the panes' minimum widths of 320 and 260 hold.
    m_splitter->setChildrenCollapsible(false);
    m_splitter->addWidget(makeAccountsPane());
    m_splitter->addWidget(makeTagsPane());
    m_splitter->setStretchFactor(0, 3);
    m_splitter->setStretchFactor(1, 2);
    contentLayout()->addWidget(m_splitter, 1);

    // A flash alters no model data; the delegates were given this same highlight and draw it, so a
    // repaint is enough. Both tables are repainted, as the signal's handler isn't told which one
    // holds the record.
    connect(m_highlight, &InventoryHighlight::changed, this, [this] {
        m_accounts->viewport()->update();
        m_tags->viewport()->update();
    });
    connect(&AppNotices::instance(), &AppNotices::domain, m_highlight, &InventoryHighlight::apply);
    if (m_env.navigator)
        connect(m_env.navigator, &Navigator::pendingInventoryFocusChanged, this, &InventoryView::consumeFocus);
    if (m_session) {
        // The braced list is deduced as one pointer-to-member type, so a signal with different
        // parameters can't join it and would need its own connect.
        for (auto signal :
            { &Session::accountsChanged, &Session::tagsChanged, &Session::membersChanged, &Session::userChanged,
                &Session::currenciesChanged, &Session::tagsLoadErrorChanged, &Session::activeGroupIDChanged })
            connect(m_session, signal, this, &InventoryView::refresh);
    }
    refresh();
}

// Built whatever the role; refresh shows it when the session's role is "observer" and hides it
// otherwise.
QWidget* InventoryView::makeBanner()
{
    auto* banner = new Banner(this);
    banner->setObjectName(QStringLiteral("observerBanner"));
    auto* column = new QVBoxLayout(banner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(14, 7, 14, 7);
    row->setSpacing(8);
    row->addWidget(new SymbolView(QStringLiteral("eye"), Theme::brandBlue(), 13, banner));
    row->addWidget(
        new TokenLabel(tr("You're viewing as an observer — accounts and tags can't be changed from this role."),
            Theme::secondaryLabel(), Typography::systemFont(11), banner));
    row->addStretch();
    column->addLayout(row);
    column->addWidget(new SeparatorLine(Qt::Horizontal, banner));
    return banner;
}

// Hands the new pill and button back through `count` and `add`, so both panes share one layout
// while the view keeps its own pointers for refresh to update. The pill shows a dash until the
// first refresh sets a number.
QWidget* InventoryView::makeHeader(const QString& title, CountPill*& count, QToolButton*& add, const QString& addHelp)
{
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(6);
    auto* label = new QLabel(title, header);
    label->setFont(Typography::systemFont(13, QFont::DemiBold));
    count = new CountPill(QStringLiteral("—"), CountPill::Tone::Subtle, header);
    add = new BorderlessButton(QStringLiteral("plus"), header);
    add->setAccessibleName(addHelp);
    // Kept on the button because refresh replaces the tooltip with the role's explanation while
    // editing is not allowed, and needs this text to put back later.
    add->setProperty("addHelp", addHelp);
    row->addWidget(label);
    row->addWidget(count);
    row->addStretch();
    row->addWidget(add);
    return header;
}

// Stacks the header, the table and the note on archiving, then wires the table's gestures:
// activation opens the editor, a click in the Lifetime column hands the amount to the converter,
// and a context menu offers the rest.
QWidget* InventoryView::makeAccountsPane()
{
    auto* pane = new QWidget(this);
    pane->setMinimumWidth(320);
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeHeader(tr("Accounts"), m_accountsCount, m_addAccount, tr("New Account")));
    m_accountsModel = new AccountsTableModel(this);
    m_accounts = makeTable(
        m_accountsModel, new InventoryDelegate(InventoryDelegate::Table::Accounts, m_highlight, this), pane);
    m_accounts->setObjectName(QStringLiteral("accountsTable"));
    m_accounts->setAccessibleName(tr("Accounts"));
    QHeaderView* header = m_accounts->horizontalHeader();
    // Name takes the width the others leave: in a pane at its minimum of 320, Currency's 64 and
    // Lifetime's 110 leave about 146, less any scroll bar.
    header->setSectionResizeMode(AccountsTableModel::Name, QHeaderView::Stretch);
    header->setSectionResizeMode(AccountsTableModel::Currency, QHeaderView::Fixed);
    header->resizeSection(AccountsTableModel::Currency, 64);
    header->setSectionResizeMode(AccountsTableModel::Lifetime, QHeaderView::Interactive);
    header->resizeSection(AccountsTableModel::Lifetime, 110);
    // This floor applies to the whole header, so it can be no higher than Currency's fixed 64;
    // Lifetime's higher one is enforced separately.
    header->setMinimumSectionSize(64);
    // Balances stay readable: the Lifetime column gives up no more than down to 90.
    holdMinimumWidth(header, AccountsTableModel::Lifetime, kLifetimeMinimum);
    column->addWidget(m_accounts, 1);
    m_accountScroller = new TableScroller(m_accounts);

    m_archivedNote = new QWidget(pane);
    auto* noteColumn = new QVBoxLayout(m_archivedNote);
    noteColumn->setContentsMargins(0, 0, 0, 0);
    noteColumn->setSpacing(0);
    noteColumn->addWidget(new SeparatorLine(Qt::Horizontal, m_archivedNote));
    auto* noteRow = new QHBoxLayout;
    noteRow->setContentsMargins(12, 8, 12, 8);
    noteRow->setSpacing(6);
    noteRow->addWidget(
        new SymbolView(QStringLiteral("archivebox"), Theme::secondaryLabel(), 12, m_archivedNote), 0, Qt::AlignTop);
    auto* note = new TokenLabel(tr("An archived account keeps every event and balance it already has — it just stops "
                                   "appearing when you pick an account for a new event, a transfer or a budget. "
                                   "Archive one, or bring it back, from its right-click menu."),
        Theme::secondaryLabel(), Typography::systemFont(11), m_archivedNote);
    note->setWrapped();
    noteRow->addWidget(note, 1);
    noteColumn->addLayout(noteRow);
    column->addWidget(m_archivedNote);

    connect(m_addAccount, &QToolButton::clicked, this, [this] { presentAccountEditor(std::nullopt); });
    connect(m_accounts, &QTableView::activated, this,
        [this](const QModelIndex& index) { openAccount(index.data(InventoryRoles::Id).toString()); });
    // A click in another column does nothing here beyond the table's own selection. The balance
    // goes over with its currency code, or with no code when the model has none for that row.
    connect(m_accounts, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() == AccountsTableModel::Lifetime) {
            const QVariant code = index.data(InventoryRoles::CurrencyCode);
            ConverterHandoff::hand({ index.data(InventoryRoles::Balance).toDouble(),
                code.isValid() ? std::optional<QString>(code.toString()) : std::nullopt });
        }
    });
    // An invalid current index, which a model reset can leave, does not erase the remembered id.
    // refresh depends on that to find the record again after refilling the rows.
    connect(m_accounts->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [this](const QModelIndex& current) {
            if (current.isValid())
                m_selectedAccount = current.data(InventoryRoles::Id).toString();
        });
    // A point below the last row has no valid index, and the null result means there is no menu to
    // offer there.
    offerContextMenu(m_accounts, [this](const QPoint& at) -> QMenu* {
        const QModelIndex index = m_accounts->indexAt(at);
        return index.isValid() ? accountMenu(index.data(InventoryRoles::Id).toString()) : nullptr;
    });
    return pane;
}

// The area under the header is a stack of three pages: the table, a load failure and an empty
// state. refresh decides which one shows.
QWidget* InventoryView::makeTagsPane()
{
    auto* pane = new QWidget(this);
    pane->setMinimumWidth(260);
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeHeader(tr("Tags"), m_tagsCount, m_addTag, tr("New Tag")));
    m_tagsContent = new QStackedWidget(pane);

    m_tagsModel = new TagsTableModel(this);
    m_tags = makeTable(m_tagsModel, new InventoryDelegate(InventoryDelegate::Table::Tags, m_highlight, this), pane);
    m_tags->setObjectName(QStringLiteral("tagsTable"));
    m_tags->setAccessibleName(tr("Tags"));
    m_tags->horizontalHeader()->setSectionResizeMode(TagsTableModel::Name, QHeaderView::Stretch);
    m_tags->horizontalHeader()->setSectionResizeMode(TagsTableModel::Created, QHeaderView::Interactive);
    m_tags->horizontalHeader()->resizeSection(TagsTableModel::Created, 110);
    holdMinimumWidth(m_tags->horizontalHeader(), TagsTableModel::Created, kCreatedMinimum);
    m_tagScroller = new TableScroller(m_tags);
    m_tagsContent->addWidget(m_tags);

    // The failure page's description is filled in by refresh from the session's error text.
    m_tagsFailure
        = new Placard({ QStringLiteral("exclamationmark.triangle"), tr("Couldn't load tags"), QString(),
                          tr("Try Again"), QStringLiteral("arrow.clockwise"), Placard::ActionStyle::Prominent },
            pane);
    m_tryAgain = m_tagsFailure->actionButton();
    m_tagsContent->addWidget(m_tagsFailure);
    m_tagsEmpty = new Placard(
        { QStringLiteral("tag"), tr("No tags yet"), tr("Tags say what money was for — one event can carry several."),
            tr("New Tag"), QStringLiteral("plus"), Placard::ActionStyle::Prominent },
        pane);
    m_newTag = m_tagsEmpty->actionButton();
    m_tagsContent->addWidget(m_tagsEmpty);
    column->addWidget(m_tagsContent, 1);

    connect(m_addTag, &QToolButton::clicked, this, [this] { presentTagEditor(std::nullopt); });
    connect(m_newTag, &QPushButton::clicked, this, [this] { presentTagEditor(std::nullopt); });
    // Asks the session to load again and changes no page itself; the page follows when a session
    // signal brings refresh round.
    connect(m_tryAgain, &QPushButton::clicked, this, [this] {
        if (m_session)
            m_session->loadGroupContext();
    });
    connect(m_tags, &QTableView::activated, this,
        [this](const QModelIndex& index) { openTag(index.data(InventoryRoles::Id).toString()); });
    connect(
        m_tags->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
            if (current.isValid())
                m_selectedTag = current.data(InventoryRoles::Id).toString();
        });
    offerContextMenu(m_tags, [this](const QPoint& at) -> QMenu* {
        const QModelIndex index = m_tags->indexAt(at);
        return index.isValid() ? tagMenu(index.data(InventoryRoles::Id).toString()) : nullptr;
    });
    return pane;
}

// Brings the whole view in line with the session. The order matters: old ids and readings are
// taken first, then the models are refilled, the remembered ids are carried over to the new rows,
// and the selections are restored last.
void InventoryView::refresh()
{
    const Session* s = m_session;
    const QList<TransactionAccountDTO> accounts = s ? s->accounts() : QList<TransactionAccountDTO>();
    const QList<TagDTO> tags = s ? s->tags() : QList<TagDTO>();
    const std::optional<QString> tagsError = s ? s->tagsLoadError() : std::nullopt;
    const bool canEdit = s && s->canEdit();

    m_banner->setVisible(s && s->myRole() == QLatin1String("observer"));
    // Taken from the models while they still hold the old rows; after setAccounts and setTags the
    // old order, and with it a lost record's neighbours, would be gone.
    const QStringList accountsBefore = idsOf(m_accountsModel->rows());
    const QStringList tagsBefore = idsOf(m_tagsModel->rows());
    // What a reader has of each table's current row, before the rows change.
    const QHash<const QTableView*, QString> readBefore { { m_accounts, KeptCurrentRow::reading(m_accounts) },
        { m_tags, KeptCurrentRow::reading(m_tags) } };
    m_accountsModel->setAccounts(accounts, s);
    m_tagsModel->setTags(tags);
    // The keyboard on a row whose record left goes to the record that
    // followed it; on a record that stays it stays, wherever the record now is.
    QSet<const QTableView*> movedOn;
    const auto keep = [&movedOn](QTableView* table, std::optional<QString>& selected, const QStringList& before,
                          const QStringList& now) {
        // `selected` still holds the id from before the refill here. A table enters `movedOn` only
        // when its id was swapped for another record's, which restoreSelections treats differently
        // from a record that merely changed place.
        const std::optional<QString> inPlace = inPlaceOf(table, before, now, selected);
        if (inPlace != selected)
            movedOn.insert(table);
        selected = inPlace;
    };
    // The new ids are read back from the models rather than from the session's lists, because the
    // models put the rows in display order and "the one that followed" means the next row on
    // screen.
    keep(m_accounts, m_selectedAccount, accountsBefore, idsOf(m_accountsModel->rows()));
    keep(m_tags, m_selectedTag, tagsBefore, idsOf(m_tagsModel->rows()));
    m_accountsCount->setLabel(tr("%1").arg(accounts.size()));
    // After a failed load the number of tags at hand says little, so the pill shows a dash instead
    // of, say, a misleading 0.
    m_tagsCount->setLabel(tagsError ? QStringLiteral("—") : tr("%1").arg(tags.size()));
    for (QToolButton* add : { m_addAccount, m_addTag }) {
        add->setEnabled(canEdit);
        // Three cases: the button's own help when editing is allowed, the session's explanation
        // when the role forbids it, and no tooltip without a session.
        add->setToolTip(canEdit ? add->property("addHelp").toString()
                : s             ? s->roleExplanation(std::nullopt)
                                : QString());
    }
    // Shown as soon as one account is archived; with an empty list any_of is false and the note
    // stays hidden.
    m_archivedNote->setVisible(
        std::any_of(accounts.begin(), accounts.end(), [](const TransactionAccountDTO& a) { return a.archived; }));
    // The error is tested before emptiness, so a failed load that left no tags isn't presented as
    // "No tags yet".
    if (tagsError) {
        m_tagsFailure->setDescription(*tagsError);
        m_tagsContent->setCurrentWidget(m_tagsFailure);
    } else if (tags.isEmpty()) {
        // Someone who can't edit sees the empty page without its button, matching the disabled one
        // in the header.
        m_newTag->setVisible(canEdit);
        m_tagsContent->setCurrentWidget(m_tagsEmpty);
    } else {
        m_tagsContent->setCurrentWidget(m_tags);
    }
    restoreSelections(movedOn, readBefore);
}

void InventoryView::restoreSelections(
    const QSet<const QTableView*>& movedOn, const QHash<const QTableView*, QString>& readBefore)
{
    // `rows` is generic so that one lambda serves both record types. The rows passed must be those
    // of the table's own model, since the position found in them is used directly as a model row.
    const auto select = [&](QTableView* table, const auto& rows, const std::optional<QString>& id) {
        const int row = id ? InventoryOrder::rowOf(rows, *id) : -1;
        // Only the visible selection is cleared; the remembered id stays. A record that arrives
        // later is therefore selected by the next refresh that finds it.
        if (row < 0) {
            table->selectionModel()->clearSelection();
            return;
        }
        const QModelIndex index = table->model()->index(row, 0);
        constexpr auto selected = QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
        if (movedOn.contains(table)) {
            // The keyboard takes another record's row in place of one that left: told as it does.
            table->selectionModel()->setCurrentIndex(index, selected);
            table->viewport()->update();
            return;
        }
        // The record's row, wherever it stands now: in sight, and told again
        // only where the record reads otherwise (renamed, say).
        KeptCurrentRow::restore(table, index, readBefore.value(table, KeptCurrentRow::reading(index)), selected);
    };
    select(m_accounts, m_accountsModel->rows(), m_selectedAccount);
    select(m_tags, m_tagsModel->rows(), m_selectedTag);
}

// Picks up a request that was set before this view existed to hear the navigator's signal.
void InventoryView::showEvent(QShowEvent* event)
{
    SectionFrame::showEvent(event);
    consumeFocus();
}

// Takes the navigator's pending request, if there is one, and selects, scrolls to and flashes its
// record. Called on showing and on the navigator's signal, it does nothing when no request is
// waiting.
void InventoryView::consumeFocus()
{
    Navigator* navigator = m_env.navigator;
    if (!navigator || !navigator->pendingInventoryFocus())
        return;
    // Copied before the request is cleared, because the clearing ends the life of the value it
    // points to. Clearing comes ahead of the rest so that a repeated call finds nothing pending
    // and the same request isn't handled twice.
    const Navigator::InventoryFocus focus = *navigator->pendingInventoryFocus();
    navigator->setPendingInventoryFocus(std::nullopt);
    qCInfo(lcInvFocus, "consume focus tag=%s account=%s tags=%ld", qUtf8Printable(optionalText(focus.tagID)),
        qUtf8Printable(optionalText(focus.accountID)), long(m_session ? m_session->tags().size() : 0));
    // Tag and account are independent: a request naming both selects both, and an id it leaves out
    // keeps that table's earlier selection.
    if (focus.tagID)
        m_selectedTag = focus.tagID;
    if (focus.accountID)
        m_selectedAccount = focus.accountID;
    restoreSelections();
    QPointer<InventoryView> self(this);
    // Scrolling waits 150 ms, whereas selecting and flashing start at once. The view may be
    // destroyed in the meantime, hence the guarded pointer, and `focus` is captured by value
    // because this call will have returned.
    m_env.delay(150ms, this, [self, focus] {
        if (self)
            self->scrollTo(focus.tagID, focus.accountID);
    });
    // One flash per request: when both ids are given, the tag's wins.
    if (focus.tagID)
        m_highlight->flash(*focus.tagID);
    else if (focus.accountID)
        m_highlight->flash(*focus.accountID);
}

// Turns ids into row numbers at the time of scrolling, not of the request, so rows that moved
// during the delay are still found.
void InventoryView::scrollTo(std::optional<QString> tagID, std::optional<QString> accountID)
{
    // The session's tags are put through InventoryOrder first, because a row number is of use to
    // the scroller only in sorted order.
    const QList<TagDTO> tags = m_session ? InventoryOrder::tags(m_session->tags()) : QList<TagDTO>();
    if (tagID) {
        const int row = InventoryOrder::rowOf(tags, *tagID);
        qCInfo(lcInvFocus, "scroll row=%ld", long(row));
        // A record that isn't in the list gives -1, and the table then stays where it is.
        if (row != -1)
            m_tagScroller->setRequest(TableScroller::Request::to(row));
    }
    if (accountID) {
        const int row = InventoryOrder::rowOf(m_accountsModel->rows(), *accountID);
        if (row != -1)
            m_accountScroller->setRequest(TableScroller::Request::to(row));
    }
}

// Returns null without a session, a navigator or a record of that id, in which case no menu is
// offered.
QMenu* InventoryView::accountMenu(const QString& accountID)
{
    if (!m_session || !m_env.navigator)
        return nullptr;
    const auto account = m_session->account(accountID);
    if (!account)
        return nullptr;
    // The callbacks each hold a copy, so they act on the account as it was when the menu was
    // built, even if a refresh brings new data while it is open.
    const TransactionAccountDTO a = *account;
    auto* menu = new AccountActionsMenu(a, *m_session, *m_env.navigator,
        InventoryMenuCallbacks { [] {}, [this, a] { presentAccountEditor(a); }, [this, a] { toggleArchived(a); },
            [this, a] { presentAccountDelete(a); } },
        this);
    // The menu is made afresh for each request and is parented to this view, so without this
    // closed menus would pile up until the view itself goes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    return menu;
}

QMenu* InventoryView::tagMenu(const QString& tagID)
{
    if (!m_session || !m_env.navigator)
        return nullptr;
    const auto tag = m_session->tag(tagID);
    if (!tag)
        return nullptr;
    const TagDTO t = *tag;
    // The third callback, which toggles archiving for accounts, is left empty here, as tags have
    // no such action.
    auto* menu = new TagActionsMenu(t, *m_session, *m_env.navigator,
        InventoryMenuCallbacks { [] {}, [this, t] { presentTagEditor(t); }, {}, [this, t] { presentTagDelete(t); } },
        this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    return menu;
}

// The account is looked up afresh by id, so a row whose record has just gone opens nothing. An
// account the user may not edit opens nothing either.
void InventoryView::openAccount(const QString& accountID)
{
    if (!m_session)
        return;
    const auto account = m_session->account(accountID);
    if (account && m_session->canEditAccount(*account))
        presentAccountEditor(*account);
}

// As for accounts, except that the right to open the editor depends on who created the tag.
void InventoryView::openTag(const QString& tagID)
{
    if (!m_session)
        return;
    const auto tag = m_session->tag(tagID);
    if (tag && m_session->canModify(tag->createdByUserId))
        presentTagEditor(*tag);
}

QWidget* InventoryView::tagsFailure() const
{
    return m_tagsFailure;
}

QWidget* InventoryView::tagsEmpty() const
{
    return m_tagsEmpty;
}

QDialog* InventoryView::presentedSheet() const
{
    return m_sheet;
}

QMessageBox* InventoryView::errorAlert() const
{
    return m_alert;
}

// Editors and delete flows all come through here, so opening one closes the sheet before it.
void InventoryView::present(QDialog* sheet)
{
    if (m_sheet)
        m_sheet->close();
    m_sheet = sheet;
    openAsSheet(sheet);
}

// No account means a sheet for creating one; a given account is edited. presentTagEditor follows
// the same convention.
void InventoryView::presentAccountEditor(const std::optional<TransactionAccountDTO>& account)
{
    present(new AccountEditor(account ? AccountEditorTarget::edit(*account) : AccountEditorTarget::create(), m_session,
        std::nullopt, {}, this));
}

void InventoryView::presentTagEditor(const std::optional<TagDTO>& tag)
{
    present(new TagEditor(tag ? TagEditorTarget::edit(*tag) : TagEditorTarget::create(), m_session, this));
}

void InventoryView::presentAccountDelete(const TransactionAccountDTO& account)
{
    present(new AccountDeleteFlow(account, m_session, this));
}

void InventoryView::presentTagDelete(const TagDTO& tag)
{
    present(new TagDeleteFlow(tag, m_session, this));
}

void InventoryView::toggleArchived(const TransactionAccountDTO& account)
{
    if (!m_session)
        return;
    // The lambda captures nothing and takes what it needs as parameters. A coroutine copies its
    // parameters into its own frame, while captures would live in `run`, which is destroyed when
    // this method returns, possibly with the task still waiting.
    auto run = [](QPointer<InventoryView> self, TransactionAccountDTO a, QPointer<Session> session) -> QCoro::Task<> {
        if (!session)
            co_return;
        // Success needs no step here, since the session's change signals bring refresh. On failure
        // the view is checked again, because it may have gone while the call was awaited.
        try {
            co_await AccountActionsMenu::toggleArchived(std::move(a), *session);
        } catch (const std::exception& error) {
            if (self)
                self->showError(Session::describe(error));
        }
    };
    run(this, account, m_session);
}

// Closes an earlier alert first, so that errors in quick succession leave one box open. `alert` is
// a local that describes the box; what open() returns is kept for errorAlert and for the next
// closing.
void InventoryView::showError(const QString& message)
{
    if (m_alert)
        m_alert->close();
    Alert alert(this, tr("Something went wrong"), message);
    alert.addButton(tr("OK"), Alert::Role::Default, QStringLiteral("checkmark"));
    m_alert = alert.open();
}

} // namespace pennafor
