/*
 * Presents a QTabBar to assistive technology as a list of page tabs. The list makes one small
 * object per tab index, and that object keeps no copy of the tab: names, rectangles and states are
 * asked of the bar at each query. An index can therefore outlive its tab, so queries that read the
 * bar check isValid() first.
 */
#include "design/kit/TabBarAccessible.h"

#include <QTabBar>

namespace pennafor {

namespace {

/// One tab, read from the bar each time; invalid once the bar has fewer tabs.
class TabAccessible : public PaintedPartAccessible {
public:
    using PaintedPartAccessible::PaintedPartAccessible;

    // With three tabs index 2 is valid; after one is removed, 2 < 2 fails and the part answers
    // with empty values.
    bool isValid() const override { return bar() && index() < bar()->count(); }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QString text(QAccessible::Text kind) const override
    {
        if (!isValid())
            return {};
        if (kind == QAccessible::Name) {
            // A name set for accessibility wins; otherwise the visible text is used without its
            // mnemonic mark, so "&File" reads as "File".
            QString name = bar()->accessibleTabName(index());
            if (name.isEmpty())
                name = bar()->tabText(index()).remove(u'&');
            return name;
        }
        if (kind == QAccessible::Description)
            return bar()->tabToolTip(index());
        return {};
    }
    QRect rect() const override { return isValid() ? onScreen(bar()->tabRect(index())) : QRect(); }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid())
            return state;
        const bool current = bar()->currentIndex() == index();
        // A hidden tab still counts in count(), so it keeps its place among the children and is
        // marked invisible here.
        state.invisible = !bar()->isVisible() || !bar()->isTabVisible(index());
        state.disabled = !bar()->isTabEnabled(index());
        state.selectable = true;
        state.focusable = bar()->focusPolicy() != Qt::NoFocus;
        state.selected = current;
        state.focused = current && bar()->hasFocus();
        return state;
    }
    QStringList actionNames() const override { return { pressAction() }; }
    void doAction(const QString& name) override
    {
        if (isValid() && name == pressAction())
            bar()->setCurrentIndex(index());
    }

private:
    QTabBar* bar() const { return static_cast<QTabBar*>(owner()); }
};

} // namespace

TabBarAccessible::TabBarAccessible(QTabBar* bar)
    : PaintedPartsAccessible(bar, QAccessible::PageTabList)
{ }

void TabBarAccessible::install()
{
    installAccessibleFactory<QTabBar, TabBarAccessible>();
}

QTabBar* TabBarAccessible::bar() const
{
    return static_cast<QTabBar*>(widget());
}

int TabBarAccessible::childCount() const
{
    return bar()->count();
}

QAccessibleInterface* TabBarAccessible::focusChild() const
{
    // The current index is -1 when no tab is current, which must not reach child().
    return bar()->hasFocus() && bar()->currentIndex() >= 0 ? child(bar()->currentIndex()) : nullptr;
}

QAccessibleInterface* TabBarAccessible::makePart(int index) const
{
    return new TabAccessible(bar(), index);
}

QRect TabBarAccessible::partRect(int index) const
{
    // In the bar's own coordinates, unlike TabAccessible::rect(), which converts to the screen.
    return bar()->tabRect(index);
}

} // namespace pennafor
