#include "design/SpokenAccessibles.h"

#include "design/LabelAccessible.h"
#include "design/MessageBoxAccessible.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>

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
    return nullptr;
}

} // namespace

void install()
{
    Q_ASSERT_X(qobject_cast<QApplication*>(QCoreApplication::instance()), "SpokenAccessibles::install",
        "installed before Qt's own widget interfaces would lose to them");
    static const bool installed = [] {
        QAccessible::installFactory(&spokenFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace pennafor::SpokenAccessibles
