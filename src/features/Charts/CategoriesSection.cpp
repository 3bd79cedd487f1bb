#include "features/Charts/CategoriesSection.h"

#include "core/Format.h"
#include "core/charts/ChartDerivations.h"
#include "core/charts/ChartsText.h"
#include "core/session/Session.h"
#include "design/ControlSize.h"
#include "design/EventIconTile.h"
#include "design/IconSegmentedPicker.h"
#include "design/Placard.h"
#include "design/RowButton.h"
#include "design/SpokenRow.h"
#include "design/Symbols.h"
#include "design/TagView.h"
#include "design/Theme.h"
#include "design/TokenLabel.h"
#include "design/TypedText.h"
#include "design/Typography.h"
#include "design/charts/ChartCard.h"
#include "design/charts/ChartTone.h"
#include "design/charts/DonutView.h"
#include "design/charts/DonutWithLegend.h"
#include "design/charts/HBarRow.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace pennafor {

namespace {

/// A donut legend row: swatch, name and share; clickable when it names a tag.
class LegendRow : public RowButton {
public:
    LegendRow(ThemeColor color, QString name, QString share, std::optional<QString> iconID, QWidget* parent)
        : RowButton(parent)
        , m_color(std::move(color))
        , m_name(std::move(name))
        , m_share(std::move(share))
        , m_iconID(std::move(iconID))
    {
        setFixedHeight(m_iconID ? int(std::max<qreal>(18, EventIconTile::tileSide(EventIconTile::Size::Row))) : 18);
        setToolTip(typedText(m_name));
        setAccessibleName(spokenRow({ m_name, m_share }));
        setFocusRingRadius(4);
    }
    /// Makes the row a button that calls `action`.
    void setAction(std::function<void()> action) { connect(this, &QAbstractButton::clicked, this, std::move(action)); }

protected:
    void paintRow(QPainter& p) override
    {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color.resolve(this));
        p.drawRoundedRect(QRectF(0, (height() - 9) / 2.0, 9, 9), 3, 3);
        qreal x = 16;
        if (m_iconID) {
            const qreal side = EventIconTile::tileSide(EventIconTile::Size::Row);
            EventIconTile::paint(p, *m_iconID, EventIconTile::Size::Row, QPointF(x, (height() - side) / 2), this);
            x += side + 7;
        }
        const QFont shareFont = Typography::systemFont(10.5);
        const qreal shareWidth = QFontMetricsF(shareFont).horizontalAdvance(m_share);
        p.setFont(Typography::systemFont(11.5));
        p.setPen(Theme::label().resolve(this));
        const QRectF nameRect(x, 0, std::max<qreal>(0, width() - x - shareWidth - 12), height());
        p.drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft,
            QFontMetricsF(p.font()).elidedText(m_name, Qt::ElideRight, nameRect.width()));
        p.setFont(shareFont);
        p.setPen(Theme::tertiaryLabel().resolve(this));
        p.drawText(QRectF(width() - shareWidth, 0, shareWidth, height()), Qt::AlignVCenter | Qt::AlignRight, m_share);
    }

private:
    ThemeColor m_color;
    QString m_name;
    QString m_share;
    std::optional<QString> m_iconID;
};

} // namespace

QString CategoriesSection::title(ReportMeasure measure)
{
    switch (measure) {
    case ReportMeasure::Outgo:
        return chartsTr("Spending by tag");
    case ReportMeasure::Income:
        return chartsTr("Income by tag");
    case ReportMeasure::Balance:
        return chartsTr("Balance by tag");
    }
    return {};
}

QString CategoriesSection::centerLabel(ReportMeasure measure)
{
    switch (measure) {
    case ReportMeasure::Outgo:
        return chartsTr("Spent");
    case ReportMeasure::Income:
        return chartsTr("Received");
    case ReportMeasure::Balance:
        return chartsTr("Balance");
    }
    return {};
}

