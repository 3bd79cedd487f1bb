#pragma once

#include "design/kit/ShownTextComboBox.h"

namespace pennafor {

/// The pop-up picker of names a member gave (accounts, tags) in a sheet of a
/// fixed width: however long a name, the picker asks no more than the room
/// its row gives it. Its shown choice stays on one line, cut with "…" where
/// it is longer than the picker; its list shows every name whole, and a reader
/// hears the whole choice.
class NamePicker : public ShownTextComboBox {
    Q_OBJECT
public:
    explicit NamePicker(QWidget* parent = nullptr);

    /// The choice as the picker draws it at its width.
    QString shownChoice() const;

    /// Wide enough for the longest name.
    QSize sizeHint() const override;
    /// Wide enough for a few letters and "…".
    QSize minimumSizeHint() const override;

protected:
    void initStyleOption(QStyleOptionComboBox* option) const override;

private:
    bool showsIcons() const;
    /// The picker's size around a text `textWidth` wide (and an icon, where the names have them).
    QSize contentsHint(int textWidth) const;
};

} // namespace pennafor
