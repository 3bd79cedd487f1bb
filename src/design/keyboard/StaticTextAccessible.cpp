#include "design/keyboard/StaticTextAccessible.h"

#include "design/keyboard/SpokenRow.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace pennafor {

namespace {

constexpr char kReadsAsText[] = "pennaforReadsAsText";
constexpr char kReadsAsSeparator[] = "pennaforReadsAsSeparator";

QAccessibleInterface* staticTextFactory(const QString&, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    if (object->property(kReadsAsText).toBool())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::StaticText);
    if (object->property(kReadsAsSeparator).toBool())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Separator);
    return nullptr;
}

void installFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory(&staticTextFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

/// Drops an interface Qt made for `widget` before it was marked (a label makes
/// one as soon as it gets its text), so the next one asked for is this kind.
void forgetEarlierInterface(QWidget* widget, QAccessible::Role role)
{
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget); made && made->role() != role)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

} // namespace

void readAsStaticText(QWidget* widget, const QString& text)
{
    installFactory();
    widget->setProperty(kReadsAsText, true);
    forgetEarlierInterface(widget, QAccessible::StaticText);
    widget->setAccessibleName(spokenText(text));
}

void readAsSeparator(QWidget* widget)
{
    installFactory();
    widget->setProperty(kReadsAsSeparator, true);
    forgetEarlierInterface(widget, QAccessible::Separator);
}

} // namespace pennafor
