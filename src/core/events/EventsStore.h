#pragma once

#include "core/MergedLoad.h"
#include "core/events/DaySections.h"
#include "core/events/EventsPageSource.h"
#include "core/models/EventDTO.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace pennafor {

/// The Events screen's window onto the active group's events: consecutive
/// server pages (newest first on load), filtered on the server by account and
/// member and here by tag, grouped into day sections, kept in step with live
/// changes. A window anchored on a day or an event, or fetched again by a
/// resync, also holds the rest of the days its pages cut at either edge, and a
/// load the rest of the day its newest page cuts at its older edge, so no day
/// shows a part as its whole (a day's header and a receipt's total read the
/// whole day's figures). Those extra events come from the neighbouring pages
/// without moving the window's bounds: `hasOlder`, `hasNewer` and the next
/// page paging asks for stay those of the pages themselves, and paging skips
/// the events already held. GUI thread only.
///
/// Events are held once, in arrival order, and addressed by slot number;
/// sections and rows refer to slots. A change regroups only the days it
/// touches and reports the table rows it inserted, removed or changed, so a
/// table model can follow without resetting. Every request carries the window
/// generation; the reply of work that a later load or anchoring replaced is
/// dropped, and so is its failure.
///
/// The newest page on the service follows every count the store learns or
/// adjusts, so paging newer always reaches the newest event. A window that
/// held the newest page keeps holding it as single events arrive. A resync
/// (a burst's notices end in one) takes in at most `kResyncNewerPages` pages
/// that arrived above it, with the rest of the day the last of them cuts; a
/// burst over that many pages leaves the window below the newest page, with
/// `hasNewer` set, and paging newer reaches the rest.
class EventsStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isLoadingMore READ isLoadingMore NOTIFY isLoadingMoreChanged)
    Q_PROPERTY(bool hasOlder READ hasOlder NOTIFY hasOlderChanged)
    Q_PROPERTY(bool hasNewer READ hasNewer NOTIFY hasNewerChanged)
    Q_PROPERTY(qint64 totalCount READ totalCount NOTIFY totalCountChanged)
    Q_PROPERTY(std::optional<QString> error READ error WRITE setError NOTIFY errorChanged)
    Q_PROPERTY(std::optional<QString> focusEventID READ focusEventID WRITE setFocusEventID NOTIFY focusEventIDChanged)
    Q_PROPERTY(std::optional<QString> focusDate READ focusDate WRITE setFocusDate NOTIFY focusDateChanged)
    Q_PROPERTY(bool showEmptyDays READ showEmptyDays WRITE setShowEmptyDays NOTIFY showEmptyDaysChanged)
    Q_PROPERTY(QSet<QString> accountFilter READ accountFilter WRITE setAccountFilter NOTIFY accountFilterChanged)
    Q_PROPERTY(QSet<QString> userFilter READ userFilter WRITE setUserFilter NOTIFY userFilterChanged)
    Q_PROPERTY(QSet<QString> tagFilter READ tagFilter WRITE setTagFilter NOTIFY tagFilterChanged)
