/*
 * Turns the income, partner, pattern and currency reports into card widgets and refreshes those
 * widgets in place. A section's constructor and its take() draw on the same free functions, which
 * reduce a report to plain row, tile or bar data, so built and refreshed widgets show a report
 * alike. take() first checks that the new report needs the same set of widgets as the one built;
 * only then may it index the kept pointers, and otherwise it returns false before changing
 * anything. The LowerSections functions choose between the split and the invite card, and pass the
 * loading look down to widgets already built.
 */
#include "features/Charts/LowerSections.h"

#include "core/CFormat.h"
#include "core/Format.h"
#include "core/TextRules.h"
#include "core/charts/ChartDerivations.h"
#include "core/charts/ChartsText.h"
#include "core/session/Session.h"
#include "design/charts/ChartCard.h"
#include "design/charts/ChartTone.h"
#include "design/charts/HBarRow.h"
#include "design/charts/StatTile.h"
#include "design/kit/AmountButton.h"
#include "design/kit/FocusRingOverlay.h"
#include "design/kit/Placard.h"
#include "design/kit/SeparatorLine.h"
#include "design/kit/TokenLabel.h"
#include "design/layout/AdaptiveBoxLayout.h"
#include "design/symbols/SymbolView.h"
#include "design/theme/DisabledLook.h"
#include "design/theme/FadeVeil.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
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

// Creating the layout with the widget as its parent installs it there, so callers only add to the
// result. With no margins, a section's card reaches the section's own edges.
QVBoxLayout* bare(QWidget* widget)
{
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    return layout;
}

} // namespace

namespace {

// The value goes in as finished text, with one decimal: 12.34 gives "12.3%". A rate of exactly 0
// takes the positive tone; only a rate below 0 takes the negative one.
StatTile::Data rateTile(const IncomeReportDTO& income)
{
    StatTile::Data rate { chartsTr("Savings rate") };
    rate.valueText = cFormat("%.1f%%", income.savingsRatePercent);
    rate.tone = income.savingsRatePercent >= 0 ? Theme::amountPositive() : Theme::amountNegative();
    rate.caption = chartsTr("of income kept");
    return rate;
}

// Unlike the rate tile, this one hands over the bare number and its currency code rather than
// finished text.
StatTile::Data averageTile(const IncomeReportDTO& income)
{
    return { chartsTr("Avg per event"), income.avgPerEvent, income.baseCurrencyCode, {}, Theme::amountPositive() };
}

// The bars share one scale, the largest total among all the sources, not only among the eight
// listed. The list isn't assumed to be sorted: were the ninth source the largest, the eight rows
// would still be measured against it.
QList<HBarRow::Data> sourceRows(const IncomeReportDTO& income)
{
    QList<HBarRow::Data> rows;
    if (income.sources.isEmpty())
        return rows;
    // first() needs an element, hence the early return for an empty list above.
    double max = income.sources.first().totalAmountBase;
    for (const auto& s : income.sources)
        max = std::max(max, s.totalAmountBase);
    // The limit of 8 has to agree with the one in IncomeSection::shapeOf(): take() reads one of
    // these rows for each bar row it has kept.
    for (const auto& s : income.sources.mid(0, 8))
        rows.append({ s.subject, s.totalAmountBase, max,
            Format::amount(s.totalAmountBase, income.baseCurrencyCode) + QStringLiteral(" · ")
                + ChartMath::percentText(s.percentage),
            Theme::seriesSlots().first(), true, std::nullopt });
    return rows;
}

// One group per month with a single bar in it. The current month gets the accent colour and 1.0,
// the other months the neutral colour and 0.55.
QList<BarChart::Group> incomeMonths(const IncomeReportDTO& income)
{
    QList<BarChart::Group> groups;
    for (const auto& m : income.monthOverMonth)
        groups.append({ Format::monthAbbrev(m.label),
            { { m.income, m.isCurrent ? Theme::accent() : Theme::seriesOther(), m.isCurrent ? 1.0 : 0.55, {} } } });
    return groups;
}

} // namespace

// Describes which widgets a report needs, not its values. Eleven sources and one month give {
// false, 8, false }; going from eleven sources to nine keeps that shape, while going to seven
// changes it. The months' chart needs at least two months.
IncomeSection::Shape IncomeSection::shapeOf(const IncomeReportDTO& income)
{
    // Written as a negated comparison so that a NaN total ends at the placard too, along with zero
    // and negative totals.
    if (!(income.totalIncome > 0))
        return { true, 0, false };
    return { false, std::min<qsizetype>(income.sources.size(), 8), income.monthOverMonth.size() >= 2 };
}

