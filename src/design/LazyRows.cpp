#include "design/LazyRows.h"

#include "design/LazyViewport.h"

#include <QEvent>
#include <QLayoutItem>
#include <QScrollArea>

#include <limits>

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
}

void LazyRows::reset(qsizetype count, Build build)
{
    for (QWidget* row : std::as_const(m_rows)) {
        if (row) {
            row->hide();
            row->deleteLater();
        }
    }
    m_build = std::move(build);
    m_rows = QList<QWidget*>(count, nullptr);
    place();
    buildNearView();
}

void LazyRows::grow(qsizetype count)
{
    if (count <= m_rows.size())
        return;
    m_rows.resize(count, nullptr);
    place();
    buildNearView();
}

void LazyRows::rebuild(qsizetype index)
{
    QWidget* old = m_rows.value(index);
    if (!old)
        return;
    old->hide();
    old->deleteLater();
    build(index);
    m_measuredWidth = -1;
    place();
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
    return LazyViewport::built(m_rows);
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

int LazyRows::unbuiltHeight(int width) const
{
    int sum = 0;
    int built = 0;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i]) {
            sum += rowHeight(i, width, 0);
            ++built;
        }
    }
    return built > 0 ? (sum + built / 2) / built : 0;
}

int LazyRows::rowHeight(qsizetype index, int width, int unbuilt) const
{
    QWidget* row = m_rows[index];
    if (!row)
        return unbuilt;
    if (width != m_measuredWidth || m_heights.size() != m_rows.size()) {
        m_heights = QList<int>(m_rows.size(), -1);
        m_measuredWidth = width;
    }
    int& height = m_heights[index];
    if (height < 0) {
        // As a layout would size it: within its minimum and maximum.
        const QWidgetItem item(row);
        height = item.hasHeightForWidth() && width > 0 ? item.heightForWidth(width) : item.sizeHint().height();
    }
    return height;
}

int LazyRows::heightForWidth(int width) const
{
    if (m_rows.isEmpty())
        return 0;
    const int unbuilt = unbuiltHeight(width);
    int height = int(m_rows.size() - 1) * m_spacing;
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        height += rowHeight(i, width, unbuilt);
    return height;
}

QSize LazyRows::sizeHint() const
{
    return { 0, heightForWidth(width()) };
}

bool LazyRows::event(QEvent* event)
{
    // A row asked for a new size.
    if (event->type() == QEvent::LayoutRequest) {
        m_measuredWidth = -1;
        place();
    }
    return QWidget::event(event);
}

void LazyRows::resizeEvent(QResizeEvent*)
{
    place();
    buildNearView();
}

void LazyRows::place()
{
    const int w = width();
    const int unbuilt = unbuiltHeight(w);
    m_tops.resize(m_rows.size());
    m_bottoms.resize(m_rows.size());
    int y = 0;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const int h = rowHeight(i, w, unbuilt);
        if (m_rows[i])
            m_rows[i]->setGeometry(0, y, w, h);
        m_tops[i] = y;
        m_bottoms[i] = y + h;
        y += h + m_spacing;
    }
    setVisible(!m_rows.isEmpty());
    updateGeometry();
}

void LazyRows::build(qsizetype index)
{
    QWidget* row = m_build ? m_build(index, this) : new QWidget(this);
    row->setParent(this);
    m_rows[index] = row;
    // Sized before it shows, which would otherwise size it to its hint first;
    // placing puts it where it belongs.
    row->resize(width(), row->hasHeightForWidth() && width() > 0 ? row->heightForWidth(width()) : 0);
    row->show();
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
    // Rows built may turn out shorter than counted, bringing more into the band.
    for (bool built = true; built;) {
        built = false;
        const auto [top, bottom]
            = m_viewport ? m_viewport->band(this) : std::pair { 0, std::numeric_limits<int>::max() };
        const auto [first, end] = LazyViewport::span(
            m_rows.size(),
            [this](qsizetype i) {
                return std::pair { m_tops[i], m_bottoms[i] };
            },
            top, bottom);
        for (qsizetype i = first; i < end; ++i) {
            if (!m_rows[i]) {
                build(i);
                built = true;
            }
        }
        if (built)
            place();
    }
}

} // namespace pennafor
