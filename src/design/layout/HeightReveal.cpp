#include "design/layout/HeightReveal.h"

#include "design/theme/DefaultMotion.h"

#include <QCoreApplication>
#include <QEvent>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWidgetItem>

#include <algorithm>
#include <cmath>

namespace pennafor {

/// The reveal's place in its column. The column keeps no spacing beside it
/// (to the column it is empty, as a spacer is); the place holds the gap the
/// column would have kept instead, so that the gap eases with the reveal's
/// height. Whole, the reveal and its gap stand where the column would have put
/// them.
class HeightReveal::Place final : public QWidgetItem {
public:
    Place(HeightReveal* reveal, QVBoxLayout* column)
        : QWidgetItem(reveal)
        , m_reveal(reveal)
        , m_column(column)
        , m_plain(reveal)
    { }

    bool isEmpty() const override { return true; }
    Qt::Orientations expandingDirections() const override { return m_plain.expandingDirections(); }
    QSize sizeHint() const override
    {
        if (m_reveal->isHidden())
            return { 0, 0 };
        return { m_plain.sizeHint().width(), eased(m_reveal->contentHeight(m_plain.sizeHint().width())) };
    }
    QSize minimumSize() const override
    {
        if (m_reveal->isHidden())
            return { 0, 0 };
        const QSize least = QWidgetItem(m_reveal->m_content).minimumSize();
        return { m_plain.minimumSize().width(), eased(least.height()) };
    }
    QSize maximumSize() const override
    {
        if (m_reveal->isHidden())
            return { 0, 0 };
        const QSize most = m_plain.maximumSize();
        // A row that may grow still may; one that may not stands at its height and gap.
        return { most.width(), most.height() >= QWIDGETSIZE_MAX ? QWIDGETSIZE_MAX : sizeHint().height() };
    }
    bool hasHeightForWidth() const override { return m_plain.hasHeightForWidth(); }
    int heightForWidth(int width) const override
    {
        return m_reveal->isHidden() ? -1 : eased(m_reveal->contentHeight(width));
    }
    QRect geometry() const override { return m_rect; }
    void setGeometry(const QRect& rect) override
    {
        m_rect = rect;
        if (m_reveal->isHidden())
            return;
        const Gap gap = this->gap();
        int top = 0;
        int height = rect.height() - gap.size;
        if (m_reveal->m_level >= 1) {
            top = gap.before ? gap.size : 0;
        } else if (gap.before) {
            // On the way, the gap above opens first, then the rows.
            top = std::min(rect.height(), gap.size);
            height = rect.height() - top;
        } else {
            // The rows first, then the gap below them.
            height = std::min(rect.height(), m_reveal->contentHeight(rect.width()));
        }
        m_plain.setGeometry(QRect(rect.x(), rect.y() + top, rect.width(), std::max(0, height)));
    }

private:
    /// The column's spacing the reveal carries, and whether above or below it.
    struct Gap {
        int size = 0;
        bool before = false;
    };

    /// `height` of rows and the gap, as much of it as shows.
    int eased(int height) const { return m_reveal->scaled(height + gap().size); }

    /// Whether the column shows `item`: a reveal while any of it shows.
    static bool stands(const QLayoutItem* item)
    {
        if (const auto* place = dynamic_cast<const Place*>(item))
            return !place->m_reveal->isHidden();
        return !item->isEmpty();
    }

    /// Whether the column leaves a gap right after its item `index`.
    bool gapAfter(int index) const
    {
        if (const auto* place = dynamic_cast<const Place*>(m_column->itemAt(index))) {
            const Gap gap = place->gap();
            return gap.size > 0 && !gap.before;
        }
        // The column puts its spacing between two shown items other than reveals.
        for (int i = index + 1; i < m_column->count(); ++i) {
            if (!m_column->itemAt(i)->isEmpty())
                return true;
        }
        return false;
    }

    /// One gap for each reveal shown beside something else: above it where
    /// what stands right above it ends in no gap, else below it. Among
    /// reveals alone, the last carries none.
    Gap gap() const
    {
        const int spacing = std::max(0, m_column->spacing());
        const int at = m_column->indexOf(this);
        if (spacing == 0 || at < 0)
            return {};
        bool otherStands = false;
        bool standsAfter = false;
        int standsBefore = -1;
        for (int i = 0; i < m_column->count(); ++i) {
            const QLayoutItem* item = m_column->itemAt(i);
            if (i == at || !stands(item))
                continue;
            otherStands = otherStands || !dynamic_cast<const Place*>(item);
            standsAfter = standsAfter || i > at;
            if (i < at)
                standsBefore = i;
        }
        if (!otherStands && !standsAfter)
            return {};
        return { spacing, standsBefore >= 0 && !gapAfter(standsBefore) };
    }

