/*
 * Makes a button read as one that expands and collapses something. `readAsDisclosure` marks the
 * button with a property, and the accessibility factory builds the interface for marked buttons
 * alone. The open state comes from the check mark of a checkable button, else from a property
 * `setDisclosed` writes; both ways of changing it end in the same announcement.
 */
#include "design/keyboard/DisclosureAccessible.h"

#include "design/keyboard/Announcement.h"

#include <QAbstractButton>
#include <QAccessibleWidget>

namespace pennafor {

namespace {

constexpr char kDiscloses[] = "pennaforDiscloses";
constexpr char kExpanded[] = "pennaforExpanded";

bool isExpanded(const QAbstractButton* button)
{
    return button->isCheckable() ? button->isChecked() : button->property(kExpanded).toBool();
}

void tellExpansion(QAbstractButton* button)
{
    // These flags name which states changed, not their new values: both are set whichever way it
    // went, and a reader asks `state()` for the result.
    QAccessible::State changed;
    changed.expanded = true;
    changed.collapsed = true;
    QAccessibleStateChangeEvent event(button, changed);
    Announcement::announce(&event);
}

class DisclosureAccessible : public QAccessibleWidget {
public:
    explicit DisclosureAccessible(QAbstractButton* button)
        : QAccessibleWidget(button, QAccessible::Button)
    { }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name && button()->accessibleName().isEmpty())
            return button()->text();
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = isExpanded(button());
        state.collapsed = !state.expanded;
        state.pressed = button()->isDown();
        return state;
    }

    QStringList actionNames() const override
    {
        return QStringList { toggleAction(), pressAction() } + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& name) override
    {
        if (name == toggleAction() || name == pressAction()) {
            // A disabled button swallows the request: it returns without falling through to the
            // base class.
            if (button()->isEnabled())
                button()->click();
            return;
        }
        QAccessibleWidget::doAction(name);
    }

private:
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
};

QAccessibleInterface* disclosureFactory(const QString&, QObject* object)
{
    auto* button = qobject_cast<QAbstractButton*>(object);
    // Null leaves other objects to the remaining factories.
    if (!button || !button->property(kDiscloses).toBool())
        return nullptr;
    return new DisclosureAccessible(button);
}

} // namespace

void readAsDisclosure(QAbstractButton* button)
{
    static const bool installed = [] {
        QAccessible::installFactory(&disclosureFactory);
        return true;
    }();
    Q_UNUSED(installed);
    if (button->property(kDiscloses).toBool())
        return;
    // Set before the query below, which may build the interface at once: the factory would pass
    // over an unmarked button.
    button->setProperty(kDiscloses, true);
    // An interface made before, as a check box, gives way to this one.
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(button);
    if (made && !dynamic_cast<DisclosureAccessible*>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    // Reached once per button, thanks to the return above; a second connection would announce each
    // toggle twice.
    QObject::connect(button, &QAbstractButton::toggled, button, [button] { tellExpansion(button); });
}

void setDisclosed(QAbstractButton* button, bool expanded)
{
    const QVariant was = button->property(kExpanded);
    // An unset property counts as a change even for false: the first `setDisclosed(button, false)`
    // stores it, and `disclosed` then gives false instead of nullopt.
    if (was.isValid() && was.toBool() == expanded)
        return;
    button->setProperty(kExpanded, expanded);
    if (button->isVisible())
        tellExpansion(button);
}

std::optional<bool> disclosed(const QAbstractButton* button)
{
    const QVariant expanded = button->property(kExpanded);
    if (!expanded.isValid())
        return std::nullopt;
    return expanded.toBool();
}

} // namespace pennafor
