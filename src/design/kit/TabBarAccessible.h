#pragma once

#include "design/keyboard/PaintedPartsAccessible.h"

class QTabBar;

namespace pennafor {

/// What assistive technology reads of a tab bar: one page tab per tab, named
/// by its text, the current one selected, and focused only while the bar has
/// the keyboard; Qt reads the current tab as focused wherever the keyboard is.
class TabBarAccessible : public PaintedPartsAccessible {
public:
    explicit TabBarAccessible(QTabBar* bar);

    int childCount() const override;
    QAccessibleInterface* focusChild() const override;

    /// Makes every tab bar speak through this interface.
    static void install();

protected:
    QAccessibleInterface* makePart(int index) const override;
    QRect partRect(int index) const override;

private:
    QTabBar* bar() const;
};

} // namespace pennafor
