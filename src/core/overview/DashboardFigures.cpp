/*
 * Turns one dashboard record into the amounts, colour roles and rows the Overview draws. The
 * functions keep no changing state, and the clock reading that budget resets need is passed in.
 * Spending is reduced to its magnitude and negated only for show, while changes are computed on
 * the magnitudes. `strip` builds on `comparison`, and `accountRows` on `accountFigure` and a list
 * that `visibleAccounts` can filter first.
 */
#include "core/overview/DashboardFigures.h"

#include "core/Format.h"
#include "core/TextRules.h"
#include "core/overview/OverviewText.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <limits>

namespace pennafor::DashboardFigures {

namespace {
// Lets spending count the same whichever sign it comes with: -40 and 40 both give 40.
double magnitude(double value)
{
    return std::abs(value);
}
} // namespace

QString rawValue(DashboardMode mode)
{
    switch (mode) {
    case DashboardMode::Out:
        return QStringLiteral("out");
    case DashboardMode::In:
        return QStringLiteral("in");
    case DashboardMode::Balance:
        return QStringLiteral("balance");
    }
    return {};
}

std::optional<DashboardMode> modeFromRaw(const QString& raw)
{
    // Searching through `rawValue` keeps the two directions in step; a new mode must be added to
    // `allModes` too, or its text won't be read back. The match is exact, so "Out" gives none.
    for (DashboardMode mode : allModes()) {
        if (rawValue(mode) == raw)
            return mode;
    }
    return std::nullopt;
}

const QList<DashboardMode>& allModes()
{
    static const QList<DashboardMode> modes { DashboardMode::Out, DashboardMode::In, DashboardMode::Balance };
    return modes;
}

Figure hero(const DashboardDTO& d, DashboardMode mode)
{
    switch (mode) {
    case DashboardMode::Out:
        return { -magnitude(d.totalSpending), FigureTone::AmountNegative };
    case DashboardMode::In:
        return { d.totalIncome.value_or(0), FigureTone::AmountPositive };
    case DashboardMode::Balance: {
        // Income 1000 and spending 1200 (or -1200) give 1000 - 1200 = -200, drawn as negative; an
        // exact zero counts as positive.
        const double value = d.totalIncome.value_or(0) - magnitude(d.totalSpending);
        return { value, value < 0 ? FigureTone::AmountNegative : FigureTone::AmountPositive };
    }
    }
    return {};
}

Comparison comparison(const DashboardDTO& d, DashboardMode mode)
{
    Comparison c;
    switch (mode) {
    case DashboardMode::Out:
        c.current = magnitude(d.spendingThisMonth);
        c.previous = magnitude(d.spendingLastMonth);
        // Less spending is better, so the subtraction is turned round here: 200 last month and 150
        // now give (200 - 150) / 200 * 100 = +25.
        if (c.previous != 0)
            c.changePercent = (c.previous - c.current) / magnitude(c.previous) * 100;
        break;
    case DashboardMode::In:
        c.current = d.incomeThisMonth.value_or(0);
        c.previous = d.incomeLastMonth.value_or(0);
        if (d.incomeLastMonth && *d.incomeLastMonth != 0)
            c.changePercent = (c.current - c.previous) / magnitude(c.previous) * 100;
        break;
    case DashboardMode::Balance:
        c.current = d.incomeThisMonth.value_or(0) - magnitude(d.spendingThisMonth);
        c.previous = d.incomeLastMonth.value_or(0) - magnitude(d.spendingLastMonth);
        // Last month's balance may be negative; dividing by its magnitude keeps plus meaning
        // better: from -100 to 50 gives (50 + 100) / 100 * 100 = +150.
        if (c.previous != 0)
            c.changePercent = (c.current - c.previous) / magnitude(c.previous) * 100;
        break;
    }
    return c;
}

QList<Tile> strip(const DashboardDTO& d, DashboardMode mode)
{
    QList<Tile> tiles;
    const bool out = mode == DashboardMode::Out;
    if (out) {
        tiles.append({ overviewTr("Today"), -magnitude(d.spendingToday),
            d.spendingToday != 0 ? FigureTone::AmountNegative : FigureTone::Label, std::nullopt, std::nullopt });
        tiles.append({ overviewTr("This week"), -magnitude(d.spendingThisWeek), FigureTone::SecondaryLabel,
            std::nullopt, std::nullopt });
    }
    const Comparison c = comparison(d, mode);
    // Under `Out` the compared amounts are magnitudes, so they are negated below for show and the
    // tone is negative whatever the amount.
    const bool negative = out || c.current < 0;
    tiles.append({ overviewTr("This month"), out ? -c.current : c.current,
        negative ? FigureTone::AmountNegative : FigureTone::AmountPositive, std::nullopt, std::nullopt });
    Tile last { overviewTr("vs last month"), out ? -c.previous : c.previous, FigureTone::SecondaryLabel,
        c.changePercent, std::nullopt };
    if (!c.changePercent)
        last.caption = overviewTr("no prior month");
    tiles.append(last);
    return tiles;
}

std::optional<double> accountFigure(const AccountSummaryDTO& account, DashboardMode mode)
{
    switch (mode) {
    case DashboardMode::Out:
        if (!account.spending)
            return std::nullopt;
        return -magnitude(*account.spending);
    case DashboardMode::In:
        return account.income;
    case DashboardMode::Balance:
        return account.balance;
    }
    return std::nullopt;
}

QList<AccountSummaryDTO> visibleAccounts(
    const QList<AccountSummaryDTO>& accounts, const QList<TransactionAccountDTO>& sessionAccounts)
{
    QList<AccountSummaryDTO> visible;
    for (const AccountSummaryDTO& summary : accounts) {
        bool archived = false;
        // The first session account with the same id decides; a summary the session doesn't know
        // stays visible.
        for (const TransactionAccountDTO& account : sessionAccounts) {
            if (account.id == summary.id) {
                archived = account.archived;
                break;
            }
        }
        if (!archived)
            visible.append(summary);
    }
    return visible;
}

QList<AccountRow> accountRows(const QList<AccountSummaryDTO>& visible, DashboardMode mode, bool showInactive)
{
    QList<AccountRow> rows;
    for (const AccountSummaryDTO& account : visible) {
        // Under `Out`, zero spending comes back as -0.0, which equals 0, so the account counts as
        // inactive and, if listed at all, gets 0.0.
        const std::optional<double> figure = accountFigure(account, mode);
        if (!showInactive && (!figure || *figure == 0))
            continue;
        // An absent figure shows as a plain zero, never as "−0".
        const double value = figure && *figure != 0 ? *figure : 0.0;
        FigureTone tone = FigureTone::Label;
        if (value < 0)
            tone = FigureTone::AmountNegative;
        else if (mode == DashboardMode::In)
            tone = FigureTone::AmountPositive;
        rows.append({ account, value, tone });
    }
    return rows;
}

QString budgetPercentText(double percentage)
{
    if (!std::isfinite(percentage))
        return QStringLiteral("0");
    // Written from the double itself: no integer type holds every percentage
    // the service may send. A small negative truncates to -0, which reads "0".
    const double whole = std::trunc(percentage);
    return QString::number(whole == 0 ? 0.0 : whole, 'f', 0);
}

double budgetBarValue(double percentage)
{
    // `std::clamp` would let NaN through and turn infinity into a full bar, so both become 0
    // first.
    if (!std::isfinite(percentage))
        return 0;
    return std::clamp(percentage, 0.0, 100.0);
}

FigureTone budgetBarTone(const BudgetSummaryDTO& budget)
{
    // Tested first so that a used-up budget outranks `isTriggered`: 100 is negative, 60 up to 100
    // a warning, and 59.9 a warning only when triggered.
    if (budget.currentPercentage >= 100)
        return FigureTone::AmountNegative;
    if (budget.isTriggered || budget.currentPercentage >= 60)
        return FigureTone::Warning;
    return FigureTone::Accent;
}

std::optional<int> budgetResetDays(const BudgetSummaryDTO& budget, const QDateTime& now)
{
    if (budget.type != QLatin1String("monthly"))
        return std::nullopt;
    const std::optional<QDateTime> end = Format::wireDay().parse(budget.periodEnd, now.timeZone());
    if (!end)
        return std::nullopt;
    // Whole days from now to the end's midnight, counted toward zero.
    qint64 days = now.date().daysTo(end->date());
    // Adding days keeps the time of day: from 30 March 15:00 to 31 March 00:00 the dates differ by
    // 1, but one day on is 15:00, past the end, so 0 whole days remain.
    if (days > 0 && now.addDays(days) > *end)
        --days;
    else if (days < 0 && now.addDays(days) < *end)
        ++days;
    // The last day itself counts, so 0 whole days show as 1. An end one full day past gives -1 + 1
    // = 0, and earlier ends are held at 0 too.
    const qint64 n = days + 1;
    return n > 0 ? int(std::min<qint64>(n, std::numeric_limits<int>::max())) : 0;
}

double tagBarScale(const QList<TagSpendingDTO>& tags)
{
    if (tags.isEmpty())
        return 1;
    double scale = 0;
    for (const TagSpendingDTO& tag : tags)
        scale = std::max(scale, magnitude(tag.amount));
    return scale;
}

std::optional<QList<TopEventDTO>> topList(const DashboardDTO& d, DashboardMode mode)
{
    // Having no top events at all is told apart from a list left empty once the `isOther` entries
    // are gone.
    if (!d.topEvents)
        return std::nullopt;
    const QList<TopEventDTO>& all = mode == DashboardMode::Out ? d.topEvents->out
        : mode == DashboardMode::In                            ? d.topEvents->in
                                                               : d.topEvents->balance;
    QList<TopEventDTO> kept;
    for (const TopEventDTO& event : all) {
        if (!event.isOther)
            kept.append(event);
    }
    return kept;
}

QString inviterName(const InvitationDTO& invitation)
{
    return invitation.invitedByUser ? invitation.invitedByUser->name : QStringLiteral("Someone");
}

QString memberDisplayName(const GroupUserDTO& member)
{
    return member.user.name.isEmpty() ? member.user.email : member.user.name;
}

QString memberInitial(const GroupUserDTO& member)
{
    // Goes through the display name, so a member without a name gets the e-mail's first character.
    return TextRules::initial(memberDisplayName(member));
}

} // namespace pennafor::DashboardFigures
