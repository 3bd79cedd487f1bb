#pragma once

#include <QFrame>

namespace pennafor {

/// A rounded surface on the content background (radius 10, or 12 with an outline
/// for a titled card); colours resolve when painted.
class InfoCard : public QFrame {
    Q_OBJECT
public:
    enum class Style { Plain, Outlined };
    explicit InfoCard(Style style = Style::Plain, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Style m_style;
};

} // namespace pennafor
