/*
 * Draws the tag breakdown card: bars, a donut with legend, a placard or a short text, whichever
 * `shapeOf` picks from the inputs. The constructor builds the card for that shape and stores it in
 * `m_shape`; `take` later works out the shape of new inputs and refuses them if it differs, so
 * updates only ever write into widgets that exist. Both ways derive the rows through the same
 * helpers, and `m_rows` runs parallel to the derived rows. Clicks and the menu's entries end in
 * `m_select`, and the section changes its selection only when new inputs reach `take`.
 */
#include "features/Charts/CategoriesSection.h"

#include "core/Format.h"
#include "core/TextRules.h"
#include "core/charts/ChartDerivations.h"
#include "core/charts/ChartsText.h"
#include "core/session/Session.h"
#include "design/charts/ChartCard.h"
#include "design/charts/ChartTone.h"
#include "design/charts/DonutView.h"
#include "design/charts/DonutWithLegend.h"
#include "design/charts/HBarRow.h"
#include "design/keyboard/SpokenRow.h"
#include "design/kit/IconSegmentedPicker.h"
#include "design/kit/MenuButton.h"
#include "design/kit/Placard.h"
#include "design/kit/RowButton.h"
#include "design/kit/TokenLabel.h"
#include "design/layout/SizeAskedAgain.h"
#include "design/records/EventIconTile.h"
#include "design/records/TagView.h"
#include "design/symbols/Symbols.h"
#include "design/theme/ControlSize.h"
#include "design/theme/Theme.h"
#include "design/theme/TypedText.h"
#include "design/theme/Typography.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace pennafor {

namespace {

/// A donut legend row: swatch, name and share; clickable when it names a tag.
class LegendRow final : public RowButton {
public:
    LegendRow(ThemeColor color, QString name, QString share, std::optional<QString> iconID, QWidget* parent)
        : RowButton(parent)
        , m_color(std::move(color))
        , m_name(std::move(name))
        , m_share(std::move(share))
        , m_iconID(std::move(iconID))
    {
        setFixedHeight(rowHeight());
        setToolTip(typedText(m_name));
        setAccessibleName(spokenRow({ m_name, m_share }));
        setFocusRingRadius(4);
    }
    /// Makes the row a button that calls `action`.
    void setAction(std::function<void()> action) { connect(this, &QAbstractButton::clicked, this, std::move(action)); }
    /// Shows another colour, name, share or icon in the same row.
    void showRow(ThemeColor color, QString name, QString share, std::optional<QString> iconID)
    {
        // The comparison has to come before the moves below, which empty the arguments.
        if (color.looksLike(m_color) && name == m_name && share == m_share && iconID == m_iconID)
            return;
        // Remembered before the icon is replaced. Only having an icon or not changes the height,
        // so swapping one icon for another skips the resize.
        const bool tall = m_iconID.has_value();
        m_color = std::move(color);
        m_name = std::move(name);
        m_share = std::move(share);
        m_iconID = std::move(iconID);
        if (m_iconID.has_value() != tall)
            setFixedHeight(rowHeight());
        setToolTip(typedText(m_name));
        setAccessibleName(spokenRow({ m_name, m_share }));
        update();
    }

protected:
    void paintRow(QPainter& p) override
    {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color.resolve(this));
        // A swatch 9 wide and high, centred vertically: in a row 18 high it starts at 4.5.
        p.drawRoundedRect(QRectF(0, (height() - 9) / 2.0, 9, 9), 3, 3);
        // The 9 of the swatch and a gap of 7; the same gap follows the icon, if there is one.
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
        // The name gets what the share leaves, less a gap of 12: 200 wide without an icon and a
        // share of 30 give 200 - 16 - 30 - 12 = 142. In a very narrow row the width stops at 0
        // instead of going negative.
        const QRectF nameRect(x, 0, std::max<qreal>(0, width() - x - shareWidth - 12), height());
        // Elided with the painter's current font, so the name's font has to be set before this.
        p.drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft,
            QFontMetricsF(p.font()).elidedText(TextRules::onOneLine(m_name), Qt::ElideRight, nameRect.width()));
        p.setFont(shareFont);
        p.setPen(Theme::tertiaryLabel().resolve(this));
        p.drawText(QRectF(width() - shareWidth, 0, shareWidth, height()), Qt::AlignVCenter | Qt::AlignRight, m_share);
    }

