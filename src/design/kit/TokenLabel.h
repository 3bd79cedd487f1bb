#pragma once

#include "design/theme/FigureFit.h"
#include "design/theme/ThemeColor.h"

#include <QHash>
#include <QLabel>

class QTextLayout;

namespace pennafor {

/// A label whose text takes a colour token, re-resolved whenever the palette
/// changes, so it follows appearance switches. Optionally elides to one line,
/// or wraps to at most a few lines.
class TokenLabel : public QLabel {
    Q_OBJECT
public:
    TokenLabel(const QString& text, ThemeColor color, const QFont& font, QWidget* parent = nullptr);

    void setColor(ThemeColor color);
    /// One line, with "…" at the end when it does not fit; line breaks show as spaces.
    void setElided(bool elided);
    /// One line for a figure: it asks for its whole width at `leastScale` of its
    /// font's size (1: at its size), shrinks down to that where its room is short,
    /// and is cut with "…" only where it is given less still.
    void setFitting(qreal leastScale);
    /// The font the text is drawn in: the label's own, or smaller where it shrinks to fit.
    QFont shownFont() const;
    /// The text as drawn on one line: whole, or cut with "…".
    QString shownText() const;
    /// Wraps onto as many lines as it needs, by the rule of wrapLines(): a
    /// word too long for a line (an e-mail address, a link) breaks where the
    /// line ends rather than widening or overflowing the label. Text that
    /// can be selected (TextSelectableByMouse) stays selectable.
    void setWrapped();
    /// Wraps as setWrapped() does, to at most `lines` lines, the last ending
    /// in "…" when text is left over; 0 for no limit.
    void setMaximumLines(int lines);
    /// The lines shown at `width`, laid out once per width until the text,
    /// the font or the line limit changes: painting and the layout's height
    /// questions ask again and again.
    QStringList shownLines(int width) const;
    /// `text` wrapped at word boundaries to `width`, a word longer than a line
    /// broken where the line ends, at most `maxLines` lines (0: any number),
    /// the rest sharing the last line and cut with "…".
    static QStringList wrapLines(const QString& text, const QFont& font, int width, int maxLines);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    /// How the text is laid out in lines at `width`; by default wrapped at word
    /// boundaries to the maximum lines. An override may depend only on the
    /// text, the font, the width and what it fixed at construction.
    virtual QStringList layLines(int width) const;
    /// Shows the lines layLines() gives, one a row, even without a line limit:
    /// for a label that lays out its text its own way.
    void setShowsLaidLines();

    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void applyColor();
    QString shownOnOneLine() const;
    /// What an elided label needs for its text on one line.
    QSize oneLineHint() const;
    bool showsLines() const { return m_wraps || m_showsLaidLines; }
    /// Wrapped without a limit and selectable: the whole text is laid out
    /// once, so that a place on it maps to a place in the text.
    bool selectsLines() const;
    /// The whole text laid out in `layout` by the wrapping rule, one line a
    /// row of the line spacing, for `width`.
    void layWhole(QTextLayout& layout, int width) const;
    /// The place in the text under `point`.
    int textPosition(const QPoint& point) const;
    void forgetLines();
    const FigureFit::Shown& shown() const;

    ThemeColor m_color;
    bool m_elided = false;
    bool m_fitting = false;
    FigureFit m_fit;
    bool m_wraps = false;
    int m_maximumLines = 0;
    bool m_showsLaidLines = false;
    /// Where a selection by mouse set off.
    int m_selectionAnchor = -1;
    bool m_applying = false;
    // The lines per width, for m_linesText.
    mutable QHash<int, QStringList> m_lines;
    mutable QString m_linesText;
};

} // namespace pennafor
