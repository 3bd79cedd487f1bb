#include "design/lists/LazyRows.h"

#include "design/keyboard/FocusKeeper.h"
#include "design/kit/CapsuleShape.h"
#include "design/lists/LazyViewport.h"
#include "design/lists/LetGo.h"
#include "design/lists/PassBudget.h"
#include "design/lists/RecordInPlace.h"
#include "design/theme/Theme.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QHash>
#include <QLayoutItem>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <utility>

namespace pennafor {

LazyRows::LazyRows(int spacing, QScrollArea* scroll, QWidget* parent)
    : QWidget(parent)
    , m_spacing(spacing)
    , m_viewport(scroll ? new LazyViewport(
                     scroll, [this] { buildNearView(); }, this)
                        : nullptr)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    LazyListAccessible::install();
    if (m_viewport) {
        m_rest = new QTimer(this);
        m_rest->setSingleShot(true);
        m_rest->setInterval(PassBudget::kRestDelayMs);
        connect(m_rest, &QTimer::timeout, this, &LazyRows::buildNearView);
    }
}

LazyRows::~LazyRows() = default;

void LazyRows::reset(qsizetype count, Build build)
{
    m_records.reset();
    replace(count, std::move(build), {}, {});
}

void LazyRows::replace(qsizetype count, Build build, QStringList ids, const Same& same)
{
    FocusKeeper keepFocus(this);
    const qsizetype focusedWas = focusedRow();
    QList<QWidget*> before = std::exchange(m_rows, QList<QWidget*>(count, nullptr));
    std::vector<std::unique_ptr<QWidgetItemV2>> items = std::exchange(m_items, {});
    m_items.resize(std::size_t(count));
    const QStringList idsBefore = std::exchange(m_ids, std::move(ids));
    const QList<Kept> keptBefore = std::exchange(m_kept, {});
    for (const Kept& old : keptBefore) {
        Kept kept;
        kept.width = old.width;
        kept.heights = QList<int>(count, -1);
        m_kept.append(std::move(kept));
    }
    m_builtCount = 0;
    m_build = std::move(build);
    m_placeFrom = 0;

    // A row whose record reads as it did stays, with the heights it measured.
    if (same && !idsBefore.isEmpty()) {
        QHash<QString, qsizetype> builtAt;
        for (qsizetype i = 0; i < before.size(); ++i) {
            if (before[i] && !builtAt.contains(idsBefore[i]))
                builtAt.insert(idsBefore[i], i);
        }
        for (qsizetype i = 0; i < count && !builtAt.isEmpty(); ++i) {
            const auto found = builtAt.constFind(m_ids[i]);
            if (found == builtAt.cend() || !same(i, *found))
                continue;
            const qsizetype was = *found;
            builtAt.erase(found);
            m_rows[i] = std::exchange(before[was], nullptr);
            m_items[std::size_t(i)] = std::move(items[std::size_t(was)]);
            for (qsizetype k = 0; k < m_kept.size(); ++k) {
                if (keptBefore[k].heights[was] >= 0)
                    m_kept[k].set(i, keptBefore[k].heights[was]);
            }
            ++m_builtCount;
        }
    }
    place();

    // The keyboard on a row let go of goes straight to its record's new row,
    // built now wherever it stands, or to the one in its place.
    QWidget* leavingFocus = focusedWas >= 0 ? before[focusedWas] : nullptr;
    if (leavingFocus)
        keepFocus.handOver(leavingFocus, row(successorOf(focusedWas, idsBefore)));
    before.removeAll(nullptr);
    LetGo::widgets(before);
    buildNearView();
}

qsizetype LazyRows::focusedRow() const
{
    const QWidget* focused = window()->focusWidget();
    if (!focused || !isAncestorOf(focused))
        return -1;
    while (focused->parentWidget() != this)
        focused = focused->parentWidget();
    return m_rows.indexOf(focused);
}

