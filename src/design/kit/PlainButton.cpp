#include "design/kit/PlainButton.h"

#include "design/kit/FocusRing.h"
#include "design/theme/DisabledLook.h"
#include "design/theme/TypedText.h"

#include <QFontMetricsF>
#include <QLayout>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace pennafor {

namespace {
/// As on any push button, "&&" shows one ampersand and a lone "&" marks a mnemonic.
constexpr int kTextFlags = Qt::TextSingleLine | Qt::TextShowMnemonic;
/// What the text keeps of its colour while pressed, as the desktop's plain buttons fade theirs.
constexpr float kPressedInk = 0.6f;
} // namespace

PlainButton::PlainButton(QWidget* parent)
    : QPushButton(parent)
{
    setFlat(true);
}

PlainButton::PlainButton(const QIcon& icon, const QString& text, QWidget* parent)
    : PlainButton(parent)
{
    setIcon(icon);
    setText(text);
}

void PlainButton::setTint(ThemeColor tint)
{
    m_tint = std::move(tint);
    update();
}

void PlainButton::setPadding(const QMargins& padding)
{
    m_padding = padding;
    updateGeometry();
    update();
}

void PlainButton::setIconSpacing(int spacing)
{
    m_iconSpacing = spacing;
    updateGeometry();
    update();
}

void PlainButton::setFocusLook(FocusLook look)
{
    m_focusLook = look;
    update();
}

void PlainButton::setContentAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

QSize PlainButton::sizeHint() const
{
    // Rows with a layout of their own size by it.
    if (layout())
        return layout()->totalSizeHint();
    int width = textWidth();
    // A symbol alone is as tall as the symbol, not as a line of text.
    int height = text().isEmpty() && !icon().isNull() ? 0 : QFontMetrics(font()).height();
    if (!icon().isNull()) {
        width += iconSize().width() + (text().isEmpty() ? 0 : m_iconSpacing);
        height = std::max(height, iconSize().height());
    }
    return QSize(width, height).grownBy(m_padding);
}

int PlainButton::textWidth() const
{
    // Rounded up from the fractional width, so that the text fits the width it
    // asks for and painting never elides it there.
    if (text().isEmpty())
        return 0;
    return int(std::ceil(QFontMetricsF(font()).size(kTextFlags, text()).width()));
}

QRect PlainButton::textArea() const
{
    QRect area = rect().marginsRemoved(m_padding);
    if (m_alignment & Qt::AlignHCenter) {
        const int content = sizeHint().width() - m_padding.left() - m_padding.right();
        area.setLeft(area.left() + std::max(0, (area.width() - content) / 2));
    }
    if (!icon().isNull())
        area.setLeft(area.left() + iconSize().width() + m_iconSpacing);
    return area;
}

QString PlainButton::elided(int width) const
{
    // Whole wherever it fits by the measure the size is asked with: eliding
    // measures a trailing shortcut mark that is never drawn.
    if (textWidth() <= width)
        return text();
    return QFontMetricsF(font()).elidedText(text(), Qt::ElideRight, width, kTextFlags);
}

QString PlainButton::shownText() const
{
    return text().isEmpty() ? QString() : shownButtonText(elided(textArea().width()));
}

QSize PlainButton::minimumSizeHint() const
{
    return layout() ? layout()->totalMinimumSize() : sizeHint();
}

void PlainButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (FocusRing::shows(this)) {
        if (m_focusLook == FocusLook::Tint)
            FocusRing::paintTint(painter, rect(), 3, this);
        else
            FocusRing::paint(painter, rect(), 5, this);
    }
    if (text().isEmpty() && icon().isNull())
        return;
    QColor color = m_tint.resolve(this);
    if (!color.isValid())
        color = palette().color(QPalette::ButtonText);
    if (!isEnabled())
        color = DisabledLook::ink(color);
    else if (isDown())
        color.setAlphaF(color.alphaF() * kPressedInk);
    const QRect area = textArea();
    if (!icon().isNull()) {
        const QSize side = iconSize();
        const QRect iconRect(area.left() - m_iconSpacing - side.width(),
            area.top() + (area.height() - side.height()) / 2, side.width(), side.height());
        painter.setOpacity(isEnabled() && isDown() ? kPressedInk : 1.0);
        icon().paint(&painter, iconRect, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
        painter.setOpacity(1.0);
    }
    painter.setPen(color);
    // Elided from the same measure the size was asked for with.
    painter.drawText(area, int(Qt::AlignLeft | Qt::AlignVCenter) | kTextFlags, elided(area.width()));
}

} // namespace pennafor
