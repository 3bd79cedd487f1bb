#pragma once

#include "design/ThemeColor.h"

#include <QLabel>

namespace pennafor {

/// A label whose text takes a colour token, re-resolved whenever the palette
/// changes, so it follows appearance switches. Optionally elides to one line.
class TokenLabel : public QLabel {
    Q_OBJECT
public:
    TokenLabel(const QString& text, ThemeColor color, const QFont& font, QWidget* parent = nullptr);

    void setColor(ThemeColor color);
    /// One line, with "…" at the end when it does not fit.
    void setElided(bool elided);

    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyColor();

    ThemeColor m_color;
    bool m_elided = false;
    bool m_applying = false;
};

} // namespace pennafor
