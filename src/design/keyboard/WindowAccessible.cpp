#include "design/keyboard/WindowAccessible.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace pennafor::WindowAccessible {

namespace {

/// A plain widget's interface whose role follows where the widget stands now.
class PlainWidgetAccessible : public QAccessibleWidget {
public:
    explicit PlainWidgetAccessible(QWidget* widget)
        : QAccessibleWidget(widget)
    { }

    QAccessible::Role role() const override
    {
        switch (widget()->windowType()) {
        case Qt::Window:
        case Qt::Tool:
            return QAccessible::Window;
        case Qt::Dialog:
        case Qt::Sheet:
            return QAccessible::Dialog;
        default:
            return QAccessibleWidget::role();
        }
    }
};

QAccessibleInterface* plainWidgetFactory(const QString& className, QObject* object)
{
    // Only windows that no class between them and QWidget gave an interface of their own.
    if (className != QLatin1String("QWidget") || !object || !object->isWidgetType()
        || !static_cast<QWidget*>(object)->isWindow())
        return nullptr;
    return new PlainWidgetAccessible(static_cast<QWidget*>(object));
}

} // namespace

void install()
{
    static const bool installed = [] {
        QAccessible::installFactory(&plainWidgetFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace pennafor::WindowAccessible
