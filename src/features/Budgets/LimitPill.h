#pragma once

#include "design/theme/ThemeColor.h"

#include <QFont>
#include <QWidget>

namespace pennafor {

/// A short text on one line on a filled capsule (a negative radius) or
/// rounded rectangle: a budget card's window badge and scope pills. Narrower
/// than its text, it cuts the text with "…"; a line break in the text shows
/// as a space, and each character is kept to its first units (an account's
/// name is another member's). A reader hears the whole text.
class LimitPill : public QWidget {
    Q_OBJECT
public:
    LimitPill(const QString& text, QFont font, ThemeColor textColor, qreal radius, QWidget* parent = nullptr);

    /// The text as given, the reader's.
    QString text() const { return m_text; }
    /// What the pill draws at its width.
    QString shownText() const;

    /// The text shown whole, on one line.
    QSize sizeHint() const override;
    /// "…" alone.
    QSize minimumSizeHint() const override;

    /// Room between the text and the pill's ends, on each side.
    static constexpr int kPadding = 5;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSize padded(const QString& text) const;

    QString m_text;
    QString m_line;
    QFont m_font;
    ThemeColor m_color;
    qreal m_radius;
};

} // namespace pennafor
