#include "design/kit/Popover.h"

#include "design/keyboard/FocusKeeper.h"
#include "design/kit/DesktopCompositing.h"
#include "design/theme/Theme.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QScrollArea>

#include <algorithm>

namespace pennafor {

namespace {

/// What a reader calls the control that opened a popover.
QString anchorName(const QWidget* anchor)
{
    if (!anchor->accessibleName().isEmpty())
        return anchor->accessibleName();
    if (const auto* button = qobject_cast<const QAbstractButton*>(anchor); button && !button->text().isEmpty())
        return button->text().remove(u'&');
    return anchor->toolTip();
}

/// The start of `size` along one axis: centred on the anchor's span, kept in the area's.
int centredIn(int anchorStart, int anchorLength, int size, int areaStart, int areaLength)
{
    const int centred = anchorStart + (anchorLength - size) / 2;
    return std::clamp(centred, areaStart, std::max(areaStart, areaStart + areaLength - size));
}

} // namespace

Popover::Popover(QWidget* parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setContentsMargins(kShadow, kShadow, kShadow, kShadow);
}

QRect Popover::panelRect() const
{
    const int room = shadowRoom();
    return rect().marginsRemoved(QMargins(room, room, room, room));
}

void Popover::setPanelWidth(int width)
{
    m_fixedPanel.setWidth(width);
    applyPanelSize();
}

void Popover::setPanelSize(QSize size)
{
    m_fixedPanel = size;
    applyPanelSize();
}

void Popover::applyPanelSize()
{
    const int room = 2 * shadowRoom();
    if (m_fixedPanel.width() >= 0)
        setFixedWidth(m_fixedPanel.width() + room);
    if (m_fixedPanel.height() >= 0)
        setFixedHeight(m_fixedPanel.height() + room);
}

void Popover::followCompositing()
{
    // One that shows already keeps its window until it closes.
    if (isVisible())
        return;
    const bool shadowed = DesktopCompositing::active();
    if (shadowed == m_shadowed)
        return;
    m_shadowed = shadowed;
    // A window's see-through pixels are settled when the desktop makes it: one
    // made for the other look is given back, and the next showing makes it anew.
    if (testAttribute(Qt::WA_WState_Created))
        destroy();
    setAttribute(Qt::WA_TranslucentBackground, shadowed);
    const int room = shadowRoom();
    setContentsMargins(room, room, room, room);
    applyPanelSize();
}

void Popover::open(QWidget* anchor, Edge edge, QWidget* focus)
{
    m_anchor = anchor;
    m_edge = edge;
    if (accessibleName().isEmpty() && anchor)
        setAccessibleName(anchorName(anchor));
    followCompositing();
    refit();
    show();
    // The keyboard goes in with it: to its first control, or to the popover
    // itself, named, where it only shows a text.
    if (QWidget* first = focus ? focus : FocusKeeper::firstControl(this))
        first->setFocus(Qt::PopupFocusReason);
    else
        setFocus(Qt::PopupFocusReason);
}

void Popover::refit()
{
    // Exactly what its contents ask for: adjustSize() would hold a window to
    // some least height, and a short list would stand in empty room.
    QSize size = sizeHint().expandedTo(minimumSize()).boundedTo(maximumSize());
    if (layout() && layout()->hasHeightForWidth())
        size.setHeight(layout()->totalHeightForWidth(size.width()));
    resize(size);
    place();
}

void Popover::place()
{
    QWidget* anchor = m_anchor;
    if (!anchor)
        return;
    const QRect bounds(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    const QScreen* screen = anchor->screen();
    const QRect area = screen ? screen->availableGeometry() : QRect(bounds.topLeft(), size()).united(bounds);
    const QPoint panel = placement(bounds, panelRect().size(), area, m_edge, anchor->layoutDirection());
    move(panel - QPoint(shadowRoom(), shadowRoom()));
}

QPoint Popover::placement(
    const QRect& anchor, const QSize& size, const QRect& area, Edge edge, Qt::LayoutDirection direction)
{
    if (edge == Edge::Bottom) {
        const int below = anchor.bottom() + 1 + kGap;
        const int above = anchor.top() - kGap - size.height();
        const int roomBelow = area.bottom() + 1 - below;
        const int roomAbove = anchor.top() - kGap - area.top();
        const bool flips = size.height() > roomBelow && roomAbove > roomBelow;
        const int y = std::clamp(
            flips ? above : below, area.top(), std::max(area.top(), area.top() + area.height() - size.height()));
        return { centredIn(anchor.left(), anchor.width(), size.width(), area.left(), area.width()), y };
    }
    // Trailing: the right in left-to-right text, the left in right-to-left;
    // below the anchor where neither side has the room.
    const int after = anchor.right() + 1 + kGap;
    const int before = anchor.left() - kGap - size.width();
    const int roomAfter = area.right() + 1 - after;
    const int roomBefore = anchor.left() - kGap - area.left();
    const bool leftToRight = direction != Qt::RightToLeft;
    const int wanted = leftToRight ? after : before;
    const int other = leftToRight ? before : after;
    const int wantedRoom = leftToRight ? roomAfter : roomBefore;
    const int otherRoom = leftToRight ? roomBefore : roomAfter;
    if (size.width() > wantedRoom && size.width() > otherRoom)
        return placement(anchor, size, area, Edge::Bottom, direction);
    const bool flips = size.width() > wantedRoom;
    const int x = std::clamp(
        flips ? other : wanted, area.left(), std::max(area.left(), area.left() + area.width() - size.width()));
    return { x, centredIn(anchor.top(), anchor.height(), size.height(), area.top(), area.height()) };
}

void Popover::showPanelThrough(QAbstractScrollArea* area)
{
    area->setFrameShape(QFrame::NoFrame);
    area->viewport()->setAutoFillBackground(false);
    if (auto* scroll = qobject_cast<QScrollArea*>(area); scroll && scroll->widget())
        scroll->widget()->setAutoFillBackground(false);
}

void Popover::paintPanel(QPainter& painter, const QRectF& panel, const QWidget* widget)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Theme::separator().resolve(widget), 1));
    painter.setBrush(Theme::contentBackground().resolve(widget));
    painter.drawRoundedRect(panel.adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    painter.restore();
}

SoftShadow Popover::shadow(const QWidget* widget)
{
    SoftShadow shadow;
    // On the dark ground a shadow as light as the default hardly shows.
    if (appearanceOf(widget->palette()) == Appearance::Dark)
        shadow.opacity = kDarkShadowOpacity;
    return shadow;
}

void Popover::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!m_shadowed) {
        // Every pixel of an opaque window is the panel's: no corner is left
        // for the desktop to fill, and the hairline runs along its edge.
        painter.fillRect(rect(), Theme::contentBackground().resolve(this));
        painter.setPen(QPen(Theme::separator().resolve(this), 1));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        return;
    }
    const QRectF panel = panelRect();
    shadow(this).paint(painter, panel, kRadius);
    paintPanel(painter, panel, this);
}

void Popover::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QFrame::keyPressEvent(event);
}

void Popover::mousePressEvent(QMouseEvent* event)
{
    // The shadow's room is outside the panel to the eye: a press there closes it too.
    if (!panelRect().contains(event->position().toPoint())) {
        close();
        return;
    }
    QFrame::mousePressEvent(event);
}

void Popover::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    // The keyboard goes back to what opened it.
    QWidget* anchor = m_anchor;
    if (anchor && anchor->isVisible() && anchor->isEnabled() && anchor->focusPolicy() != Qt::NoFocus)
        anchor->setFocus(Qt::PopupFocusReason);
}

} // namespace pennafor
