#pragma once

#include <QWidget>

namespace pennafor {

/// The card behind a grouped section's rows: content background, a hairline
/// border in the separator colour, corners of 8; resolved when painted.
class SectionCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace pennafor
