#include "design/StaticTextAccessible.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace pennafor {

namespace {

constexpr char kReadsAsText[] = "pennaforReadsAsText";

QAccessibleInterface* staticTextFactory(const QString&, QObject* object)
{
    if (!object || !object->isWidgetType() || !object->property(kReadsAsText).toBool())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::StaticText);
}

} // namespace

void readAsStaticText(QWidget* widget, const QString& text)
{
    static const bool installed = [] {
        QAccessible::installFactory(&staticTextFactory);
        return true;
    }();
    Q_UNUSED(installed);
    widget->setProperty(kReadsAsText, true);
    widget->setAccessibleName(text);
}

} // namespace pennafor
