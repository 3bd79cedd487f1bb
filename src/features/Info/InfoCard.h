#pragma once

#include <QAbstractButton>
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

/// Text that reads as a link: accent-coloured, underlined, the pointing hand.
class InfoLink : public QAbstractButton {
    Q_OBJECT
public:
    InfoLink(const QString& text, const QFont& font, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace pennafor
