#pragma once

#include <QAccessibleWidget>

namespace pennafor {

/// A widget holding a long list whose items are built only as they come near the view.
class LazyItems {
public:
    virtual ~LazyItems() = default;
    virtual qsizetype itemCount() const = 0;
    /// Item `index`, built now if it was not.
    virtual QWidget* item(qsizetype index) = 0;
    /// The index of a built item, or -1.
    virtual qsizetype indexOfItem(const QWidget* item) const = 0;
};

/// What assistive technology reads of a lazy list: every item, in order, an
/// item not built yet being built when it is asked for, so a screen reader
/// walks the whole list as it would a list built up front.
class LazyListAccessible : public QAccessibleWidget {
public:
    LazyListAccessible(QWidget* list, LazyItems* items);

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

    /// Makes every widget that is `LazyItems` speak through this interface.
    static void install();

private:
    LazyItems* m_items;
};

} // namespace pennafor
