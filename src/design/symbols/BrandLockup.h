/*
 * Declares a widget that paints the whole lockup itself, without child widgets. Its sizes and the
 * tagline choice are fixed at construction, and the private layout() turns them into the positions
 * to draw at.
 */
#pragma once

#include <QWidget>

namespace pennafor {

/// The mark beside the wordmark "Pennafor" with a raised "2", optionally over the tagline.
class BrandLockup : public QWidget {
    Q_OBJECT
public:
    BrandLockup(qreal markSize, qreal textSize, bool showsTagline, QWidget* parent = nullptr);

    static QString tagline() { return QStringLiteral("SHARED SPENDING · SIMPLIFIED"); }
    bool showsTagline() const { return m_showsTagline; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Layout {
        QSizeF size;
        QRectF mark;
        // Baselines give the left end of each text, measured from the top-left corner of `size`.
        QPointF wordBaseline;
        QPointF twoBaseline;
        // Stays at (0, 0) when no tagline is shown.
        QPointF taglineBaseline;
    };
    Layout layout() const;
    QFont wordFont() const;
    QFont twoFont() const;
    QFont taglineFont() const;

    qreal m_markSize;
    qreal m_textSize;
    bool m_showsTagline;
};

} // namespace pennafor
