/*
 * Shows one tag's report as a panel in one of three states: a spinner while there is no report, a
 * placard when the tag has no events, and otherwise tiles and chart cards. shapeOf() condenses the
 * inputs into what decides which widgets are built, and the constructor stores it and builds from
 * it. takeFromStore() refills those widgets only while the new inputs give an equal shape.
 * Otherwise ofStore() can build a successor that carries over the daily line and the state of the
 * top events list. Free helper functions derive the displayed data for both ways, so built and
 * refilled content match.
 */
#include "features/Charts/TagDrilldown.h"

#include "core/CFormat.h"
#include "core/Format.h"
#include "core/TextRules.h"
#include "core/charts/ChartDerivations.h"
#include "core/charts/ChartsStore.h"
#include "core/charts/ChartsText.h"
#include "core/session/Session.h"
#include "design/charts/ChartCard.h"
#include "design/charts/ChartTone.h"
#include "design/charts/DonutView.h"
#include "design/charts/DonutWithLegend.h"
#include "design/charts/HBarRow.h"
#include "design/charts/StatTile.h"
#include "design/keyboard/SpokenRow.h"
#include "design/kit/AmountButton.h"
#include "design/kit/BorderlessButton.h"
#include "design/kit/BusySpinner.h"
#include "design/kit/ColorDot.h"
#include "design/kit/Placard.h"
#include "design/kit/RowButton.h"
#include "design/kit/TokenLabel.h"
#include "design/records/EventIconTile.h"
#include "design/symbols/Symbols.h"
#include "design/theme/ControlSize.h"
#include "design/theme/Theme.h"
#include "design/theme/TypedText.h"
#include "design/theme/Typography.h"
#include "features/Charts/BalanceLineChart.h"
#include "features/Charts/CategoriesSection.h"
#include "features/Charts/TopEventsList.h"
#include "support/Navigator.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace pennafor {