public:
    static constexpr int kPageSize = 50;
    /// At most this many newer pages join a window that held the newest page
    /// when a resync finds them; "Load newer" offers the rest.
    static constexpr int kResyncNewerPages = 3;

    /// One row of a day after its header: an event, or a receipt run's total
    /// (then `slot` is the run's last event).
    struct FeedRow {
        enum class Kind : quint8 { Event, ReceiptTotal };
        Kind kind = Kind::Event;
        int slot = -1;
        bool operator==(const FeedRow&) const = default;
    };
    struct DaySection {
        QString day;
        std::vector<int> events; ///< slots in feed order, after the tag filter
        std::vector<FeedRow> rows;
    };
    /// A flat table row: a day header, an event or a receipt total.
    struct TableRow {
        enum class Kind : quint8 { Header, Event, ReceiptTotal };
        Kind kind = Kind::Header;
        int section = -1;
        int slot = -1; ///< none for a header
    };

    /// `source` answers the requests; `pageSize` is 50 for the feed (tests
    /// and benchmarks take others).
    explicit EventsStore(std::unique_ptr<EventsPageSource> source, QObject* parent = nullptr, int pageSize = kPageSize);
    ~EventsStore() override;

    // ---- Observed state
    bool isLoading() const { return m_isLoading; }
    bool isLoadingMore() const { return m_isLoadingMore; }
    bool hasOlder() const { return m_hasOlder; }
    bool hasNewer() const { return m_hasNewer; }
    qint64 totalCount() const { return m_totalCount; }
    const std::optional<QString>& error() const { return m_error; }
    void setError(const std::optional<QString>& error);
    const std::optional<QString>& focusEventID() const { return m_focusEventID; }
    void setFocusEventID(const std::optional<QString>& id);
    const std::optional<QString>& focusDate() const { return m_focusDate; }
    void setFocusDate(const std::optional<QString>& day);
    bool showEmptyDays() const { return m_showEmptyDays; }
    void setShowEmptyDays(bool show);
    const QSet<QString>& accountFilter() const { return m_accountFilter; }
    void setAccountFilter(const QSet<QString>& ids);
    const QSet<QString>& userFilter() const { return m_userFilter; }
    void setUserFilter(const QSet<QString>& ids);
    const QSet<QString>& tagFilter() const { return m_tagFilter; }
    void setTagFilter(const QSet<QString>& ids);
    bool hasFilters() const { return !m_accountFilter.isEmpty() || !m_userFilter.isEmpty() || !m_tagFilter.isEmpty(); }
    /// An empty tag-filtered feed is still walking older pages for a match.
    bool isSearchingOlder() const;
    const std::optional<QString>& groupID() const { return m_groupID; }

    // ---- Loading and paging
    /// The count and the newest page as the window, with the rest of the day
    /// the page cuts at its older edge.
    QCoro::Task<> load(QString groupID);
    /// The next older page; more while the pages add nothing visible.
    QCoro::Task<> loadOlder();
    QCoro::Task<> loadNewer();
    /// Anchors on the page holding `day`; sets `focusDate`. A text that is
    /// not a wire day is dropped unsent.
    QCoro::Task<> jump(QString day);
    /// Anchors on the page holding the event (else its day); sets `focusEventID`.
    QCoro::Task<> focus(QString eventID, QString day);
    /// Empties the three filters and reloads once.
    void clearFilters();
    /// The screen showing the window went away: the loads running drop their
    /// answers and none starts again.
    void stop();

    // ---- Live changes
    void upsert(const EventDTO& event);
    void remove(const QSet<QString>& ids);
    /// Fetches every page of the window and the count again. Asked again
    /// while one runs, one more follows it for all who asked meanwhile.
    QCoro::Task<> resyncWindow();
    /// DELETE "/transactions/<id>" through the store's source; throws its failure.
    QCoro::Task<> deleteEvent(QString id);
    /// PUT "/transactions" with the event sent back; throws its failure.
    QCoro::Task<> replaceEvent(Json request);
    /// POST "/groups/<group>/transactions/bulkActions" moving events; throws its failure.
    QCoro::Task<> moveEvents(QString groupID, QStringList ids, QString accountID);
    /// GET "/receipt-scans/<scan>/events"; throws its failure.
    QCoro::Task<ReceiptScanBatchDTO> receiptBatch(QString scanID);
    /// DELETE "/receipt-scans/<scan>/events"; throws its failure. The feed is
    /// not changed here: the caller removes the ids the answer lists.
    QCoro::Task<ReceiptScanBatchDeleteResultDTO> deleteReceiptBatch(QString scanID);

    // ---- Look-ups
    const EventDTO* event(const QString& id) const;
    std::optional<EventDTO> transferCounterpart(const EventDTO& event) const;
    /// Events shown after the tag filter.
    int visibleCount() const { return m_visibleCount; }
    std::optional<int> tableRowIndex(const QString& rowID) const;
    std::optional<int> tableRowIndexOfDay(const QString& day) const;
    std::optional<ReceiptRun> receiptRun(const QString& eventID) const;
    /// A table row's place in its receipt run (a total row is the footer); none
    /// outside a run. Reads only the row's neighbours, so painting stays cheap
    /// in a run of hundreds.
    std::optional<ReceiptEdge> receiptEdgeAt(int row) const;
    /// Every loaded event (also those the tag filter hides), in arrival order.
    QList<EventDTO> loadedEvents() const;
    /// Rises whenever a loaded event changes or leaves; events arriving leave it as it is.
    quint64 eventsRevision() const { return m_eventsRevision; }

    // ---- Sections and table rows
    const std::vector<DaySection>& sections() const { return m_sections; }
    bool isEmpty() const { return m_sections.empty(); }
    const EventDTO& eventAt(int slot) const;
    int rowCount() const { return m_rowCount; }
    TableRow tableRow(int row) const;
    /// The event id, the total row id, or the header's day.
    QString rowID(int row) const;
    /// The first table row of a section (its header).
    int sectionStart(int section) const;

    /// Tests: the empty days reach up to this day instead of today.
    void setToday(std::function<QDate()> today) { m_today = std::move(today); }

