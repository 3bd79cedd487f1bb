#pragma once

#include <QWidget>

class QVBoxLayout;
class QVariantAnimation;

namespace pennafor {

/// Shows and hides one widget by easing its height, as the app's own motions
/// go (350 ms, easing in and out, unless `motion()` is told otherwise). The
/// content keeps its whole height and is uncovered from its top down, so
/// nothing in it is squeezed on the way; what follows in the layout moves
/// along. Hidden, the reveal takes no room and nothing in it is reached.
///
/// Placed in a column with `addTo`, the reveal eases the column's spacing
/// beside it along with its height: the gap comes and goes a little each
/// frame rather than all at once on the first or the last.
class HeightReveal : public QWidget {
    Q_OBJECT
public:
    /// `content` becomes the reveal's only child; the reveal starts shown.
    explicit HeightReveal(QWidget* content, QWidget* parent = nullptr);

    /// Places the reveal at the end of `column`, the gap the column keeps
    /// beside it eased with it.
    void addTo(QVBoxLayout* column);

    QWidget* content() const { return m_content; }
    /// Eases to shown or hidden; a reveal not on screen (its window still
    /// being built) is so at once.
    void setShown(bool shown);
    /// What the reveal shows or is easing to.
    bool isShownOrShowing() const { return m_shown; }
    /// How much of the content's height shows now, 0 (hidden) to 1.
    qreal level() const { return m_level; }
    /// Shows that much of the content at once, for a caller that eases it
    /// along with a motion of its own; a running easing stops.
    void setLevel(qreal level);
    /// The easing setShown() runs.
    QVariantAnimation* motion() const { return m_motion; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    class Place;

    void apply(qreal level);
    /// Lays out the window around the reveal now, as its height changed.
    void layOutAround();
    /// The content's own height at `width`.
    int contentHeight(int width) const;
    int scaled(int height) const;
    void placeContent();

    QWidget* m_content;
    QVariantAnimation* m_motion;
    qreal m_level = 1;
    bool m_shown = true;
};

} // namespace pennafor
