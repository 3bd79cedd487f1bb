#pragma once

#include "core/info/InfoTarget.h"
#include "core/models/TagDTO.h"
#include "core/realtime/DomainBroadcast.h"
#include "features/Events/EventsSheets.h"
#include "features/Events/FilterMenu.h"
#include "support/EventsActions.h"
#include "support/SectionFrame.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QSet>

#include <memory>
#include <optional>

#include <QDialog>
class QLabel;
#include <QMessageBox>
class QPushButton;
class QSplitter;
class QStackedWidget;
class QToolButton;

namespace pennafor {

class Placard;
class TokenLabel;

class EventsFeedModel;
class EventsStore;
class EventsTable;
class FeedSession;
class FilterMenu;
class FilterPillsRow;

/// The Events section: the active group's events by day in a paged, filtered
/// table that follows live changes, with its toolbar, sheets, confirmations
/// and the actions it publishes for the window's menus.
class EventsView : public SectionFrame {
    Q_OBJECT
public:
    enum class Content { Progress, Error, Table, Empty };
    Q_ENUM(Content)

    explicit EventsView(const ShellEnvironment& env, QWidget* parent = nullptr);
    ~EventsView() override;

    EventsStore& store() const { return *m_store; }
    EventsFeedModel& model() const { return *m_model; }
    EventsTable* table() const { return m_table; }
    Content content() const { return m_content; }
    QWidget* contentWidget(Content content) const;

    const QSet<QString>& selection() const { return m_selection; }
    void setSelection(const QSet<QString>& ids);
    bool inspectorShown() const { return m_inspectorShown; }
    QWidget* inspectorColumn() const { return m_inspector; }

    /// The record the window's menus run.
    EventsActions actions();
    /// The open sheet and its identity ("edit-<id>", "scan-<group>", "calendar"...).
    QDialog* sheet() const { return m_sheet; }
    QString sheetID() const { return m_sheetID; }
    /// The open confirmation or alert.
    QMessageBox* messageBox() const { return m_message; }

    /// The context menu of these row ids: ids naming no loaded event (total
    /// rows, events gone) are dropped; no items when none is left. The items
    /// act on the events as they were when it was built.
    QMenu* contextMenu(const QSet<QString>& ids, QWidget* parent = nullptr);
    /// Sends the event back with its hidden flag flipped; updates its row in place.
    QCoro::Task<> toggleHidden(EventDTO event);
    /// Moves the events to the account in one request, then reloads the feed,
    /// keeping the selection and the row the keyboard is on.
    QCoro::Task<> moveEvents(QStringList ids, QString accountID);

    /// Fetches the scanned batch and asks to confirm deleting its events; a
    /// failed fetch shows its error and asks nothing.
    QCoro::Task<> requestBatchDeletion(QString scanID);
    /// Deletes every event of the batch; the rows the service lists as
    /// deleted leave the feed and the selection.
    QCoro::Task<> deleteScannedBatch(QString scanID);

    QString deleteTitle() const;
    QString deleteMessage() const;
    /// Deletes the selected events one after another; stops at a failure. A
    /// selected transfer leg that went with its other leg is not sent again.
    QCoro::Task<> deleteSelected();
    void apply(const ReceiptSaveOutcome& outcome);
    void apply(const DomainBroadcast& broadcast);

    void newEvent();
    void newTransfer();
    void scanReceipt();
    void editEvent(const QString& eventID);
    void confirmDelete();
    void toggleInspector();
    void openCalendar();
    void refresh();

