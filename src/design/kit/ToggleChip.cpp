/*
 * Builds a two-state chip on QAbstractButton, which handles clicks and keys, while the style
 * paints the face from the state flags given to it. The content is either text, drawn in
 * paintEvent(), or a child widget that paints itself. Sizing, placing and dimming therefore each
 * have a separate path for the widget.
 */
#include "design/kit/ToggleChip.h"

#include "design/kit/BorderedFace.h"
#include "design/kit/FocusRing.h"
#include "design/theme/ControlSize.h"
#include "design/theme/DisabledLook.h"
#include "design/theme/Theme.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QStyleOptionButton>

#include <cmath>

namespace pennafor {

namespace {

constexpr int kChipPadX = 8;
constexpr int kChipPadY = 3;
// Shared by measuring and drawing, so a mnemonic "&" takes no width in either.
constexpr int kChipTextFlags = Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;

} // namespace

ToggleChip::ToggleChip(const QString& text, QWidget* parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setText(text);
    setSmallControlSize(this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
}

void ToggleChip::setLabel(QWidget* label)
{
    // The label must not be null. Reparenting makes the chip its owner, and without the mouse
    // attribute the label would take the clicks meant for the chip.
    m_label = label;
    m_label->setParent(this);
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    updateGeometry();
}

QSize ToggleChip::sizeHint() const
{
    QSize content;
    if (m_label) {
        content = m_label->sizeHint();
    } else {
        const QFontMetricsF metrics(font());
        // Rounded up so that fractional widths are not cut: 30.2 becomes 31, and 47 with the
        // padding.
        content = QSize(int(std::ceil(metrics.size(kChipTextFlags, text()).width())), int(std::ceil(metrics.height())));
    }
    return content + QSize(2 * kChipPadX, 2 * kChipPadY);
}

void ToggleChip::resizeEvent(QResizeEvent*)
{
    if (!m_label)
        return;
    const QSize label = m_label->sizeHint();
    // At the hinted size this offset equals the padding: a 44 by 14 label in a 60 by 20 chip sits
    // at (8, 3).
    m_label->setGeometry((width() - label.width()) / 2, (height() - label.height()) / 2, label.width(), label.height());
}

void ToggleChip::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() != QEvent::EnabledChange || !m_label)
        return;
    // A label keeps its colours when its chip cannot be used: dimmed here, as the title is.
    if (isEnabled()) {
        // Qt deletes the installed effect when it is replaced by null.
        m_label->setGraphicsEffect(nullptr);
    } else if (!m_label->graphicsEffect()) {
        auto* dim = new QGraphicsOpacityEffect(m_label);
        dim->setOpacity(DisabledLook::kOpacity);
        m_label->setGraphicsEffect(dim);
    }
}

void ToggleChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The style's own bordered face: a chip off is a small bordered button, on the same shape tinted.
    QStyleOptionButton face;
    face.initFrom(this);
    // initFrom() fills in enabled, focus and hover, but not pressed or checked, so these are added
    // by hand.
    face.state |= isDown() ? QStyle::State_Sunken : QStyle::State_Raised;
    if (isChecked())
        face.state |= QStyle::State_On;
    style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &face, &painter, this);
    if (!m_label) {
        painter.setPen(isEnabled() ? Theme::label().resolve(this) : BorderedFace::title(palette(), false));
        painter.drawText(rect(), kChipTextFlags, text());
    }
    if (FocusRing::shows(this))
        BorderedFace::paintFocus(painter, rect(), BorderedFace::radius(this), palette(), isChecked());
}

} // namespace pennafor