qsizetype LazyRows::successorOf(qsizetype was, const QStringList& before) const
{
    if (m_rows.isEmpty())
        return -1;
    if (!before.isEmpty() && !m_ids.isEmpty()) {
        if (const std::optional<QString> record = recordInPlaceOf(before, was, m_ids))
            return m_ids.indexOf(*record); // the first row of an id
    }
    return std::min(was, m_rows.size() - 1);
}

QWidget* LazyRows::row(qsizetype index)
{
    if (index < 0 || index >= m_rows.size())
        return nullptr;
    if (!m_rows[index]) {
        build(index);
        place();
    }
    return m_rows[index];
}

QList<QWidget*> LazyRows::builtRows() const
{
    return LazyViewport::built(m_rows, m_builtCount);
}

qsizetype LazyRows::indexOfItem(const QWidget* item) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i] && m_rows[i] == item)
            return i;
    }
    return -1;
}

QRect LazyRows::rowRect(qsizetype index) const
{
    if (index < 0 || index >= m_tops.size())
        return {};
    return QRect(0, m_tops[index], width(), m_bottoms[index] - m_tops[index]);
}

void LazyRows::Kept::set(qsizetype index, int height)
{
    forget(index);
    heights[index] = height;
    sum += height;
    ++counted;
}

void LazyRows::Kept::forget(qsizetype index)
{
    if (heights[index] < 0)
        return;
    sum -= heights[index];
    heights[index] = -1;
    --counted;
}

int LazyRows::Kept::average() const
{
    return counted > 0 ? int((sum + counted / 2) / counted) : 0;
}

LazyRows::Kept& LazyRows::keptAt(int width) const
{
    // Only widths the list is placed at are asked for (see heightForWidth):
    // the one it has and the one before, for a window resized back.
    constexpr qsizetype kWidthsKept = 2;
    qsizetype at = 0;
    while (at < m_kept.size() && m_kept[at].width != width)
        ++at;
    if (at == m_kept.size()) {
        Kept kept;
        kept.width = width;
        kept.heights = QList<int>(m_rows.size(), -1);
        m_kept.prepend(std::move(kept));
        if (m_kept.size() > kWidthsKept)
            m_kept.removeLast();
    } else if (at > 0) {
        m_kept.move(at, 0);
    }
    Kept& kept = m_kept.first();
    // Rows built since this width was last asked for are measured now.
    if (kept.counted < m_builtCount) {
        for (qsizetype i = 0; i < m_rows.size(); ++i) {
            if (m_rows[i] && kept.heights[i] < 0) {
                kept.set(i, measure(i, width));
                m_placeFrom = std::min(m_placeFrom, i);
            }
        }
    }
    return kept;
}

int LazyRows::measure(qsizetype index, int width) const
{
    // As a layout would size it: within its minimum and maximum.
    const QWidgetItemV2& item = *m_items[std::size_t(index)];
    return std::max(0, item.hasHeightForWidth() && width > 0 ? item.heightForWidth(width) : item.sizeHint().height());
}

int LazyRows::builtAverage(int width) const
{
    if (width > 0)
        return keptAt(width).average();
    // No width to keep heights for: the rows' preferred heights.
    Kept preferred;
    preferred.heights = QList<int>(m_rows.size(), -1);
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i])
            preferred.set(i, measure(i, width));
    }
    return preferred.average();
}

int LazyRows::heightForWidth(int width) const
{
    if (m_rows.isEmpty())
        return 0;
    // Layouts ask at widths the list is not placed at: none while they work
    // out a size hint, and the width of that hint, which follows whatever
    // beside the list is widest (group lines built again and shown a turn
    // later move it pass after pass). Measuring every built row at each would
    // lay out thousands of rows for an answer the next placing corrects.
    // Once placed, the list is as tall as at the width it has, as it counts an
    // unbuilt row; placed at another width it measures its rows there and asks
    // for its new height. While it has no width, it is as tall as its rows
    // would like.
    if (this->width() > 0)
        width = this->width();
    const qint64 gaps = qint64(m_rows.size() - 1) * m_spacing;
    if (width <= 0) {
        qint64 height = gaps;
        const int unbuilt = builtAverage(width);
        for (qsizetype i = 0; i < m_rows.size(); ++i)
            height += m_rows[i] ? measure(i, width) : unbuilt;
        return int(height);
    }
    const Kept& kept = keptAt(width);
    return int(gaps + kept.sum + qint64(kept.average()) * (m_rows.size() - kept.counted));
}

