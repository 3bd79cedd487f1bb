#pragma once

#include <QAccessibleWidget>

class QAbstractButton;

namespace pennafor {

/// What assistive technology reads of a button the kit draws its own way
/// (a list's row, a picker's row): the press action while it can be pressed,
/// which clicks it as the pointer does. Its kinds say how it reads.
class PressableAccessible : public QAccessibleWidget {
public:
    PressableAccessible(QAbstractButton* button, QAccessible::Role role);

    QStringList actionNames() const override;
    void doAction(const QString& name) override;

protected:
    /// Whether it can be pressed now: while enabled, unless a kind asks more.
    virtual bool pressable() const;
    QAbstractButton* button() const;
};

} // namespace pennafor