CategoriesSection::CategoriesSection(
    Inputs in, Select select, std::function<void(Mode)> setMode, std::function<void()> setUpTags, QWidget* parent)
    : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    if (!in.overview) {
        setVisible(false);
        return;
    }
    const OverviewReportDTO& overview = *in.overview;
    auto* card = new ChartCard(title(overview.measure), this);
    card->setBusy(in.busy);
    outer->addWidget(card);
    auto icon = [&](const std::optional<QString>& tagID) {
        return in.session && tagID ? in.session->tagIcon(tagID) : std::nullopt;
    };

    // Header: find a tag, bars or donut.
    auto* find = new QToolButton(card);
    find->setObjectName(QStringLiteral("findTag"));
    find->setText(chartsTr("Find tag"));
    find->setIcon(Symbols::icon(QStringLiteral("magnifyingglass")));
    find->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    find->setPopupMode(QToolButton::InstantPopup);
    setSmallControlSize(find);
    auto* menu = new QMenu(find);
    for (const auto& tag : in.allTags) {
        const auto label = TagView::menuLabel(tag.name, tag.id);
        menu->addAction(label.icon, typedButtonText(label.title), card, [select, id = tag.id] { select(id); });
    }
    find->setMenu(menu);
    card->actions()->addWidget(find);
    auto* modes = new IconSegmentedPicker(
        { { chartsTr("Bars"), QString(), int(Mode::Bars) }, { chartsTr("Donut"), QString(), int(Mode::Donut) } }, card);
    modes->setObjectName(QStringLiteral("categoriesMode"));
    modes->setAccessibleName(chartsTr("View"));
    modes->setSmall(true);
    modes->setValue(int(in.mode));
    connect(modes, &IconSegmentedPicker::valueChanged, card, [setMode](const QVariant& value) {
        if (setMode)
            setMode(Mode(value.toInt()));
    });
    card->actions()->addWidget(modes);

    const auto rows = ChartMath::categoryRows(overview);
    if (rows.isEmpty()) {
        if (overview.total != 0) {
            auto* placard = new Placard({ QStringLiteral("tag"), chartsTr("Nothing is tagged yet"),
                                            chartsTr("Tag your events and this breakdown comes alive."),
                                            chartsTr("Set up tags"), QStringLiteral("tag") },
                card);
            placard->setMinimumHeight(160);
            connect(placard, &Placard::actionTriggered, card, [setUpTags] { setUpTags(); });
            card->content()->addWidget(placard);
        } else {
            auto* empty = new TokenLabel(
                chartsTr("Nothing in this period"), Theme::tertiaryLabel(), Typography::systemFont(11), card);
            empty->setAlignment(Qt::AlignCenter);
            empty->setMinimumHeight(120);
            card->content()->addWidget(empty);
        }
        return;
    }
    const QString currency = overview.baseCurrencyCode;
    if (in.mode == Mode::Bars) {
        const double max = ChartMath::categoryMaxAmount(rows);
        for (const auto& row : rows) {
            auto* bar = new HBarRow({ row.name, std::abs(row.amount), max,
                                        Format::amount(row.amount, currency) + QStringLiteral(" · ")
                                            + ChartMath::percentText(row.percentage),
                                        slotColor(row.slot), true, icon(row.tagID) },
                card);
            bar->setObjectName(QStringLiteral("category-") + row.id);
            bar->setEnabled(row.tagID.has_value());
            bar->setSelected(row.tagID && row.tagID == in.selectedTagID);
            if (row.tagID) {
                bar->setCursor(Qt::PointingHandCursor);
                connect(bar, &HBarRow::clicked, card, [select, id = *row.tagID] { select(id); });
            }
            card->content()->addWidget(bar);
        }
        if (!in.selectedTagID) {
            card->content()->addSpacing(4); // on top of the rows' spacing
            card->content()->addWidget(new TokenLabel(chartsTr("Click a category to drill into it."),
                Theme::quaternaryLabel(), Typography::systemFont(10), card));
        }
        return;
    }
    QList<DonutView::Slice> slices;
    for (const auto& row : rows)
        slices.append({ row.id, row.name, std::abs(row.amount), slotColor(row.slot) });
    auto* donut = new DonutView(slices, Format::amount(overview.total, currency), centerLabel(overview.measure), card);
    donut->setObjectName(QStringLiteral("categoriesDonut"));
    QList<QWidget*> legend;
    for (const auto& row : rows) {
        auto* item = new LegendRow(
            slotColor(row.slot), row.name, ChartMath::percentText(row.percentage), icon(row.tagID), card);
        // Named by its tag, as a bar is: the keyboard stays on the tag when the rows are built anew.
        item->setObjectName(QStringLiteral("category-") + row.id);
        item->setEnabled(row.tagID.has_value());
        if (row.tagID)
            item->setAction([select, id = *row.tagID] { select(id); });
        legend.append(item);
    }
    card->content()->addWidget(new DonutWithLegend(donut, legend, card));
}

} // namespace pennafor