QSize LazyRows::sizeHint() const
{
    return { 0, heightForWidth(width()) };
}

bool LazyRows::event(QEvent* event)
{
    if (event->type() == LetGo::eventType())
        stopBuilding();
    if (event->type() == QEvent::LayoutRequest) {
        remeasure();
        place();
    }
    return QWidget::event(event);
}

void LazyRows::resizeEvent(QResizeEvent*)
{
    place();
    buildNearView();
}

void LazyRows::remeasure()
{
    // A row asked for a new size, and the request does not say which: each
    // row's item still holds the heights of a row that did not ask. Heights
    // at other widths are measured again when next asked for.
    const int w = width();
    m_kept.removeIf([w](const Kept& kept) { return kept.width != w; });
    for (Kept& kept : m_kept) {
        for (qsizetype i = 0; i < m_rows.size(); ++i) {
            if (m_rows[i] && kept.heights[i] >= 0) {
                const int height = measure(i, kept.width);
                if (height != kept.heights[i]) {
                    kept.set(i, height);
                    m_placeFrom = std::min(m_placeFrom, i);
                }
            }
        }
    }
}

void LazyRows::place()
{
    const int w = width();
    // A copy (shared, not copied): moving a row could have a width asked for meanwhile.
    const QList<int> kept = w > 0 ? keptAt(w).heights : QList<int> {};
    const int unbuilt = builtAverage(w);
    // The rows above the first that changed, and above the first unbuilt one
    // (whose height follows the built rows' mean), stay where they are: a
    // scroll step places the rows from the view down, not the whole list.
    qsizetype from = 0;
    if (w > 0 && w == m_placedWidth && m_tops.size() == m_rows.size()) {
        from = std::min(m_placeFrom, m_rows.size());
        for (qsizetype i = 0; i < from; ++i) {
            if (!m_rows[i]) {
                from = i;
                break;
            }
        }
    }
    m_placedWidth = w;
    m_placeFrom = m_rows.size();
    m_tops.resize(m_rows.size());
    m_bottoms.resize(m_rows.size());
    int y = from > 0 ? m_bottoms[from - 1] + m_spacing : 0;
    for (qsizetype i = from; i < m_rows.size(); ++i) {
        int h = unbuilt;
        if (m_rows[i]) {
            h = w > 0 ? kept[i] : measure(i, w);
            // Setting a row's geometry marks what its parent paints over as
            // changed even when the row stays where it is.
            const QRect at(0, y, w, h);
            if (m_rows[i]->geometry() != at)
                m_rows[i]->setGeometry(at);
        }
        m_tops[i] = y;
        m_bottoms[i] = y + h;
        y += h + m_spacing;
    }
    setVisible(!m_rows.isEmpty());
    updateGeometry();
}

void LazyRows::build(qsizetype index)
{
    // Showing a row asks this list to lay out again, which asks every built
    // row its height anew; a new row is measured when it is placed, which
    // follows every build, so that request is dropped. One a row made before
    // is answered first.
    QCoreApplication::sendPostedEvents(this, QEvent::LayoutRequest);
    QWidget* row = m_build ? m_build(index, this) : new QWidget(this);
    row->setParent(this);
    m_rows[index] = row;
    m_items[std::size_t(index)] = std::make_unique<QWidgetItemV2>(row);
    ++m_builtCount;
    m_placeFrom = std::min(m_placeFrom, index);
    // Sized before it shows, which would otherwise size it to its hint first;
    // placing puts it where it belongs.
    row->resize(width(), row->hasHeightForWidth() && width() > 0 ? row->heightForWidth(width()) : 0);
    row->show();
    QCoreApplication::removePostedEvents(this, QEvent::LayoutRequest);
}

