#include "design/kit/ProminentButton.h"

#include "core/ColorContrast.h"
#include "design/kit/BorderedFace.h"
#include "design/kit/FocusRing.h"
#include "design/symbols/Symbols.h"
#include "design/theme/ControlSize.h"
#include "design/theme/DisabledLook.h"
#include "design/theme/Theme.h"
#include "design/theme/TypedText.h"

#include <QLayout>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionButton>

#include <cmath>

namespace pennafor {

ProminentButton::ProminentButton(const QString& text, ThemeColor tint, QWidget* parent)
    : QPushButton(text, parent)
    , m_tint(std::move(tint))
{ }

namespace {

/// How a prominent button spaces its symbol and title inside its fill; how
/// tall it stands is the style's, as for a bordered button of its size.
struct Spacing {
    int iconSide;
    int iconGap;
    int sidePadding; ///< left and right of the content
};

/// Each control size's fill around its title and symbol: tighter when small,
/// roomier when large.
Spacing spacingOf(const QPushButton* button)
{
    switch (controlSize(button)) {
    case ControlSize::Small:
        return { button->iconSize().height(), 3, 8 };
    case ControlSize::Large:
        return { button->iconSize().height(), 6, 16 };
    case ControlSize::Regular:
        break;
    }
    return { 12, 4, 12 };
}

/// White on the tint, unless the deep ink reads better there (a bright tint in dark).
QColor titleOn(const QColor& fill, const QPalette& palette)
{
    return ColorContrast::inkOn(fill, Qt::white, Theme::deepInk().resolve(palette));
}

} // namespace

ProminentButton::Face ProminentButton::face(const ThemeColor& tint, const QPalette& palette, bool enabled)
{
    if (!enabled)
        return { DisabledLook::fill(palette), DisabledLook::title(palette) };
    const QColor fill = tint.resolve(palette);
    return { fill, titleOn(fill, palette) };
}

ThemeColor ProminentButton::ink() const
{
    return ThemeColor([button = QPointer<const ProminentButton>(this)](Appearance, const QPalette& palette) {
        if (!button)
            return QColor();
        return face(button->m_tint, palette, button->isEnabled()).title;
    });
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

int ProminentButton::bezelHeight() const
{
    const int content = std::max(QFontMetrics(font()).height(), icon().isNull() ? 0 : spacingOf(this).iconSide);
    QStyleOptionButton option;
    option.initFrom(this);
    return style()->sizeFromContents(QStyle::CT_PushButton, &option, QSize(0, content), this).height();
}

QSize ProminentButton::sizeHint() const
{
    const Spacing spacing = spacingOf(this);
    // A label laid out inside sizes the button by its layout.
    if (layout()) {
        const QSize content = layout()->totalSizeHint();
        return QSize(content.width(), std::max(bezelHeight(), content.height()));
    }
    const int iconWidth = icon().isNull() ? 0 : spacing.iconSide + spacing.iconGap;
    return QSize(titleWidth() + iconWidth + 2 * spacing.sidePadding, bezelHeight());
}

QSize ProminentButton::minimumSizeHint() const
{
    return layout() ? QSize(layout()->totalMinimumSize().width(), sizeHint().height()) : sizeHint();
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
    // The shape of a bordered button of its size, filled.
    const qreal radius = BorderedFace::radius(this);
    painter.fillPath(BorderedFace::bezel(rect(), radius), fill);
    // Just inside the edge, over the fill: where the accent would not show there, in the ink that reads on it.
    if (FocusRing::shows(this))
        FocusRing::paint(painter, QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5), radius - 2, this,
            FocusRing::over(ThemeColor([fill](Appearance, const QPalette&) { return fill; })));
    if (layout() && text().isEmpty())
        return;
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
