#pragma once

#include "design/ThemeColor.h"

#include <QPushButton>

namespace pennafor {

/// A push button filled with a tint token: the prominent action of a card. Its title
/// is white, or a deep ink on a tint too bright for white to read; disabled, it shows
/// a faint neutral fill and a dimmed title instead of the tint.
class ProminentButton : public QPushButton {
    Q_OBJECT
public:
    ProminentButton(const QString& text, ThemeColor tint, QWidget* parent = nullptr);

    /// A named symbol as the button's icon, drawn before the text in the text's colour;
    /// empty for none. Any icon set directly is drawn the same way.
    void setSymbol(const QString& name);
    QString symbol() const { return m_symbol; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ThemeColor m_tint;
    QString m_symbol;
};

} // namespace pennafor
