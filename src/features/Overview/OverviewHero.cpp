/*
 * Builds the top of the Overview board: the mode switch, the large figure with its caption, and
 * the strip of tiles. DashboardFigures chooses the amounts and tones for a mode, and the code here
 * turns them into widgets. The hero and the strip read the dashboard only in their constructors,
 * so a new mode or new data needs new ones, which OverviewView::rebuildBoard makes.
 */
#include "features/Overview/OverviewHero.h"

#include "design/charts/ChartCard.h"
#include "design/charts/StatTile.h"
#include "design/kit/AmountButton.h"
#include "design/kit/TokenLabel.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "features/Overview/OverviewParts.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace pennafor {

using OverviewParts::toneColor;
// segments() is static, so it can supply the base constructor's argument before this object is
// built.
OverviewModePicker::OverviewModePicker(DashboardMode mode, QWidget* parent)
    : IconSegmentedPicker(segments(), parent)
{
    setObjectName(QStringLiteral("overviewMode"));
    setAccessibleName(overviewTr("Measure"));
    setValue(DashboardFigures::rawValue(mode));
}

// Each segment's value is the mode's raw string. OverviewView turns it back with modeFromRaw, and
// the hero compares against it to find its label, so all three must use rawValue.
QList<IconSegmentedPicker::Segment> OverviewModePicker::segments()
{
    return {
        { overviewTr("Spending"), QStringLiteral("arrow.up.right"), DashboardFigures::rawValue(DashboardMode::Out) },
        { overviewTr("Income"), QStringLiteral("arrow.down.left"), DashboardFigures::rawValue(DashboardMode::In) },
        { overviewTr("Balance"), QStringLiteral("waveform.path.ecg"),
            DashboardFigures::rawValue(DashboardMode::Balance) },
    };
}

OverviewHero::OverviewHero(const DashboardDTO& dashboard, DashboardMode mode, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("overviewHero"));
    const DashboardFigures::Figure figure = DashboardFigures::hero(dashboard, mode);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(2);
    QFont big = Typography::systemFont(30, QFont::DemiBold);
    // Read by the measure the picker above it shows ("Spending"), the figure's only label.
    QString measure;
    // Taking the title from the picker's own segments keeps the two in step: the In mode gives
    // "Income". A mode without a segment would leave the measure empty.
    for (const IconSegmentedPicker::Segment& segment : OverviewModePicker::segments()) {
        if (segment.value == DashboardFigures::rawValue(mode))
            measure = segment.title;
    }
    m_amount = new AmountButton(
        figure.amount, { dashboard.baseCurrency, big, toneColor(figure.tone), false, {}, 1, measure }, this);
    m_amount->setObjectName(QStringLiteral("overviewHeroAmount"));
    column->addWidget(m_amount, 0, Qt::AlignRight);
    // QString::number puts in no group separators, so 1234 events read as "1234".
    m_caption = overviewTr("%1 events across %2 accounts")
                    .arg(QString::number(dashboard.eventCount), QString::number(dashboard.accountCount));
    auto* caption = new TokenLabel(m_caption, Theme::tertiaryLabel(), Typography::systemFont(11), this);
    caption->setObjectName(QStringLiteral("overviewHeroCaption"));
    column->addWidget(caption, 0, Qt::AlignRight);
}

QString OverviewHero::caption() const
{
    return m_caption;
}

void OverviewHero::paintEvent(QPaintEvent*)
{
    paintCardSurface(this);
}

KpiStrip::KpiStrip(const DashboardDTO& dashboard, DashboardMode mode, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("overviewStrip"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    for (const DashboardFigures::Tile& tile : DashboardFigures::strip(dashboard, mode)) {
        StatTile::Data data;
        data.label = tile.label;
        data.amount = tile.amount;
        data.currency = dashboard.baseCurrency;
        data.tone = toneColor(tile.tone);
        data.deltaPercent = tile.deltaPercent;
        data.goodIsUp = true;
        data.caption = tile.caption;
        auto* statTile = new StatTile(data, this);
        m_tiles.append(statTile);
        // Top alignment lets a tile keep its own height beside a taller one.
        row->addWidget(statTile, 0, Qt::AlignTop);
    }
    // Takes the spare width after the last tile, so the tiles stay together at the leading edge
    // instead of spreading out.
    row->addStretch(1);
}

} // namespace pennafor
