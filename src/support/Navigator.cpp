/*
 * Holds the navigation state and changes it through setters that store first and signal second.
 * The compound openers write the pending focus before they move the section, so a view that reacts
 * to the section change already finds what it should focus on. Opening a notification picks one of
 * these openers by the destination's kind. Windows are reached through hooks that others install,
 * and a hook may be empty.
 */
#include "support/Navigator.h"

#include <QApplication>
#include <QWidget>

namespace pennafor {

namespace {
/// Stores `value`; true when it differs from what was there.
template <typename T>
bool store(T& field, T value)
{
    // The comparison has to come before the move, which may empty `value`. A converter seed whose
    // amount is NaN never equals the stored one, so writing it notifies each time.
    const bool changed = !(field == value);
    field = std::move(value);
    return changed;
}
} // namespace

// Generates the setters that follow the store-and-compare rule. The signal goes out after the
// field is written, so a slot that calls the getter sees the new value.
#define PENNAFOR_NAV_SETTER(Setter, member, Type, signal)                                                              \
    void Navigator::Setter(Type value)                                                                                 \
    {                                                                                                                  \
        if (store(member, std::move(value)))                                                                           \
            Q_EMIT signal();                                                                                           \
    }

PENNAFOR_NAV_SETTER(setSection, m_section, AppSection, sectionChanged)
PENNAFOR_NAV_SETTER(setPendingFocus, m_pendingFocus, std::optional<EventFocus>, pendingFocusChanged)
PENNAFOR_NAV_SETTER(setSearchPresented, m_searchPresented, bool, searchPresentedChanged)
PENNAFOR_NAV_SETTER(setSupportPresented, m_supportPresented, bool, supportPresentedChanged)
PENNAFOR_NAV_SETTER(setConverterSeed, m_converterSeed, std::optional<ConverterSeed>, converterSeedChanged)
PENNAFOR_NAV_SETTER(setExportSheet, m_exportSheet, std::optional<ExportSheet>, exportSheetChanged)
PENNAFOR_NAV_SETTER(setInfoSheet, m_infoSheet, std::optional<InfoTarget>, infoSheetChanged)
PENNAFOR_NAV_SETTER(setSpotlightSection, m_spotlightSection, std::optional<AppSection>, spotlightSectionChanged)
PENNAFOR_NAV_SETTER(setPendingFeedFilter, m_pendingFeedFilter, std::optional<FeedFilter>, pendingFeedFilterChanged)
PENNAFOR_NAV_SETTER(
    setPendingReceiptBatch, m_pendingReceiptBatch, std::optional<ReceiptBatchFocus>, pendingReceiptBatchChanged)
PENNAFOR_NAV_SETTER(setInsightPath, m_insightPath, QList<InsightPage>, insightPathChanged)
PENNAFOR_NAV_SETTER(setPendingBudgetFocus, m_pendingBudgetFocus, std::optional<QString>, pendingBudgetFocusChanged)
PENNAFOR_NAV_SETTER(
    setPendingInventoryFocus, m_pendingInventoryFocus, std::optional<InventoryFocus>, pendingInventoryFocusChanged)
PENNAFOR_NAV_SETTER(setPendingFeedDate, m_pendingFeedDate, std::optional<QString>, pendingFeedDateChanged)

#undef PENNAFOR_NAV_SETTER

QString Navigator::ExportSheet::identity() const
{
    // There is no default case, so a compiler can warn when a new kind is left out; a value
    // outside the enumeration falls through to the empty string.
    switch (kind) {
    case Kind::Tag:
        return QStringLiteral("tag-") + id;
    case Kind::Day:
        return QStringLiteral("day-") + day;
    case Kind::Events:
        return QStringLiteral("events");
    case Kind::Insights:
        return QStringLiteral("insights");
    case Kind::Data:
        return QStringLiteral("data");
    }
    return {};
}

Navigator::Navigator(QObject* parent)
    : QObject(parent)
    , m_today([] { return QDate::currentDate(); })
{ }

Navigator& Navigator::shared()
{
    // Parented to qApp, which deletes it: the first call must come after the application object
    // exists, and no call may follow its destruction.
    static Navigator* instance = new Navigator(qApp);
    return *instance;
}

// A hook has no equality: every write notifies.
void Navigator::setOpenConverterWindow(Hook hook)
{
    m_openConverterWindow = std::move(hook);
    Q_EMIT openConverterWindowChanged();
}

void Navigator::setFocusWindowSearch(Hook hook)
{
    m_focusWindowSearch = std::move(hook);
    Q_EMIT focusWindowSearchChanged();
}

void Navigator::setOpenGroupWindow(Hook hook)
{
    m_openGroupWindow = std::move(hook);
    Q_EMIT openGroupWindowChanged();
}

void Navigator::setOpenMainWindow(Hook hook)
{
    m_openMainWindow = std::move(hook);
    Q_EMIT openMainWindowChanged();
}

void Navigator::showFeed()
{
    // The pages close with the move to Events: the screen that comes finds
    // the path empty already, and the keyboard moves once.
    const bool pagesOpen = !m_insightPath.isEmpty();
    // Cleared directly, not through `setInsightPath`, because that would signal before the section
    // has moved.
    m_insightPath.clear();
    setSection(AppSection::Events);
    // Uses the state from before the clearing, so a path that was already empty sends no signal.
    if (pagesOpen)
        Q_EMIT insightPathChanged();
    setSearchPresented(false);
}

void Navigator::openBudget(const QString& budgetID)
{
    // Stored before the section changes, so a slot run directly by `sectionChanged` can already
    // read the focus.
    setPendingBudgetFocus(budgetID);
    setSection(AppSection::Limits);
    setSearchPresented(false);
}

void Navigator::openInventory(std::optional<QString> tagID, std::optional<QString> accountID)
{
    // With both ids absent this is still a present focus, not an empty one; only `reset` or a
    // caller writing nullopt removes it.
    setPendingInventoryFocus(InventoryFocus { std::move(tagID), std::move(accountID) });
    setSection(AppSection::Inventory);
    setSearchPresented(false);
}

void Navigator::openTagInsights(const QString& tagID)
{
    // Appending always notifies: the same page may stand in the path twice.
    m_insightPath.append(InsightPage { InsightPage::Kind::Tag, tagID });
    Q_EMIT insightPathChanged();
    setSearchPresented(false);
}

void Navigator::openAccountInsights(const QString& accountID)
{
    m_insightPath.append(InsightPage { InsightPage::Kind::Account, accountID });
    Q_EMIT insightPathChanged();
    setSearchPresented(false);
}

void Navigator::openEvent(const QString& eventID, const QString& forDate)
{
    setPendingFocus(EventFocus { eventID, forDate });
    showFeed();
}

void Navigator::openReceiptBatch(const QString& scanID, const QString& groupID)
{
    setPendingReceiptBatch(ReceiptBatchFocus { scanID, groupID });
    // An open information sheet is dismissed before the feed comes forward.
    setInfoSheet(std::nullopt);
    showFeed();
}

void Navigator::open(const std::optional<NotificationDestination>& destination, const std::optional<QString>& forDate)
{
    if (!destination)
        return;
    using Kind = NotificationDestination::Kind;
    switch (destination->kind) {
    case Kind::Event:
        // The event's own day wins; the payload's day is not used here.
        openEvent(destination->id.value_or(QString()),
            destination->forDate.value_or(m_today().toString(QStringLiteral("yyyy-MM-dd"))));
        break;
    case Kind::InventoryTag:
        openInventory(destination->id, std::nullopt);
        break;
    case Kind::InventoryAccount:
        openInventory(std::nullopt, destination->id);
        break;
    case Kind::Budget:
        // Without an id only the section changes: an earlier pending budget focus and the search
        // presentation stay as they were.
        if (destination->id)
            openBudget(*destination->id);
        else
            setSection(AppSection::Limits);
        break;
    case Kind::EventsFeed:
        // A date goes through `showFeed`, which also closes insight pages and search. Without one,
        // both are left alone and only the section moves.
        if (forDate) {
            setPendingFeedDate(*forDate);
            showFeed();
        } else {
            setSection(AppSection::Events);
        }
        break;
    case Kind::Groups:
        // Calling an empty std::function throws, so an uninstalled hook makes this destination do
        // nothing.
        if (m_openGroupWindow)
            m_openGroupWindow();
        break;
    case Kind::Notifications:
        setSection(AppSection::Notifications);
        break;
    }
}

void Navigator::showMainWindow()
{
    // Hidden windows are in this list too, hence the `show` before raising and activating. The
    // match is by prefix, so any top-level widget whose object name starts with "main" qualifies.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName().startsWith(QLatin1String("main")) && window->isWindow()) {
            window->show();
            window->raise();
            window->activateWindow();
            return;
        }
    }
    if (m_openMainWindow)
        m_openMainWindow();
}

void Navigator::reset()
{
    // Each setter notifies on its own, so a slot may run while later fields still hold their old
    // values. The date source in `m_today` is kept, like the hooks.
    setSection(AppSection::Overview);
    setPendingFocus(std::nullopt);
    setSearchPresented(false);
    setSupportPresented(false);
    setConverterSeed(std::nullopt);
    setExportSheet(std::nullopt);
    setInfoSheet(std::nullopt);
    setSpotlightSection(std::nullopt);
    setPendingFeedFilter(std::nullopt);
    setPendingReceiptBatch(std::nullopt);
    setInsightPath({});
    setPendingBudgetFocus(std::nullopt);
    setPendingInventoryFocus(std::nullopt);
    setPendingFeedDate(std::nullopt);
}

} // namespace pennafor