void LazyRows::stopBuilding()
{
    // Nothing more is built, however the view moves, and no row is asked
    // anything again: the rows go one by one, then the list. Their layout
    // items go with the list (a row deleted first leaves its item empty).
    delete m_viewport;
    m_viewport = nullptr;
    if (m_rest)
        m_rest->stop();
    m_rows.clear();
    m_builtCount = 0;
    m_kept.clear();
    m_tops.clear();
    m_bottoms.clear();
    m_placeFrom = 0;
    LetGo::inParts(this);
}

void LazyRows::buildNearView()
{
    if (m_rows.isEmpty())
        return;
    // The first row gives the others their height until they are built.
    if (!m_rows[0]) {
        build(0);
        place();
    }
    if (!m_viewport) {
        buildBand(0, std::numeric_limits<int>::max(), false);
        return;
    }
    // A view that jumped two screens or more since the last pass is on its
    // way elsewhere (an animated jump): rows beyond it would be out of sight
    // by the next frame, so they wait until it comes to rest.
    const auto [viewTop, viewBottom] = m_viewport->band(this, 0);
    const bool flying = m_lastView.isValid() && m_lastView.elapsed() < PassBudget::kRestDelayMs * 4
        && std::abs(viewTop - m_lastViewTop) > 2 * (viewBottom - viewTop);
    m_lastViewTop = viewTop;
    m_lastView.start();
    // The rows in view first, then those within the margin beyond it.
    for (const int margin : { 0, LazyViewport::kMargin }) {
        const auto [top, bottom] = m_viewport->band(this, margin);
        if ((margin > 0 && flying) || !buildBand(top, bottom, true)) {
            // The rest a frame later, unless the view has moved on by then.
            m_rest->start();
            update();
            return;
        }
    }
}

bool LazyRows::buildBand(int top, int bottom, bool budgeted)
{
    // Rows built may turn out shorter than counted, bringing more into the band.
    for (bool built = true; built;) {
        built = false;
        const auto [first, end] = LazyViewport::span(
            m_rows.size(),
            [this](qsizetype i) {
                return std::pair { m_tops[i], m_bottoms[i] };
            },
            top, bottom);
        bool spent = false;
        for (qsizetype i = first; i < end && !spent; ++i) {
            if (m_rows[i])
                continue;
            if (budgeted && PassBudget::spent()) {
                spent = true;
                break;
            }
            build(i);
            built = true;
        }
        if (built)
            place();
        if (spent)
            return false;
    }
    return true;
}

void LazyRows::paintEvent(QPaintEvent* event)
{
    // Rows in view that a pass had no time for: a placeholder line each, at
    // the height they count for, until they are built.
    if (m_tops.size() != m_rows.size())
        return;
    const QRect exposed = event->rect();
    const auto [first, end] = LazyViewport::span(
        m_rows.size(),
        [this](qsizetype i) {
            return std::pair { m_tops[i], m_bottoms[i] };
        },
        exposed.top(), exposed.bottom());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor fill = Theme::subtleFill().resolve(this);
    for (qsizetype i = first; i < end; ++i) {
        if (m_rows[i])
            continue;
        const int height = m_bottoms[i] - m_tops[i];
        const qreal bar = std::min(10, height / 2);
        const qreal y = m_tops[i] + (height - bar) / 2;
        CapsuleShape::paint(p, QRectF(8, y, width() * 0.45, bar), fill);
        CapsuleShape::paint(p, QRectF(width() * 0.78, y, width() * 0.22 - 8, bar), fill);
    }
}

} // namespace pennafor