namespace {

/// A top transaction of the tag: subject, day and amount; a click opens the event.
QWidget* topTransactionRow(const TopTransactionItem& item, const QString& currency,
    const std::function<void(const QString&, const QString&)>& open, QWidget* parent)
{
    auto* row = new RowButton(parent);
    row->setObjectName(QStringLiteral("topTransaction"));
    row->setToolTip(chartsTr("Show in Events"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 3, 0, 3);
    const QString subjectText = item.subject.isEmpty() ? chartsTr("Untitled") : item.subject;
    auto* subject = new TokenLabel(subjectText, Theme::label(), Typography::systemFont(11.5), row);
    subject->setElided(true);
    line->addWidget(subject, 1);
    const QString day = Format::eventDayLabel(item.forDate);
    line->addWidget(new TokenLabel(day, Theme::quaternaryLabel(), Typography::systemFont(10), row));
    auto* amount = new AmountButton(
        item.amount, { currency, Typography::systemFont(11), signTone(item.amount), false, {}, 1, subjectText }, row);
    line->addWidget(amount);
    // Reads the amount back from its button, so the spoken text is the one displayed; the button
    // has to be made first.
    row->setAccessibleName(spokenRow({ subjectText, day, amount->text() }));
    // Copies id and day, since the item belongs to a list that may be gone by the time of the
    // click.
    QObject::connect(row, &QAbstractButton::clicked, row, [open, id = item.id, day = item.forDate] {
        if (open)
            open(id, day);
    });
    return row;
}

// Returns four tiles in a fixed order whatever the measure; takeFromStore() pairs them with
// m_tiles by index.
QList<StatTile::Data> tilesOf(const TagsReportDTO& report)
{
    const ReportMeasure measure = report.measure;
    const bool keepSign = measure == ReportMeasure::Balance;
    // A previous total within 0.005 of zero counts as no previous period, so 0.004 shows no change
    // while 0.01 does.
    const bool previous = std::abs(report.previousPeriodTotal) > 0.005;
    const QString currency = report.baseCurrencyCode;
    StatTile::Data total { chartsTr("Total"), measure == ReportMeasure::Outgo ? -report.total : report.total,
        currency };
    total.tone = measure == ReportMeasure::Outgo ? Theme::amountNegative()
        : measure == ReportMeasure::Income       ? Theme::amountPositive()
                                                 : signTone(report.total);
    if (previous) {
        total.deltaPercent = report.deltaPercent;
        total.caption = chartsTr("vs last period");
    }
    total.goodIsUp = measure != ReportMeasure::Outgo;
    StatTile::Data share { chartsTr("Of total") };
    share.valueText = cFormat("%.1f%%", report.percentOfTotal);
    StatTile::Data events { chartsTr("Events") };
    events.valueText = QString::number(report.eventCount);
    // The sign is kept for a balance only; for outgo and income an average of -30 shows as 30.
    const double average = keepSign ? report.avgPerEvent : std::abs(report.avgPerEvent);
    StatTile::Data avg { chartsTr("Avg per event"), average, currency };
    if (keepSign)
        avg.tone = signTone(average);
    return { total, share, events, avg };
}

// Each bar is measured against the largest amount by size: 60 and -20 become 60 of 60 and 20 of
// 60. If all amounts are zero the scale is 1, so that it is never zero itself. The text beside the
// bar keeps the sign.
QList<HBarRow::Data> partnerRowsOf(const TagsReportDTO& report)
{
    double max = 0;
    for (const auto& p : report.partnerBreakdown)
        max = std::max(max, std::abs(p.amount));
    QList<HBarRow::Data> rows;
    for (const auto& p : report.partnerBreakdown)
        rows.append({ p.userName, std::abs(p.amount), max > 0 ? max : 1,
            Format::amount(p.amount, report.baseCurrencyCode) + QStringLiteral(" · ") + cFormat("%.0f%%", p.percentage),
            Theme::accent(), true, std::nullopt });
    return rows;
}

// Slices take the size of each share, since a negative amount has no angle. The legend colors its
// swatches from the same slot, which ties a line to its slice.
QList<DonutView::Slice> slicesOf(const QList<ChartMath::EventShare>& shares)
{
    QList<DonutView::Slice> slices;
    for (const auto& s : shares)
        slices.append({ s.id, s.label, std::abs(s.base), slotColor(s.slot) });
    return slices;
}

/// The donut's figure: the events' total, or their net for the balance.
QString centreOf(const EventGroupsPageDTO& groups, const QString& currency)
{
    return Format::amount(
        groups.measure == ReportMeasure::Balance ? groups.netAmountBase : groups.totalAmountBase, currency);
}

/// A share's tip: its event and amount.
QString shareTip(const ChartMath::EventShare& share, const QString& currency)
{
    return TextRules::isolated(share.label) + QStringLiteral(" · ") + Format::amount(share.base, currency);
}

} // namespace

QString TagDrilldown::dailyTitle(const std::optional<TagsReportDTO>& report)
{
    if (report && report->measure == ReportMeasure::Income)
        return chartsTr("Daily income");
    if (report && report->measure == ReportMeasure::Balance)
        return chartsTr("Daily balance");
    return chartsTr("Daily spend");
}

void TagDrilldown::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Insetting by half a pixel keeps the one pixel wide border wholly inside the widget instead
    // of cutting off its outer half.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    QColor fill = Theme::contentBackground().resolve(this);
    // Scales the theme color's own alpha, so 0.8 becomes 0.4, whereas the border below gets a
    // fixed alpha whatever its color had.
    fill.setAlphaF(fill.alphaF() * 0.5);
    p.fillPath(shape, fill);
    QColor border = Theme::accent().resolve(this);
    border.setAlphaF(0.25);
    p.setPen(QPen(border, 1));
    p.drawPath(shape);
}