private:
    int rowHeight() const
    {
        // Never under 18, so an icon can only make the row taller.
        return m_iconID ? int(std::max<qreal>(18, EventIconTile::tileSide(EventIconTile::Size::Row))) : 18;
    }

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
    // Reached only by a value outside the three enumerators, which gets an empty title.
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

namespace {

std::optional<QString> iconOf(const CategoriesSection::Inputs& in, const std::optional<QString>& tagID)
{
    return in.session && tagID ? in.session->tagIcon(tagID) : std::nullopt;
}

// The bar's length is the magnitude while its text keeps the sign: an amount of -30 with a `max`
// of 120 fills 30 of 120 and is still written from -30. `in.overview` must hold a report, since it
// is read without a check.
HBarRow::Data barOf(const ChartMath::CategoryRow& row, double max, const CategoriesSection::Inputs& in)
{
    return { row.name, std::abs(row.amount), max,
        Format::amount(row.amount, in.overview->baseCurrencyCode) + QStringLiteral(" · ")
            + ChartMath::percentText(row.percentage),
        slotColor(row.slot), true, iconOf(in, row.tagID) };
}

// Slices take magnitudes as well, because a negative amount has no angle: balances of 50 and -20
// become slices of 50 and 20.
QList<DonutView::Slice> slicesOf(const QList<ChartMath::CategoryRow>& rows)
{
    QList<DonutView::Slice> slices;
    for (const auto& row : rows)
        slices.append({ row.id, row.name, std::abs(row.amount), slotColor(row.slot) });
    return slices;
}

// The report's own total, not the sum of the slices, which would differ as soon as a row is
// negative.
QString centerValueOf(const OverviewReportDTO& overview)
{
    return Format::amount(overview.total, overview.baseCurrencyCode);
}

} // namespace

// Without rows the total decides: a total of 80 that no row accounts for gives the placard, a
// total of 0 the empty text. With rows, the mode and the row ids in order make the shape, so the
// same tags in another order count as another shape. Amounts, names, measure and selected tag are
// left out, which lets `take` change them in place.
CategoriesSection::Shape CategoriesSection::shapeOf(const Inputs& in)
{
    if (!in.overview)
        return {};
    const auto rows = ChartMath::categoryRows(*in.overview);
    if (rows.isEmpty())
        return { in.overview->total != 0 ? Body::Placard : Body::EmptyText, {} };
    Shape shape { in.mode == Mode::Bars ? Body::Bars : Body::Donut, {} };
    for (const auto& row : rows)
        shape.rowIDs.append(row.id);
    return shape;
}

