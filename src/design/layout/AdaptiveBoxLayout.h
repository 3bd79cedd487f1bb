#pragma once

#include <QBoxLayout>

namespace pennafor {

/// A row of items that wraps onto more rows of equal cells when it is given less
/// width than its items need side by side, so a narrow window stacks them rather
/// than cutting them or scrolling sideways.
class AdaptiveBoxLayout : public QBoxLayout {
public:
    explicit AdaptiveBoxLayout(QWidget* parent = nullptr);

    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;

    /// The least width at which the items still sit side by side.
    int rowWidth() const;

private:
    /// How many items share a wrapped row `width` wide.
    int columnsFor(int width) const;
    /// Places the wrapped rows in `rect`, or only measures them; returns their height.
    int wrap(const QRect& rect, bool apply) const;
};

} // namespace pennafor
