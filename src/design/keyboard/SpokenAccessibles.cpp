#include "design/keyboard/SpokenAccessibles.h"

#include "design/keyboard/FieldButtonAccessible.h"
#include "design/keyboard/LabelAccessible.h"
#include "design/keyboard/MessageBoxAccessible.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QToolButton>

namespace pennafor::SpokenAccessibles {

namespace {

QAccessibleInterface* spokenFactory(const QString& className, QObject* object)
{
    // Asked with each class name from the object's own up to QObject: a subclass
    // that has an interface of its own gets it before this one is asked.
    if (className == QLatin1String(QLabel::staticMetaObject.className()))
        return new LabelAccessible(static_cast<QLabel*>(object));
    if (className == QLatin1String(QMessageBox::staticMetaObject.className()))
        return new MessageBoxAccessible(static_cast<QMessageBox*>(object));
    if (className == QLatin1String(FieldButtonAccessible::kClassName)) {
        if (auto* button = qobject_cast<QToolButton*>(object))
            return new FieldButtonAccessible(button);
    }
    return nullptr;
}

} // namespace

void install()
{
    // Qt's own widget factory comes with the application object; one installed
    // before it would be asked after it, and never get a label.
    Q_ASSERT(qobject_cast<QApplication*>(QCoreApplication::instance()));
    static const bool installed = [] {
        QAccessible::installFactory(&spokenFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace pennafor::SpokenAccessibles
