#pragma once

#include "design/theme/ThemeColor.h"

#include <QPixmap>
#include <QWidget>

class QPropertyAnimation;

namespace pennafor {

/// Makes a widget look drawn at a lower opacity over the uniform fill behind
/// it: a veil of that fill, as opaque as the widget is meant to be faded, lies
/// over the widget's visible part. Unlike an opacity effect, nothing of the
/// widget is drawn offscreen, however tall it is. The veil takes no clicks,
/// assistive technology does not meet it, and the fill resolves when painted,
/// so it follows an appearance switch.
///
/// While it fades, each frame draws the picture of the widget's visible part
/// taken at the first frame instead of painting the widget again: a chart
/// under a fading card costs one paint per fade, not one per frame, and none
/// as it dims where the window's pixels show the widget unobscured (the
/// picture is a copy of them). What is
/// painted anew under the veil (a change of the widget's content, a scroll)
/// goes into the picture from the window's pixels as it is painted, so new
/// figures arriving as the fade starts are painted once, not once more for
/// the picture. When the widget resizes, scrolls or its appearance changes,
/// the paint that follows under the veil covers all that shows and the
/// picture is copied from it anew; the widget is painted for the picture only
/// where its pixels cannot be read back.
class FadeVeil : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal opacity READ opacity WRITE setOpacity)
public:
    /// Lies over `target` (as its child), which is drawn over `fill`.
    FadeVeil(QWidget* target, ThemeColor fill);

    /// How opaque the target looks: 1 (the veil shows nothing) down to 0.
    qreal opacity() const { return m_opacity; }
    void setOpacity(qreal opacity);
    /// Fades from the opacity it has to `opacity`, easing out over `msec`.
    void fadeTo(qreal opacity, int msec);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool veils() const { return m_opacity < 1; }
    /// Over the whole target while it veils, out of the way otherwise.
    void cover();
    /// Whether this step of the fade can draw from a picture of the target:
    /// the fill is opaque and whole logical pixels are whole device pixels.
    bool drawsFromPicture() const;
    /// Paints this step of the fade at once, from the picture of the target;
    /// `targetOnScreen`: the window shows the target without the veil.
    void paintFrame(bool targetOnScreen);
    /// A picture of the target's part `area` over `fill`, without the veil.
    void takePicture(const QRect& area, const QColor& fill);
    /// The same, copied from the window's pixels, which show the target as it
    /// is; false when they cannot serve.
    bool copyPicture(const QRect& area, const QColor& fill);
    /// The picture of `area` copied from the window's pixels `store`; false
    /// when they do not hold it all.
    bool copyFromStore(const QImage& store, const QRect& area, const QColor& fill);
    /// Whether another widget lies over part of the target's `area`.
    bool coveredByOthers(const QRect& area) const;
    /// Takes into the picture what was just painted under the veil in
    /// `painted`; drops the picture when that cannot be read.
    void patchPicture(const QRegion& painted, const QColor& fill);

    QWidget* m_target;
    ThemeColor m_fill;
    qreal m_opacity = 1;
    QPropertyAnimation* m_fading;
    /// The target's visible part as it shows now, over `m_pictureFill`;
    /// null until the next frame takes it.
    QPixmap m_picture;
    QRect m_pictureArea;
    QColor m_pictureFill;
    bool m_inFrame = false;
    /// The fade's end is being set, its last step.
    bool m_ending = false;
    bool m_takingPicture = false;
};

} // namespace pennafor
