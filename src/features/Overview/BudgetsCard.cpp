/*
 * Shows the budgets as clickable rows with a percentage, a bar, the amounts and the days until
 * reset. BudgetsCard can build its rows in steps: the constructor makes enough to fill a given
 * height and leaves an empty widget as tall as the remaining rows, then buildMore() replaces that
 * space row by row as the pass budget allows. Both go through addRow(), which takes the next
 * budget by the number of rows already built, so m_rows always matches the start of m_budgets.
 */
#include "features/Overview/BudgetsCard.h"

#include "core/TextRules.h"
#include "core/overview/DashboardFigures.h"
#include "design/charts/ChartCard.h"
#include "design/keyboard/SpokenRow.h"
#include "design/kit/AmountButton.h"
#include "design/kit/LinearProgress.h"
#include "design/kit/TokenLabel.h"
#include "design/lists/PassBudget.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "features/Overview/OverviewParts.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace pennafor {

using OverviewParts::toneColor;
// Copies the budget first, because percentText() and percentColor() read m_budget while the row is
// being built.
BudgetRow::BudgetRow(const BudgetSummaryDTO& budget, const QString& currency, const QDateTime& now, QWidget* parent)
    : RowButton(parent)
    , m_budget(budget)
{
    setObjectName(QStringLiteral("budgetRow"));
    // As narrow as its column makes it: the name elides.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);

    auto* nameLine = new QHBoxLayout;
    // Measured and elided at every layout and paint: as shown, each character
    // kept to its first units.
    auto* name = new TokenLabel(
        TextRules::shownCharacters(budget.name), Theme::label(), Typography::systemFont(12, QFont::Medium), this);
    name->setElided(true);
    // Lets clicks on the name reach the row's button beneath; the other plain labels and the bar
    // do the same.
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
    auto* spent = new AmountButton(budget.currentSpending,
        { currency, amountFont, Theme::secondaryLabel(), false, {}, 1, overviewTr("Spent") }, this);
    amountLine->addWidget(spent);
    auto* of = new TokenLabel(overviewTr("of"), Theme::tertiaryLabel(), Typography::systemFont(10), this);
    of->setAttribute(Qt::WA_TransparentForMouseEvents);
    amountLine->addWidget(of);
    auto* limit = new AmountButton(
        budget.amountLimit, { currency, amountFont, Theme::secondaryLabel(), false, {}, 1, overviewTr("Limit") }, this);
    amountLine->addWidget(limit);
    amountLine->addStretch(1);
    // Without a reset day there is no label and m_reset stays empty, which is also what the spoken
    // row receives.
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
    // Joins spent, "of" and limit into a single part, so the amounts are spoken as one phrase and
    // not as three items.
    setAccessibleName(spokenRow({ name->text(), percentText(),
        spent->text() + QLatin1Char(' ') + of->text() + QLatin1Char(' ') + limit->text(), m_reset }));
}

QString BudgetRow::percentText() const
{
    return overviewTr("%1%").arg(DashboardFigures::budgetPercentText(m_budget.currentPercentage));
}

// Follows the budget's triggered flag and not the percentage itself.
ThemeColor BudgetRow::percentColor() const
{
    return m_budget.isTriggered ? Theme::amountNegative() : Theme::secondaryLabel();
}

QSize BudgetRow::sizeHint() const
{
    return layout() ? layout()->sizeHint() : RowButton::sizeHint();
}

// The width comes from the layout's minimum, so the row can shrink below its preferred width while
// the height stays that of sizeHint().
QSize BudgetRow::minimumSizeHint() const
{
    return { layout()->minimumSize().width(), sizeHint().height() };
}

// A negative firstHeight builds all rows at once. Otherwise rows are added until their heights
// reach it: with rows of 40, a spacing of 6 and a firstHeight of 100, the sum runs 46, 92, 138 and
// three rows are built.
BudgetsCard::BudgetsCard(const QList<BudgetSummaryDTO>& budgets, const QString& currency, const QDateTime& now,
    OpenBudget open, QWidget* parent, int firstHeight)
    : QWidget(parent)
    , m_budgets(budgets)
    , m_currency(currency)
    , m_now(now)
    , m_open(std::move(open))
{
    setObjectName(QStringLiteral("overviewBudgets"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(OverviewParts::scrollingCard(overviewTr("Budgets"), 12, 2, m_column, this));
    int height = 0;
    while (m_rows.size() < m_budgets.size() && (firstHeight < 0 || height < firstHeight)) {
        addRow();
        height += m_rows.last()->sizeHint().height() + m_column->spacing();
    }
    if (isComplete())
        return;
    // The rows take one height: those to come keep theirs, gaps between them included.
    m_rowStep = m_rows.last()->sizeHint().height() + m_column->spacing();
    m_room = new QWidget(this);
    m_room->setObjectName(QStringLiteral("budgetRowsToCome"));
    // One gap is taken off because the last row to come has none after it: seven rows at a step of
    // 46 with a spacing of 6 need 316. The placeholder keeps the content's height steady while
    // rows replace it.
    m_room->setFixedHeight(int(m_budgets.size() - m_rows.size()) * m_rowStep - m_column->spacing());
    m_column->addWidget(m_room);
}

void BudgetsCard::addRow()
{
    const BudgetSummaryDTO& budget = m_budgets[m_rows.size()];
    auto* row = new BudgetRow(budget, m_currency, m_now, this);
    // Captures copies of the callback and the id, so the click does not depend on the budget
    // reference.
    connect(row, &QAbstractButton::clicked, this, [open = m_open, id = budget.id] {
        if (open)
            open(id);
    });
    m_rows.append(row);
    if (m_room) {
        // New rows go in just before the placeholder, which keeps the budgets in order and the
        // empty space at the end.
        m_column->insertWidget(m_column->indexOf(m_room), row);
        // A widget created under a parent that is already visible starts out hidden.
        row->show();
    } else {
        m_column->addWidget(row);
    }
}

// Returns true while rows are still missing, so the caller knows to call again. The pass budget is
// asked before each row; if it is already spent, the call adds none.
bool BudgetsCard::buildMore()
{
    while (!isComplete() && !PassBudget::spent()) {
        addRow();
        // Gives up one step per row, 316 to 270 in the case above. The last row would take 40 to
        // -6, hence the floor at 0. While rows are missing m_room exists, as the constructor made
        // it.
        m_room->setFixedHeight(std::max(0, m_room->minimumHeight() - m_rowStep));
    }
    if (isComplete() && m_room) {
        // Even at height 0 the placeholder would keep a gap below the last row. Deleting the
        // widget also takes it out of the layout, and the null pointer keeps later calls from
        // touching it.
        delete m_room;
        m_room = nullptr;
    }
    return !isComplete();
}

} // namespace pennafor