std::optional<TagDrilldown::Basis> TagDrilldown::Basis::ofStore(
    const ChartsStore& store, const QList<GroupUserDTO>& members, const QList<TagDTO>& tags)
{
    if (!store.selectedTagID())
        return std::nullopt;
    const auto& params = store.params();
    return Basis { *store.selectedTagID(), store.tagsReport(), store.tagEventGroups(), members,
        params ? params->from : QString(), params ? params->to : QString(), tags };
}

// Works out the new shape first and returns before any widget is touched if it differs. After that
// the shape vouches for the pointers and list lengths used below.
bool TagDrilldown::takeFromStore(const ChartsStore& store, QList<GroupUserDTO> members)
{
    const auto params = store.params();
    // The remaining fields stay at their defaults: the feed session, list state and carried line
    // matter only when a drill-down is built.
    Inputs in { store.tagsReport(), store.tagEventGroups(), store.tagLoading(), std::move(members),
        params ? params->from : QString(), params ? params->to : QString(), m_session };
    if (shapeOf(in) != m_shape)
        return false;
    if (!in.report)
        return true;
    const TagsReportDTO& report = *in.report;
    m_tagName = report.tagName;
    m_title->setText(report.tagName);
    // The empty state has a header and a placard, so the title is all there is to renew.
    if (report.eventCount == 0)
        return true;
    const auto tiles = tilesOf(report);
    for (qsizetype i = 0; i < m_tiles.size(); ++i)
        m_tiles[i]->setData(tiles[i]);
    m_daily->setTitle(dailyTitle(in.report));
    showDailyLine(in);
    const auto partners = partnerRowsOf(report);
    // Runs over the widgets rather than the data: with a single partner there is one data row but
    // no card, and the loop does nothing.
    for (qsizetype i = 0; i < m_partners.size(); ++i)
        m_partners[i]->setData(partners[i]);
    const auto shares = ChartMath::eventShares(in.eventGroups);
    if (m_donut) {
        m_donut->setSlices(slicesOf(shares));
        m_donut->setCenter(
            centreOf(*in.eventGroups, report.baseCurrencyCode), CategoriesSection::centerLabel(report.measure));
    }
    // Shares and legend lines match by index because the shape holds the share ids in order. The
    // color is set again too, as the shape does not cover the slot.
    for (qsizetype i = 0; i < m_legend.size(); ++i) {
        const LegendLine& line = m_legend[i];
        line.swatch->setColor(slotColor(shares[i].slot));
        line.name->setText(shares[i].label);
        line.percent->setText(ChartMath::percentText(shares[i].percent));
        const QString tip = shareTip(shares[i], report.baseCurrencyCode);
        line.row->setToolTip(typedText(tip));
        line.row->setAccessibleDescription(spokenText(tip));
    }
    if (m_topEvents)
        m_topEvents->setEvents(report.topEvents, report.baseCurrencyCode, in.members);
    // Rebuilds the rows only for a changed list, so the row widgets survive a refresh with the
    // same transactions.
    if (m_transactions && report.listedTopTransactions() != m_listed)
        listTransactions(report.listedTopTransactions(), report.baseCurrencyCode);
    return true;
}

// Equal shapes must mean the same set of widgets, so a new condition in the constructor that adds
// or drops a widget has to be reflected here.
TagDrilldown::Shape TagDrilldown::shapeOf(const Inputs& in)
{
    // The default shape has no tagID, so a loading panel never equals one with a report.
    if (!in.report)
        return {};
    const TagsReportDTO& report = *in.report;
    Shape shape;
    shape.tagID = report.tagId;
    shape.iconID = in.session ? in.session->tagIcon(report.tagId) : std::nullopt;
    shape.noEvents = report.eventCount == 0;
    if (shape.noEvents)
        return shape;
    // A split needs two partners: one gives 0 and no card, three give 3.
    shape.partners = report.partnerBreakdown.size() >= 2 ? report.partnerBreakdown.size() : 0;
    for (const auto& share : ChartMath::eventShares(in.eventGroups))
        shape.shares.append(share.id);
    // Events win over transactions when the report has both. Only transactions are counted,
    // because the events list can be handed a list of another length through setEvents().
    if (!report.topEvents.isEmpty()) {
        shape.top = Top::Events;
    } else if (!report.topTransactions.isEmpty()) {
        shape.top = Top::Transactions;
        shape.transactions = report.listedTopTransactions().size();
    }
    return shape;
}

