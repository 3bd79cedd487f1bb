#pragma once

#include <QMargins>
#include <QPointF>
#include <QRectF>

class QPainter;

namespace pennafor {

/// The soft shadow a raised surface casts on what lies under it: black at
/// `opacity`, blurred over `radius` past the surface's edge and fallen by
/// `offset`. The default is the popover's. The same painter draws every
/// shadow of the app, onto a widget or into a picture kept for one.
struct SoftShadow {
    /// Black's opacity where the shadow is deepest, under the surface.
    qreal opacity = 0.2;
    /// How far past the surface's edge the shadow fades out.
    qreal radius = 9;
    /// How far the shadow falls from the surface, to the right and down.
    QPointF offset { 0, 3 };

    /// The room the shadow takes round a surface, side by side: what a
    /// widget that draws both leaves round the surface.
    QMargins reach() const;

    /// Paints the shadow of `shape`, whose corners are rounded by
    /// `cornerRadius`, through `painter`: a widget's or a picture's.
    void paint(QPainter& painter, const QRectF& shape, qreal cornerRadius) const;

    bool operator==(const SoftShadow&) const = default;
};

} // namespace pennafor
