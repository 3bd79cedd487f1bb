#pragma once

#include "design/ThemeColor.h"

#include <QPushButton>

namespace pennafor {

/// A push button filled with a tint token and white text: the prominent action of a card.
class ProminentButton : public QPushButton {
    Q_OBJECT
public:
    ProminentButton(const QString& text, ThemeColor tint, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ThemeColor m_tint;
};

} // namespace pennafor
