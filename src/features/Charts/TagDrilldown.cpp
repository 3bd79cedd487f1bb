#include "features/Charts/TagDrilldown.h"

#include "core/CFormat.h"
#include "core/Format.h"
#include "core/TextRules.h"
#include "core/charts/ChartDerivations.h"
#include "core/charts/ChartsStore.h"
#include "core/charts/ChartsText.h"
#include "core/session/Session.h"
#include "design/AmountButton.h"
#include "design/BorderlessButton.h"
#include "design/BusySpinner.h"
#include "design/ColorDot.h"
#include "design/ControlSize.h"
#include "design/EventIconTile.h"
#include "design/Placard.h"
#include "design/RowButton.h"
#include "design/SpokenRow.h"
#include "design/Symbols.h"
#include "design/Theme.h"
#include "design/TokenLabel.h"
#include "design/TypedText.h"
#include "design/Typography.h"
#include "design/charts/ChartCard.h"
#include "design/charts/ChartTone.h"
#include "design/charts/DonutView.h"
#include "design/charts/DonutWithLegend.h"
#include "design/charts/HBarRow.h"
#include "design/charts/StatTile.h"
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

/// One share of the donut: swatch, label and percent.
QWidget* legendRow(const QString& label, const QString& percent, ThemeColor color, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("byEventLegendRow"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(7);
    line->addWidget(new ColorDot(std::move(color), 9, row, ColorDot::Shape::RoundedSquare));
    auto* name = new TokenLabel(label, Theme::label(), Typography::systemFont(11.5), row);
    name->setElided(true);
    line->addWidget(name, 1);
    line->addSpacing(12 - 7);
    line->addWidget(new TokenLabel(percent, Theme::tertiaryLabel(), Typography::systemFont(10.5), row));
    return row;
}

/// A top transaction of the tag: subject, day and amount; a click opens the event.
QWidget* topTransactionRow(const TopTransactionItem& item, const QString& currency,
    const std::function<void(const QString&, const QString&)>& open, QWidget* parent)
{
    auto* row = new RowButton(parent);
    row->setObjectName(QStringLiteral("topTransaction"));
    row->setToolTip(chartsTr("Show in Events"));
    row->setCursor(Qt::PointingHandCursor);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 3, 0, 3);
    const QString subjectText = item.subject.isEmpty() ? chartsTr("Untitled") : item.subject;
    auto* subject = new TokenLabel(subjectText, Theme::label(), Typography::systemFont(11.5), row);
    subject->setElided(true);
    line->addWidget(subject, 1);
    const QString day = Format::eventDayLabel(item.forDate);
    line->addWidget(new TokenLabel(day, Theme::quaternaryLabel(), Typography::systemFont(10), row));
    auto* amount = new AmountButton(
        item.amount, { currency, Typography::systemFont(11), signTone(item.amount), false, {} }, row);
    line->addWidget(amount);
    row->setAccessibleName(spokenRow({ subjectText, day, amount->text() }));
    QObject::connect(row, &QAbstractButton::clicked, row, [open, id = item.id, day = item.forDate] {
        if (open)
            open(id, day);
    });
    return row;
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
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    QColor fill = Theme::contentBackground().resolve(this);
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

TagDrilldown* TagDrilldown::ofStore(const ChartsStore& store, QList<GroupUserDTO> members, const Session* session,
    FeedSession* feedSession, Actions actions, TagDrilldown* previous, QWidget* parent)
{
    const auto params = store.params();
    const TopEventsList* list = previous ? previous->topEvents() : nullptr;
    auto* drilldown = new TagDrilldown(
        { store.tagsReport(), store.tagEventGroups(), store.tagLoading(), std::move(members),
            params ? params->from : QString(), params ? params->to : QString(), session, feedSession,
            list ? list->state() : TopEventsList::State {}, previous ? previous->takeDailyLine() : nullptr },
        std::move(actions), parent);
    drilldown->setObjectName(QStringLiteral("tagDrilldown"));
    return drilldown;
}

BalanceLineChart* TagDrilldown::takeDailyLine()
{
    BalanceLineChart* line = std::exchange(m_dailyLine, nullptr);
    if (line && line->parentWidget() && line->parentWidget()->layout())
        line->parentWidget()->layout()->removeWidget(line);
    return line;
}

TagDrilldown::Actions TagDrilldown::navigatorActions(Navigator* navigator, std::function<void()> close)
{
    QPointer<Navigator> guard(navigator);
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

TagDrilldown::TagDrilldown(Inputs in, Actions actions, QWidget* parent)
    : QWidget(parent)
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
        header->addWidget(new ColorDot(slotColor(ChartMath::seriesSlot(report->tagId)), 10, this));
        if (in.session) {
            if (const auto icon = in.session->tagIcon(report->tagId))
                header->addWidget(new EventIconTile(*icon, EventIconTile::Size::Card, this));
        }
        auto* name = new TokenLabel(report->tagName, Theme::label(), Typography::systemFont(13, QFont::DemiBold), this);
        name->setObjectName(QStringLiteral("drilldownTitle"));
        header->addWidget(name);
    }
    header->addStretch(1);
    if (report) {
        auto* full = new QPushButton(
            Symbols::icon(QStringLiteral("arrow.up.forward.square")), chartsTr("Open full view"), this);
        full->setObjectName(QStringLiteral("openFullView"));
        setSmallControlSize(full);
        connect(full, &QPushButton::clicked, this, [actions, id = report->tagId] {
            if (actions.openFullView)
                actions.openFullView(id);
        });
        header->addWidget(full);
        auto* pdf = new QPushButton(Symbols::icon(QStringLiteral("square.and.arrow.up")), chartsTr("Export PDF"), this);
        setSmallControlSize(pdf);
        connect(pdf, &QPushButton::clicked, this, [actions, id = report->tagId, name = report->tagName] {
            if (actions.exportPDF)
                actions.exportPDF(id, name);
        });
        header->addWidget(pdf);
    }
    auto* close = new BorderlessButton(QStringLiteral("xmark.circle.fill"), this);
    close->setObjectName(QStringLiteral("closeDrilldown"));
    close->setToolTip(chartsTr("Close drill-down"));
    close->setAccessibleName(close->toolTip());
    connect(close, &QToolButton::clicked, this, [actions] {
        if (actions.close)
            actions.close();
    });
    header->addWidget(close);
    column->addLayout(header);
    if (!report)
        return;
    if (report->eventCount == 0) {
        auto* placard
            = new Placard({ QStringLiteral("tag"), chartsTr("Nothing in this period"),
                              chartsTr("This tag has no events in the selected period. Try a longer period."), {}, {} },
                this);
        placard->setMinimumHeight(140);
        column->addWidget(placard);
        return;
    }

    const ReportMeasure measure = report->measure;
    const bool keepSign = measure == ReportMeasure::Balance;
    const bool previous = std::abs(report->previousPeriodTotal) > 0.005;
    const QString currency = report->baseCurrencyCode;
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(12);
    StatTile::Data total { chartsTr("Total"), measure == ReportMeasure::Outgo ? -report->total : report->total,
        currency };
    total.tone = measure == ReportMeasure::Outgo ? Theme::amountNegative()
        : measure == ReportMeasure::Income       ? Theme::amountPositive()
                                                 : signTone(report->total);
    if (previous) {
        total.deltaPercent = report->deltaPercent;
        total.caption = chartsTr("vs last period");
    }
    total.goodIsUp = measure != ReportMeasure::Outgo;
    tiles->addWidget(new StatTile(total, this));
    StatTile::Data share { chartsTr("Of total") };
    share.valueText = cFormat("%.1f%%", report->percentOfTotal);
    tiles->addWidget(new StatTile(share, this));
    StatTile::Data events { chartsTr("Events") };
    events.valueText = QString::number(report->eventCount);
    tiles->addWidget(new StatTile(events, this));
    const double average = keepSign ? report->avgPerEvent : std::abs(report->avgPerEvent);
    StatTile::Data avg { chartsTr("Avg per event"), average, currency };
    if (keepSign)
        avg.tone = signTone(average);
    tiles->addWidget(new StatTile(avg, this));
    column->addLayout(tiles);

    auto* charts = new QHBoxLayout;
    charts->setSpacing(14);
    auto* daily = new ChartCard(dailyTitle(report), this);
    daily->setBusy(in.loading);
    const auto span = ChartMath::daySpan(in.rangeFrom, in.rangeTo, report);
    QList<BalanceLineChart::Point> now;
    for (const auto& p : ChartMath::currentSeries(report))
        now.append({ p.day, p.amount });
    QList<BalanceLineChart::Point> before;
    for (const auto& p : ChartMath::shiftedPrevious(report, span))
        before.append({ p.day, p.amount });
    BalanceLineChart::Options lineLook { slotColor(ChartMath::seriesSlot(report->tagId)), false, before, span };
    // The line carried over keeps its chart: only its points and ranges change.
    m_dailyLine = in.dailyLine;
    if (m_dailyLine)
        m_dailyLine->setPoints(now, std::move(lineLook));
    else
        m_dailyLine = new BalanceLineChart(now, std::move(lineLook), daily);
    m_dailyLine->setFixedHeight(170);
    m_dailyLine->setAxisTitles(chartsTr("Day"), chartsTr("Spent"), chartsTr("Prev"));
    daily->content()->addWidget(m_dailyLine);
    // Top-aligned: each card keeps its own height.
    charts->addWidget(daily, 1, Qt::AlignTop);
    if (report->partnerBreakdown.size() >= 2) {
        auto* partners = new ChartCard(chartsTr("By partner"), this);
        partners->setBusy(in.loading);
        partners->setFixedWidth(280);
        double max = 0;
        for (const auto& p : report->partnerBreakdown)
            max = std::max(max, std::abs(p.amount));
        for (const auto& p : report->partnerBreakdown)
            partners->content()->addWidget(new HBarRow(
                { p.userName, std::abs(p.amount), max > 0 ? max : 1,
                    Format::amount(p.amount, currency) + QStringLiteral(" · ") + cFormat("%.0f%%", p.percentage),
                    Theme::accent(), true, std::nullopt },
                partners));
        charts->addWidget(partners, 0, Qt::AlignTop);
    }
    column->addLayout(charts);

    const auto shares = ChartMath::eventShares(in.eventGroups);
    if (!shares.isEmpty()) {
        auto* byEvent = new ChartCard(chartsTr("By event"), this);
        byEvent->setBusy(in.loading);
        QList<DonutView::Slice> slices;
        for (const auto& s : shares)
            slices.append({ s.id, s.label, std::abs(s.base), slotColor(s.slot) });
        const double centre = in.eventGroups->measure == ReportMeasure::Balance ? in.eventGroups->netAmountBase
                                                                                : in.eventGroups->totalAmountBase;
        auto* donut
            = new DonutView(slices, Format::amount(centre, currency), CategoriesSection::centerLabel(measure), byEvent);
        QList<QWidget*> legend;
        for (const auto& s : shares) {
            auto* item = legendRow(s.label, ChartMath::percentText(s.percent), slotColor(s.slot), byEvent);
            const QString tip = TextRules::isolated(s.label) + QStringLiteral(" · ") + Format::amount(s.base, currency);
            item->setToolTip(typedText(tip));
            item->setAccessibleDescription(spokenText(tip)); // the tip as read, not as drawn
            legend.append(item);
        }
        byEvent->content()->addWidget(new DonutWithLegend(donut, legend, byEvent));
        column->addWidget(byEvent);
    }

    if (!report->topEvents.isEmpty() || !report->topTransactions.isEmpty()) {
        auto* top = new ChartCard(chartsTr("Top events"), this);
        top->setBusy(in.loading);
        if (!report->topEvents.isEmpty()) {
            m_topEvents = new TopEventsList(report->topEvents, currency, std::nullopt, in.members, in.feedSession,
                actions.openEvent, in.topEvents, top);
            top->content()->addWidget(m_topEvents);
        } else {
            auto* list = new QWidget(top);
            list->setObjectName(QStringLiteral("topTransactions"));
            auto* rows = new QVBoxLayout(list);
            rows->setContentsMargins(0, 0, 0, 0);
            rows->setSpacing(2);
            for (const auto& item : report->listedTopTransactions())
                rows->addWidget(topTransactionRow(item, currency, actions.openEvent, list));
            top->content()->addWidget(list);
        }
        column->addWidget(top);
    }
}

} // namespace pennafor
