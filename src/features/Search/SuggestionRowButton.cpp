/*
 * Draws a rounded result row that acts as one button around a label supplied by the host. setLabel
 * makes the label transparent to the mouse, so presses reach the button; on release a click filter
 * may claim the point, otherwise the normal click follows. Sizes come from the inner layout,
 * including the height a wrapping label needs at the current width.
 */
#include "features/Search/SuggestionRowButton.h"

#include "design/kit/FocusRing.h"
#include "design/theme/Theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace pennafor {

QColor SuggestionRowStyle::fill(const QWidget* widget, bool pressed)
{
    if (!pressed)
        return Theme::subtleFill().resolve(widget);
    QColor accent = Theme::accent().resolve(widget);
    // Scales the accent's own alpha instead of replacing it: 1 becomes 0.2, and 0.5 becomes 0.1.
    accent.setAlphaF(accent.alphaF() * kPressedAccentOpacity);
    return accent;
}

namespace {
void passMouseThrough(QWidget* widget)
{
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    for (QWidget* child : widget->findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}
} // namespace

SuggestionRowButton::SuggestionRowButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("suggestionRow"));
    // Preferred height: wrapping labels take the height their width needs.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setFocusPolicy(Qt::NoFocus);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(SuggestionRowStyle::kHorizontalPadding, SuggestionRowStyle::kVerticalPadding,
        SuggestionRowStyle::kHorizontalPadding, SuggestionRowStyle::kVerticalPadding);
    m_layout->setSpacing(0);
}

void SuggestionRowButton::setLabel(QWidget* label)
{
    // The old label leaves the layout now and is deleted once control returns to the event loop.
    // Null leaves the row empty. The label passed must not be the current one, which is about to
    // be deleted.
    if (m_label) {
        m_layout->removeWidget(m_label);
        m_label->deleteLater();
    }
    m_label = label;
    if (!label)
        return;
    label->setParent(this);
    passMouseThrough(label);
    m_layout->addWidget(label);
    updateGeometry();
}

QSize SuggestionRowButton::sizeHint() const
{
    QSize hint = m_layout->sizeHint();
    if (width() > 0 && hasHeightForWidth())
        hint.setHeight(heightForWidth(width()));
    return hint;
}

QSize SuggestionRowButton::minimumSizeHint() const
{
    // As tall as the label needs at the row's width, never its narrowest wrap.
    return { 0, heightForWidth(width() > 0 ? width() : sizeHint().width()) };
}

bool SuggestionRowButton::hasHeightForWidth() const
{
    return m_layout->hasHeightForWidth();
}

int SuggestionRowButton::heightForWidth(int width) const
{
    // The fallback does not recurse: sizeHint calls back here only when the layout has height for
    // width, and then this branch is not taken.
    return m_layout->hasHeightForWidth() ? m_layout->totalHeightForWidth(width) : sizeHint().height();
}

void SuggestionRowButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), SuggestionRowStyle::kCornerRadius, SuggestionRowStyle::kCornerRadius);
    painter.fillPath(shape, SuggestionRowStyle::fill(this, isDown()));
    if (FocusRing::shows(this))
        FocusRing::paint(painter, rect(), SuggestionRowStyle::kCornerRadius, this);
}

} // namespace pennafor

namespace pennafor {

void SuggestionRowButton::mouseReleaseEvent(QMouseEvent* event)
{
    // The filter is asked only on a left release with the button still down. If it claims the
    // point, the pressed look is cleared by hand and the base class is skipped, so clicked() is
    // not emitted.
    if (event->button() == Qt::LeftButton && isDown() && m_clickFilter && m_clickFilter(event->position().toPoint())) {
        setDown(false);
        event->accept();
        return;
    }
    QAbstractButton::mouseReleaseEvent(event);
}

} // namespace pennafor
