#pragma once

#include <QFrame>

namespace pennafor {

/// The card behind a grouped section's rows: content background, a hairline
/// border in the separator colour, corners of 8; resolved when painted.
class SectionCard : public QFrame {
    Q_OBJECT
public:
    explicit SectionCard(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace pennafor
