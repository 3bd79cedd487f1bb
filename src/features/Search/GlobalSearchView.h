#pragma once

#include "core/FuzzySearch.h"
#include "core/info/InfoTarget.h"
#include "core/models/LimitDTO.h"
#include "core/models/TagDTO.h"
#include "core/models/TransactionAccountDTO.h"
#include "support/ShellEnvironment.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QPointer>

#include <functional>

class QLabel;
class QLineEdit;
class QMenu;
class QMessageBox;
class QStackedWidget;

namespace pennafor {

class APIClient;
class BusySpinner;
struct DomainBroadcast;
class Placard;
class SearchColumns;
class SearchModel;
class Session;
class SearchSource;

/// The full search sheet: its own search model for the active group's events,
/// the group's budgets and the session's tags and accounts matched as typed,
/// side by side in four columns. Return opens the first result, Escape
/// closes; each result opens, and events, tags and accounts have menus to
/// edit, delete, export or inspect them.
class GlobalSearchView : public QDialog {
    Q_OBJECT
public:
    enum class Content { Hint, Results, Placeholder };

    GlobalSearchView(const ShellEnvironment& env, QSize windowSize, QWidget* parent = nullptr,
        std::shared_ptr<SearchSource> source = {});
    ~GlobalSearchView() override;

    /// max(width − 48, 800) by max(height − 64, 480).
    static QSize frameSize(QSize windowSize);
    /// The item information of an event, with the session's names and currency.

    SearchModel& search() const { return *m_search; }
    QLineEdit* field() const { return m_field; }
    Content content() const;
    SearchColumns* columns() const { return m_columns; }
    QLabel* placeholderText() const;
    bool showsProgress() const;
    const QList<LimitDTO>& limits() const { return m_limits; }

    QList<LimitDTO> matchingBudgets() const;
    QList<TagDTO> matchingTags() const;
    QList<TransactionAccountDTO> matchingAccounts() const;

    /// Return in the field: the first event, else account, else tag, else budget.
    void openFirstResult();

    /// The context menus, as a right click on the row opens them.
    QMenu* eventMenu(const EventDTO& event, QWidget* parent);
    QMenu* tagMenu(const TagDTO& tag, QWidget* parent);
    QMenu* accountMenu(const TransactionAccountDTO& account, QWidget* parent);

    /// The sheet or dialog open over the search, if any.
    QWidget* openSheet() const { return m_sheet; }

    void confirmDelete(const EventDTO& event);
    void showError(const QString& message);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build(QSize windowSize);
    void queryEdited(const QString& text);
    void resultsChanged();
    void syncContent();
    void syncLists();
    void groupChanged();
    void loadBudgets();
    /// The group's budgets asked for again after a change to them.
    void reloadBudgets();
    QCoro::Task<> fetchBudgets(quint64 generation, QString groupID);
    void domainChanged(const DomainBroadcast& broadcast);
    void rebuildNameIndexes();

    QWidget* eventRow(const EventDTO& event, QWidget* parent);
    QWidget* budgetRow(const LimitDTO& budget, QWidget* parent);
    QWidget* tagRow(const TagDTO& tag, QWidget* parent);
    QWidget* accountRow(const TransactionAccountDTO& account, QWidget* parent);
    QWidget* resultRow(const QString& icon, const QString& title, const QString& detail, QWidget* parent);

    void showEventInFeed(const EventDTO& event);
    /// Runs `go`, an action that leads elsewhere (the navigator's), and
    /// closes: the keyboard goes once to where it leads, not first back to
    /// the control it had in the window below before the sheet.
    void leadTo(const std::function<void()>& go);
    bool mayChange(const EventDTO& event) const;
    APIClient& api() const;
    void editEvent(const EventDTO& event);
    void present(QDialog* sheet);
    QCoro::Task<> deleteEvent(EventDTO event);
    QCoro::Task<> toggleArchived(TransactionAccountDTO account);

    ShellEnvironment m_env;
    SearchModel* m_search;
    QString m_query;
    QList<LimitDTO> m_limits;
    quint64 m_budgetGeneration = 0;
    QString m_lastResultsQuery;
    bool m_appeared = false;

    FuzzySearch::Index<LimitDTO> m_budgetIndex;
    FuzzySearch::Index<TagDTO> m_tagIndex;
    FuzzySearch::Index<TransactionAccountDTO> m_accountIndex;

    QLineEdit* m_field = nullptr;
    BusySpinner* m_progress = nullptr;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_hint = nullptr;
    QWidget* m_results = nullptr;
    Placard* m_placeholder = nullptr;
    SearchColumns* m_columns = nullptr;
    QPointer<QWidget> m_sheet;
};

} // namespace pennafor
