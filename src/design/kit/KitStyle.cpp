#include "design/kit/KitStyle.h"

#include "core/ColorContrast.h"
#include "design/kit/BorderedFace.h"
#include "design/kit/DestructiveButton.h"
#include "design/kit/FocusRing.h"
#include "design/theme/ControlSize.h"
#include "design/theme/DisabledLook.h"
#include "design/theme/Theme.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QRadioButton>
#include <QStyleFactory>
#include <QStyleOption>

namespace pennafor {

namespace {

/// The ring's corners round a list's item.
constexpr qreal kItemRingRadius = 2;
/// The corners of a field's edge as the style draws it; its ring keeps the least a ring has.
constexpr qreal kFieldRadius = 0;
/// The room round a check box's or radio button's mark where its ring falls.
constexpr int kMarkRingRoom = FocusRing::kRoomOffFill;
/// The room a text field keeps on either side of its text, inside its frame.
constexpr int kFieldTextMargin = 2;
/// The mark's side the style draws for a menu's checkable item, whatever room it has.
constexpr int kMarkSide = 14;
/// How much taller than a regular one a large push button stands: more room
/// above and below its title, as on the desktop.
constexpr int kLargeExtraHeight = 10;

/// Whether `widget` is a check box or a radio button, whose mark keeps room for its ring.
bool ringsItsMark(const QWidget* widget)
{
    return qobject_cast<const QCheckBox*>(widget) || qobject_cast<const QRadioButton*>(widget);
}

/// The colour `colour` resolves to, as a colour token.
ThemeColor fixed(const QColor& colour)
{
    return ThemeColor([colour](Appearance, const QPalette&) { return colour; });
}

/// The spin box `option` draws when it is one without buttons, which looks like a text field.
const QStyleOptionSpinBox* typedSpinBox(const QStyleOption* option)
{
    const auto* spin = qstyleoption_cast<const QStyleOptionSpinBox*>(option);
    return spin && spin->buttonSymbols == QAbstractSpinBox::NoButtons ? spin : nullptr;
}

/// Whether the button `widget` stands for is a toggle: on, it shows the tinted face, not a pressed one.
bool isToggle(const QWidget* widget)
{
    const auto* button = qobject_cast<const QAbstractButton*>(widget);
    return button && button->isCheckable();
}

/// Draws, through `draw`, a control whose option is an `Option` as it looks
/// without the keyboard; false, drawing nothing, for an option of another kind.
template <typename Option, typename Draw>
bool drawWithoutFocus(const QStyleOption* option, const Draw& draw)
{
    const auto* typed = qstyleoption_cast<const Option*>(option);
    if (!typed)
        return false;
    Option plain = *typed;
    plain.state &= ~QStyle::State_HasFocus;
    draw(&plain);
    return true;
}

} // namespace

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

int KitStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    const int metricNow = QProxyStyle::pixelMetric(metric, option, widget);
    switch (metric) {
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
        return ringsItsMark(widget) ? metricNow + 2 * kMarkRingRoom : metricNow;
    default:
        return metricNow;
    }
}

