#pragma once

#include "design/theme/ThemeColor.h"

#include <QMargins>
#include <QPushButton>

namespace pennafor {

/// A button without chrome: its whole rectangle is clickable and it draws only
/// its icon and text, leading-aligned inside `padding`, in a colour token that
/// resolves when painted (the palette's button text when none is given). Its
/// text fades while pressed and dims while it cannot be used; keyboard focus
/// rings it. Rows that lay out their own children leave the text empty.
class PlainButton : public QPushButton {
    Q_OBJECT
public:
    explicit PlainButton(QWidget* parent = nullptr);
    PlainButton(const QIcon& icon, const QString& text, QWidget* parent = nullptr);
    void setTint(ThemeColor tint);
    void setPadding(const QMargins& padding);
    /// Space between the icon and the text.
    void setIconSpacing(int spacing);
    /// Where the icon and text sit across a button wider than they are; leading by default.
    void setContentAlignment(Qt::Alignment alignment);

    /// The text as painted at the current width: whole, or cut with "…".
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    /// How keyboard focus shows: a ring inside the button's edges, or the focus
    /// tint under its text where the text runs to its edges.
    enum class FocusLook { Ring, Tint };
    void setFocusLook(FocusLook look);

    void paintEvent(QPaintEvent* event) override;

private:
    int textWidth() const;
    /// Where the text is drawn, after the padding and the icon.
    QRect textArea() const;
    QString elided(int width) const;

    ThemeColor m_tint;
    QMargins m_padding;
    int m_iconSpacing = 8;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    FocusLook m_focusLook = FocusLook::Ring;
};

} // namespace pennafor