CategoriesSection::CategoriesSection(
    Inputs in, Select select, std::function<void(Mode)> setMode, std::function<void()> setUpTags, QWidget* parent)
    : QWidget(parent)
    , m_select(std::move(select))
    , m_shape(shapeOf(in))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    if (!in.overview) {
        // Nothing else is built, so `m_card` and the other widget pointers stay null. A report
        // arriving later has another shape, and `take` then asks for a new section.
        setVisible(false);
        return;
    }
    const OverviewReportDTO& overview = *in.overview;
    auto* card = new ChartCard(title(overview.measure), this);
    m_card = card;
    card->setBusy(in.busy);
    outer->addWidget(card);

    // Header: find a tag, bars or donut.
    auto* find = new MenuButton(chartsTr("Find tag"), QStringLiteral("magnifyingglass"), card);
    find->setObjectName(QStringLiteral("findTag"));
    setSmallControlSize(find);
    m_menu = new QMenu(find);
    fillMenu(in.allTags);
    find->setMenu(m_menu);
    card->actions()->addWidget(find);
    auto* modes = new IconSegmentedPicker(
        { { chartsTr("Bars"), QString(), int(Mode::Bars) }, { chartsTr("Donut"), QString(), int(Mode::Donut) } }, card);
    modes->setObjectName(QStringLiteral("categoriesMode"));
    modes->setAccessibleName(chartsTr("View"));
    modes->setSmall(true);
    // Set before the connection is made, so that choosing the initial mode cannot call `setMode`.
    modes->setValue(int(in.mode));
    connect(modes, &IconSegmentedPicker::valueChanged, card, [setMode](const QVariant& value) {
        if (setMode)
            setMode(Mode(value.toInt()));
    });
    card->actions()->addWidget(modes);

    // Derived from the same report as `m_shape`, so these rows match `m_shape.rowIDs` in number
    // and order.
    const auto rows = ChartMath::categoryRows(overview);
    if (m_shape.body == Body::Placard) {
        auto* placard = new Placard({ QStringLiteral("tag"), chartsTr("Nothing is tagged yet"),
                                        chartsTr("Tag your events and this breakdown comes alive."),
                                        chartsTr("Set up tags"), QStringLiteral("tag") },
            card);
        placard->setMinimumHeight(160);
        connect(placard, &Placard::actionTriggered, card, [setUpTags] { setUpTags(); });
        card->content()->addWidget(placard);
        return;
    }
    if (m_shape.body == Body::EmptyText) {
        auto* empty = new TokenLabel(
            chartsTr("Nothing in this period"), Theme::tertiaryLabel(), Typography::systemFont(11), card);
        empty->setAlignment(Qt::AlignCenter);
        empty->setMinimumHeight(120);
        card->content()->addWidget(empty);
        return;
    }
    if (m_shape.body == Body::Bars) {
        // One maximum for all the bars, so that their lengths can be compared with each other.
        const double max = ChartMath::categoryMaxAmount(rows);
        for (const auto& row : rows) {
            auto* bar = new HBarRow(barOf(row, max, in), card);
            bar->setObjectName(QStringLiteral("category-") + row.id);
            // A row without a tag has no drill-down to open: it is disabled and gets no click
            // handler.
            bar->setEnabled(row.tagID.has_value());
            // The check for a tag comes first because two empty optionals compare equal: without
            // it, a row with no tag would show as selected whenever no tag is chosen.
            bar->setSelected(row.tagID && row.tagID == in.selectedTagID);
            if (row.tagID) {
                // The id is captured by value, as `rows` is gone once the constructor returns.
                connect(bar, &HBarRow::clicked, card, [this, id = *row.tagID] { m_select(id); });
            }
            card->content()->addWidget(bar);
            m_rows.append(bar);
        }
        // 4 on top of the rows' spacing; gone, with its room, while a tag is chosen.
        card->content()->addSpacing(4);
        // `addSpacing` returns nothing, so the spacer is fetched as the last item of the layout,
        // before the hint is added behind it. The layout goes on owning it.
        m_promptSpace = card->content()->itemAt(card->content()->count() - 1)->spacerItem();
        m_pickPrompt = new TokenLabel(
            chartsTr("Click a category to drill into it."), Theme::quaternaryLabel(), Typography::systemFont(10), card);
        card->content()->addWidget(m_pickPrompt);
        // Needs the spacer, the hint and the card, so it comes after all three are set.
        showPickPrompt(!in.selectedTagID);
        return;
    }
    // The donut has neither selection nor hint: `m_pickPrompt` and `m_promptSpace` stay null in
    // this body, and only the bars' code may use them.
    m_donut = new DonutView(slicesOf(rows), centerValueOf(overview), centerLabel(overview.measure), card);
    m_donut->setObjectName(QStringLiteral("categoriesDonut"));
    QList<QWidget*> legend;
    for (const auto& row : rows) {
        auto* item = new LegendRow(
            slotColor(row.slot), row.name, ChartMath::percentText(row.percentage), iconOf(in, row.tagID), card);
        // Named by its tag, as a bar is: the keyboard stays on the tag when the rows are built anew.
        item->setObjectName(QStringLiteral("category-") + row.id);
        item->setEnabled(row.tagID.has_value());
        if (row.tagID)
            item->setAction([this, id = *row.tagID] { m_select(id); });
        legend.append(item);
    }
    m_rows = legend;
    card->content()->addWidget(new DonutWithLegend(m_donut, legend, card));
}

