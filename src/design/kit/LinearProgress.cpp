/*
 * Paints a capsule track with the share done filled in a tint, and gives the same numbers to
 * assistive technology. The setters store their input and schedule a repaint; paintEvent turns
 * value and total into a width through fillWidth, which also absorbs unusable numbers. The
 * accessible interface reads the bar on request, so it holds no copy that could go stale.
 */
#include "design/kit/LinearProgress.h"

#include "design/kit/CapsuleShape.h"
#include "design/theme/Theme.h"

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace pennafor {

namespace {

/// A progress bar to assistive technology, its value between none and the total.
class LinearProgressAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit LinearProgressAccessible(LinearProgress* bar)
        : QAccessibleWidget(bar, QAccessible::ProgressBar)
    { }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters because the value interface is the second base: its address differs
        // from the object's, and a void pointer could not correct that later.
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QVariant currentValue() const override { return bar()->value(); }
    void setCurrentValue(const QVariant&) override { } // shown, never set
    QVariant maximumValue() const override { return bar()->total(); }
    QVariant minimumValue() const override { return 0.0; }
    QVariant minimumStepSize() const override { return 0.0; }

private:
    LinearProgress* bar() const { return static_cast<LinearProgress*>(widget()); }
};

QAccessibleInterface* linearProgressAccessible(const QString& className, QObject* object)
{
    // Only the exact class name matches; null leaves the object to other factories.
    if (className != QLatin1String(LinearProgress::staticMetaObject.className()))
        return nullptr;
    auto* bar = qobject_cast<LinearProgress*>(object);
    return bar ? new LinearProgressAccessible(bar) : nullptr;
}

} // namespace

LinearProgress::LinearProgress(QWidget* parent)
    : QWidget(parent)
    , m_tint(Theme::accent())
{
    // The function-local static installs the factory once, with the first bar built, however many
    // follow.
    static const bool installed = (QAccessible::installFactory(linearProgressAccessible), true);
    Q_UNUSED(installed);
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void LinearProgress::setValue(double value)
{
    // Zero also keeps the comparison below working: NaN never equals itself, so it would repaint
    // on every call.
    value = std::isfinite(value) ? value : 0;
    if (value == m_value)
        return;
    m_value = value;
    update();
}

void LinearProgress::setTotal(double total)
{
    if (total == m_total)
        return;
    m_total = total;
    update();
}

void LinearProgress::setTint(ThemeColor tint)
{
    m_tint = std::move(tint);
    update();
}

qreal LinearProgress::fillWidth(double value, double total, qreal width)
{
    if (!std::isfinite(value) || !std::isfinite(total) || total <= 0 || value <= 0 || width <= 0)
        return 0;
    // Capped at the total: 3 of 4 on a width of 100 gives 75, and 5 of 4 gives 100.
    return width * std::min(value, total) / total;
}

QSize LinearProgress::sizeHint() const
{
    return { 100, kHeight };
}

void LinearProgress::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = rect();
    const QPainterPath capsule = CapsuleShape::path(track);
    painter.fillPath(capsule, Theme::subtleFill().resolve(this));
    const qreal filled = fillWidth(m_value, m_total, track.width());
    if (filled <= 0)
        return;
    // The fill is the track's own shape cut at the share done, so a thin share
    // stays exactly as wide as it is rather than growing to a round end.
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    QPainterPath share;
    // Right to left, 25 filled of 100 covers 75 to 100; QRectF's right edge is left plus width,
    // without QRect's one-pixel difference.
    share.addRect(rightToLeft ? QRectF(track.right() - filled, track.top(), filled, track.height())
                              : QRectF(track.left(), track.top(), filled, track.height()));
    painter.fillPath(capsule.intersected(share), m_tint.resolve(this));
}

} // namespace pennafor
