#pragma once

#include "design/theme/ThemeColor.h"

#include <QWidget>

namespace pennafor {

/// The app's linear progress indicator: a rounded track filled from its
/// leading edge by exactly the share done, min(value, total) / total of its
/// width; nothing at all for none, however thin the share. Read by assistive
/// technology as a progress bar with its value.
class LinearProgress : public QWidget {
    Q_OBJECT
public:
    /// The track's height.
    static constexpr int kHeight = 6;

    /// Empty, out of a total of 1, filled with the accent.
    explicit LinearProgress(QWidget* parent = nullptr);

    double value() const { return m_value; }
    double total() const { return m_total; }
    /// A value that is not finite counts as none.
    void setValue(double value);
    /// A total that is not finite or not above zero shows nothing filled.
    void setTotal(double total);
    /// The fill's colour token (the accent by default).
    void setTint(ThemeColor tint);

    /// The width filled on a track `width` wide.
    static qreal fillWidth(double value, double total, qreal width);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_value = 0;
    double m_total = 1;
    ThemeColor m_tint;
};

} // namespace pennafor
