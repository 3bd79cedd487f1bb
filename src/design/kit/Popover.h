#pragma once

#include "design/kit/SoftShadow.h"

#include <QFrame>
#include <QPointer>

class QAbstractScrollArea;
class QPainter;

namespace pennafor {

/// The app's popover: a rounded panel with a hairline edge and a soft shadow
/// that opens beside the control it belongs to (its anchor), inside the
/// anchor's screen. The keyboard goes into it when it opens and back to the
/// anchor when it closes; Escape or a click outside closes it. A reader knows
/// it by its name: the anchor's, unless it was given one.
///
/// Its contents go in a layout set on it, whose margins are the panel's
/// padding: the popover's own margins leave room for the shadow. The shadow
/// and the round corners need a desktop that composes windows; on one that
/// does not (asked at each opening) the window is the panel alone, opaque,
/// square and edged with its hairline.
class Popover : public QFrame {
    Q_OBJECT
public:
    /// The anchor's edge the popover opens at.
    enum class Edge {
        Bottom, ///< below the anchor, centred on it
        Trailing, ///< after the anchor in the reading direction, centred on it
    };

    /// Room left around the panel for its shadow.
    static constexpr int kShadow = 12;
    /// The space between the anchor and the panel.
    static constexpr int kGap = 4;
    /// The panel's corner radius.
    static constexpr qreal kRadius = 10;

    explicit Popover(QWidget* parent = nullptr);

    /// Opens beside `anchor` at `edge` and gives the keyboard to `focus`, or
    /// else to the first control inside (to the popover itself when it has none).
    void open(QWidget* anchor, Edge edge = Edge::Bottom, QWidget* focus = nullptr);
    /// Takes the size its contents ask for and stands beside its anchor again.
    void refit();
    /// Fixes the panel's width, the shadow's room not counted.
    void setPanelWidth(int width);
    /// Fixes the panel's size, the shadow's room not counted.
    void setPanelSize(QSize size);

    QWidget* anchor() const { return m_anchor; }
    Edge edge() const { return m_edge; }
    /// The panel inside the shadow's room, in the popover's coordinates.
    QRect panelRect() const;
    /// Whether it was opened see-through, with its shadow and round corners:
    /// on a desktop that composes windows.
    bool castsShadow() const { return m_shadowed; }

    /// Where a panel of `size` stands beside `anchor`, kept inside `area`
    /// (all in one coordinate system): at `edge`, `kGap` away from it, centred
    /// on the anchor along that edge; on the other side where it does not fit
    /// and the other side has more room; below a trailing anchor where it fits
    /// on neither side.
    static QPoint placement(
        const QRect& anchor, const QSize& size, const QRect& area, Edge edge, Qt::LayoutDirection direction);
    /// Lets the panel's ground and round corners show through a scrolling
    /// list laid on it, which would fill its square with a ground of its own.
    static void showPanelThrough(QAbstractScrollArea* area);
    /// Paints a popover's panel, fill and hairline edge, at `panel` for `widget`.
    static void paintPanel(QPainter& painter, const QRectF& panel, const QWidget* widget);
    /// The shadow a popover's panel casts for `widget`'s appearance: the
    /// default soft shadow, deeper on the dark appearance. It falls within
    /// `kShadow` of the panel.
    static SoftShadow shadow(const QWidget* widget);
    /// Black's opacity under a panel on the dark appearance.
    static constexpr qreal kDarkShadowOpacity = 0.45;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void place();
    /// Takes the look the desktop allows now: see-through with the shadow's
    /// room, or opaque without it.
    void followCompositing();
    /// The room kept around the panel in the look it has.
    int shadowRoom() const { return m_shadowed ? kShadow : 0; }
    void applyPanelSize();

    QPointer<QWidget> m_anchor;
    Edge m_edge = Edge::Bottom;
    bool m_shadowed = true;
    /// The panel's fixed width and height; -1 where not fixed.
    QSize m_fixedPanel { -1, -1 };
};

} // namespace pennafor
