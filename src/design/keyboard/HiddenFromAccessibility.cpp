/*
 * Marks a widget with a dynamic property and answers Qt's accessibility queries for marked widgets
 * with an interface that is invisible, wordless and childless. Hiding a widget installs the
 * factory, sets the mark, then drops an interface of another kind, so that the next query goes
 * through the factory. The same mark tells later whether a widget was hidden.
 */
#include "design/keyboard/HiddenFromAccessibility.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace pennafor {

namespace {

constexpr char kHidden[] = "pennaforHiddenFromAccessibility";

/// A widget assistive technology does not meet: never shown, nothing inside.
class HiddenAccessible : public QAccessibleWidget {
public:
    explicit HiddenAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Graphic)
    { }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = true;
        return state;
    }
    QString text(QAccessible::Text) const override { return {}; }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
};

QAccessibleInterface* hiddenFactory(const QString&, QObject* object)
{
    // Null leaves the object to Qt's other factories, so an unmarked widget keeps its usual
    // interface.
    if (!object || !object->isWidgetType() || !object->property(kHidden).toBool())
        return nullptr;
    return new HiddenAccessible(static_cast<QWidget*>(object));
}

} // namespace

void hideFromAccessibility(QWidget* widget)
{
    // The initialiser of a static local runs once, so hiding many widgets installs one factory.
    static const bool installed = [] {
        QAccessible::installFactory(&hiddenFactory);
        return true;
    }();
    Q_UNUSED(installed);
    // Set before the query below, since the factory goes by this mark.
    widget->setProperty(kHidden, true);
    // An interface Qt made before (asked for as the widget was set up) gives way to this one.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget);
        made && !dynamic_cast<HiddenAccessible*>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

bool isHiddenFromAccessibility(const QWidget* widget)
{
    return widget && widget->property(kHidden).toBool();
}

} // namespace pennafor