void KitStyle::drawPrimitive(
    PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    if (element == PE_IndicatorCheckBox || element == PE_IndicatorRadioButton) {
        drawMark(element, option, painter, widget);
        return;
    }
    // Every bordered face as the kit draws it; a flat button has none.
    if (element == PE_PanelButtonCommand) {
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        const bool flat = button && button->features.testFlag(QStyleOptionButton::Flat);
        if (!flat) {
            const bool toggle = isToggle(widget);
            BorderedFace::State state;
            state.enabled = option->state.testFlag(State_Enabled);
            state.hovered = option->state.testFlag(State_MouseOver);
            state.on = toggle && option->state.testFlag(State_On);
            state.pressed = option->state.testFlag(State_Sunken) || (!toggle && option->state.testFlag(State_On));
            state.isDefault = button && button->features.testFlag(QStyleOptionButton::DefaultButton);
            BorderedFace::paint(*painter, option->rect, state, option->palette, BorderedFace::radius(widget));
            return;
        }
    }
    if (element == PE_FrameFocusRect) {
        // A check box or radio button rings its mark, not its title as well.
        if (ringsItsMark(widget))
            return;
        if (FocusRing::shows(*option)) {
            const auto* focus = qstyleoption_cast<const QStyleOptionFocusRect*>(option);
            // On the item's own fill: the accent, or on a row filled with the accent the ink that reads on it.
            const QColor ground = focus && focus->backgroundColor.isValid()
                ? focus->backgroundColor
                : option->palette.color(QPalette::Active, QPalette::Base);
            FocusRing::paint(*painter, QRectF(option->rect), kItemRingRadius, nullptr,
                fixed(FocusRing::inkOver(option->palette, ground)));
        }
        return;
    }
    if (element == PE_FrameLineEdit && FocusRing::shows(*option)) {
        drawWithoutFocus<QStyleOption>(
            option, [&](const QStyleOption* plain) { QProxyStyle::drawPrimitive(element, plain, painter, widget); });
        BorderedFace::paintFocus(*painter, option->rect, kFieldRadius, option->palette);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void KitStyle::drawComplexControl(
    ComplexControl control, const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const
{
    if (const QStyleOptionSpinBox* spin = control == CC_SpinBox ? typedSpinBox(option) : nullptr) {
        if (spin->frame) {
            const QStyleOptionFrame frame = textFieldFrame(*spin, widget);
            drawPrimitive(PE_PanelLineEdit, &frame, painter, widget);
        }
        return;
    }
    // A spin box with buttons or a pop-up picker: drawn as without the
    // keyboard, then ringed as every bordered control is.
    if ((control == CC_SpinBox || control == CC_ComboBox) && FocusRing::shows(*option)) {
        const auto draw = [&](const QStyleOption* plain) {
            QProxyStyle::drawComplexControl(control, static_cast<const QStyleOptionComplex*>(plain), painter, widget);
        };
        if (drawWithoutFocus<QStyleOptionSpinBox>(option, draw)) {
            BorderedFace::paintFocus(*painter, option->rect, kFieldRadius, option->palette);
            return;
        }
        if (drawWithoutFocus<QStyleOptionComboBox>(option, draw)) {
            BorderedFace::paintFocus(*painter, option->rect, BorderedFace::radius(widget), option->palette);
            return;
        }
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

QSize KitStyle::sizeFromContents(
    ContentsType type, const QStyleOption* option, const QSize& size, const QWidget* widget) const
{
    // Fusion's floor of 80 pixels applies to titled buttons only: asked as
    // untitled, it frames the title's room it is given and nothing more.
    if (type == CT_PushButton && widget && hasSmallControlSize(widget)) {
        if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
            QStyleOptionButton untitled = *button;
            untitled.text.clear();
            return QProxyStyle::sizeFromContents(type, &untitled, size, widget);
        }
    }
    if (const QStyleOptionSpinBox* spin = type == CT_SpinBox ? typedSpinBox(option) : nullptr) {
        // `size` is the field inside, a text field without a frame: the frame
        // goes round it, and the width keeps the room the field keeps beside its text.
        const int frame = textFieldFrame(*spin, widget).lineWidth;
        return size + QSize(2 * frame + 2 * kFieldTextMargin, 2 * frame);
    }
    QSize sized = QProxyStyle::sizeFromContents(type, option, size, widget);
    if (type == CT_PushButton && widget && controlSize(widget) == ControlSize::Large)
        sized.rheight() += kLargeExtraHeight;
    return sized;
}

QRect KitStyle::subControlRect(
    ComplexControl control, const QStyleOptionComplex* option, SubControl subControl, const QWidget* widget) const
{
    if (const QStyleOptionSpinBox* spin = control == CC_SpinBox ? typedSpinBox(option) : nullptr) {
        // All of it is the field, inside the frame a text field has.
        if (subControl != SC_SpinBoxEditField && subControl != SC_SpinBoxFrame)
            return {};
        if (subControl == SC_SpinBoxFrame || !spin->frame)
            return spin->rect;
        const QStyleOptionFrame frame = textFieldFrame(*spin, widget);
        return subElementRect(SE_LineEditContents, &frame, widget);
    }
    return QProxyStyle::subControlRect(control, option, subControl, widget);
}

QStyleOptionFrame KitStyle::textFieldFrame(const QStyleOptionSpinBox& spin, const QWidget* widget) const
{
    QStyleOptionFrame frame;
    frame.QStyleOption::operator=(spin);
    frame.lineWidth = spin.frame ? pixelMetric(PM_DefaultFrameWidth, &spin, widget) : 0;
    frame.midLineWidth = 0;
    frame.state |= State_Sunken;
    return frame;
}

void KitStyle::drawMark(
    PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    const bool radio = element == PE_IndicatorRadioButton;
    const bool partial = option->state & State_NoChange;
    const bool on = partial || (option->state & State_On);
    const MarkFace face = markFace(option->palette, on);
    // A square box: the indicator's rectangle may be wider than it is tall. A
    // check box's or radio button's keeps room round the box for its ring.
    const int room
        = std::min(option->rect.width(), option->rect.height()) >= kMarkSide + 2 * kMarkRingRoom && ringsItsMark(widget)
        ? kMarkRingRoom
        : 0;
    const QRect indicator = option->rect.adjusted(room, room, -room, -room);
    const int side = std::min(indicator.width(), indicator.height());
    const QRectF box
        = QRectF(QRect(indicator.topLeft(), QSize(side, side)).translated(0, (indicator.height() - side) / 2))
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
    // Keyboard focus only: a ring round the mark, a pixel clear of it, on what
    // the mark stands on; where there is no room round it, along its edge, on its fill.
    if (FocusRing::shows(*option)) {
        painter->setOpacity(1);
        const QRectF edge = box.adjusted(-0.5, -0.5, 0.5, 0.5);
        const QColor ground = room > 0 ? option->palette.color(QPalette::Active, QPalette::Window) : face.fill;
        const QRectF around = edge.adjusted(-room, -room, room, room);
        FocusRing::paint(*painter, around, radio ? around.width() / 2 : radius + 0.5 + room, widget,
            fixed(FocusRing::inkOver(option->palette, ground)));
    }
    painter->restore();
}

void KitStyle::drawControl(
    ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    // A list's, a tree's or a table's item the keyboard is on: drawn without
    // the style's frame round its text, then ringed whole, in an ink that reads
    // on its fill (the accent fill of a chosen item among them).
    if (element == CE_ItemViewItem && option->state.testFlag(State_HasFocus)
        && drawWithoutFocus<QStyleOptionViewItem>(
            option, [&](const QStyleOption* plain) { QProxyStyle::drawControl(element, plain, painter, widget); })) {
        if (widget && FocusRing::shows(widget)) {
            const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option);
            const QPalette::ColorGroup group
                = item->state.testFlag(State_Active) ? QPalette::Active : QPalette::Inactive;
            const QColor ground = item->palette.color(
                group, item->state.testFlag(State_Selected) ? QPalette::Highlight : QPalette::Base);
            FocusRing::paint(*painter, QRectF(item->rect), kItemRingRadius, nullptr,
                fixed(FocusRing::inkOver(item->palette, ground)));
        }
        return;
    }
    // A bordered button: drawn as without the keyboard, then ringed as every bordered control is.
    if (element == CE_PushButton && FocusRing::shows(*option)
        && drawWithoutFocus<QStyleOptionButton>(
            option, [&](const QStyleOption* plain) { drawControl(element, plain, painter, widget); })) {
        BorderedFace::paintFocus(*painter, option->rect, BorderedFace::radius(widget), option->palette,
            isToggle(widget) && option->state.testFlag(State_On));
        return;
    }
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
