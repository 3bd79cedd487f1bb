#include "features/Charts/LowerSections.h"

#include "core/CFormat.h"
#include "core/Format.h"
#include "core/TextRules.h"
#include "core/charts/ChartDerivations.h"
#include "core/charts/ChartsText.h"
#include "core/session/Session.h"
#include "design/AdaptiveBoxLayout.h"
#include "design/AmountButton.h"
#include "design/DisabledLook.h"
#include "design/FadeVeil.h"
#include "design/Placard.h"
#include "design/SeparatorLine.h"
#include "design/SymbolView.h"
#include "design/Theme.h"
#include "design/TokenLabel.h"
#include "design/Typography.h"
#include "design/charts/ChartCard.h"
#include "design/charts/ChartTone.h"
#include "design/charts/HBarRow.h"
#include "design/charts/StatTile.h"
#include "features/Charts/BarChart.h"
#include "features/Charts/EventsSection.h"
#include "features/Charts/HeatmapCalendar.h"
#include "features/Charts/PulseSection.h"
#include "features/Charts/TagDrilldown.h"
#include "support/Navigator.h"
#include "support/ShellEnvironment.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace pennafor {

namespace {

QVBoxLayout* bare(QWidget* widget)
{
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    return layout;
}

} // namespace

IncomeSection::IncomeSection(const IncomeReportDTO& income, bool busy, QWidget* parent)
    : QWidget(parent)
{
    auto* card = new ChartCard(chartsTr("Income"), this);
    card->setBusy(busy);
    bare(this)->addWidget(card);
    if (!(income.totalIncome > 0)) {
        auto* placard = new Placard(
            { QStringLiteral("arrow.down.circle"), chartsTr("No income yet"),
                chartsTr("Salary, refunds, anything received — log it as income and it lands here."), {}, {} },
            card);
        placard->setMinimumHeight(140);
        card->content()->addWidget(placard);
        return;
    }
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(12);
    StatTile::Data rate { chartsTr("Savings rate") };
    rate.valueText = cFormat("%.1f%%", income.savingsRatePercent);
    rate.tone = income.savingsRatePercent >= 0 ? Theme::amountPositive() : Theme::amountNegative();
    rate.caption = chartsTr("of income kept");
    tiles->addWidget(new StatTile(rate, card));
    tiles->addWidget(new StatTile(
        { chartsTr("Avg per event"), income.avgPerEvent, income.baseCurrencyCode, {}, Theme::amountPositive() }, card));
    card->content()->addLayout(tiles);
    if (!income.sources.isEmpty()) {
        double max = income.sources.first().totalAmountBase;
        for (const auto& s : income.sources)
            max = std::max(max, s.totalAmountBase);
        auto* block = new QWidget(card);
        block->setObjectName(QStringLiteral("incomeSources"));
        auto* rows = new QVBoxLayout(block);
        rows->setContentsMargins(0, 4, 0, 0);
        rows->setSpacing(8);
        for (const auto& s : income.sources.mid(0, 8))
            rows->addWidget(new HBarRow({ s.subject, s.totalAmountBase, max,
                                            Format::amount(s.totalAmountBase, income.baseCurrencyCode)
                                                + QStringLiteral(" · ") + ChartMath::percentText(s.percentage),
                                            Theme::seriesSlots().first(), true, std::nullopt },
                block));
        card->content()->addWidget(block);
    }
    if (income.monthOverMonth.size() >= 2) {
        QList<BarChart::Group> groups;
        for (const auto& m : income.monthOverMonth)
            groups.append({ Format::monthAbbrev(m.label),
                { { m.income, m.isCurrent ? Theme::accent() : Theme::seriesOther(), m.isCurrent ? 1.0 : 0.55, {} } } });
        auto* months = new QWidget(card);
        months->setObjectName(QStringLiteral("incomeMonths"));
        auto* padded = new QVBoxLayout(months);
        padded->setContentsMargins(0, 6, 0, 0);
        auto* chart = new BarChart(groups, BarChart::Orientation::Vertical, months);
        chart->setFixedHeight(130);
        chart->setAxisTitles(chartsTr("Month"), { chartsTr("Income") });
        padded->addWidget(chart);
        card->content()->addWidget(months);
    }
}

QString PartnersSection::title(ReportMeasure measure)
{
    switch (measure) {
    case ReportMeasure::Outgo:
        return chartsTr("Share of spending");
    case ReportMeasure::Income:
        return chartsTr("Share of income");
    case ReportMeasure::Balance:
        return chartsTr("Share of balance");
    }
    return {};
}