    HeightReveal* m_reveal;
    QVBoxLayout* m_column;
    /// The reveal's width and growth as a plain item would give them.
    QWidgetItem m_plain;
    QRect m_rect;
};

HeightReveal::HeightReveal(QWidget* content, QWidget* parent)
    : QWidget(parent)
    , m_content(content)
    , m_motion(new QVariantAnimation(this))
{
    m_content->setParent(this);
    m_content->setVisible(true);
    // The layout around treats the reveal as it would treat the content.
    setSizePolicy(m_content->sizePolicy());
    m_motion->setDuration(DefaultMotion::kDurationMs);
    m_motion->setEasingCurve(DefaultMotion::kCurve);
    connect(m_motion, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) { apply(value.toReal()); });
}

void HeightReveal::addTo(QVBoxLayout* column)
{
    if (QWidget* host = column->parentWidget(); host && host != parentWidget()) {
        setParent(host);
        setVisible(m_level > 0);
    }
    column->addItem(new Place(this, column));
}

void HeightReveal::setShown(bool shown)
{
    const qreal target = shown ? 1 : 0;
    // Asked again on its way there: it carries on.
    if (shown == m_shown && (m_level == target || m_motion->state() != QAbstractAnimation::Stopped))
        return;
    m_shown = shown;
    m_motion->stop();
    // Before its window is on screen there is nobody to see it move.
    if (!parentWidget() || !parentWidget()->isVisible() || m_level == target) {
        apply(target);
        return;
    }
    m_motion->setStartValue(m_level);
    m_motion->setEndValue(target);
    m_motion->start();
}

void HeightReveal::setLevel(qreal level)
{
    m_motion->stop();
    m_shown = level > 0;
    apply(std::clamp<qreal>(level, 0, 1));
}

void HeightReveal::apply(qreal level)
{
    m_level = level;
    // Hidden only once nothing of it shows: on the way out it can still be seen.
    setVisible(level > 0);
    updateGeometry();
    placeContent();
    layOutAround();
}

void HeightReveal::layOutAround()
{
    QWidget* host = parentWidget();
    if (!host || !host->isVisible())
        return;
    // Left to the event loop, each layout from the reveal's out would be laid
    // out in its own pass, the innermost first at the size it had (the rows
    // beside the reveal squeezed into it), and the window painted between
    // passes. Here the new height goes up to the window at once, and the
    // layouts are laid out from the outermost in: each at the size it gets,
    // once, before the frame is painted.
    QList<QWidget*> hosts;
    for (QWidget* w = host; w; w = w->parentWidget()) {
        hosts.prepend(w);
        if (w->isWindow())
            break;
        w->updateGeometry();
    }
    for (QWidget* w : std::as_const(hosts))
        QCoreApplication::sendPostedEvents(w, QEvent::LayoutRequest);
}

int HeightReveal::contentHeight(int width) const
{
    const QWidgetItem item(m_content);
    const int height = item.hasHeightForWidth() ? item.heightForWidth(width) : item.sizeHint().height();
    return std::max(height, item.minimumSize().height());
}

int HeightReveal::scaled(int height) const
{
    return m_level >= 1 ? height : int(std::ceil(height * m_level));
}

QSize HeightReveal::sizeHint() const
{
    const QWidgetItem item(m_content);
    const QSize hint = item.sizeHint();
    return { hint.width(), scaled(item.hasHeightForWidth() ? contentHeight(hint.width()) : hint.height()) };
}

QSize HeightReveal::minimumSizeHint() const
{
    const QSize least = QWidgetItem(m_content).minimumSize();
    return { least.width(), scaled(least.height()) };
}

bool HeightReveal::hasHeightForWidth() const
{
    return QWidgetItem(m_content).hasHeightForWidth();
}

int HeightReveal::heightForWidth(int width) const
{
    return scaled(contentHeight(width));
}

bool HeightReveal::event(QEvent* event)
{
    // The content's size changed (a longer text, a row of its own shown).
    if (event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        placeContent();
    }
    return QWidget::event(event);
}

void HeightReveal::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeContent();
}

void HeightReveal::placeContent()
{
    // Whole, it fills the reveal as it would fill the place itself; on the
    // way, it keeps its own height and the reveal cuts it off.
    const int height = m_level >= 1 ? this->height() : contentHeight(width());
    m_content->setGeometry(0, 0, width(), height);
}

} // namespace pennafor
