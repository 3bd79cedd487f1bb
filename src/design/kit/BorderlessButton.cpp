/*
 * Lays three layers at each paint: the pointer's wash, then the style's own symbol, title and menu
 * arrow, then the focus ring. One colour, worked out by ink(), goes into both the option's palette
 * and the symbol, so a new tint or role takes effect at the next repaint. The wash and the ring
 * share one radius rule.
 */
#include "design/kit/BorderlessButton.h"

#include "design/kit/DestructiveButton.h"
#include "design/kit/FocusRing.h"
#include "design/symbols/Symbols.h"
#include "design/theme/DisabledLook.h"

#include <QPainter>
#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace pennafor {

BorderlessButton::BorderlessButton(QWidget* parent)
    : QToolButton(parent)
{
    // Raised only under the pointer: the tool button repaints as the pointer comes and goes.
    setAutoRaise(true);
    setAttribute(Qt::WA_Hover);
}

BorderlessButton::BorderlessButton(const QString& symbol, QWidget* parent)
    : BorderlessButton(symbol, ThemeColor(), parent)
{ }

BorderlessButton::BorderlessButton(const QString& symbol, ThemeColor tint, QWidget* parent)
    : BorderlessButton(parent)
{
    m_tint = std::move(tint);
    setSymbol(symbol);
}

void BorderlessButton::setSymbol(const QString& name)
{
    m_symbol = name;
    // This icon carries no tint. While a symbol is named, paintEvent draws a freshly tinted one in
    // its place, so an icon set directly shows only when the symbol is empty.
    setIcon(name.isEmpty() ? QIcon() : Symbols::icon(name));
}

void BorderlessButton::setTint(ThemeColor tint)
{
    m_tint = std::move(tint);
    update();
}

QColor BorderlessButton::ink() const
{
    // The destructive role wins over any tint the button was given.
    if (hasDestructiveLook(this))
        return DestructiveButton::tone().resolve(this);
    // A tint that resolves to no valid colour falls back to the palette. The Active group is asked
    // for even on a disabled button, because paintEvent does the dimming itself.
    const QColor tint = m_tint.resolve(this);
    return tint.isValid() ? tint : palette().color(QPalette::Active, QPalette::ButtonText);
}

qreal BorderlessButton::radius(const QRectF& shape)
{
    // Half the shorter side is the limit: a shape 30 by 8 gets corners of at most 4.
    return std::min<qreal>(FocusRing::kRadius, std::min(shape.width(), shape.height()) / 2);
}

void BorderlessButton::paintFace(QPainter& painter, const QRectF& shape, const State& state, const QPalette& palette)
{
    PointerWash::paint(painter, shape, state, palette, radius(shape));
}

void BorderlessButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    State state;
    state.enabled = isEnabled();
    // Read before the hover flag is cleared from the option below.
    state.hovered = option.state & QStyle::State_MouseOver;
    state.pressed = isDown();
    paintFace(painter, shape, state, palette());

    // The style draws the symbol, the title and a menu's arrow, on no panel of its own.
    option.state &= ~(QStyle::State_MouseOver | QStyle::State_Sunken | QStyle::State_On | QStyle::State_Raised
        | QStyle::State_HasFocus);
    // With the focus flag cleared as well, the style adds no focus mark beside the ring painted
    // last.
    option.state |= QStyle::State_AutoRaise;
    const QColor ink = this->ink();
    for (const auto group : { QPalette::Active, QPalette::Inactive })
        option.palette.setColor(group, QPalette::ButtonText, ink);
    option.palette.setColor(QPalette::Disabled, QPalette::ButtonText, DisabledLook::ink(ink));
    if (!m_symbol.isEmpty()) {
        const QColor resolved = ink;
        option.icon = Symbols::icon(m_symbol, ThemeColor([resolved](Appearance, const QPalette&) { return resolved; }));
    }
    painter.drawComplexControl(QStyle::CC_ToolButton, option);

    if (FocusRing::shows(this))
        FocusRing::paint(painter, shape.adjusted(-0.5, -0.5, 0.5, 0.5), radius(shape), this);
}

} // namespace pennafor
