#include "features/Budgets/LimitGrid.h"

#include "design/keyboard/FocusKeeper.h"
#include "design/lists/LazyViewport.h"
#include "design/lists/LetGo.h"
#include "design/lists/PassBudget.h"
#include "features/Budgets/LimitCard.h"

#include <QHash>
#include <QScrollArea>
#include <QTimer>

#include <algorithm>

namespace pennafor {

LimitGrid::LimitGrid(Build build, Context context, QWidget* parent)
    : QWidget(parent)
    , m_build(std::move(build))
    , m_context(std::move(context))
    , m_rest(new QTimer(this))
{
    LazyListAccessible::install();
    m_rest->setSingleShot(true);
    m_rest->setInterval(PassBudget::kRestDelayMs);
    connect(m_rest, &QTimer::timeout, this, [this] { buildNearView(); });
}

void LimitGrid::watch(QScrollArea* scroll)
{
    m_viewport = new LazyViewport(
        scroll, [this] { buildNearView(); }, this);
}

void LimitGrid::setLimits(QList<LimitDTO> limits, FocusKeeper* keepFocus)
{
    // A card whose budget reads the same stays, wherever the list now puts
    // it; the others are let go of once the new cards stand.
    QHash<QString, LimitCard*> built;
    for (LimitCard* c : std::as_const(m_cards)) {
        if (c)
            built.insert(c->limit().id, c);
    }
    m_limits = std::move(limits);
    m_cards = QList<LimitCard*>(m_limits.size(), nullptr);
    for (qsizetype i = 0; i < m_limits.size(); ++i) {
        const auto found = built.constFind(m_limits[i].id);
        if (found != built.cend() && (*found)->limit() == m_limits[i]) {
            m_cards[i] = *found;
            built.erase(found);
        }
    }
    m_shapes = QList<std::optional<LimitCard::Shape>>(m_limits.size());
    forgetEstimates();
    reflow();
    // The cards kept may stand in another order now.
    orderFocus(0);
    buildNearView();

    QList<QWidget*> leaving;
    leaving.reserve(built.size());
    QWidget* focused = window()->focusWidget();
    for (LimitCard* old : std::as_const(built)) {
        if (keepFocus && focused && (old == focused || old->isAncestorOf(focused))) {
            // Its budget's new card takes the keyboard straight from it, the
            // same control in it, wherever the card now stands.
            keepFocus->handOver(old, card(indexOf(old->limit().id)));
        }
        leaving << old;
    }
    LetGo::widgets(leaving);
}

qsizetype LimitGrid::indexOf(const QString& id) const
{
    for (qsizetype i = 0; i < m_limits.size(); ++i) {
        if (m_limits[i].id == id)
            return i;
    }
    return -1;
}

LimitCard* LimitGrid::card(qsizetype index)
{
    if (index < 0 || index >= m_cards.size())
        return nullptr;
    if (!m_cards[index]) {
        build(index);
        reflow();
        orderFocus(index);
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
    const qsizetype at = indexOf(id);
    return at >= 0 ? m_cards[at] : nullptr;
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
    forgetEstimates();
    reflow();
}

void LimitGrid::forgetEstimates()
{
    m_estimatedWidth = -1;
    m_measures.clear();
}

bool LimitGrid::event(QEvent* event)
{
    // Let go of, it builds no more cards.
    if (event->type() == LetGo::eventType())
        m_rest->stop();
    // Posted when a built card asks for another size (its fonts or contents
    // changed): the grid has no layout of its own to follow it.
    if (event->type() == QEvent::LayoutRequest)
        reflow();
    return QWidget::event(event);
}

void LimitGrid::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        forgetEstimates();
        reflow();
    }
}

void LimitGrid::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Cards built while the grid was hidden may have grown since they were placed.
    forgetEstimates();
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
    return estimate(index, columnWidth);
}

int LimitGrid::estimatedHeight(qsizetype index) const
{
    return index >= 0 && index < m_limits.size() ? estimate(index, columnWidth(width())) : -1;
}

