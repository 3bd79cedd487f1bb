#include "design/kit/KitStyle.h"

#include "core/ColorContrast.h"
#include "design/kit/DestructiveButton.h"
#include "design/kit/FocusRing.h"
#include "design/theme/DisabledLook.h"
#include "design/theme/Theme.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>

namespace pennafor {

KitStyle::KitStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{ }

void KitStyle::install()
{
    QApplication::setStyle(new KitStyle);
}

KitStyle::MarkFace KitStyle::markFace(const QPalette& palette, bool on)
{
    const QColor accent = Theme::accent().resolve(palette);
    // The ink that reads on the accent, as a prominent button's title does.
    const QColor mark = ColorContrast::inkOn(accent, Qt::white, Theme::deepInk().resolve(palette));
    if (on)
        return { accent, accent, mark };
    return { Theme::tertiaryLabel().resolve(palette), palette.color(QPalette::Active, QPalette::Base), mark };
}

void KitStyle::drawPrimitive(
    PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    if (element == PE_IndicatorCheckBox || element == PE_IndicatorRadioButton) {
        drawMark(element, option, painter, widget);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void KitStyle::drawMark(
    PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    const bool radio = element == PE_IndicatorRadioButton;
    const bool partial = option->state & State_NoChange;
    const bool on = partial || (option->state & State_On);
    const MarkFace face = markFace(option->palette, on);
    // A square box: the indicator's rectangle may be wider than it is tall.
    const int side = std::min(option->rect.width(), option->rect.height());
    const QRectF box
        = QRectF(QRect(option->rect.topLeft(), QSize(side, side)).translated(0, (option->rect.height() - side) / 2))
              .adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = radio ? box.width() / 2 : 3;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (!(option->state & State_Enabled))
        painter->setOpacity(DisabledLook::kOpacity);
    const bool pressed = option->state & State_Sunken;
    painter->setPen(Qt::NoPen);
    painter->setBrush(on && pressed ? face.fill.darker(115) : face.fill);
    painter->drawRoundedRect(box, radius, radius);
    if (!on) {
        if (pressed) {
            painter->setBrush(Theme::subtleFill().resolve(option->palette));
            painter->drawRoundedRect(box, radius, radius);
        }
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(face.outline, 1));
        painter->drawRoundedRect(box, radius, radius);
    } else if (radio) {
        const qreal dot = box.width() * 0.4;
        painter->setBrush(face.mark);
        painter->drawEllipse(QRectF(box.center().x() - dot / 2, box.center().y() - dot / 2, dot, dot));
    } else {
        const qreal s = box.width();
        painter->setPen(QPen(face.mark, std::max<qreal>(1.5, s * 0.13), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->setBrush(Qt::NoBrush);
        QPainterPath path;
        if (partial) {
            path.moveTo(box.left() + s * 0.27, box.center().y());
            path.lineTo(box.right() - s * 0.27, box.center().y());
        } else {
            path.moveTo(box.left() + s * 0.25, box.top() + s * 0.52);
            path.lineTo(box.left() + s * 0.43, box.top() + s * 0.70);
            path.lineTo(box.left() + s * 0.76, box.top() + s * 0.32);
        }
        painter->drawPath(path);
    }
    // Keyboard focus only: the ring in the accent, or on the accent in the mark's ink.
    if (FocusRing::shows(*option)) {
        painter->setOpacity(1);
        const QColor ink = on ? face.mark : Theme::accent().resolve(option->palette);
        FocusRing::paint(*painter, box.adjusted(-0.5, -0.5, 0.5, 0.5), radius + 0.5, widget,
            ThemeColor([ink](Appearance, const QPalette&) { return ink; }));
    }
    painter->restore();
}

void KitStyle::drawControl(
    ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    if (element == CE_PushButtonLabel && hasDestructiveLook(widget)) {
        if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
            QStyleOptionButton red = *button;
            paintDestructive(red, red.icon);
            QProxyStyle::drawControl(element, &red, painter, widget);
            return;
        }
    }
    if (element == CE_MenuItem) {
        const auto* menu = qobject_cast<const QMenu*>(widget);
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (menu && item && item->menuItemType == QStyleOptionMenuItem::Normal
            && isDestructive(menu->actionAt(item->rect.center()))) {
            QStyleOptionMenuItem red = *item;
            paintDestructive(red, red.icon);
            QProxyStyle::drawControl(element, &red, painter, widget);
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

} // namespace pennafor
