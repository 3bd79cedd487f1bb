#include "design/kit/ToggleChip.h"

#include "design/kit/FocusRing.h"
#include "design/theme/ControlSize.h"
#include "design/theme/DisabledLook.h"
#include "design/theme/Theme.h"

#include <QPainter>

#include <cmath>

namespace pennafor {

namespace {

constexpr int kChipPadX = 8;
constexpr int kChipPadY = 3;
constexpr qreal kChipRadius = 5;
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
        content = QSize(int(std::ceil(metrics.size(kChipTextFlags, text()).width())), int(std::ceil(metrics.height())));
    }
    return content + QSize(2 * kChipPadX, 2 * kChipPadY);
}

void ToggleChip::resizeEvent(QResizeEvent*)
{
    if (!m_label)
        return;
    const QSize label = m_label->sizeHint();
    m_label->setGeometry((width() - label.width()) / 2, (height() - label.height()) / 2, label.width(), label.height());
}

void ToggleChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(DisabledLook::kOpacity);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool on = isChecked();
    QColor fill;
    QColor border;
    if (on) {
        fill = Theme::accent().resolve(this);
        fill.setAlphaF(isDown() ? 0.32f : 0.2f);
        border = Theme::accent().resolve(this);
    } else {
        fill = (isDown() ? Theme::subtleFill() : Theme::contentBackground()).resolve(this);
        border = Theme::separator().resolve(this);
    }
    if (!on && isDown()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::contentBackground().resolve(this));
        painter.drawRoundedRect(box, kChipRadius, kChipRadius);
    }
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, kChipRadius, kChipRadius);
    if (!m_label) {
        painter.setPen(Theme::label().resolve(this));
        painter.drawText(rect(), kChipTextFlags, text());
    }
    // An accent ring would read as the outline of a chip that is on.
    if (FocusRing::shows(this)) {
        painter.setOpacity(1);
        FocusRing::paint(painter, QRectF(rect()), kChipRadius, this, on ? Theme::label() : Theme::accent());
    }
}

} // namespace pennafor