    // Toolbar items, for tests.
    FilterMenu* accountsMenu() const { return m_accountsMenu; }
    FilterMenu* tagsMenu() const { return m_tagsMenu; }
    FilterMenu* peopleMenu() const { return m_peopleMenu; }
    QToolButton* clearFiltersButton() const { return m_clearFilters; }
    QToolButton* returnButton() const { return m_returnToNewest; }
    QToolButton* newEventButton() const { return m_newEvent; }
    QAction* receiptAction() const { return m_receiptAction; }
    QLabel* newerBarLabel() const { return m_newerLabel; }
    QWidget* newerBar() const { return m_newerBar; }
    QWidget* pillsRow() const;
    QLabel* bottomLabel() const { return m_bottomLabel; }
    QWidget* errorBar() const { return m_errorBar; }

protected:
    void endLiveWork() override;

private:
    QCoro::Task<> startUp(quint64 generation);
    void restart();
    void consumePendingFocus();
    /// An event asked for from a sheet over the window (a search result): the
    /// keyboard's way back into the window as the sheet closes waits until
    /// the event's row has it, and goes there once.
    void holdKeyboardForFocus();
    void consumePendingFilter();
    void consumePendingFeedDate();
    void consumePendingReceiptBatch();
    void publish();
    void updateContent();
    void updateTitles();
    void updateToolbar();
    void updateBars();
    void updateEmptyState();
    void onFocusDate();
    void onFocusEvent();
    /// Runs an anchoring of the store (a jump, a focus, a reload); while the
    /// keyboard is in the table, or comes back to it when a sheet closes, the
    /// table announces no row until the anchoring is over, and then the one it
    /// made current. Ends with the anchoring; runs on unawaited.
    QCoro::Task<> anchorTable(QCoro::Task<> anchoring);
    /// The move request and the reload after it.
    QCoro::Task<> moveThenReload(QStringList ids, QString accountID, QString groupID);
    void presentSheet(QDialog* sheet, const QString& id);
    void presentMessage(QMessageBox* box);
    void confirmBatchDeletion(const QString& scanID, qsizetype count);
    /// Tells the other screens of a change made here to the active group's events.
    void announceOwnChange(DomainEventType type);
    void openEditor(const EventEditorTarget& target);
    void openTransferEditor(const TransferEditorTarget& target);
    void openReceiptScan(const ReceiptScanMode& mode);
    void duplicateSelected();
    QString anchoredLabel() const;
    std::optional<QString> activeGroupID() const;
    InfoTarget infoTarget(const EventDTO& event, bool canEditBatch) const;
    QCoro::Task<> runScanReceipt(QString groupID);

    ShellEnvironment m_env;
    QPointer<FeedSession> m_session;
    std::unique_ptr<EventsStore> m_store;
    EventsFeedModel* m_model = nullptr;
    EventsTable* m_table = nullptr;
    Content m_content = Content::Progress;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_progress = nullptr;
    Placard* m_error = nullptr;
    QWidget* m_tablePage = nullptr;
    Placard* m_empty = nullptr;
    QSplitter* m_split = nullptr;
    QWidget* m_inspector = nullptr;
    FilterPillsRow* m_pills = nullptr;
    QWidget* m_newerBar = nullptr;
    QLabel* m_newerLabel = nullptr;
    QWidget* m_errorBar = nullptr;
    TokenLabel* m_errorBarText = nullptr;
    QWidget* m_bottomBar = nullptr;
    QLabel* m_bottomLabel = nullptr;

    FilterMenu* m_accountsMenu = nullptr;
    FilterMenu* m_tagsMenu = nullptr;
    /// The tag menu's options, sorted from this list of the session's tags.
    QList<TagDTO> m_tagOptionsFrom;
    QList<FilterMenu::Option> m_tagOptions;
    FilterMenu* m_peopleMenu = nullptr;
    QToolButton* m_clearFilters = nullptr;
    QToolButton* m_returnToNewest = nullptr;
    QToolButton* m_calendar = nullptr;
    QToolButton* m_newEvent = nullptr;
    QAction* m_receiptAction = nullptr;
    QToolButton* m_inspectorToggle = nullptr;

    QSet<QString> m_selection;
    bool m_inspectorShown = true;
    bool m_firstLoadDone = false;
    /// The next event anchor came from elsewhere in the app: the keyboard goes to its row.
    bool m_keyboardToAnchor = false;
    /// Held while an event asked for from a sheet is found (`holdKeyboardForFocus`).
    std::shared_ptr<void> m_keyboardOnItsWay;
    bool m_focusing = false; ///< an event asked for is being found
    bool m_deleting = false;
    quint64 m_startGeneration = 0;
    quint64 m_flashGeneration = 0;
    quint64 m_anchorWait = 0; ///< the anchoring the table waits for
    QPointer<QDialog> m_sheet;
    QString m_sheetID;
    QPointer<QMessageBox> m_message;
};

} // namespace pennafor
