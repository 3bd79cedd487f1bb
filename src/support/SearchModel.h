#pragma once

#include "core/FuzzySearch.h"
#include "core/models/EventDTO.h"
#include "core/models/LimitDTO.h"
#include "core/models/TagDTO.h"
#include "core/models/TransactionAccountDTO.h"
#include "support/Delay.h"
#include "support/ShellSession.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace pennafor {

class SearchSource;

/// The global search's state: the text typed, the active group's events that
/// the service finds for it (30 a page, after a pause in typing), and the
/// session's accounts and tags and the model's budgets whose names match.
/// The window search field and its suggestions share one; the full search
/// sheet has its own. GUI thread only.
class SearchModel : public QObject {
    Q_OBJECT
public:
    /// What one search published: the trimmed text it answers (empty when
    /// there are none) and the four lists.
    struct Results {
        QString query;
        QList<EventDTO> events;
        QList<TransactionAccountDTO> accounts;
        QList<TagDTO> tags;
        QList<LimitDTO> budgets;
        bool operator==(const Results&) const = default;
    };

    static constexpr int kPageSize = 30;
    static constexpr std::chrono::milliseconds kPause { 250 };

    explicit SearchModel(QObject* parent = nullptr);
    ~SearchModel() override;

    /// Where requests go; the app's API client until set.
    void setSource(std::shared_ptr<SearchSource> source);
    /// The pause before a search; a single-shot timer until set.
    void setDelay(Delay delay) { m_delay = std::move(delay); }

    QString text() const { return m_text; }
    /// Stores the text; notifies (and searches) only when it differs.
    void setText(const QString& text);

    ShellSession* session() const { return m_session; }
    /// Where the account and tag matches come from; not owned.
    void setSession(ShellSession* session);

    std::optional<QString> groupID() const { return m_groupID; }
    /// An unchanged group does nothing; a new one becomes the model's group,
    /// ends whatever runs for the old one and clears what was found, and with
    /// `warmsBudgets` loads the new group's budgets.
    void configure(const std::optional<QString>& groupID, bool warmsBudgets);
    /// Searches the current text again, reloading as many pages as are shown.
    void refresh();
    /// Fetches the next page of events when more may exist and nothing runs.
    void loadMoreEvents();
    /// Swaps an edited event into the results in place.
    void replaceEvent(const EventDTO& event);

    const Results& results() const { return m_results; }
    const QList<LimitDTO>& limits() const { return m_limits; }
    /// The user's base currency when `limits` were fetched: the currency of
    /// their figures, whatever the base currency is now.
    const std::optional<QString>& limitsBaseCurrency() const { return m_limitsBase; }
    bool isSearching() const { return m_isSearching; }
    bool hasMoreEvents() const { return m_hasMoreEvents; }
    bool isLoadingMoreEvents() const { return m_isLoadingMoreEvents; }
    bool moreEventsFailed() const { return m_moreEventsFailed; }

    /// The events of `page` whose ids are neither in `without` nor earlier in
    /// the page, in the page's order: what a further page adds to a list.
    static QList<EventDTO> rows(const QList<EventDTO>& page, const QList<EventDTO>& without);
    /// The text with spaces and tabs removed at both ends.
    static QString trimmed(const QString& text);
    /// Whether a trimmed text is long enough to search: two characters as
    /// the user sees them.
    static bool isSearchable(const QString& trimmedText);
    /// The search request's path for one page; the group and the text are
    /// encoded, page 0 carries no page index.
    static QString searchPath(const QString& groupID, const QString& query, int pageIndex);

Q_SIGNALS:
    void textChanged();
    void sessionChanged();
    /// A new group was configured.
    void configured(const std::optional<QString>& groupID, bool warmsBudgets);
    void resultsChanged();
    void limitsChanged();
    void isSearchingChanged();
    void hasMoreEventsChanged();
    void isLoadingMoreEventsChanged();
    void moreEventsFailedChanged();

private:
    void schedule();
    void resetEventPaging();
    void cancelSearch();
    void cancelMoreEvents();
    void search(const QString& query, const QString& group, int pages, bool keepsRowsOnFailure);
    QCoro::Task<> runSearch(quint64 generation, QString query, QString group, int pages, bool keepsRowsOnFailure);
    QCoro::Task<> runMoreEvents(quint64 generation, QString query, QString group, int pageIndex);
    QCoro::Task<> runBudgets(quint64 generation, QString group);
    void publish(const QString& query, const QString& group, QList<EventDTO> rows, bool hasMore, int pages);
    std::shared_ptr<SearchSource> source();

    void setResults(Results results);
    void setLimits(QList<LimitDTO> limits, std::optional<QString> base = std::nullopt);
    void setIsSearching(bool value);
    void setHasMoreEvents(bool value);
    void setIsLoadingMoreEvents(bool value);
    void setMoreEventsFailed(bool value);

    QString m_text;
    Results m_results;
    QList<LimitDTO> m_limits;
    std::optional<QString> m_limitsBase;
    bool m_isSearching = false;
    bool m_hasMoreEvents = false;
    bool m_isLoadingMoreEvents = false;
    bool m_moreEventsFailed = false;
    QPointer<ShellSession> m_session;
    std::optional<QString> m_groupID;
    std::optional<QString> m_eventsGroupID;
    int m_eventPages = 0;

    // Work is superseded by moving its generation on; a reply of an older one writes nothing.
    quint64 m_searchGeneration = 0;
    quint64 m_moreGeneration = 0;
    quint64 m_budgetGeneration = 0;

    // Names prepared once per list, rebuilt when that list changes.
    FuzzySearch::Index<TransactionAccountDTO> m_accountIndex;
    FuzzySearch::Index<TagDTO> m_tagIndex;
    FuzzySearch::Index<LimitDTO> m_budgetIndex;
    bool m_accountsStale = true;
    bool m_tagsStale = true;

    std::shared_ptr<SearchSource> m_source;
    Delay m_delay;
};

} // namespace pennafor
