/*
 * Paints a photo in a rounded frame with corner brackets and a glowing beam that sweeps down and
 * up over it. The animation writes m_sweep, from 0 at the frame's top to 1 at its bottom, and asks
 * for a repaint; paintEvent() places the beam from that value alone. Showing the widget starts the
 * motion from the top and hiding it stops it. With reduced motion the beam rests halfway down
 * instead.
 */
#include "features/ReceiptScan/ReceiptScanner.h"

#include "design/keyboard/HiddenFromAccessibility.h"
#include "design/theme/AppearanceController.h"
#include "design/theme/Theme.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace pennafor {

ReceiptScanner::ReceiptScanner(QImage image, QSize photoSize, QWidget* parent)
    : QWidget(parent)
    , m_image(std::move(image))
    , m_photoSize(photoSize)
    , m_motion(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("receipt-scanner"));
    // A picture of the work going on; the sending step's texts say what happens.
    hideFromAccessibility(this);
    // sizeHint() reads m_photoSize, which the initialiser list has already set.
    setFixedSize(sizeHint());
    m_motion->setStartValue(0.0);
    m_motion->setEndValue(1.0);
    m_motion->setDuration(kSweepMillis);
    m_motion->setEasingCurve(QEasingCurve::InOutSine);
    connect(m_motion, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_sweep = v.toReal();
        update();
    });
    // The desktop's reduce-motion setting, followed while the scanner lives.
    if (AppearanceController* appearance = AppearanceController::current()) {
        // Set directly, not through setReduceMotion(), as nothing is moving yet; the first
        // showEvent() acts on it.
        m_reduceMotion = appearance->reducesMotion();
        connect(appearance, &AppearanceController::reduceMotionChanged, this, &ReceiptScanner::setReduceMotion);
    }
    // Down, then up, and so on for as long as it is shown.
    connect(m_motion, &QVariantAnimation::finished, this, [this] {
        if (!isVisible() || m_reduceMotion)
            return;
        // Each leg is a separate run in the opposite direction, so the beam turns at the edge
        // where a plain loop would jump back to the top. Stopping partway doesn't emit finished,
        // so hiding the widget ends the chain.
        m_motion->setDirection(m_motion->direction() == QAbstractAnimation::Forward ? QAbstractAnimation::Backward
                                                                                    : QAbstractAnimation::Forward);
        m_motion->start();
    });
}

QSize ReceiptScanner::sizeHint() const
{
    return m_photoSize + QSize(2 * kMargin, 2 * kMargin);
}

void ReceiptScanner::setReduceMotion(bool reduce)
{
    // An unchanged setting must not send a running sweep back to the top. While hidden, only the
    // flag changes.
    if (m_reduceMotion == reduce)
        return;
    m_reduceMotion = reduce;
    if (isVisible())
        startMotion();
}

bool ReceiptScanner::isAnimating() const
{
    return m_motion->state() == QAbstractAnimation::Running;
}

void ReceiptScanner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    startMotion();
}

void ReceiptScanner::hideEvent(QHideEvent* event)
{
    m_motion->stop();
    QWidget::hideEvent(event);
}

void ReceiptScanner::startMotion()
{
    m_motion->stop();
    if (m_reduceMotion) {
        m_sweep = 0.5;
        update();
        return;
    }
    m_sweep = 0;
    // The last run may have been stopped on its way up; without this the beam would start at the
    // bottom.
    m_motion->setDirection(QAbstractAnimation::Forward);
    m_motion->start();
}

void ReceiptScanner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF frame(kMargin, kMargin, m_photoSize.width(), m_photoSize.height());
    QPainterPath rounded;
    rounded.addRoundedRect(frame, 10, 10);
    const QColor accent = Theme::accent().resolve(this);

    // The clip cuts off the photo's overflow and the part of the beam beyond the frame, such as
    // the 19 above it at sweep 0. It is lifted before the border and the brackets, which lie
    // outside it.
    p.save();
    p.setClipPath(rounded);
    p.fillPath(rounded, Theme::contentBackground().resolve(this));
    if (!m_image.isNull()) {
        // Fill the frame, keep the aspect ratio, top edge aligned, centred across.
        const QSizeF scaled = QSizeF(m_image.size()).scaled(frame.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(
            frame.left() + (frame.width() - scaled.width()) / 2, frame.top(), scaled.width(), scaled.height());
        p.drawImage(target, m_image);
    }
    // The beam: a 36-point glow centred on the sweep line, then a 2-point line.
    const qreal centre = frame.top() + m_sweep * frame.height();
    // Glow and line together are 38 high around the centre: the glow runs from 19 above to 17
    // below, the line from there to 19 below.
    const QRectF glow(frame.left(), centre - 19, frame.width(), 36);
    QLinearGradient gradient(glow.topLeft(), glow.bottomLeft());
    QColor clear = accent;
    clear.setAlphaF(0);
    QColor half = accent;
    half.setAlphaF(0.45);
    gradient.setColorAt(0, clear);
    gradient.setColorAt(0.5, half);
    gradient.setColorAt(1, clear);
    p.fillRect(glow, gradient);
    p.fillRect(QRectF(frame.left(), glow.bottom(), frame.width(), 2), accent);
    p.restore();

    QPen border(Theme::separator().resolve(this), 1);
    p.setPen(border);
    p.setBrush(Qt::NoBrush);
    // A pen 1 wide straddles its path, so the half-point inset keeps the stroke inside the frame,
    // and the radius shrinks from 10 to 9.5 to match.
    p.drawRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), 9.5, 9.5);

    // Corner brackets on the enlarged box.
    QPen bracket(accent, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(bracket);
    // Half the pen's width of 3, so the strokes aren't cut off at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    const qreal arm = 22;
    // dx and dy point inward from the corner. At the top right, -1 and 1 draw from 22 below the
    // corner up to it, then 22 to the left, as one path so that the join is rounded.
    auto corner = [&](QPointF at, qreal dx, qreal dy) {
        QPainterPath path;
        path.moveTo(at.x(), at.y() + dy * arm);
        path.lineTo(at);
        path.lineTo(at.x() + dx * arm, at.y());
        p.drawPath(path);
    };
    corner(box.topLeft(), 1, 1);
    corner(box.topRight(), -1, 1);
    corner(box.bottomLeft(), 1, -1);
    corner(box.bottomRight(), -1, -1);
}

} // namespace pennafor
