#include "design/ProminentButton.h"

#include "core/ColorContrast.h"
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

constexpr int kIconSide = 12;
constexpr int kIconGap = 4;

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

QSize ProminentButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int iconWidth = icon().isNull() ? 0 : kIconSide + kIconGap;
    // Rounded up: a fractional advance cut down would leave the last letter no room.
    const int textWidth = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(shownButtonText(text()))));
    return QSize(textWidth + iconWidth + 24, std::max(24, metrics.height() + 10));
}

void ProminentButton::paintEvent(QPaintEvent*)
{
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
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    if (hasFocus()) {
        painter.setPen(QPen(fill.lighter(140), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 5, 5);
    }
    painter.setPen(title);
    // As on any push button: "&&" shows one ampersand, a lone "&" marks a shortcut and is not drawn.
    const QString shown = shownButtonText(text());
    const int textWidth = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(shown)));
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
    const int left = (width() - kIconSide - kIconGap - textWidth) / 2;
    // In the title's colour, whatever colour the icon was made in.
    const qreal ratio = devicePixelRatioF();
    QPixmap symbol = icon().pixmap(QSize(kIconSide, kIconSide), ratio);
    {
        QPainter tint(&symbol);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(symbol.rect(), title);
    }
    painter.drawPixmap(QRect(left, (height() - kIconSide) / 2, kIconSide, kIconSide), symbol);
    painter.drawText(QRect(left + kIconSide + kIconGap, 0, textWidth + 1, height()), Qt::AlignVCenter, shown);
}

} // namespace pennafor
