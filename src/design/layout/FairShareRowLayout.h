#pragma once

#include <QBoxLayout>

namespace pennafor {

/// A row of items from the leading edge that, given less width than their
/// hints, narrows the widest first: every item keeps its hint up to one
/// level, the same for all, and none goes below its least width. Short items
/// (a pill named "Cash") stay whole while long ones share the rest, where a
/// plain row takes the same from each.
class FairShareRowLayout : public QBoxLayout {
public:
    explicit FairShareRowLayout(QWidget* parent = nullptr);

    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

    /// The widths items of least widths `least` and hints `hints` take in
    /// `room` (after the gaps): the hints when they fit, otherwise each
    /// hint cut to the highest level that fits, but never below its least.
    static QList<int> widths(const QList<int>& least, const QList<int>& hints, int room);
};

} // namespace pennafor