// Needs a report, and m_daily as well when there is no line yet. The span is worked out once and
// used both to shift the previous series and as the chart's range, so the two series are laid over
// the same days.
void TagDrilldown::showDailyLine(const Inputs& in)
{
    const auto& report = in.report;
    const auto span = ChartMath::daySpan(in.rangeFrom, in.rangeTo, report);
    QList<BalanceLineChart::Point> now;
    for (const auto& p : ChartMath::currentSeries(report))
        now.append({ p.day, p.amount });
    QList<BalanceLineChart::Point> before;
    for (const auto& p : ChartMath::shiftedPrevious(report, span))
        before.append({ p.day, p.amount });
    BalanceLineChart::Options look { slotColor(ChartMath::seriesSlot(report->tagId)), false, before, span };
    if (m_dailyLine)
        m_dailyLine->setPoints(now, std::move(look));
    else
        m_dailyLine = new BalanceLineChart(now, std::move(look), m_daily);
}

void TagDrilldown::listTransactions(const QList<TopTransactionItem>& items, const QString& currency)
{
    m_listed = items;
    QLayout* rows = m_transactions->layout();
    // takeAt() hands over the layout item but not its widget, so each is deleted on its own.
    while (QLayoutItem* item = rows->takeAt(0)) {
        if (QWidget* gone = item->widget()) {
            gone->hide(); // gone at once, deleted once its events are done
            gone->deleteLater();
        }
        delete item;
    }
    for (const auto& item : items) {
        QWidget* row = topTransactionRow(item, currency, m_actions.openEvent, m_transactions);
        rows->addWidget(row);
        // A child made under a visible parent starts hidden; during construction the parent is not
        // visible yet and shows its rows with itself.
        if (m_transactions->isVisible())
            row->show();
    }
}

TagDrilldown* TagDrilldown::ofStore(const ChartsStore& store, QList<GroupUserDTO> members, const Session* session,
    FeedSession* feedSession, Actions actions, TagDrilldown* previous, QWidget* parent)
{
    const auto params = store.params();
    const TopEventsList* list = previous ? previous->topEvents() : nullptr;
    // takeDailyLine() empties the line pointer of `previous`, but the widget stays a child of the
    // old card until the new one adds it to its layout, so `previous` has to live through this
    // construction.
    auto* drilldown = new TagDrilldown(
        { store.tagsReport(), store.tagEventGroups(), store.tagLoading(), std::move(members),
            params ? params->from : QString(), params ? params->to : QString(), session, feedSession,
            list ? list->state() : TopEventsList::State {}, previous ? previous->takeDailyLine() : nullptr },
        std::move(actions), parent);
    drilldown->setObjectName(QStringLiteral("tagDrilldown"));
    return drilldown;
}

// Clears the member and takes the line out of its layout but leaves its parent, so a line that no
// successor adopts is still deleted with the old card.
BalanceLineChart* TagDrilldown::takeDailyLine()
{
    BalanceLineChart* line = std::exchange(m_dailyLine, nullptr);
    if (line && line->parentWidget() && line->parentWidget()->layout())
        line->parentWidget()->layout()->removeWidget(line);
    return line;
}

TagDrilldown::Actions TagDrilldown::navigatorActions(Navigator* navigator, std::function<void()> close)
{
    // Becomes null when the navigator is destroyed, which turns later clicks into no-ops.
    QPointer<Navigator> guard(navigator);
    // The order must follow the fields of Actions: openEvent and exportPDF have the same
    // signature, so swapping them would still compile.
    return { std::move(close),
        [guard](const QString& id, const QString& day) {
            if (guard)
                guard->openEvent(id, day);
        },
        [guard](const QString& id, const QString& name) {
            if (guard)
                guard->setExportSheet(Navigator::ExportSheet::tag(id, name));
        },
        [guard](const QString& id) {
            if (guard)
                guard->openTagInsights(id);
        } };
}

