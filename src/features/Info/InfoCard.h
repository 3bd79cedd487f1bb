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

    /// Makes the card one element for a reader: a group named `name` that
    /// holds its controls (its caption, saying the same, hidden by the caller).
    void readAsGroup(const QString& name);
    bool readsAsGroup() const { return m_group; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Style m_style;
    bool m_group = false;
};

} // namespace pennafor
