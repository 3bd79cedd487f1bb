#pragma once

#include "design/kit/BorderlessButton.h"

class QHBoxLayout;

namespace pennafor {

class SymbolView;

/// A row of a list that picks one of many (a currency, a tag, a subject): a
/// borderless button whose label is a row of what its line holds, left to
/// right and centred across, and whose whole rectangle takes the click. It is
/// bare at rest, lies on the borderless button's wash under the pointer and
/// on the stronger one while pressed, and dims while it cannot be used. The
/// row the keyboard is on is ringed: one that has the keyboard itself, in a
/// popover that gives its rows the keyboard, or the one a field's arrow keys
/// have made current in a list whose rows take no keyboard.
///
/// A row that stands for a choice reads as a radio button, checked on the
/// chosen one, which shows a checkmark at its end.
class PickerRow : public BorderlessButton {
    Q_OBJECT
public:
    explicit PickerRow(QWidget* parent = nullptr);

    /// What the row shows: widgets laid left to right, centred across; the
    /// pointer passes through them to the row.
    QHBoxLayout* line() const { return m_line; }
    /// Adds `item` to the line, the pointer passing through it to the row.
    void addToLine(QWidget* item, int stretch = 0);

    /// Marks the row the keyboard is on from elsewhere: the row a field's
    /// arrow keys have made current in a list whose rows take no keyboard.
    void setCurrent(bool current);
    bool isCurrent() const { return m_current; }

    /// Makes the row one of a list of choices, the chosen one when `chosen`:
    /// it reads as a radio button and shows a checkmark at its end when chosen.
    void setChoice(bool chosen);
    bool isChoice() const { return m_choice; }
    bool isChosen() const { return m_chosen; }

    /// The corners of the row's wash and ring.
    static constexpr qreal kRadius = FocusRing::kRadius;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    /// Dims what the line shows while the row cannot be used.
    void dimLine();

    QHBoxLayout* m_line;
    SymbolView* m_check = nullptr;
    bool m_current = false;
    bool m_choice = false;
    bool m_chosen = false;
};

} // namespace pennafor
