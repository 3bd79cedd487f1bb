#include "features/Budgets/LimitGrid.h"

#include "design/LazyViewport.h"
#include "features/Budgets/LimitCard.h"

#include <QScrollArea>

#include <algorithm>

namespace pennafor {

LimitGrid::LimitGrid(Build build, Context context, QWidget* parent)
    : QWidget(parent)
    , m_build(std::move(build))
    , m_context(std::move(context))
{
    LazyListAccessible::install();
}

void LimitGrid::watch(QScrollArea* scroll)
{
    m_viewport = new LazyViewport(
        scroll, [this] { buildNearView(); }, this);
}

void LimitGrid::setLimits(QList<LimitDTO> limits)
{
    qDeleteAll(m_cards);
    m_limits = std::move(limits);
    m_cards = QList<LimitCard*>(m_limits.size(), nullptr);
    m_shapes = QList<std::optional<LimitCard::Shape>>(m_limits.size());
    m_estimatedWidth = -1;
    reflow();
    buildNearView();
}

LimitCard* LimitGrid::card(qsizetype index)
{
    if (index < 0 || index >= m_cards.size())
        return nullptr;
    if (!m_cards[index]) {
        build(index);
        reflow();
        orderFocus();
    }
    return m_cards[index];
}

void LimitGrid::build(qsizetype index)
{
    LimitCard* built = m_build(m_limits[index]);
    built->setParent(this);
    m_cards[index] = built;
    built->show();
}

QList<LimitCard*> LimitGrid::builtCards() const
{
    return LazyViewport::built(m_cards);
}

LimitCard* LimitGrid::builtCard(const QString& id) const
{
    for (LimitCard* c : m_cards) {
        if (c && c->limit().id == id)
            return c;
    }
    return nullptr;
}

QWidget* LimitGrid::item(qsizetype index)
{
    return card(index);
}

qsizetype LimitGrid::indexOfItem(const QWidget* item) const
{
    for (qsizetype i = 0; i < m_cards.size(); ++i) {
        if (m_cards[i] && m_cards[i] == item)
            return i;
    }
    return -1;
}

void LimitGrid::relayout()
{
    m_shapes = QList<std::optional<LimitCard::Shape>>(m_limits.size());
    m_estimatedWidth = -1;
    reflow();
}

void LimitGrid::resizeEvent(QResizeEvent*)
{
    reflow();
    // Narrower columns put more rows in view.
    buildNearView();
}

int LimitGrid::columnsFor(int width) const
{
    return std::max(1, (width - 2 * kPadding + kGap) / (kMinColumn + kGap));
}

int LimitGrid::columnWidth(int width) const
{
    const int columns = columnsFor(width);
    return std::max(1, (width - 2 * kPadding - (columns - 1) * kGap) / columns);
}

int LimitGrid::cellHeight(qsizetype index, int columnWidth) const
{
    if (LimitCard* built = m_cards[index]) {
        const int height = built->heightForWidth(columnWidth);
        return height > 0 ? height : built->sizeHint().height();
    }
    if (m_estimatedWidth != columnWidth) {
        m_estimates = QList<int>(m_limits.size(), -1);
        m_estimatedWidth = columnWidth;
    }
    int& height = m_estimates[index];
    if (height < 0) {
        if (!m_shapes[index]) {
            // All at once: budgets of one window share its written-out days.
            const LimitCard::Context context = m_context();
            LimitCard::DayLabels labels;
            for (qsizetype i = 0; i < m_limits.size(); ++i) {
                if (!m_shapes[i])
                    m_shapes[i] = LimitCard::shapeOf(m_limits[i], context, labels);
            }
        }
        height = LimitCard::heightFor(*m_shapes[index], columnWidth);
    }
    return height;
}

int LimitGrid::layoutCards(int width, bool apply) const
{
    const int columns = columnsFor(width);
    const int cellWidth = columnWidth(width);
    if (apply) {
        m_rowTops.clear();
        m_rowBottoms.clear();
    }
    int y = kPadding;
    for (qsizetype row = 0; row * columns < m_limits.size(); ++row) {
        // A row is as tall as its tallest card; each card keeps its own height
        // at the top of its cell.
        int rowHeight = 0;
        for (int c = 0; c < columns && row * columns + c < m_limits.size(); ++c)
            rowHeight = std::max(rowHeight, cellHeight(row * columns + c, cellWidth));
        if (apply) {
            for (int c = 0; c < columns && row * columns + c < m_limits.size(); ++c) {
                const qsizetype index = row * columns + c;
                if (LimitCard* built = m_cards[index])
                    built->setGeometry(kPadding + c * (cellWidth + kGap), y, cellWidth, cellHeight(index, cellWidth));
            }
            m_rowTops << y;
            m_rowBottoms << y + rowHeight;
        }
        y += rowHeight + kGap;
    }
    return (m_limits.isEmpty() ? kPadding : y - kGap) + kPadding;
}

void LimitGrid::reflow()
{
    const int height = layoutCards(width(), true);
    if (minimumHeight() != height)
        setMinimumHeight(height);
}

void LimitGrid::buildNearView()
{
    if (!m_viewport || m_limits.isEmpty())
        return;
    const auto [top, bottom] = m_viewport->band(this);
    const auto [first, end] = LazyViewport::span(
        m_rowTops.size(),
        [this](qsizetype row) {
            return std::pair { m_rowTops[row], m_rowBottoms[row] };
        },
        top, bottom);
    const int columns = columnsFor(width());
    bool built = false;
    for (qsizetype i = first * columns; i < std::min(end * columns, m_limits.size()); ++i) {
        if (!m_cards[i]) {
            build(i);
            built = true;
        }
    }
    if (built) {
        reflow();
        orderFocus();
    }
}

void LimitGrid::orderFocus()
{
    // Tab walks the cards in the list's order, whichever order they were built in.
    QWidget* previous = nullptr;
    for (LimitCard* c : std::as_const(m_cards)) {
        if (!c)
            continue;
        // The card first (its menu opens from the keyboard), then what it holds.
        for (QWidget* stop : QList<QWidget*> { c } + c->findChildren<QWidget*>()) {
            if (!(stop->focusPolicy() & Qt::TabFocus))
                continue;
            if (previous)
                QWidget::setTabOrder(previous, stop);
            previous = stop;
        }
    }
}

} // namespace pennafor
