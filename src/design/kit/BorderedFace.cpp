#include "design/kit/BorderedFace.h"

#include "design/kit/FocusRing.h"
#include "design/kit/PointerWash.h"
#include "design/theme/DisabledLook.h"
#include "design/theme/Theme.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <algorithm>

namespace pennafor {

namespace {

constexpr char kRadiusProperty[] = "pennaforBorderedRadius";

/// The face's colour: the palette's button colour, lifted the more the darker
/// it is and a little less saturated, so that it stands off the window.
QColor faceOf(const QPalette& palette)
{
    QColor face = palette.button().color();
    const int grey = qGray(face.rgb());
    face = face.lighter(100 + std::max(1, (180 - grey) / 6));
    face.setHsv(face.hue(), int(face.saturation() * 0.75), face.value());
    return face.darker(104);
}

/// The accent the default button leans to, kept from glaring.
QColor defaultOutlineOf(const QPalette& palette)
{
    QColor outline = palette.color(QPalette::Highlight).darker(125);
    if (outline.value() > 160)
        outline.setHsl(outline.hue(), outline.saturation(), 160);
    return outline;
}

/// `a` with `share` percent of it kept and the rest taken from `b`.
QColor blended(const QColor& a, const QColor& b, int share)
{
    const auto channel = [share](int x, int y) { return (x * share + y * (100 - share)) / 100; };
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()), channel(a.blue(), b.blue()));
}

} // namespace

void BorderedFace::paint(
    QPainter& painter, const QRect& rect, const State& state, const QPalette& palette, qreal radius)
{
    const bool isDefault = state.isDefault && state.enabled;
    QColor face = faceOf(palette);
    QColor edge = palette.window().color().darker(140);
    if (isDefault) {
        edge = defaultOutlineOf(palette);
        face = blended(face, edge.lighter(130), 90);
    }
    if (!state.enabled)
        edge = edge.lighter(115);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // On the pixel grid: a hairline edge falls on whole pixels.
    const QRectF shape = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath outline;
    outline.addRoundedRect(shape, radius, radius);

    QLinearGradient fall(shape.center().x(), shape.top(), shape.center().x(), shape.bottom());
    fall.setColorAt(0, face.lighter(124));
    fall.setColorAt(1, face.lighter(102));
    painter.fillPath(outline, fall);
    if (state.on && state.enabled) {
        QColor tint = Theme::accent().resolve(palette);
        tint.setAlphaF(kOnTint);
        painter.fillPath(outline, tint);
        edge = Theme::accent().resolve(palette);
    } else if (state.on) {
        painter.fillPath(outline, DisabledLook::fill(palette));
    }
    PointerWash::paint(painter, shape, { state.enabled, state.hovered, state.pressed }, palette, radius);

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(edge, 1));
    painter.drawPath(outline);
    // A faint light line just inside the edge, as the desktop's bevel has.
    painter.setPen(QPen(QColor(255, 255, 255, 30), 1));
    const qreal inner = std::max<qreal>(0, radius - 1);
    painter.drawRoundedRect(shape.adjusted(1, 1, -1, -1), inner, inner);
    painter.restore();
}

void BorderedFace::setRadius(QWidget* control, qreal radius)
{
    control->setProperty(kRadiusProperty, radius);
    control->update();
}

qreal BorderedFace::radius(ControlSize size)
{
    switch (size) {
    case ControlSize::Small:
        return 5;
    case ControlSize::Large:
        return 8;
    case ControlSize::Regular:
        break;
    }
    return 6;
}

qreal BorderedFace::radius(const QWidget* control)
{
    const QVariant given = control ? control->property(kRadiusProperty) : QVariant();
    if (given.isValid())
        return given.toReal();
    return radius(control ? controlSize(control) : ControlSize::Regular);
}

QPainterPath BorderedFace::bezel(const QRect& rect, qreal radius)
{
    // The face's outline lies half a pixel inside `rect` and its edge is a
    // pixel wide: the edge's outer side is the same curve half a pixel out.
    QPainterPath outer;
    outer.addRoundedRect(QRectF(rect), radius + 0.5, radius + 0.5);
    return outer;
}

QColor BorderedFace::title(const QPalette& palette, bool enabled)
{
    return palette.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
}

void BorderedFace::paintFocus(QPainter& painter, const QRect& rect, qreal radius, const QPalette& palette, bool on)
{
    const QColor base = palette.color(QPalette::Active, QPalette::Base);
    const QColor face = on ? Theme::receiptMix(Theme::accent().resolve(palette), base, kOnTint) : base;
    const QColor ink = FocusRing::inkOver(palette, face, on);
    const qreal corners = std::max(FocusRing::kRadius, radius);
    FocusRing::paint(painter, QRectF(rect).adjusted(1, 1, -1, -1), corners - 1, nullptr,
        ThemeColor([ink](Appearance, const QPalette&) { return ink; }));
}

} // namespace pennafor
