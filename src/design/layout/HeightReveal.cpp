#include "design/layout/HeightReveal.h"

#include "design/theme/DefaultMotion.h"

#include <QEvent>
#include <QVariantAnimation>
#include <QWidgetItem>

#include <algorithm>
#include <cmath>

namespace pennafor {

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
