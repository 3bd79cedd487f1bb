#include "features/Overview/BudgetsCard.h"

#include "core/overview/DashboardFigures.h"
#include "design/AmountButton.h"
#include "design/LinearProgress.h"
#include "design/SpokenRow.h"
#include "design/Theme.h"
#include "design/TokenLabel.h"
#include "design/Typography.h"
#include "design/charts/ChartCard.h"
#include "features/Overview/OverviewParts.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace pennafor {

using OverviewParts::toneColor;
BudgetRow::BudgetRow(const BudgetSummaryDTO& budget, const QString& currency, const QDateTime& now, QWidget* parent)
    : RowButton(parent)
    , m_budget(budget)
{
    setObjectName(QStringLiteral("budgetRow"));
    // As narrow as its column makes it: the name elides.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);

    auto* nameLine = new QHBoxLayout;
    auto* name = new TokenLabel(budget.name, Theme::label(), Typography::systemFont(12, QFont::Medium), this);
    name->setElided(true);
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    nameLine->addWidget(name, 1);
    auto* percent = new TokenLabel(percentText(), percentColor(), Typography::systemFont(11), this);
    percent->setObjectName(QStringLiteral("budgetPercent"));
    percent->setAttribute(Qt::WA_TransparentForMouseEvents);
    nameLine->addWidget(percent);
    column->addLayout(nameLine);

    // The smaller of the share spent and 100, out of 100.
    m_track = new LinearProgress(this);
    m_track->setTotal(100);
    m_track->setValue(DashboardFigures::budgetBarValue(budget.currentPercentage));
    m_track->setTint(toneColor(DashboardFigures::budgetBarTone(budget)));
    m_track->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(m_track);

    auto* amountLine = new QHBoxLayout;
    amountLine->setSpacing(3);
    const QFont amountFont = Typography::systemFont(11);
    auto* spent
        = new AmountButton(budget.currentSpending, { currency, amountFont, Theme::secondaryLabel(), false, {} }, this);
    amountLine->addWidget(spent);
    auto* of = new TokenLabel(overviewTr("of"), Theme::tertiaryLabel(), Typography::systemFont(10), this);
    of->setAttribute(Qt::WA_TransparentForMouseEvents);
    amountLine->addWidget(of);
    auto* limit
        = new AmountButton(budget.amountLimit, { currency, amountFont, Theme::secondaryLabel(), false, {} }, this);
    amountLine->addWidget(limit);
    amountLine->addStretch(1);
    if (const auto days = DashboardFigures::budgetResetDays(budget, now)) {
        m_reset = QCoreApplication::translate("Overview", "resets in %n days", nullptr, *days);
        auto* reset = new TokenLabel(m_reset, Theme::tertiaryLabel(), Typography::systemFont(10), this);
        reset->setObjectName(QStringLiteral("budgetReset"));
        reset->setAttribute(Qt::WA_TransparentForMouseEvents);
        reset->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        reset->setElided(true); // a narrow card keeps the amounts whole
        amountLine->addWidget(reset);
    }
    column->addLayout(amountLine);
    setAccessibleName(spokenRow({ budget.name, percentText(),
        spent->text() + QLatin1Char(' ') + of->text() + QLatin1Char(' ') + limit->text(), m_reset }));
}

QString BudgetRow::percentText() const
{
    return overviewTr("%1%").arg(DashboardFigures::budgetPercentText(m_budget.currentPercentage));
}

ThemeColor BudgetRow::percentColor() const
{
    return m_budget.isTriggered ? Theme::amountNegative() : Theme::secondaryLabel();
}

QSize BudgetRow::sizeHint() const
{
    return layout() ? layout()->sizeHint() : RowButton::sizeHint();
}

QSize BudgetRow::minimumSizeHint() const
{
    return { layout()->minimumSize().width(), sizeHint().height() };
}

BudgetsCard::BudgetsCard(const QList<BudgetSummaryDTO>& budgets, const QString& currency, const QDateTime& now,
    OpenBudget open, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("overviewBudgets"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* rows = nullptr;
    layout->addWidget(OverviewParts::scrollingCard(overviewTr("Budgets"), 12, 2, rows, this));
    for (const BudgetSummaryDTO& budget : budgets) {
        auto* row = new BudgetRow(budget, currency, now, this);
        connect(row, &QAbstractButton::clicked, this, [open, id = budget.id] {
            if (open)
                open(id);
        });
        m_rows.append(row);
        rows->addWidget(row);
    }
}

} // namespace pennafor