// The shape is stored once, here, and not written again: take() goes on only with an equal one, so
// it keeps describing the widgets that exist.
IncomeSection::IncomeSection(const IncomeReportDTO& income, bool busy, QWidget* parent)
    : QWidget(parent)
    , m_shape(shapeOf(income))
{
    auto* card = new ChartCard(chartsTr("Income"), this);
    card->setBusy(busy);
    bare(this)->addWidget(card);
    if (m_shape.placard) {
        auto* placard = new Placard(
            { QStringLiteral("arrow.down.circle"), chartsTr("No income yet"),
                chartsTr("Salary, refunds, anything received — log it as income and it lands here."), {}, {} },
            card);
        placard->setMinimumHeight(140);
        card->content()->addWidget(placard);
        // From here on the tile and chart pointers stay null and the list of sources empty, which
        // is why take() also stops early for a placard.
        return;
    }
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(12);
    m_rate = new StatTile(rateTile(income), card);
    tiles->addWidget(m_rate);
    m_average = new StatTile(averageTile(income), card);
    tiles->addWidget(m_average);
    card->content()->addLayout(tiles);
    if (m_shape.sources > 0) {
        auto* block = new QWidget(card);
        block->setObjectName(QStringLiteral("incomeSources"));
        auto* rows = new QVBoxLayout(block);
        rows->setContentsMargins(0, 4, 0, 0);
        rows->setSpacing(8);
        for (const auto& row : sourceRows(income)) {
            m_sources.append(new HBarRow(row, block));
            rows->addWidget(m_sources.last());
        }
        card->content()->addWidget(block);
    }
    if (m_shape.months) {
        auto* months = new QWidget(card);
        months->setObjectName(QStringLiteral("incomeMonths"));
        auto* padded = new QVBoxLayout(months);
        padded->setContentsMargins(0, 6, 0, 0);
        m_months = new BarChart(incomeMonths(income), BarChart::Orientation::Vertical, months);
        m_months->setFixedHeight(130);
        m_months->setAxisTitles(chartsTr("Month"), { chartsTr("Income") });
        padded->addWidget(m_months);
        card->content()->addWidget(months);
    }
}

// The busy look isn't touched here; LowerSections::setBusy() changes it on a section that is kept.
bool IncomeSection::take(const IncomeReportDTO& income)
{
    if (shapeOf(income) != m_shape)
        return false;
    if (m_shape.placard)
        return true;
    m_rate->setData(rateTile(income));
    m_average->setData(averageTile(income));
    // Equal shapes mean equal row counts, both cut at eight, so rows[i] exists for each kept bar
    // row.
    const auto rows = sourceRows(income);
    for (qsizetype i = 0; i < m_sources.size(); ++i)
        m_sources[i]->setData(rows[i]);
    // Null when the section was built with fewer than two months; the equal shape guarantees that
    // the new report has fewer than two as well.
    if (m_months)
        m_months->setGroups(incomeMonths(income));
    return true;
}

// The switch has no default, so a compiler that warns about unhandled enumerators can point here
// when a measure is added. The empty string after it covers a value outside the enumerators.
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

