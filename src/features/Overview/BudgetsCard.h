#pragma once

#include "core/models/reports/DashboardDTO.h"
#include "design/RowButton.h"
#include "design/ThemeColor.h"

#include <QDateTime>
#include <QPushButton>
#include <QWidget>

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

/// The group's budgets, each opening on the Budgets screen.
class BudgetsCard : public QWidget {
    Q_OBJECT
public:
    using OpenBudget = std::function<void(const QString& id)>;
    BudgetsCard(const QList<BudgetSummaryDTO>& budgets, const QString& currency, const QDateTime& now, OpenBudget open,
        QWidget* parent = nullptr);
    const QList<BudgetRow*>& rows() const { return m_rows; }

private:
    QList<BudgetRow*> m_rows;
};

} // namespace pennafor