// Computes the shape before building, then stops after the header without a report and after the
// placard without events. The members for the unbuilt parts stay null or empty, and
// takeFromStore() returns before reaching them.
TagDrilldown::TagDrilldown(Inputs in, Actions actions, QWidget* parent)
    : QWidget(parent)
    , m_actions(std::move(actions))
    , m_shape(shapeOf(in))
    , m_session(in.session)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(12);
    const auto& report = in.report;

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    if (!report) {
        auto* spinner = new BusySpinner(BusySpinner::Size::Small, this);
        spinner->setObjectName(QStringLiteral("drilldownSpinner"));
        header->addWidget(spinner);
    } else {
        m_tagName = report->tagName;
        header->addWidget(new ColorDot(slotColor(ChartMath::seriesSlot(report->tagId)), 10, this));
        if (m_shape.iconID)
            header->addWidget(new EventIconTile(*m_shape.iconID, EventIconTile::Size::Card, this));
        m_title = new TokenLabel(report->tagName, Theme::label(), Typography::systemFont(13, QFont::DemiBold), this);
        m_title->setObjectName(QStringLiteral("drilldownTitle"));
        header->addWidget(m_title);
    }
    header->addStretch(1);
    if (report) {
        auto* full = new QPushButton(
            Symbols::icon(QStringLiteral("arrow.up.forward.square")), chartsTr("Open full view"), this);
        full->setObjectName(QStringLiteral("openFullView"));
        setSmallControlSize(full);
        // Captures the tag id by value because `report` refers to the constructor's own inputs,
        // which are gone by the time of a click.
        connect(full, &QPushButton::clicked, this, [this, id = report->tagId] {
            if (m_actions.openFullView)
                m_actions.openFullView(id);
        });
        header->addWidget(full);
        auto* pdf = new QPushButton(Symbols::icon(QStringLiteral("square.and.arrow.up")), chartsTr("Export PDF"), this);
        setSmallControlSize(pdf);
        // The tag's name as shown when clicked.
        connect(pdf, &QPushButton::clicked, this, [this, id = report->tagId] {
            // The id can be fixed at construction, as takeFromStore() refuses another tag, but the
            // name may be renewed there, so it is read from the member.
            if (m_actions.exportPDF)
                m_actions.exportPDF(id, m_tagName);
        });
        header->addWidget(pdf);
    }
    auto* close = new BorderlessButton(QStringLiteral("xmark.circle.fill"), this);
    close->setObjectName(QStringLiteral("closeDrilldown"));
    close->setToolTip(chartsTr("Close drill-down"));
    close->setAccessibleName(close->toolTip());
    connect(close, &QToolButton::clicked, this, [this] {
        if (m_actions.close)
            m_actions.close();
    });
    header->addWidget(close);
    column->addLayout(header);
    if (!report)
        return;
    if (m_shape.noEvents) {
        auto* placard
            = new Placard({ QStringLiteral("tag"), chartsTr("Nothing in this period"),
                              chartsTr("This tag has no events in the selected period. Try a longer period."), {}, {} },
                this);
        placard->setMinimumHeight(140);
        column->addWidget(placard);
        return;
    }

    const ReportMeasure measure = report->measure;
    const QString currency = report->baseCurrencyCode;
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(12);
    for (const auto& data : tilesOf(*report)) {
        m_tiles.append(new StatTile(data, this));
        tiles->addWidget(m_tiles.last());
    }
    column->addLayout(tiles);

    auto* charts = new QHBoxLayout;
    charts->setSpacing(14);
    m_daily = new ChartCard(dailyTitle(report), this);
    m_daily->setBusy(in.loading);
    // The line carried over keeps its chart: only its points and ranges change.
    m_dailyLine = in.dailyLine;
    // Refills a carried line or makes a new one inside m_daily, so the card has to exist first.
    // Adding the line to the card's layout below also moves a carried one out of the old card.
    showDailyLine(in);
    m_dailyLine->setFixedHeight(170);
    m_dailyLine->setAxisTitles(chartsTr("Day"), chartsTr("Spent"), chartsTr("Prev"));
    m_daily->content()->addWidget(m_dailyLine);
    // Top-aligned: each card keeps its own height.
    charts->addWidget(m_daily, 1, Qt::AlignTop);
    if (m_shape.partners > 0) {
        auto* partners = new ChartCard(chartsTr("By partner"), this);
        partners->setBusy(in.loading);
        partners->setFixedWidth(280);
        for (const auto& row : partnerRowsOf(*report)) {
            m_partners.append(new HBarRow(row, partners));
            partners->content()->addWidget(m_partners.last());
        }
        charts->addWidget(partners, 0, Qt::AlignTop);
    }
    column->addLayout(charts);

    const auto shares = ChartMath::eventShares(in.eventGroups);
    // Without shares there is no card and m_donut stays null. With them, *in.eventGroups below
    // relies on shares coming only from a loaded page.
    if (!shares.isEmpty()) {
        auto* byEvent = new ChartCard(chartsTr("By event"), this);
        byEvent->setBusy(in.loading);
        m_donut = new DonutView(
            slicesOf(shares), centreOf(*in.eventGroups, currency), CategoriesSection::centerLabel(measure), byEvent);
        QList<QWidget*> legend;
        for (const auto& s : shares) {
            // Swatch, event and percent.
            LegendLine line;
            line.row = new QWidget(byEvent);
            line.row->setObjectName(QStringLiteral("byEventLegendRow"));
            auto* items = new QHBoxLayout(line.row);
            items->setContentsMargins(0, 0, 0, 0);
            items->setSpacing(7);
            line.swatch = new ColorDot(slotColor(s.slot), 9, line.row, ColorDot::Shape::RoundedSquare);
            items->addWidget(line.swatch);
            line.name = new TokenLabel(s.label, Theme::label(), Typography::systemFont(11.5), line.row);
            line.name->setElided(true);
            items->addWidget(line.name, 1);
            // Adds 5 to the row's spacing of 7, for a gap of 12 before the percent.
            items->addSpacing(12 - 7);
            line.percent = new TokenLabel(
                ChartMath::percentText(s.percent), Theme::tertiaryLabel(), Typography::systemFont(10.5), line.row);
            items->addWidget(line.percent);
            const QString tip = shareTip(s, currency);
            line.row->setToolTip(typedText(tip));
            line.row->setAccessibleDescription(spokenText(tip)); // the tip as read, not as drawn
            legend.append(line.row);
            m_legend.append(line);
        }
        byEvent->content()->addWidget(new DonutWithLegend(m_donut, legend, byEvent));
        column->addWidget(byEvent);
    }

    if (m_shape.top != Top::None) {
        auto* top = new ChartCard(chartsTr("Top events"), this);
        top->setBusy(in.loading);
        if (m_shape.top == Top::Events) {
            // Starts from the state handed over in in.topEvents, which ofStore() fills from the
            // list of the drill-down being replaced.
            m_topEvents = new TopEventsList(report->topEvents, currency, std::nullopt, in.members, in.feedSession,
                m_actions.openEvent, in.topEvents, top);
            top->content()->addWidget(m_topEvents);
        } else {
            m_transactions = new QWidget(top);
            m_transactions->setObjectName(QStringLiteral("topTransactions"));
            auto* rows = new QVBoxLayout(m_transactions);
            rows->setContentsMargins(0, 0, 0, 0);
            rows->setSpacing(2);
            // The layout has to be in place by now, since listTransactions() adds the rows to it.
            listTransactions(report->listedTopTransactions(), currency);
            top->content()->addWidget(m_transactions);
        }
        column->addWidget(top);
    }
}

} // namespace pennafor