QString PartnersSection::verdictText(const PartnersReportDTO& report)
{
    const auto verdict = ChartMath::partnerVerdict(report);
    if (!verdict)
        return {};
    const QString name = TextRules::isolated(report.partners[verdict->leader].userName);
    const QString amount = Format::amount(report.fairSplitDelta, report.baseCurrencyCode);
    switch (report.measure) {
    case ReportMeasure::Outgo:
        return verdict->even ? chartsTr("Spending is evenly split.")
                             : chartsTr("%1 spent %2 more than an even split.").arg(name, amount);
    case ReportMeasure::Income:
        return verdict->even ? chartsTr("The income is evenly split.")
                             : chartsTr("%1 received %2 more than an even split of the income.").arg(name, amount);
    case ReportMeasure::Balance:
        return verdict->even ? chartsTr("The balance is evenly split.")
                             : chartsTr("%1 is %2 ahead of an even split of the balance.").arg(name, amount);
    }
    return {};
}

PartnersSection::PartnersSection(
    const PartnersReportDTO& report, bool busy, const QStringList& memberIDs, TagIcon tagIcon, QWidget* parent)
    : QWidget(parent)
{
    auto* card = new ChartCard(title(report.measure), this);
    card->setBusy(busy);
    // The chart, the verdict and the columns by tag stand 10 apart.
    card->content()->setSpacing(10);
    bare(this)->addWidget(card);
    QList<BarChart::Group> groups;
    for (const auto& p : report.partners)
        groups.append({ p.userName,
            { { std::abs(p.amount), Theme::partnerColor(p.userId, memberIDs), 1, cFormat("%.0f%%", p.percentage) } } });
    auto* chart = new BarChart(groups, BarChart::Orientation::Horizontal, card);
    chart->setFixedHeight(int(42 * report.partners.size() + 26));
    chart->setAxisTitles(chartsTr("Person"), { chartsTr("Amount") });
    card->content()->addWidget(chart);
    if (const auto verdict = ChartMath::partnerVerdict(report)) {
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        line->addWidget(new SymbolView(verdict->even ? QStringLiteral("equal.circle") : QStringLiteral("scalemass"),
            verdict->even ? Theme::amountPositive() : Theme::warning(), 12, card));
        auto* text = new TokenLabel(verdictText(report), Theme::secondaryLabel(), Typography::systemFont(11), card);
        text->setObjectName(QStringLiteral("partnersVerdict"));
        line->addWidget(text);
        line->addStretch(1);
        card->content()->addLayout(line);
    }
    auto* columns = new QHBoxLayout;
    columns->setSpacing(14);
    for (const auto& p : report.partners) {
        if (p.tagBreakdown.isEmpty())
            continue;
        auto* column = new QVBoxLayout;
        column->setSpacing(7);
        column->addWidget(new TokenLabel(TextRules::isolated(p.userName) + QStringLiteral(" — ") + chartsTr("by tag"),
            Theme::secondaryLabel(), Typography::systemFont(11, QFont::DemiBold), card));
        const auto tags = p.tagBreakdown.mid(0, 5);
        double max = 0;
        for (const auto& t : tags)
            max = std::max(max, std::abs(t.amount));
        for (const auto& t : tags)
            column->addWidget(new HBarRow(
                { t.tagName, std::abs(t.amount), max > 0 ? max : 1, Format::amount(t.amount, report.baseCurrencyCode),
                    slotColor(ChartMath::seriesSlot(t.tagId)), true, tagIcon ? tagIcon(t.tagId) : std::nullopt },
                card));
        column->addStretch(1);
        columns->addLayout(column, 1);
    }
    card->content()->addLayout(columns);
}