void CategoriesSection::showPickPrompt(bool shown)
{
    // A spacer already in a layout shows its new size only once the layout is invalidated, hence
    // the call that follows.
    m_promptSpace->changeSize(0, shown ? 4 : 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_card->content()->invalidate();
    m_pickPrompt->setVisible(shown);
}

void CategoriesSection::fillMenu(const QList<TagDTO>& tags)
{
    // Clearing deletes the actions the menu owns, and their connections with them, so refilling
    // leaves no old entry calling `m_select`.
    m_menu->clear();
    // Kept so that `take` can tell whether the tags changed and otherwise leave the menu alone.
    m_menuTags = tags;
    for (const auto& tag : tags) {
        const auto label = TagView::menuLabel(tag.name, tag.id);
        m_menu->addAction(label.icon, typedButtonText(label.title), this, [this, id = tag.id] { m_select(id); });
    }
}

bool CategoriesSection::take(const Inputs& in)
{
    // Checked before anything is touched, so a refusal leaves the section exactly as it was.
    if (shapeOf(in) != m_shape)
        return false;
    // Equal shapes without a report mean that the section is the hidden one, which has no card to
    // update.
    if (!in.overview)
        return true;
    const OverviewReportDTO& overview = *in.overview;
    // The measure is not part of the shape, so the title may change while the rows stay.
    m_card->setTitle(title(overview.measure));
    if (in.allTags != m_menuTags)
        fillMenu(in.allTags);
    const auto rows = ChartMath::categoryRows(overview);
    if (m_shape.body == Body::Bars) {
        const double max = ChartMath::categoryMaxAmount(rows);
        // Equal shapes mean the same ids in the same order, so `m_rows[i]` is the widget of
        // `rows[i]`, and in this body each one was built as an `HBarRow`. The click handlers from
        // the constructor stay in place.
        for (qsizetype i = 0; i < rows.size(); ++i) {
            auto* bar = static_cast<HBarRow*>(m_rows[i]);
            bar->setData(barOf(rows[i], max, in));
            bar->setSelected(rows[i].tagID && rows[i].tagID == in.selectedTagID);
        }
        // The hint should be hidden exactly while a tag is chosen, so this holds only when the two
        // are out of step: hint shown (false) and tag chosen (true) hides it. `isHidden` reads the
        // hint's own state, where `isVisible` would also be false under a hidden parent.
        if (m_pickPrompt->isHidden() != in.selectedTagID.has_value()) {
            showPickPrompt(!in.selectedTagID);
            // The canvas takes the card's new height at once, as it would a new card's.
            askSizeAgainUpwards(m_pickPrompt->parentWidget());
        }
    } else if (m_shape.body == Body::Donut) {
        // Only the figures are replaced; a change of the selected tag alone shows nothing new
        // here.
        m_donut->setSlices(slicesOf(rows));
        m_donut->setCenter(centerValueOf(overview), centerLabel(overview.measure));
        for (qsizetype i = 0; i < rows.size(); ++i)
            static_cast<LegendRow*>(m_rows[i])->showRow(slotColor(rows[i].slot), rows[i].name,
                ChartMath::percentText(rows[i].percentage), iconOf(in, rows[i].tagID));
    }
    return true;
}

} // namespace pennafor
