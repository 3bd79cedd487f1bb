/*
 * Lays a button's content out as a line of child widgets, with the button itself painting only the
 * face and ring behind them. Items enter through addToLine, the check mark included, so that each
 * lets the pointer through and matches the row's enabled state. Later changes of that state reach
 * the items through changeEvent, which dims or restores the whole line.
 */
#include "design/kit/PickerRow.h"

#include "design/kit/FocusRing.h"
#include "design/kit/PickerRowAccessible.h"
#include "design/symbols/SymbolView.h"
#include "design/theme/DisabledLook.h"
#include "design/theme/Theme.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QStyleOptionToolButton>

namespace pennafor {

PickerRow::PickerRow(QWidget* parent)
    : BorderlessButton(parent)
{
    PickerRowAccessible::install();
    // As wide as its list, however long what it shows: its texts give way.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_line = new QHBoxLayout(this);
    m_line->setContentsMargins(6, 3, 6, 3);
    m_line->setSpacing(8);
}

void PickerRow::addToLine(QWidget* item, int stretch)
{
    item->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_line->addWidget(item, stretch);
    // An item added to a disabled row missed the change event, so it is dimmed here.
    if (!isEnabled())
        dimLine();
}

void PickerRow::setCurrent(bool current)
{
    if (current == m_current)
        return;
    m_current = current;
    update();
}

void PickerRow::setChoice(bool chosen)
{
    m_choice = true;
    m_chosen = chosen;
    // The mark is built at the first true choice; a row never chosen has none. Later calls only
    // show or hide it, so it keeps its place in the line.
    if (chosen && !m_check) {
        m_check = new SymbolView(QStringLiteral("checkmark"), Theme::label(), 10, this);
        m_check->setObjectName(QStringLiteral("chosenMark"));
        addToLine(m_check);
    }
    if (m_check)
        m_check->setVisible(chosen);
}

QSize PickerRow::sizeHint() const
{
    // Measured from the line's layout, margins included, as the content is in child widgets.
    return m_line->totalSizeHint();
}

QSize PickerRow::minimumSizeHint() const
{
    return m_line->totalMinimumSize();
}

void PickerRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The pointer's wash, whether it came over the row itself or over what it shows.
    State state;
    state.enabled = isEnabled();
    state.hovered = underMouse();
    state.pressed = isDown();
    paintFace(painter, shape, state, palette());
    // The current row wears the same ring as a focused one; a disabled row shows neither.
    if (isEnabled() && (m_current || FocusRing::shows(this)))
        FocusRing::paint(painter, QRectF(rect()), kRadius, this);
}

void PickerRow::changeEvent(QEvent* event)
{
    BorderlessButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        dimLine();
}

void PickerRow::dimLine()
{
    // Labels and symbols keep their colours when their row cannot be used: dimmed here, all alike.
    for (int i = 0; i < m_line->count(); ++i) {
        QWidget* item = m_line->itemAt(i)->widget();
        // Layout entries such as spacers have no widget.
        if (!item)
            continue;
        if (isEnabled()) {
            // Clearing the effect also deletes it, so the next disabling builds a new one; an item
            // already dimmed keeps its effect.
            item->setGraphicsEffect(nullptr);
        } else if (!item->graphicsEffect()) {
            auto* dim = new QGraphicsOpacityEffect(item);
            dim->setOpacity(DisabledLook::kOpacity);
            item->setGraphicsEffect(dim);
        }
    }
}

} // namespace pennafor
