#pragma once

#include "core/models/reports/DashboardDTO.h"
#include "design/kit/RowButton.h"
#include "design/theme/ThemeColor.h"

#include <QDateTime>
#include <QPushButton>
#include <QWidget>

class QVBoxLayout;

#include <functional>

namespace pennafor {

class ChartCard;
class LinearProgress;
class TokenLabel;

/// One budget: name and percentage, its progress, spent of limit and when it resets.
class BudgetRow : public RowButton {
    Q_OBJECT
public:
    BudgetRow(const BudgetSummaryDTO& budget, const QString& currency, const QDateTime& now, QWidget* parent = nullptr);
    const BudgetSummaryDTO& budget() const { return m_budget; }
    QString percentText() const;
    /// "resets in 21 days", empty without one.
    QString resetText() const { return m_reset; }
    ThemeColor percentColor() const;
    LinearProgress* track() const { return m_track; }
    QSize sizeHint() const override;
    /// The amounts whole; the name and the reset text elide.
    QSize minimumSizeHint() const override;

private:
    BudgetSummaryDTO m_budget;
    QString m_reset;
    LinearProgress* m_track = nullptr;
};

/// The group's budgets, each opening on the Budgets screen. A long list
/// builds at first only the rows the card can show and keeps the others'
/// room, so that the card lays out as it will with all of them; `buildMore`
/// builds those.
class BudgetsCard : public QWidget {
    Q_OBJECT
public:
    using OpenBudget = std::function<void(const QString& id)>;
    /// Builds the rows that fit in `firstHeight` (every row when negative).
    BudgetsCard(const QList<BudgetSummaryDTO>& budgets, const QString& currency, const QDateTime& now, OpenBudget open,
        QWidget* parent = nullptr, int firstHeight = -1);
    /// The rows built so far, in the list's order.
    const QList<BudgetRow*>& rows() const { return m_rows; }
    /// Builds the next rows in the room kept for them, as long as the pass
    /// has time for rows (`PassBudget`); whether rows are left to build.
    bool buildMore();
    bool isComplete() const { return m_rows.size() == m_budgets.size(); }

private:
    void addRow();

    QList<BudgetSummaryDTO> m_budgets;
    QString m_currency;
    QDateTime m_now;
    OpenBudget m_open;
    QVBoxLayout* m_column = nullptr;
    QList<BudgetRow*> m_rows;
    /// The room of the rows not built yet, under the last one built.
    QWidget* m_room = nullptr;
    int m_rowStep = 0; ///< a row's height and the gap under it
};

} // namespace pennafor
