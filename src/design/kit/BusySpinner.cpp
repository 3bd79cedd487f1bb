/*
 * Paints an arc over a faint full ring, turned by an endless animation whose value is the angle in
 * degrees. Each new value is stored and asks for a repaint; the show and hide events start and
 * stop the animation. The first spinner made also installs the accessibility factory for all of
 * them.
 */
#include "design/kit/BusySpinner.h"

#include "design/theme/Theme.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <QVariantAnimation>

namespace pennafor {

namespace {

/// Screen readers meet the spinner as a progress indicator.
QAccessibleInterface* spinnerAccessible(const QString& className, QObject* object)
{
    // The name is matched with its namespace, as the meta object reports it. Null leaves other
    // objects to the other factories.
    if (className != QLatin1String("pennafor::BusySpinner") || !object || !object->isWidgetType())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::ProgressBar);
}

} // namespace

BusySpinner::BusySpinner(Size size, QWidget* parent)
    : QWidget(parent)
    , m_size(size)
    , m_turn(new QVariantAnimation(this))
{
    // A static initialiser runs once, so later spinners do not install the factory again.
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(spinnerAccessible);
        return true;
    }();
    Q_UNUSED(accessibleInstalled);
    setObjectName(QStringLiteral("spinner"));
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_turn->setStartValue(0.0);
    m_turn->setEndValue(360.0);
    m_turn->setDuration(900);
    // Loops until stopped; 360 degrees looks the same as 0, so the restart does not show.
    m_turn->setLoopCount(-1);
    connect(m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_angle = value.toReal();
        update();
    });
}

int BusySpinner::side(Size size)
{
    return size == Size::Mini ? 10 : 16;
}

bool BusySpinner::isSpinning() const
{
    return m_turn->state() == QAbstractAnimation::Running;
}

QSize BusySpinner::sizeHint() const
{
    return QSize(side(m_size), side(m_size));
}

void BusySpinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_turn->start();
}

void BusySpinner::hideEvent(QHideEvent* event)
{
    m_turn->stop();
    QWidget::hideEvent(event);
}

void BusySpinner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A small spinner gets 16 / 8 = 2; a mini one would get 1.25 and is raised to 1.5.
    const qreal pen = std::max(1.5, side(m_size) / 8.0);
    const QRectF box = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    const QColor ink = Theme::secondaryLabel().resolve(this);
    QColor track = ink;
    // Scales the ink's own alpha, so the track stays fainter than the arc even where the ink is
    // translucent.
    track.setAlphaF(ink.alphaF() * 0.2);
    p.setPen(QPen(track, pen));
    p.drawEllipse(box);
    QPen arc(ink, pen);
    arc.setCapStyle(Qt::RoundCap);
    p.setPen(arc);
    // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. The minus makes
    // the arc turn clockwise; it spans 100 degrees.
    p.drawArc(box, int(-m_angle * 16), 100 * 16);
}

} // namespace pennafor