PatternsSection::PatternsSection(const PatternsReportDTO& r, bool busy, QWidget* parent)
    : QWidget(parent)
{
    auto* outer = bare(this);
    const ReportMeasure m = r.measure;
    const QString calendarTitle = m == ReportMeasure::Income ? chartsTr("Income calendar")
        : m == ReportMeasure::Balance                        ? chartsTr("Balance calendar")
                                                             : chartsTr("Spending calendar");
    // Where the calendar's card would be too narrow for its read-out and legend
    // side by side, the weekday averages go under it.
    auto* row = new AdaptiveBoxLayout;
    row->setSpacing(14);
    auto* calendar = new ChartCard(calendarTitle, this);
    calendar->setBusy(busy);
    // The map takes the card's whole width, so that the read-out and the legend
    // sit apart however few weeks it holds. A year's calendar is wider than a
    // narrow window's canvas: it scrolls within its card rather than widening the
    // whole page.
    auto* heat = new HeatmapCalendar(r.heatmap, r.baseCurrencyCode, m, calendar);
    m_heat = heat;
    auto* scroller = new QScrollArea(calendar);
    scroller->setObjectName(QStringLiteral("heatmapScroller"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroller->viewport()->setAutoFillBackground(false);
    scroller->setWidgetResizable(true);
    scroller->setWidget(heat);
    // The arrows scroll a year wider than the card.
    scroller->setAccessibleName(heat->accessibilityTitle());
    heat->setAutoFillBackground(false);
    scroller->setFixedHeight(heat->sizeHint().height() + scroller->horizontalScrollBar()->sizeHint().height());
    scroller->setMinimumWidth(heat->legendRowWidth());
    calendar->content()->addWidget(scroller);
    row->addWidget(calendar, 1, Qt::AlignTop);
    auto* weekdays = new ChartCard(chartsTr("Average by weekday"), this);
    weekdays->setBusy(busy);
    weekdays->setFixedWidth(320);
    double max = 0;
    for (const auto& d : r.dayOfWeekAverages)
        max = std::max(max, std::abs(d.average));
    for (const auto& d : r.dayOfWeekAverages) {
        const bool busiest = r.busiestDay && r.busiestDay->day == d.day;
        const bool balance = m == ReportMeasure::Balance;
        const ThemeColor color = balance && d.average < 0 ? Theme::amountNegative()
            : busiest                                     ? Theme::accent()
                                                          : Theme::seriesOther();
        weekdays->content()->addWidget(
            new HBarRow({ Format::weekdayAbbrev(d.day), std::abs(d.average), max > 0 ? max : 1,
                            Format::amount(balance ? d.average : std::abs(d.average), r.baseCurrencyCode), color,
                            busiest, std::nullopt },
                weekdays));
    }
    weekdays->content()->addStretch(1);
    row->addWidget(weekdays, 0, Qt::AlignTop);
    outer->addLayout(row);

    auto* figures = new QWidget(this);
    figures->setObjectName(QStringLiteral("patternsFigures")); // its fade follows the store's reloads
    auto* tiles = new AdaptiveBoxLayout(figures);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(12);
    if (r.busiestDay) {
        StatTile::Data t { chartsTr("Busiest") };
        t.valueText = Format::weekdayAbbrev(r.busiestDay->day);
        tiles->addWidget(new StatTile(t, figures));
    }
    if (r.quietestDay) {
        StatTile::Data t { chartsTr("Quietest") };
        t.valueText = Format::weekdayAbbrev(r.quietestDay->day);
        tiles->addWidget(new StatTile(t, figures));
    }
    if (r.biggestSingleDay) {
        const double a = r.biggestSingleDay->amount;
        const double shown = m == ReportMeasure::Outgo ? -std::abs(a) : m == ReportMeasure::Income ? std::abs(a) : a;
        StatTile::Data t { chartsTr("Biggest day"), shown, r.baseCurrencyCode, {},
            toneColor(ChartMath::measureTone(m, shown)) };
        t.caption = Format::dayLabel(r.biggestSingleDay->date);
        tiles->addWidget(new StatTile(t, figures));
    }
    StatTile::Data zero { m == ReportMeasure::Income ? chartsTr("Zero-income days")
            : m == ReportMeasure::Balance            ? chartsTr("Quiet days")
                                                     : chartsTr("Zero-spend days") };
    zero.valueText = QStringLiteral("%1 / %2").arg(r.zeroSpendDays).arg(r.totalDays);
    tiles->addWidget(new StatTile(zero, figures));
    StatTile::Data streak { chartsTr("Streak") };
    streak.valueText = QString::number(r.underBudgetStreak);
    streak.caption = m == ReportMeasure::Income ? chartsTr("days with income")
        : m == ReportMeasure::Balance           ? chartsTr("days in the black")
                                                : chartsTr("days under average");
    tiles->addWidget(new StatTile(streak, figures));
    StatTile::Data average { chartsTr("Daily average"),
        m == ReportMeasure::Balance ? r.dailyAvgTarget : std::abs(r.dailyAvgTarget), r.baseCurrencyCode };
    if (m == ReportMeasure::Balance)
        average.tone = signTone(r.dailyAvgTarget);
    tiles->addWidget(new StatTile(average, figures));
    // The tiles stand on the window's backdrop: busy, the row fades into it.
    auto* veil = new FadeVeil(figures, Theme::windowBackground());
    veil->setOpacity(busy ? DisabledLook::kOpacity : 1);
    outer->addWidget(figures);
}

CurrenciesSection::CurrenciesSection(const CurrencyTotalsReportDTO& report, bool busy, QWidget* parent)
    : QWidget(parent)
{
    auto* card = new ChartCard(chartsTr("Currencies"), this);
    card->setBusy(busy);
    bare(this)->addWidget(card);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(6);
    const QStringList headings { {}, chartsTr("Events"), chartsTr("In"), chartsTr("Out"), chartsTr("Balance"),
        QStringLiteral("≈ ") + report.baseCurrencyCode };
    for (int c = 0; c < headings.size(); ++c)
        grid->addWidget(new TokenLabel(headings[c].toUpper(), Theme::quaternaryLabel(),
                            Typography::systemFont(9.5, QFont::Medium), card),
            0, c, c == 0 ? Qt::AlignLeft : Qt::AlignRight);
    grid->addWidget(new SeparatorLine(Qt::Horizontal, card), 1, 0, 1, 6);
    int line = 2;
    const QFont amounts = Typography::systemFont(11.5);
    for (const auto& item : report.items) {
        grid->addWidget(
            new TokenLabel(item.currencyCode, Theme::label(), Typography::systemFont(12, QFont::DemiBold), card), line,
            0);
        grid->addWidget(
            new TokenLabel(QString::number(item.eventCount), Theme::tertiaryLabel(), Typography::systemFont(11), card),
            line, 1, Qt::AlignRight);
        grid->addWidget(
            new AmountButton(item.income, { item.currencyCode, amounts, Theme::amountPositive(), false, {} }, card),
            line, 2, Qt::AlignRight);
        grid->addWidget(
            new AmountButton(-item.outgo, { item.currencyCode, amounts, Theme::amountNegative(), false, {} }, card),
            line, 3, Qt::AlignRight);
        grid->addWidget(new AmountButton(item.net, { item.currencyCode, amounts, signTone(item.net), false, {} }, card),
            line, 4, Qt::AlignRight);
        grid->addWidget(new AmountButton(item.netBase,
                            { report.baseCurrencyCode, amounts, Theme::tertiaryLabel(), false, {} }, card),
            line, 5, Qt::AlignRight);
        ++line;
    }
    card->content()->addLayout(grid);
}

void LowerSections::BusyLook::show(QWidget* root, bool busy, bool tagLoading)
{
    const std::pair look { busy, tagLoading };
    if (m_shown == look)
        return;
    m_shown = look;
    setBusy(root, busy, tagLoading);
}

void LowerSections::setBusy(QWidget* root, bool busy, bool tagLoading)
{
    for (auto* card : root->findChildren<ChartCard*>()) {
        // Cards inside the drill-down follow the tag load.
        bool inDrilldown = false;
        for (QWidget* w = card->parentWidget(); w && w != root; w = w->parentWidget())
            inDrilldown = inDrilldown || qobject_cast<TagDrilldown*>(w);
        card->setBusy(inDrilldown ? tagLoading : busy);
    }
    for (auto* figures : root->findChildren<QWidget*>(QStringLiteral("patternsFigures"))) {
        if (auto* veil = figures->findChild<FadeVeil*>(QString(), Qt::FindDirectChildrenOnly))
            veil->setOpacity(busy ? DisabledLook::kOpacity : 1);
    }
    for (auto* pulse : root->findChildren<PulseSection*>())
        pulse->setBusy(busy);
}

QWidget* LowerSections::eventsRow(EventsSection* events, QWidget* parent)
{
    auto* eventsRow = new QWidget(parent);
    auto* row = new QHBoxLayout(eventsRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    row->addWidget(events, 1, Qt::AlignTop);
    return eventsRow;
}

QWidget* LowerSections::partnersRow(
    const ChartsStore& store, const QList<GroupUserDTO>& members, const ShellEnvironment& env, QWidget* parent)
{
    const bool busy = store.refreshing();
    QStringList memberIDs;
    for (const auto& m : members)
        memberIDs.append(m.userId);
    if (store.partners() && (store.partners()->partners.size() >= 2 || members.size() >= 2)) {
        QPointer<Session> session = env.appSession;
        return new PartnersSection(
            *store.partners(), busy, memberIDs,
            [session](const QString& tagID) { return session ? session->tagIcon(tagID) : std::nullopt; }, parent);
    } else if (members.size() == 1) {
        auto* invite = new ChartCard(chartsTr("Share of spending"), parent);
        invite->setObjectName(QStringLiteral("inviteCard"));
        auto* placard = new Placard({ QStringLiteral("person.2"), chartsTr("Budgets are better together"),
                                        chartsTr("Invite a partner and see who spends what."),
                                        chartsTr("Invite someone"), QStringLiteral("person.badge.plus") },
            invite);
        placard->setMinimumHeight(140);
        Navigator* navigator = env.navigator;
        QObject::connect(placard, &Placard::actionTriggered, invite, [navigator] {
            if (navigator && navigator->openGroupWindow())
                navigator->openGroupWindow()();
        });
        invite->content()->addWidget(placard);
        return invite;
    }
    return nullptr;
}

} // namespace pennafor