int LimitGrid::estimate(qsizetype index, int columnWidth) const
{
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
        const LimitCard::Shape& shape = *m_shapes[index];
        height = LimitCard::heightFor(shape, columnWidth, measures(shape.chips, columnWidth));
    }
    return height;
}

const LimitCard::Measures& LimitGrid::measures(bool chips, int columnWidth) const
{
    if (m_measures.size() > 8)
        m_measures.clear();
    std::optional<LimitCard::Measures>& known = m_measures[columnWidth][chips ? 1 : 0];
    if (!known) {
        // A sample card among the real ones, so that it takes their fonts and
        // style; gone again before anything is drawn.
        LimitDTO sample;
        sample.name = QStringLiteral("Budget");
        sample.periodStart = QStringLiteral("2026-03-01");
        sample.periodEnd = QStringLiteral("2026-03-31");
        LimitCard::Context context = m_context();
        if (chips) {
            sample.tagIds = { QStringLiteral("t") };
            context.tagNames = [](const QStringList&) { return QStringList { QStringLiteral("Tag") }; };
        }
        LimitCard card(sample, context, const_cast<LimitGrid*>(this));
        card.ensurePolished();
        known = card.measures(columnWidth);
    }
    return *known;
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
    QList<int> heights(columns);
    for (qsizetype row = 0; row * columns < m_limits.size(); ++row) {
        // A row is as tall as its tallest card; each card keeps its own height
        // at the top of its cell.
        const int inRow = int(std::min<qsizetype>(columns, m_limits.size() - row * columns));
        int rowHeight = 0;
        for (int c = 0; c < inRow; ++c) {
            heights[c] = cellHeight(row * columns + c, cellWidth);
            rowHeight = std::max(rowHeight, heights[c]);
        }
        if (apply) {
            for (int c = 0; c < inRow; ++c) {
                if (LimitCard* built = m_cards[row * columns + c])
                    built->setGeometry(kPadding + c * (cellWidth + kGap), y, cellWidth, heights[c]);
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
    // The cards in view at once; those just beyond it within the pass's time
    // for rows (which the cards in view count towards), and the rest a frame later.
    PassBudget::spentMs();
    const int columns = columnsFor(width());
    qsizetype firstBuilt = m_cards.size();
    bool waiting = false;
    for (const int margin : { 0, LazyViewport::kMargin }) {
        const auto [top, bottom] = m_viewport->band(this, margin);
        const auto [first, end] = LazyViewport::span(
            m_rowTops.size(),
            [this](qsizetype row) {
                return std::pair { m_rowTops[row], m_rowBottoms[row] };
            },
            top, bottom);
        bool built = false;
        for (qsizetype i = first * columns; i < std::min(end * columns, m_limits.size()); ++i) {
            if (m_cards[i])
                continue;
            if (margin > 0 && PassBudget::spent()) {
                waiting = true;
                break;
            }
            build(i);
            built = true;
            firstBuilt = std::min(firstBuilt, i);
        }
        // Built cards may turn out of another height than worked out.
        if (built)
            reflow();
    }
    if (firstBuilt < m_cards.size())
        orderFocus(firstBuilt);
    if (waiting)
        m_rest->start();
}

void LimitGrid::orderFocus(qsizetype from)
{
    // Tab walks the cards in the list's order, whichever order they were
    // built in: those from `from` on follow the last card built before it.
    QWidget* previous = nullptr;
    for (qsizetype i = from - 1; i >= 0 && !previous; --i) {
        if (LimitCard* c = m_cards[i])
            previous = lastTabStop(c);
    }
    for (LimitCard* c : m_cards.mid(from)) {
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

QWidget* LimitGrid::lastTabStop(LimitCard* card)
{
    QWidget* last = card;
    for (QWidget* stop : card->findChildren<QWidget*>()) {
        if (stop->focusPolicy() & Qt::TabFocus)
            last = stop;
    }
    return last;
}

} // namespace pennafor
