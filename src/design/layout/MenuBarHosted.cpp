/*
 * Stores the mark as a dynamic property of one widget, found from its descendants by walking up.
 */
#include "design/layout/MenuBarHosted.h"

#include <QVariant>
#include <QWidget>

namespace pennafor {

namespace {

constexpr char propertyName[] = "pennafor.menuBarHosted";

} // namespace

void setMenuBarHosted(QWidget* root, bool hosted)
{
    if (root)
        root->setProperty(propertyName, hosted);
}

bool isMenuBarHosted(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant value = w->property(propertyName);
        // The nearest value set decides, even false under a true ancestor.
        if (value.isValid())
            return value.toBool();
    }
    return false;
}

} // namespace pennafor
