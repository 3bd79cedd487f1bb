#pragma once

#include "design/theme/ThemeColor.h"

#include <QWidget>

class QPropertyAnimation;

namespace pennafor {

/// Makes a widget look drawn at a lower opacity over the uniform fill behind
/// it: a veil of that fill, as opaque as the widget is meant to be faded, lies
/// over the widget's visible part. Unlike an opacity effect, nothing of the
/// widget is drawn offscreen, however tall it is. The veil takes no clicks,
/// assistive technology does not meet it, and the fill resolves when painted,
/// so it follows an appearance switch.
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

private:
    bool veils() const { return m_opacity < 1; }
    /// Over the whole target while it veils, out of the way otherwise.
    void cover();

    QWidget* m_target;
    ThemeColor m_fill;
    qreal m_opacity = 1;
    QPropertyAnimation* m_fading;
};

} // namespace pennafor