// The verdict carries the leader as an index into report.partners, so it has to be worked out from
// the same report the name is read from. The amount is the report's own fairSplitDelta, formatted
// in the base currency; an even split leaves both name and amount unused.
QString PartnersSection::verdictText(const PartnersReportDTO& report)
{
    const auto verdict = ChartMath::partnerVerdict(report);
    if (!verdict)
        return {};
    const QString name = TextRules::isolated(report.partners[verdict->leader].userName);
    const QString amount = Format::amount(report.fairSplitDelta, report.baseCurrencyCode);
    // Both values go into a single arg() call, which fills %1 and %2 in one pass. Chained calls
    // would also replace a "%2" that happened to stand in a partner's name.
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

namespace {

// A bar's length is the size of the amount without its sign, so a balance of -40 draws as long as
// one of 40. The percentage beside it keeps whatever sign the report gives and is rounded to a
// whole number: 66.7 reads "67%".
QList<BarChart::Group> partnerBars(const PartnersReportDTO& report, const QStringList& memberIDs)
{
    QList<BarChart::Group> groups;
    for (const auto& p : report.partners)
        groups.append({ p.userName,
            { { std::abs(p.amount), Theme::partnerColor(p.userId, memberIDs), 1, cFormat("%.0f%%", p.percentage) } } });
    return groups;
}

// The constructor and take() both go through this and verdictTone(), so the mark and its colour
// change together when a split turns even or uneven.
QString verdictMark(const ChartMath::PartnerVerdict& verdict)
{
    return verdict.even ? QStringLiteral("equal.circle") : QStringLiteral("scalemass");
}

ThemeColor verdictTone(const ChartMath::PartnerVerdict& verdict)
{
    return verdict.even ? Theme::amountPositive() : Theme::warning();
}

QString columnTitle(const PartnerSplit& partner)
{
    return TextRules::isolated(partner.userName) + QStringLiteral(" — ") + chartsTr("by tag");
}

/// A partner's leading tags as rows.
QList<HBarRow::Data> tagRows(
    const PartnerSplit& partner, const QString& currency, const PartnersSection::TagIcon& tagIcon)
{
    // Takes the first five in the report's order, without sorting. Unlike the income sources, the
    // scale comes from the rows shown alone: amounts of -80 and 20 give a scale of 80, with bars
    // of 80 and 20.
    const auto tags = partner.tagBreakdown.mid(0, 5);
    double max = 0;
    for (const auto& t : tags)
        max = std::max(max, std::abs(t.amount));
    QList<HBarRow::Data> rows;
    // When the tags shown all amount to 0 the scale falls back to 1, so a row never gets a maximum
    // of zero. The text keeps the sign that the bar drops. The icon callback may be empty, as it
    // is by default, and calling an empty std::function throws, hence the test before the call.
    for (const auto& t : tags)
        rows.append({ t.tagName, std::abs(t.amount), max > 0 ? max : 1, Format::amount(t.amount, currency),
            slotColor(ChartMath::seriesSlot(t.tagId)), true, tagIcon ? tagIcon(t.tagId) : std::nullopt });
    return rows;
}

} // namespace

// Tag counts are kept by partner position and cut at five, the limit tagRows() uses. Partners with
// 7, 0 and 3 tags give 5, 0 and 3: losing one of the seven keeps the shape, losing one of the
// three changes it. Who the partners are plays no part, so another person in the same position is
// simply shown in the existing widgets.
PartnersSection::Shape PartnersSection::shapeOf(const PartnersReportDTO& report)
{
    Shape shape { report.partners.size(), ChartMath::partnerVerdict(report).has_value(), {} };
    for (const auto& p : report.partners)
        shape.tagsByPartner.append(std::min<qsizetype>(p.tagBreakdown.size(), 5));
    return shape;
}

// The icon callback is kept as a member because take() builds the tag rows again and needs it long
// after construction.
PartnersSection::PartnersSection(
    const PartnersReportDTO& report, bool busy, const QStringList& memberIDs, TagIcon tagIcon, QWidget* parent)
    : QWidget(parent)
    , m_tagIcon(std::move(tagIcon))
    , m_shape(shapeOf(report))
{
    m_card = new ChartCard(title(report.measure), this);
    auto* card = m_card;
    card->setBusy(busy);
    // The chart, the verdict and the columns by tag stand 10 apart.
    card->content()->setSpacing(10);
    bare(this)->addWidget(card);
    m_chart = new BarChart(partnerBars(report, memberIDs), BarChart::Orientation::Horizontal, card);
    // 42 per partner plus 26: two partners give 110, three give 152. take() needn't set it again,
    // since another number of partners is another shape.
    m_chart->setFixedHeight(int(42 * report.partners.size() + 26));
    m_chart->setAxisTitles(chartsTr("Person"), { chartsTr("Amount") });
    card->content()->addWidget(m_chart);
    // The mark and the sentence exist only when there is a verdict; without one their pointers
    // stay null.
    if (const auto verdict = ChartMath::partnerVerdict(report)) {
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        m_verdictMark = new SymbolView(verdictMark(*verdict), verdictTone(*verdict), 12, card);
        line->addWidget(m_verdictMark);
        m_verdict = new TokenLabel(verdictText(report), Theme::secondaryLabel(), Typography::systemFont(11), card);
        m_verdict->setObjectName(QStringLiteral("partnersVerdict"));
        line->addWidget(m_verdict);
        line->addStretch(1);
        card->content()->addLayout(line);
    }
    auto* columns = new QHBoxLayout;
    columns->setSpacing(14);
    for (const auto& p : report.partners) {
        // A partner without tags gets no column, so the lists of titles and rows are indexed by
        // column and not by partner.
        if (p.tagBreakdown.isEmpty())
            continue;
        auto* column = new QVBoxLayout;
        column->setSpacing(7);
        m_columnTitles.append(
            new TokenLabel(columnTitle(p), Theme::secondaryLabel(), Typography::systemFont(11, QFont::DemiBold), card));
        column->addWidget(m_columnTitles.last());
        QList<HBarRow*> rows;
        for (const auto& row : tagRows(p, report.baseCurrencyCode, m_tagIcon)) {
            rows.append(new HBarRow(row, card));
            column->addWidget(rows.last());
        }
        m_tagRows.append(rows);
        // Columns can differ in length; the stretch collects the spare height at the bottom and
        // keeps the rows together at the top.
        column->addStretch(1);
        columns->addLayout(column, 1);
    }
    card->content()->addLayout(columns);
}

// The members' ids are passed in anew because the bars' colours depend on them and they may have
// changed along with the report.
bool PartnersSection::take(const PartnersReportDTO& report, const QStringList& memberIDs)
{
    if (shapeOf(report) != m_shape)
        return false;
    m_card->setTitle(title(report.measure));
    m_chart->setGroups(partnerBars(report, memberIDs));
    // Whether there is a verdict is part of the shape compared above, so having one here means
    // that the mark and the label were built.
    if (const auto verdict = ChartMath::partnerVerdict(report)) {
        m_verdictMark->setName(verdictMark(*verdict));
        m_verdictMark->setColor(verdictTone(*verdict));
        m_verdict->setText(verdictText(report));
    }
    // Counts columns the way the constructor made them, moving on only past a partner with tags.
    // With tag counts 5, 0 and 3, the first partner uses column 0 and the third uses column 1.
    qsizetype column = 0;
    for (const auto& p : report.partners) {
        if (p.tagBreakdown.isEmpty())
            continue;
        m_columnTitles[column]->setText(columnTitle(p));
        const auto rows = tagRows(p, report.baseCurrencyCode, m_tagIcon);
        // Safe to index because the tag counts are equal by shape and cut at the same five.
        for (qsizetype i = 0; i < rows.size(); ++i)
            m_tagRows[column][i]->setData(rows[i]);
        ++column;
    }
    return true;
}

namespace {

QString calendarTitle(ReportMeasure m)
{
    return m == ReportMeasure::Income ? chartsTr("Income calendar")
        : m == ReportMeasure::Balance ? chartsTr("Balance calendar")
                                      : chartsTr("Spending calendar");
}

// Bars are scaled to the largest average by size, so averages of -30 and 10 give a scale of 30.
// Only the balance shows its sign in the text; spending and income are written without one.
QList<HBarRow::Data> weekdayRows(const PatternsReportDTO& r)
{
    const ReportMeasure m = r.measure;
    double max = 0;
    for (const auto& d : r.dayOfWeekAverages)
        max = std::max(max, std::abs(d.average));
    QList<HBarRow::Data> rows;
    for (const auto& d : r.dayOfWeekAverages) {
        const bool busiest = r.busiestDay && r.busiestDay->day == d.day;
        const bool balance = m == ReportMeasure::Balance;
        // The order of the tests matters: for a balance, a negative average takes the negative
        // colour even on the busiest day. The busiest flag is still handed to the row in that
        // case.
        const ThemeColor color = balance && d.average < 0 ? Theme::amountNegative()
            : busiest                                     ? Theme::accent()
                                                          : Theme::seriesOther();
        rows.append({ Format::weekdayAbbrev(d.day), std::abs(d.average), max > 0 ? max : 1,
            Format::amount(balance ? d.average : std::abs(d.average), r.baseCurrencyCode), color, busiest,
            std::nullopt });
    }
    return rows;
}

/// The tiles of the period's day figures, in order.
QList<StatTile::Data> dayFigures(const PatternsReportDTO& r)
{
    const ReportMeasure m = r.measure;
    QList<StatTile::Data> tiles;
    // The first three tiles depend on optional figures, while the last three are added for any
    // report, so the list holds three to six. PatternsSection::shapeOf() has to record each
    // optional tested here; a new conditional tile needs a flag there too.
    if (r.busiestDay) {
        StatTile::Data t { chartsTr("Busiest") };
        t.valueText = Format::weekdayAbbrev(r.busiestDay->day);
        tiles.append(t);
    }
    if (r.quietestDay) {
        StatTile::Data t { chartsTr("Quietest") };
        t.valueText = Format::weekdayAbbrev(r.quietestDay->day);
        tiles.append(t);
    }
    if (r.biggestSingleDay) {
        const double a = r.biggestSingleDay->amount;
        // Spending is forced negative and income positive, whatever sign the report uses: 50 is
        // shown as -50 for spending and as 50 for income. A balance stays as it is. The tone is
        // taken from this shown value, so it agrees with the sign on the tile.
        const double shown = m == ReportMeasure::Outgo ? -std::abs(a) : m == ReportMeasure::Income ? std::abs(a) : a;
        StatTile::Data t { chartsTr("Biggest day"), shown, r.baseCurrencyCode, {},
            toneColor(ChartMath::measureTone(m, shown)) };
        t.caption = Format::dayLabel(r.biggestSingleDay->date);
        tiles.append(t);
    }
    // The heading changes with the measure, but the count comes from zeroSpendDays for all three.
    StatTile::Data zero { m == ReportMeasure::Income ? chartsTr("Zero-income days")
            : m == ReportMeasure::Balance            ? chartsTr("Quiet days")
                                                     : chartsTr("Zero-spend days") };
    zero.valueText = QStringLiteral("%1 / %2").arg(r.zeroSpendDays).arg(r.totalDays);
    tiles.append(zero);
    StatTile::Data streak { chartsTr("Streak") };
    // Likewise a single field for the three measures; only the caption tells which kind of day the
    // streak counts.
    streak.valueText = QString::number(r.underBudgetStreak);
    streak.caption = m == ReportMeasure::Income ? chartsTr("days with income")
        : m == ReportMeasure::Balance           ? chartsTr("days in the black")
                                                : chartsTr("days under average");
    tiles.append(streak);
    // Sign and tone matter for the balance alone. The other measures show the average without its
    // sign and leave the tile's tone at its default.
    StatTile::Data average { chartsTr("Daily average"),
        m == ReportMeasure::Balance ? r.dailyAvgTarget : std::abs(r.dailyAvgTarget), r.baseCurrencyCode };
    if (m == ReportMeasure::Balance)
        average.tone = signTone(r.dailyAvgTarget);
    tiles.append(average);
    return tiles;
}

} // namespace

// Records which optional figures exist rather than how many. A report with only a busiest day and
// one with only a quietest day have equally many tiles, but under different headings.
PatternsSection::Shape PatternsSection::shapeOf(const PatternsReportDTO& r)
{
    return { r.dayOfWeekAverages.size(), r.busiestDay.has_value(), r.quietestDay.has_value(),
        r.biggestSingleDay.has_value() };
}

PatternsSection::PatternsSection(const PatternsReportDTO& r, bool busy, QWidget* parent)
    : QWidget(parent)
    , m_shape(shapeOf(r))
{
    auto* outer = bare(this);
    // Where the calendar's card would be too narrow for its read-out and legend
    // side by side, the weekday averages go under it.
    auto* row = new AdaptiveBoxLayout;
    row->setSpacing(14);
    m_calendar = new ChartCard(calendarTitle(r.measure), this);
    auto* calendar = m_calendar;
    calendar->setBusy(busy);
    // The map takes the card's whole width, so that the read-out and the legend
    // sit apart however few weeks it holds. A year's calendar is wider than a
    // narrow window's canvas: it scrolls within its card rather than widening the
    // whole page.
    m_heat = new HeatmapCalendar(r.heatmap, r.baseCurrencyCode, r.measure, calendar);
    m_scroller = new QScrollArea(calendar);
    m_scroller->setObjectName(QStringLiteral("heatmapScroller"));
    m_scroller->setFrameShape(QFrame::NoFrame);
    m_scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroller->viewport()->setAutoFillBackground(false);
    // Lets the map grow to the viewport when it is narrower than the card; when its minimum is
    // wider, the horizontal bar appears.
    m_scroller->setWidgetResizable(true);
    m_scroller->setWidget(m_heat);
    // Has to follow setWidget(), which turns the widget's background fill on.
    m_heat->setAutoFillBackground(false);
    // The keyboard scrolls the calendar sideways: ringed while it does, over the calendar.
    FocusRingOverlay::attach(m_scroller);
    // Reads both the scroller and the map, so it can only run once both exist.
    fitScroller();
    calendar->content()->addWidget(m_scroller);
    row->addWidget(calendar, 1, Qt::AlignTop);
    auto* weekdays = new ChartCard(chartsTr("Average by weekday"), this);
    weekdays->setBusy(busy);
    // The weekday card keeps this width and has no stretch in the row, so the calendar takes the
    // width left over when they stand side by side.
    weekdays->setFixedWidth(320);
    for (const auto& data : weekdayRows(r)) {
        m_weekdays.append(new HBarRow(data, weekdays));
        weekdays->content()->addWidget(m_weekdays.last());
    }
    weekdays->content()->addStretch(1);
    row->addWidget(weekdays, 0, Qt::AlignTop);
    outer->addLayout(row);

    auto* figures = new QWidget(this);
    // LowerSections::setBusy() finds this widget by its name and then looks for the veil among its
    // direct children. A change to the name or to the veil's parent has to be made there too.
    figures->setObjectName(QStringLiteral("patternsFigures")); // its fade follows the store's reloads
    auto* tiles = new AdaptiveBoxLayout(figures);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(12);
    for (const auto& data : dayFigures(r)) {
        m_figures.append(new StatTile(data, figures));
        tiles->addWidget(m_figures.last());
    }
    // The tiles stand on the window's backdrop: busy, the row fades into it.
    auto* veil = new FadeVeil(figures, Theme::windowBackground());
    veil->setOpacity(busy ? DisabledLook::kOpacity : 1);
    outer->addWidget(figures);
}

// Runs after the map has received its days, at construction and in take(), because the title, the
// size hint and the legend's width are all read from the map. The name is set only when it differs
// from the current one.
void PatternsSection::fitScroller()
{
    // The arrows scroll a year wider than the card.
    if (m_scroller->accessibleName() != m_heat->accessibilityTitle())
        m_scroller->setAccessibleName(m_heat->accessibilityTitle());
    // The bar's height is added whether or not the bar is showing. Vertical scrolling is off, so a
    // bar without room of its own would cover the map's lowest part: a map of 120 with a bar of 14
    // gives 134.
    m_scroller->setFixedHeight(m_heat->sizeHint().height() + m_scroller->horizontalScrollBar()->sizeHint().height());
    m_scroller->setMinimumWidth(m_heat->legendRowWidth());
}

bool PatternsSection::take(const PatternsReportDTO& r)
{
    if (shapeOf(r) != m_shape)
        return false;
    m_calendar->setTitle(calendarTitle(r.measure));
    // Hands new days to the same map widget instead of building another, which leaves the scroller
    // and its position in place.
    m_heat->setDays(r.heatmap, r.baseCurrencyCode, r.measure);
    fitScroller();
    const auto weekdays = weekdayRows(r);
    for (qsizetype i = 0; i < weekdays.size(); ++i)
        m_weekdays[i]->setData(weekdays[i]);
    // Not const, so that the tiles' data can be moved out; the list isn't read again afterwards.
    // The equal shape keeps its order and length in step with the kept tiles.
    auto figures = dayFigures(r);
    for (qsizetype i = 0; i < figures.size(); ++i)
        m_figures[i]->setData(std::move(figures[i]));
    return true;
}

namespace {

/// What a reader hears of the last column, headed "≈ EUR" on screen.
QString baseBalanceLabel(const CurrencyTotalsReportDTO& report)
{
    return chartsTr("Balance in %1").arg(report.baseCurrencyCode);
}

} // namespace

// Lays out a grid with the headings in row 0, a rule in row 1 and one currency per row from row 2
// on. A report without currencies leaves just the headings and the rule.
CurrenciesSection::CurrenciesSection(const CurrencyTotalsReportDTO& report, bool busy, QWidget* parent)
    : QWidget(parent)
{
    auto* card = new ChartCard(chartsTr("Currencies"), this);
    card->setBusy(busy);
    bare(this)->addWidget(card);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(6);
    // The six headings fix the columns: the rule's span of 6 and the cell positions below have to
    // follow when one is added. The texts stay in their original case here, because some of them
    // also serve as the amounts' labels; only the visible headings are put in capitals.
    const QStringList headings { {}, chartsTr("Events"), chartsTr("In"), chartsTr("Out"), chartsTr("Balance"),
        QStringLiteral("≈ ") + report.baseCurrencyCode };
    for (int c = 0; c < headings.size(); ++c) {
        auto* heading = new TokenLabel(
            headings[c].toUpper(), Theme::quaternaryLabel(), Typography::systemFont(9.5, QFont::Medium), card);
        grid->addWidget(heading, 0, c, c == 0 ? Qt::AlignLeft : Qt::AlignRight);
        // Overwritten on each pass, so after the loop it points to the base currency's heading,
        // the one heading that take() has to change.
        m_baseHeading = heading; // the last
    }
    grid->addWidget(new SeparatorLine(Qt::Horizontal, card), 1, 0, 1, 6);
    int line = 2;
    const QFont amounts = Typography::systemFont(11.5);
    for (const auto& item : report.items) {
        Line shown;
        shown.code
            = new TokenLabel(item.currencyCode, Theme::label(), Typography::systemFont(12, QFont::DemiBold), card);
        grid->addWidget(shown.code, line, 0);
        shown.events = new TokenLabel(
            QString::number(item.eventCount), Theme::tertiaryLabel(), Typography::systemFont(11), card);
        grid->addWidget(shown.events, line, 1, Qt::AlignRight);
        // Each read by its column's heading.
        shown.income = new AmountButton(
            item.income, { item.currencyCode, amounts, Theme::amountPositive(), false, {}, 1, headings[2] }, card);
        grid->addWidget(shown.income, line, 2, Qt::AlignRight);
        // The outgo is negated for display: 25 in the report is shown as -25. take() negates it
        // the same way.
        shown.outgo = new AmountButton(
            -item.outgo, { item.currencyCode, amounts, Theme::amountNegative(), false, {}, 1, headings[3] }, card);
        grid->addWidget(shown.outgo, line, 3, Qt::AlignRight);
        shown.net = new AmountButton(
            item.net, { item.currencyCode, amounts, signTone(item.net), false, {}, 1, headings[4] }, card);
        grid->addWidget(shown.net, line, 4, Qt::AlignRight);
        // The only amount in the line that is in the report's base currency rather than the line's
        // own. Its label is a sentence because the heading's "≈" sign says little when read aloud.
        shown.netBase = new AmountButton(item.netBase,
            { report.baseCurrencyCode, amounts, Theme::tertiaryLabel(), false, {}, 1, baseBalanceLabel(report) }, card);
        grid->addWidget(shown.netBase, line, 5, Qt::AlignRight);
        m_lines.append(shown);
        ++line;
    }
    card->content()->addLayout(grid);
}

namespace {

// Leaves the button alone when nothing has changed. The currency is compared as well, since 10 in
// one currency and 10 in another are different amounts.
void showAmount(AmountButton* button, double amount, const QString& currency)
{
    if (button->amount() != amount || button->options().currency != currency)
        button->setAmount(amount, currency);
}

} // namespace

// Only the number of lines has to match. The currencies themselves may change or swap places,
// because the code, the count and the amounts of a line are all rewritten.
bool CurrenciesSection::take(const CurrencyTotalsReportDTO& report)
{
    if (report.items.size() != m_lines.size())
        return false;
    m_baseHeading->setText((QStringLiteral("≈ ") + report.baseCurrencyCode).toUpper());
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const auto& item = report.items[i];
        const Line& shown = m_lines[i];
        shown.code->setText(item.currencyCode);
        shown.events->setText(QString::number(item.eventCount));
        showAmount(shown.income, item.income, item.currencyCode);
        showAmount(shown.outgo, -item.outgo, item.currencyCode);
        showAmount(shown.net, item.net, item.currencyCode);
        // The net amount is the one whose tone depends on its value: going from 10 to -5 changes
        // it, going from 10 to 20 does not. Income and outgo keep the tones they were built with.
        if (!signTone(item.net).looksLike(shown.net->options().tone))
            shown.net->setTone(signTone(item.net));
        showAmount(shown.netBase, item.netBase, report.baseCurrencyCode);
        // This label names the base currency, so it has to follow the report; the other labels
        // come from fixed headings.
        shown.netBase->setLabel(baseBalanceLabel(report));
    }
    return true;
}

