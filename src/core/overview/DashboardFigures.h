#pragma once

#include "core/models/GroupDTO.h"
#include "core/models/InvitationDTO.h"
#include "core/models/TransactionAccountDTO.h"
#include "core/models/reports/DashboardDTO.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace pennafor {

/// The dashboard's measure: spending, income, or income minus spending.
enum class DashboardMode { Out, In, Balance };

/// The colour role a figure is drawn in; the view maps it to a theme token.
enum class FigureTone { Label, SecondaryLabel, TertiaryLabel, AmountPositive, AmountNegative, Warning, Accent };

/// What the Overview's cards show, computed from one dashboard record. Widget-free.
namespace DashboardFigures {

/// "out", "in", "balance"; `modeFromRaw` reads only those.
QString rawValue(DashboardMode mode);
std::optional<DashboardMode> modeFromRaw(const QString& raw);
const QList<DashboardMode>& allModes();

struct Figure {
    double amount = 0;
    FigureTone tone = FigureTone::Label;
};
/// The month's figure for the mode.
Figure hero(const DashboardDTO& dashboard, DashboardMode mode);

struct Comparison {
    double current = 0;
    double previous = 0;
    /// Positive means better than last month; absent when last month is no base.
    std::optional<double> changePercent;
};
Comparison comparison(const DashboardDTO& dashboard, DashboardMode mode);

struct Tile {
    QString label;
    double amount = 0;
    FigureTone tone = FigureTone::Label;
    std::optional<double> deltaPercent;
    std::optional<QString> caption;
};
/// The strip's tiles: four under spending, two otherwise.
QList<Tile> strip(const DashboardDTO& dashboard, DashboardMode mode);

struct AccountRow {
    AccountSummaryDTO account;
    double value = 0;
    FigureTone tone = FigureTone::Label;
};
/// The account's figure under the mode; absent when it has none.
std::optional<double> accountFigure(const AccountSummaryDTO& account, DashboardMode mode);
/// The summaries without those archived in the session, in order.
QList<AccountSummaryDTO> visibleAccounts(
    const QList<AccountSummaryDTO>& accounts, const QList<TransactionAccountDTO>& sessionAccounts);
/// The rows listed: every visible account with `showInactive`, else those with a non-zero figure.
QList<AccountRow> accountRows(const QList<AccountSummaryDTO>& visible, DashboardMode mode, bool showInactive);

/// The budget's percentage as a whole number, truncated toward zero, in plain
/// digits however large ("153" for 153.9, "0" for -0.5, never "-0"); "0" for a
/// value that is not finite.
QString budgetPercentText(double percentage);
/// The bar's fill out of 100: the percentage capped to 0…100 (0 when not finite).
double budgetBarValue(double percentage);
FigureTone budgetBarTone(const BudgetSummaryDTO& budget);
/// Days until a monthly budget resets; absent for other budgets or an unreadable end.
std::optional<int> budgetResetDays(const BudgetSummaryDTO& budget, const QDateTime& now);

/// The largest magnitude among the tags; 1 for no tags.
double tagBarScale(const QList<TagSpendingDTO>& tags);

/// The mode's top events without the "other" entry; absent without top events.
std::optional<QList<TopEventDTO>> topList(const DashboardDTO& dashboard, DashboardMode mode);

/// The inviting member's name, "Someone" when the invitation names nobody.
QString inviterName(const InvitationDTO& invitation);
/// The member's name, else their e-mail.
QString memberDisplayName(const GroupUserDTO& member);
/// The display name's first character in upper case; empty for no name.
QString memberInitial(const GroupUserDTO& member);

} // namespace DashboardFigures
} // namespace pennafor
