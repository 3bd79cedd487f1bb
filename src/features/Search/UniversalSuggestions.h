#pragma once

#include "support/ShellEnvironment.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace pennafor {

class SearchColumns;
class SearchModel;
class SuggestionRowButton;
struct EventDTO;
struct LimitDTO;
struct TagDTO;
struct TransactionAccountDTO;

/// What drops down under the window search field: the app-wide search
/// model's results in four columns. Picking a row goes to that item and
/// empties the search text, which closes the panel.
class UniversalSuggestions : public QWidget {
    Q_OBJECT
public:
    UniversalSuggestions(
        const ShellEnvironment& env, std::function<void(int height)> reportHeight, QWidget* parent = nullptr);

    /// Installs the panel as the window search field's suggestions.
    static void install(std::function<ShellEnvironment()> env);

    /// Something to show: the typed text (trimmed) searchable, answered by
    /// the published results, and at least one of them non-empty.
    static bool showsResults(const SearchModel& search);

    /// The columns while results show; none otherwise.
    SearchColumns* columns() const { return m_columns; }

private:
    void sync();
    QWidget* eventRow(const EventDTO& event, QWidget* parent);
    QWidget* budgetRow(const LimitDTO& budget, QWidget* parent);
    QWidget* tagRow(const TagDTO& tag, QWidget* parent);
    QWidget* accountRow(const TransactionAccountDTO& account, QWidget* parent);
    /// A row that shows `label`, is read as `spoken` and does `action` when pressed.
    SuggestionRowButton* row(QWidget* label, const QString& spoken, QWidget* parent, std::function<void()> action);
    void clearText();

    ShellEnvironment m_env;
    QPointer<SearchModel> m_search;
    std::function<void(int)> m_reportHeight;
    SearchColumns* m_columns = nullptr;
    bool m_showed = false;
    bool m_firstSync = true;
};

} // namespace pennafor
