#include "design/ProminentButton.h"

#include "core/ColorContrast.h"
#include "design/ControlSize.h"
#include "design/Symbols.h"
#include "design/Theme.h"
#include "design/TypedText.h"

#include <QPainter>

#include <cmath>

namespace pennafor {

ProminentButton::ProminentButton(const QString& text, ThemeColor tint, QWidget* parent)
    : QPushButton(text, parent)
    , m_tint(std::move(tint))
{ }

namespace {

/// How a prominent button spaces its symbol and title inside its fill.
struct Spacing {
    int iconSide;
    int iconGap;
    int sidePadding; ///< left and right of the content
    int verticalPadding; ///< above and below the title
    int minimumHeight;
    qreal radius;
};

/// The regular size, or the small control size's tighter fill around its smaller
/// title and symbol.
Spacing spacingOf(const QPushButton* button)
{
    if (hasSmallControlSize(button))
        return { button->iconSize().height(), 3, 8, 4, 18, 5 };
    return { 12, 4, 12, 5, 24, 6 };
}

/// White on the tint, unless the deep ink reads better there (a bright tint in dark).
QColor titleOn(const QColor& fill, const QPalette& palette)
{
    return ColorContrast::inkOn(fill, Qt::white, Theme::deepInk().resolve(palette));
}

/// A button that cannot be used loses its tint, as the system's prominent buttons
/// do: a faint neutral fill under a dimmed title, in either appearance.
const ThemeColor& disabledFill()
{
    static const ThemeColor fill([](Appearance appearance, const QPalette& palette) {
        QColor color = palette.color(QPalette::Active, QPalette::WindowText);
        color.setAlphaF(appearance == Appearance::Dark ? 0.14f : 0.10f);
        return color;
    });
    return fill;
}

} // namespace

ProminentButton::Face ProminentButton::face(const ThemeColor& tint, const QPalette& palette, bool enabled)
{
    if (!enabled)
        return { disabledFill().resolve(palette), Theme::tertiaryLabel().resolve(palette) };
    const QColor fill = tint.resolve(palette);
    return { fill, titleOn(fill, palette) };
}

void ProminentButton::setSymbol(const QString& name)
{
    m_symbol = name;
    setIcon(name.isEmpty() ? QIcon() : Symbols::icon(name));
    updateGeometry();
}

int ProminentButton::titleWidth() const
{
    // Rounded up: a fractional advance cut down would leave the last letter no room.
    return int(std::ceil(QFontMetricsF(font()).horizontalAdvance(shownButtonText(text()))));
}

QSize ProminentButton::sizeHint() const
{
    const Spacing spacing = spacingOf(this);
    const QFontMetrics metrics(font());
    const int iconWidth = icon().isNull() ? 0 : spacing.iconSide + spacing.iconGap;
    return QSize(titleWidth() + iconWidth + 2 * spacing.sidePadding,
        std::max(spacing.minimumHeight, metrics.height() + 2 * spacing.verticalPadding));
}

void ProminentButton::paintEvent(QPaintEvent*)
{
    const Spacing spacing = spacingOf(this);
    const int iconSide = spacing.iconSide;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool enabled = isEnabled();
    const Face look = face(m_tint, palette(), enabled);
    QColor fill = look.fill;
    const QColor title = look.title;
    if (enabled && isDown())
        fill = fill.darker(120);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), spacing.radius, spacing.radius);
    if (hasFocus()) {
        painter.setPen(QPen(fill.lighter(140), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), spacing.radius - 1, spacing.radius - 1);
    }
    painter.setPen(title);
    // As on any push button: "&&" shows one ampersand, a lone "&" marks a shortcut and is not drawn.
    const QString shown = shownButtonText(text());
    const int textWidth = titleWidth();
    if (icon().isNull()) {
        // Centred from a whole pixel, so the letters stay crisp.
        const int left = (width() - textWidth) / 2;
        if (left < 0)
            painter.drawText(rect(), Qt::AlignCenter, shown);
        else
            painter.drawText(QRect(left, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
        return;
    }
    // The symbol before the title, the pair centred.
    const int left = (width() - iconSide - spacing.iconGap - textWidth) / 2;
    // In the title's colour, whatever colour the icon was made in.
    const qreal ratio = devicePixelRatioF();
    QPixmap symbol = icon().pixmap(QSize(iconSide, iconSide), ratio);
    {
        QPainter tint(&symbol);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(symbol.rect(), title);
    }
    painter.drawPixmap(QRect(left, (height() - iconSide) / 2, iconSide, iconSide), symbol);
    painter.drawText(QRect(left + iconSide + spacing.iconGap, 0, textWidth + 1, height()), Qt::AlignVCenter, shown);
}

} // namespace pennafor
