#pragma once

#include <QAccessibleWidget>

class QAbstractButton;

namespace pennafor {

/// What assistive technology reads of a button the app draws its own way: a
/// button (or `role`) that reads pressed while held down and that a reader
/// presses as a click does. Subclasses say what it is called.
class ButtonAccessible : public QAccessibleWidget {
public:
    explicit ButtonAccessible(QAbstractButton* button, QAccessible::Role role = QAccessible::Button);

    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString& name) override;

protected:
    QAbstractButton* button() const;
};

} // namespace pennafor
