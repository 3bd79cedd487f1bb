#include "shell/FadingPicture.h"

#include "design/keyboard/HiddenFromAccessibility.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>

namespace pennafor {

FadingPicture::FadingPicture(QWidget* source, QWidget* parent)
    : QWidget(parent)
    , m_source(source)
{
    setObjectName(QStringLiteral("fadingPicture"));
    // Paint, not content: the widget it shows is met once it stands in place.
    hideFromAccessibility(this);
    setFocusPolicy(Qt::NoFocus);
    // Like the widgets it stands in for: what lies behind shows around it.
    setAttribute(Qt::WA_TranslucentBackground);
}

void FadingPicture::setOpacity(qreal opacity)
{
    opacity = std::clamp(opacity, 0.0, 1.0);
    if (opacity == m_opacity)
        return;
    m_opacity = opacity;
    update();
}

void FadingPicture::retake()
{
    m_picture = QPixmap();
    update();
}

void FadingPicture::paintEvent(QPaintEvent*)
{
    if (m_opacity <= 0 || !m_source)
        return;
    // Taken when first drawn, so that its colours are the ones in force now.
    const qreal ratio = devicePixelRatioF();
    if (m_picture.isNull() || m_takenSize != m_source->size() || m_takenRatio != ratio) {
        m_picture = m_source->grab();
        m_takenSize = m_source->size();
        m_takenRatio = ratio;
        ++m_taken;
    }
    QPainter painter(this);
    painter.setOpacity(m_opacity);
    painter.drawPixmap(0, 0, m_picture);
}

void FadingPicture::changeEvent(QEvent* event)
{
    // An appearance switch reaches the source as it reaches this widget.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange
        || event->type() == QEvent::FontChange)
        retake();
    QWidget::changeEvent(event);
}

void FadingPicture::hideEvent(QHideEvent* event)
{
    // Each showing takes its own picture; none is kept meanwhile.
    m_picture = QPixmap();
    QWidget::hideEvent(event);
}

} // namespace pennafor