Q_SIGNALS:
    void isLoadingChanged();
    void isLoadingMoreChanged();
    void hasOlderChanged();
    void hasNewerChanged();
    void totalCountChanged();
    void errorChanged();
    void focusEventIDChanged();
    void focusDateChanged();
    void showEmptyDaysChanged();
    void accountFilterChanged();
    void userFilterChanged();
    void tagFilterChanged();
    /// Something in the sections changed (after the row signals below).
    void sectionsChanged();

    // Table rows, in the order a model must report them: each "about to" comes
    // before the sections change, its partner right after.
    void windowAboutToChange();
    void windowChanged();
    void rowsAboutToBeInserted(int first, int last);
    void rowsInserted();
    void rowsAboutToBeRemoved(int first, int last);
    void rowsRemoved();
    void rowsChanged(int first, int last);
    void aboutToReset();
    void resetDone();

private:
    struct SlotPos {
        int chunk = -1; ///< -1: the event left
        int offset = 0;
    };
    using Bucket = std::vector<int>;
    struct ResyncEdit {
        std::optional<EventDTO> upserted;
        QSet<QString> removed;
    };

    QCoro::Task<> fetchWindowAgain();
    /// The service's count alone, for events the window cannot tell about.
    QCoro::Task<> fetchCountAgain();

    // Requests
    QString countPath(const QString& group) const;
    QString pagePath(const QString& group, qint64 index) const;
    QString dayPath(const QString& group, const QString& day) const;
    QString eventPath(const QString& group, const QString& eventID) const;
    QStringList sortedAccounts() const;
    QStringList sortedUsers() const;
    qint64 lastPageFrom(qint64 count) const;
    /// Count, then the clamped page: the new window (replaces it); false when replaced meanwhile.
    QCoro::Task<bool> anchor(qint64 page, QString group, quint64 window);
    /// `items` (pages `low` to `high`) with the rest of their newest day from the
    /// newer pages (`newer`, up to page `last`) and of their oldest day from the
    /// older ones (`older`).
    QCoro::Task<QList<EventDTO>> withEdgeDays(
        QList<EventDTO> items, QString group, qint64 low, qint64 high, bool newer, bool older, qint64 last);
    /// The events of `day` from page `page` on, a page at a time in `step`'s
    /// direction, not beyond page 0 or page `last`.
    QCoro::Task<QList<EventDTO>> restOfDay(QString group, qint64 page, qint64 step, QString day, qint64 last);
    /// The service's count; the events counted here since are forgotten.
    void setServerCount(qint64 count);
    /// A count adjusted by a live change.
    void setLiveCount(qint64 count);
    /// The newest page from `totalCount`; a window that held the newest page
    /// (`heldNewest`) takes in the pages it grew by.
    void followLastPage(bool heldNewest);
    void changeServerFilter(QSet<QString>& filter, const QSet<QString>& ids, void (EventsStore::*changed)());
    void reloadForFilterChange();
    void scheduleOlderSearch();
    void setLoading(bool loading, quint64 window);
    void applyUpsert(const EventDTO& event, bool counting);
    void applyRemove(const QSet<QString>& ids, bool counting);
    void journal(ResyncEdit edit);

    // Storage
    /// Adds the events whose ids are not held yet, as one chunk; their slots.
    std::vector<int> addEvents(QList<EventDTO> events);
    void dropSlot(int slot);
    bool isLive(int slot) const { return m_slots[slot].chunk >= 0; }
    EventDTO& mutableEvent(int slot);
    void compactIfSparse();
    std::optional<int> slotOf(const QString& id) const;
    bool passesServerFilters(const EventDTO& e) const;
    bool passesTagFilter(int slot) const;
    void bucketInsert(int slot);
    void bucketErase(int slot);

    // Sections
    /// Makes `events` the whole window, reporting the row differences (or a
    /// reset when `reset`).
    void replaceWindow(QList<EventDTO> events, bool reset);
    /// Appends events (skipping ids already held) and regroups their days;
    /// the slots added.
    std::vector<int> appendEvents(QList<EventDTO> events);
    std::vector<DaySection> desiredSections() const;
    void reconcile(std::vector<DaySection> desired, bool compareContents);
    void refreshDays(const QSet<QString>& days);
    void refreshDay(const QString& day);
    void rebuildAll(bool reset);
    /// Whether any of these sections is a day shown now.
    bool sharesADay(const std::vector<DaySection>& other) const;
    std::vector<int> visibleEvents(const QString& day) const;
    std::vector<FeedRow> rowsFor(const std::vector<int>& events) const;
    bool emptyDaysActive() const;
    QString fillUpperDay() const;
    void syncFillers();
    int findSection(const QString& day) const;
    int insertionPoint(const QString& day) const;
    void insertSection(int index, DaySection section);
    void eraseSection(int index);
    void eraseSections(int index, int count);
    /// Replaces a section's events and rows, reporting the rows that differ;
    /// `signalAlways` reports the whole section as changed even when equal.
    void updateSection(int index, std::vector<int> events, std::vector<FeedRow> rows, bool signalAlways);
    bool sameRow(const FeedRow& a, const FeedRow& b) const;
    QString rowKey(const FeedRow& row) const;
    void invalidateRowStarts(int fromSection) const;
    void beginChange();
    void endChange();
    void afterRowsChanged();

    template <class T>
    void set(T& field, const T& value, void (EventsStore::*changed)())
    {
        if (field == value)
            return;
        field = value;
        Q_EMIT(this->*changed)();
    }
    void setHasNewer(bool value);

    std::unique_ptr<EventsPageSource> m_source;
    int m_pageSize;
    std::function<QDate()> m_today;

    bool m_isLoading = false;
    bool m_isLoadingMore = false;
    bool m_hasOlder = false;
    bool m_hasNewer = false;
    qint64 m_totalCount = 0;
    std::optional<QString> m_error;
    std::optional<QString> m_focusEventID;
    std::optional<QString> m_focusDate;
    bool m_showEmptyDays = false;
    QSet<QString> m_accountFilter;
    QSet<QString> m_userFilter;
    QSet<QString> m_tagFilter;

    std::optional<QString> m_groupID;
    qint64 m_lowestLoadedPage = 0;
    qint64 m_highestLoadedPage = 0;
    qint64 m_lastPageIndex = 0;
    bool m_suppressReload = false;
    quint64 m_window = 0; ///< raised by every load and anchoring
    quint64 m_filterGeneration = 0; ///< raised by every filter change
    quint64 m_loadingOwner = 0; ///< the window whose load set `isLoading`
    bool m_olderSearchScheduled = false;
    /// New events that a notice counted while their page is outside the window.
    QSet<QString> m_countedOutside;
    /// A resync's count may already hold events whose notices are still on
    /// their way (the dispatcher sends a resync instead of a burst's notices),
    /// so a new event outside the window is counted by asking the service.
    bool m_countMayLead = false;
    quint64 m_pagings = 0; ///< raised by every page that paging adds
    bool m_resetPending = true; ///< the next window replacement resets the rows
    /// One journal per running resync: the live edits made while it runs.
    std::vector<std::shared_ptr<std::vector<ResyncEdit>>> m_journals;
    MergedLoad m_resyncs { [this] { return fetchWindowAgain(); } };
    MergedLoad m_recounts { [this] { return fetchCountAgain(); } };

    // Events in arrival order: chunks as they came (pages, single upserts),
    // addressed through slots.
    std::vector<QList<EventDTO>> m_chunks;
    std::vector<int> m_chunkLive;
    std::vector<SlotPos> m_slots;
    int m_liveSlots = 0;
    quint64 m_eventsRevision = 0;
    QHash<QString, int> m_index;
    std::map<QString, Bucket> m_days; ///< every loaded event by day, feed order

    std::vector<DaySection> m_sections; ///< newest day first
    int m_rowCount = 0;
    int m_visibleCount = 0;
    mutable std::vector<int> m_rowStart;
    mutable int m_rowStartValid = 0; ///< sections before this have a valid start
    int m_changeDepth = 0;
    bool m_rowsTouched = false;
};

} // namespace pennafor