// The stored pair starts out empty, which equals no pair, so the first call is always passed on.
// After that, repeating (true, false) does nothing, while (true, true) goes through. The root
// isn't compared, so one BusyLook belongs to one root.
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
        // Climbs from the card towards the root and stops before it, so only a drill-down lying
        // between the two counts. A drill-down that is itself the root doesn't make its cards
        // follow the tag load.
        for (QWidget* w = card->parentWidget(); w && w != root; w = w->parentWidget())
            inDrilldown = inDrilldown || qobject_cast<TagDrilldown*>(w);
        card->setBusy(inDrilldown ? tagLoading : busy);
    }
    // The day figures stand outside any card, so the loop above doesn't reach them; their veil
    // gets the same opacity the constructor gives it.
    for (auto* figures : root->findChildren<QWidget*>(QStringLiteral("patternsFigures"))) {
        if (auto* veil = figures->findChild<FadeVeil*>(QString(), Qt::FindDirectChildrenOnly))
            veil->setOpacity(busy ? DisabledLook::kOpacity : 1);
    }
    for (auto* pulse : root->findChildren<PulseSection*>())
        pulse->setBusy(busy);
}

// Adding the section to the layout makes it a child of the new row, so deleting the row deletes
// the section with it unless it is moved to another parent first.
QWidget* LowerSections::eventsRow(EventsSection* events, QWidget* parent)
{
    auto* eventsRow = new QWidget(parent);
    auto* row = new QHBoxLayout(eventsRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    row->addWidget(events, 1, Qt::AlignTop);
    return eventsRow;
}

// One member and a report naming two partners gives the split; one member without such a report
// gives the invite card. Two members without a report give a null pointer, which callers have to
// expect.
QWidget* LowerSections::partnersRow(
    const ChartsStore& store, const QList<GroupUserDTO>& members, const ShellEnvironment& env, QWidget* parent)
{
    const bool busy = store.refreshing();
    QStringList memberIDs;
    for (const auto& m : members)
        memberIDs.append(m.userId);
    if (store.partners() && (store.partners()->partners.size() >= 2 || members.size() >= 2)) {
        // The section keeps the callback for later refreshes and may outlive the session. A
        // QPointer turns null when its object is destroyed, and the callback then answers with no
        // icon.
        QPointer<Session> session = env.appSession;
        return new PartnersSection(
            *store.partners(), busy, memberIDs,
            [session](const QString& tagID) { return session ? session->tagIcon(tagID) : std::nullopt; }, parent);
    } else if (members.size() == 1) {
        auto* invite = new ChartCard(chartsTr("Share of spending"), parent);
        // takePartnersRow() recognises the card by this name.
        invite->setObjectName(QStringLiteral("inviteCard"));
        auto* placard = new Placard({ QStringLiteral("person.2"), chartsTr("Budgets are better together"),
                                        chartsTr("Invite a partner and see who spends what."),
                                        chartsTr("Invite someone"), QStringLiteral("person.badge.plus") },
            invite);
        placard->setMinimumHeight(140);
        Navigator* navigator = env.navigator;
        // With the card as its context, the connection ends when the card is destroyed.
        // openGroupWindow() returns a callable that may be empty, so it is tested first; the
        // second pair of parentheses then runs it.
        QObject::connect(placard, &Placard::actionTriggered, invite, [navigator] {
            if (navigator && navigator->openGroupWindow())
                navigator->openGroupWindow()();
        });
        invite->content()->addWidget(placard);
        return invite;
    }
    return nullptr;
}

// The condition for the split has to stay the same as in partnersRow(), or a row of the wrong kind
// would be kept.
bool LowerSections::takePartnersRow(QWidget* shown, const ChartsStore& store, const QList<GroupUserDTO>& members)
{
    if (store.partners() && (store.partners()->partners.size() >= 2 || members.size() >= 2)) {
        QStringList memberIDs;
        for (const auto& m : members)
            memberIDs.append(m.userId);
        // The cast gives null for the invite card or for no row at all, so a change from
        // invitation to split returns false, just as a split of another shape does.
        auto* section = qobject_cast<PartnersSection*>(shown);
        return section && section->take(*store.partners(), memberIDs);
    }
    // The invite card shows nothing of the report.
    return members.size() == 1 && shown && shown->objectName() == QStringLiteral("inviteCard");
}

} // namespace pennafor
