#pragma once

#include <QAccessibleWidget>

class QAbstractButton;

namespace pennafor {

/// What assistive technology reads of a button the app draws its own way (a
/// field's button, an amount, a list's row, a picker's row): a button (or
/// `role`) that reads pressed while held down, with the press action while it
/// can be pressed, which clicks it as the pointer does. Its kinds say what it
/// is called and how it reads.
class ButtonAccessible : public QAccessibleWidget {
public:
    explicit ButtonAccessible(QAbstractButton* button, QAccessible::Role role = QAccessible::Button);

    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString& name) override;

protected:
    /// Whether it can be pressed now: while enabled, unless a kind asks more.
    virtual bool pressable() const;
    QAbstractButton* button() const;
};

} // namespace pennafor
