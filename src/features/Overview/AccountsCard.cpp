/*
 * Builds the overview's accounts card, its clickable rows and the small card with the period's
 * counts. AccountsCard asks DashboardFigures for the rows to show, makes a button for each and
 * passes clicks to the callback it was given. The widgets are filled once in their constructors
 * and have no update path here, so a request to show or hide inactive accounts goes out as
 * toggleRequested() for the owner to answer.
 */
#include "features/Overview/AccountsCard.h"

#include "core/TextRules.h"
#include "design/charts/ChartCard.h"
#include "design/keyboard/SpokenRow.h"
#include "design/kit/AmountButton.h"
#include "design/kit/LinkButton.h"
#include "design/kit/TokenLabel.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "features/Overview/OverviewParts.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace pennafor {

using OverviewParts::toneColor;
// Keeps its own copy of the row, so the list it came from may go away.
AccountRowButton::AccountRowButton(const DashboardFigures::AccountRow& row, QWidget* parent)
    : RowButton(parent)
    , m_row(row)
{
    setObjectName(QStringLiteral("accountRow"));
    // As narrow as its column makes it: the name elides.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setToolTip(overviewTr("Account insights"));
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    // Measured and elided at every layout and paint: as shown, each character
    // kept to its first units.
    auto* name = new TokenLabel(
        TextRules::shownCharacters(row.account.name), Theme::label(), Typography::systemFont(12), this);
    name->setElided(true);
    // The label lies over the button; letting mouse events through makes a click on the name count
    // as a click on the row.
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->addWidget(name, 1);
    m_amount = new AmountButton(row.value,
        { row.account.currencyCode, Typography::systemFont(12), toneColor(row.tone), false, {}, 1, row.account.name },
        this);
    line->addWidget(m_amount);
    // Built from the two labels' own texts, so the spoken row matches what they hold at this
    // point.
    setAccessibleName(spokenRow({ name->text(), m_amount->text() }));
}

// Takes the layout's size in place of the button's own hint. With the Fixed vertical policy this
// is the row's height, and minimumSizeHint() reuses it.
QSize AccountRowButton::sizeHint() const
{
    return layout()->sizeHint();
}

AccountsCard::AccountsCard(
    const QList<AccountSummaryDTO>& visible, DashboardMode mode, bool showInactive, OpenAccount open, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("overviewAccounts"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* rows = nullptr;
    // scrollingCard() sets rows to the column that the code below fills; it is null until this
    // call.
    layout->addWidget(OverviewParts::scrollingCard(overviewTr("Accounts"), 7, 3, rows, this));
    const QList<DashboardFigures::AccountRow> shown = DashboardFigures::accountRows(visible, mode, showInactive);
    for (const DashboardFigures::AccountRow& row : shown) {
        auto* button = new AccountRowButton(row, this);
        // The id and the callback are captured by value because the list of shown rows ends with
        // the constructor. An empty callback makes the click do nothing.
        connect(button, &QAbstractButton::clicked, this, [open, id = row.account.id] {
            if (open)
                open(id);
        });
        m_rows.append(button);
        rows->addWidget(button);
    }
    if (shown.isEmpty()) {
        m_emptyText = true;
        auto* empty = new TokenLabel(
            overviewTr("No account activity this month."), Theme::tertiaryLabel(), Typography::systemFont(11), this);
        empty->setObjectName(QStringLiteral("accountsEmpty"));
        rows->addWidget(empty, 0, Qt::AlignHCenter);
    }
    // Offered when rows are left out, say 3 shown of 5, and also whenever inactive ones are on
    // display: the sizes may then be equal, yet the user needs the way back.
    if (shown.size() < visible.size() || showInactive) {
        auto* toggle = new LinkButton(showInactive ? overviewTr("Hide inactive") : overviewTr("Show all"), 10.5, this);
        toggle->setObjectName(QStringLiteral("accountsToggle"));
        m_toggle = toggle;
        connect(m_toggle, &QPushButton::clicked, this, &AccountsCard::toggleRequested);
        rows->addWidget(m_toggle, 0, Qt::AlignHCenter);
    }
}

PeriodInfoCard::PeriodInfoCard(const DashboardDTO& dashboard, QWidget* parent)
    : QWidget(parent)
    , m_title(dashboard.period.isEmpty() ? overviewTr("This period") : dashboard.period)
{
    setObjectName(QStringLiteral("overviewPeriod"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* card = new ChartCard(m_title, this);
    layout->addWidget(card);
    // The object name is chosen by comparing the label with the translated "Events", so callers
    // must pass that same translation; any other label is named periodAccounts. The number is
    // written without group separators, 1234 as "1234".
    const auto addRow = [&](const QString& label, qint64 value) {
        auto* line = new QHBoxLayout;
        line->addWidget(new TokenLabel(label, Theme::secondaryLabel(), Typography::systemFont(12), card));
        line->addStretch(1);
        auto* number = new TokenLabel(QString::number(value), Theme::label(), Typography::systemFont(12), card);
        number->setObjectName(
            label == overviewTr("Events") ? QStringLiteral("periodEvents") : QStringLiteral("periodAccounts"));
        line->addWidget(number);
        card->content()->addLayout(line);
    };
    card->content()->setSpacing(6);
    addRow(overviewTr("Events"), dashboard.eventCount);
    addRow(overviewTr("Accounts"), dashboard.accountCount);
}

} // namespace pennafor
