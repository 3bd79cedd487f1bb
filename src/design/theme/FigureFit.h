#pragma once

#include <QFont>
#include <QString>

namespace pennafor {

/// How a figure set on one line shows in the room it is given: in its full font
/// where it fits, else shrunk step by step down to a share of that size, and cut
/// with "…" only where even that is too wide.
class FigureFit {
public:
    /// `leastScale`: the smallest share of the full size the figure may take (1: it never shrinks).
    explicit FigureFit(qreal leastScale = 1);

    struct Shown {
        QFont font;
        QString text;
    };

    qreal leastScale() const { return m_leastScale; }
    /// `text`, set in `full`, as it shows in `room` pixels.
    const Shown& shown(const QString& text, const QFont& full, int room) const;
    /// The least room `text` shows whole in: its width at the least size.
    int leastWidth(const QString& text, const QFont& full) const;
    /// `text`'s width in `font` as drawn, in whole pixels up.
    static int width(const QString& text, const QFont& font);

private:
    qreal m_leastScale;
    // The last answer: painting asks again and again at the same width.
    mutable QString m_text;
    mutable QFont m_full;
    mutable int m_room = -1;
    mutable Shown m_shown;
};

} // namespace pennafor
