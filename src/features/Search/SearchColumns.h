#pragma once

#include "core/models/EventDTO.h"
#include "core/models/LimitDTO.h"
#include "core/models/TagDTO.h"
#include "core/models/TransactionAccountDTO.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace pennafor {

class LazyRows;
class LoadMoreFailed;
class SearchModel;

/// Search results side by side in four scrolling columns: events (twice as
/// wide, from the model, paged as the user reaches the last one), budgets,
/// tags and accounts (lists the host passes). The host builds each row, and
/// only the rows near a column's view are built. The columns report the
/// tallest content, rows not built included, so a floating panel can size itself.
class SearchColumns : public QWidget {
    Q_OBJECT
public:
    enum class Column { Events, Budgets, Tags, Accounts };
    static constexpr int kGap = 10;
    static constexpr int kRowSpacing = 3;

    struct RowBuilders {
        std::function<QWidget*(const EventDTO&, QWidget* parent)> event;
        std::function<QWidget*(const LimitDTO&, QWidget* parent)> budget;
        std::function<QWidget*(const TagDTO&, QWidget* parent)> tag;
        std::function<QWidget*(const TransactionAccountDTO&, QWidget* parent)> account;
    };

    SearchColumns(
        SearchModel* search, RowBuilders rows, std::function<void(int height)> reportHeight, QWidget* parent = nullptr);

    /// The rows of the three plain columns, in the order given.
    void setLists(QList<LimitDTO> budgets, QList<TagDTO> tags, QList<TransactionAccountDTO> accounts);

    /// w = max(width − 30, 0) / 5: events take 2w, the others w each.
    static int unitWidth(int width);

    QScrollArea* scrollArea(Column column) const { return m_columns[index(column)].scroll; }
    QString title(Column column) const;
    /// Every row of a column, in order, building those not built yet (for walks over all of them).
    QList<QWidget*> rows(Column column) const;
    /// The rows of a column built so far: those that have come near its view.
    QList<QWidget*> builtRows(Column column) const;
    bool showsNoMatches(Column column) const;
    /// The busy row under the events while a further page loads.
    bool showsLoadingRow() const;
    LoadMoreFailed* failureRow() const { return m_failure; }
    /// The tallest content height last measured.
    int tallestHeight() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct ColumnParts {
        QScrollArea* scroll = nullptr;
        QWidget* content = nullptr;
        QVBoxLayout* layout = nullptr;
        QLabel* title = nullptr;
        QLabel* empty = nullptr;
        LazyRows* rows = nullptr;
    };
    static int index(Column column) { return int(column); }

    void place();
    void searchChanged();
    void rebuildAll();
    void rebuildEvents();
    void rebuildPlain(Column column);
    void syncTitles();
    void syncFooter();
    void measure(Column column);
    void measureAll();
    void checkLastEvent();

    QPointer<SearchModel> m_search;
    RowBuilders m_builders;
    std::function<void(int)> m_reportHeight;
    std::array<ColumnParts, 4> m_columns;
    QWidget* m_loading = nullptr;
    LoadMoreFailed* m_failure = nullptr;

    QList<LimitDTO> m_budgets;
    QList<TagDTO> m_tags;
    QList<TransactionAccountDTO> m_accounts;

    QString m_builtQuery;
    QString m_lastEventID; ///< the last event the column's rows stand for
    bool m_lastEventVisible = false;
    QHash<int, int> m_heights;
};

} // namespace pennafor
