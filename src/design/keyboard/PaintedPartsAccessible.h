#pragma once

#include "design/keyboard/NumberedParts.h"

#include <QAccessibleWidget>
#include <QPointer>

namespace pennafor {

/// What assistive technology reads of a widget whose parts are painted rather
/// than child widgets (a segment, a calendar cell): one child per part, made
/// when first asked for and kept while the widget's interface lives.
class PaintedPartsAccessible : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;

    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    /// Drops the parts from `index` on, whose places now hold other parts (rows
    /// came or went before them): asked again, they are made anew, so a reader
    /// that remembers a part by its identity never takes one for another.
    void forgetPartsFrom(int index);

protected:
    /// The interface of part `index`; it reads the widget live.
    virtual QAccessibleInterface* makePart(int index) const = 0;
    /// Where part `index` is painted, in the widget's coordinates.
    virtual QRect partRect(int index) const = 0;

private:
    NumberedParts m_parts;
};

/// One painted part as a leaf: no object or children of its own; its widget
/// says where it stands and what it reads.
class PaintedPartAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    PaintedPartAccessible(QWidget* owner, int index);

    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override { }
    void* interface_cast(QAccessible::InterfaceType type) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

protected:
    QWidget* owner() const { return m_owner; }
    int index() const { return m_index; }
    /// `local`, in the owner's coordinates, on the screen.
    QRect onScreen(const QRect& local) const;

private:
    QPointer<QWidget> m_owner;
    int m_index;
};

/// Makes every `Widget` (not its subclasses) speak through `Interface`.
template <class Widget, class Interface>
void installAccessibleFactory()
{
    static const bool installed = [] {
        QAccessible::installFactory([](const QString& className, QObject* object) -> QAccessibleInterface* {
            if (className != QLatin1String(Widget::staticMetaObject.className()))
                return nullptr;
            auto* widget = qobject_cast<Widget*>(object);
            return widget ? new Interface(widget) : nullptr;
        });
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace pennafor
