#include "features/Budgets/LimitPill.h"

#include "core/TextRules.h"
#include "design/keyboard/StaticTextAccessible.h"
#include "design/kit/CapsuleShape.h"
#include "design/theme/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace pennafor {

LimitPill::LimitPill(const QString& text, QFont font, ThemeColor textColor, qreal radius, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_line(TextRules::shownCharacters(TextRules::onOneLine(text)))
    , m_font(std::move(font))
    , m_color(std::move(textColor))
    , m_radius(radius)
{
    setToolTip({});
    readAsStaticText(this, text);
}

QSize LimitPill::padded(const QString& text) const
{
    // Rounded up from the text's exact width, so a pill at its hint shows its text whole.
    const QFontMetricsF metrics(m_font);
    return { int(std::ceil(metrics.horizontalAdvance(text))) + 2 * kPadding, int(std::ceil(metrics.height())) + 2 };
}

QSize LimitPill::sizeHint() const
{
    return padded(m_line);
}

QSize LimitPill::minimumSizeHint() const
{
    return padded(QStringLiteral("\u2026"));
}

QString LimitPill::shownText() const
{
    return QFontMetricsF(m_font).elidedText(m_line, Qt::ElideRight, width() - 2 * kPadding);
}

void LimitPill::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (m_radius < 0) {
        CapsuleShape::paint(p, QRectF(rect()), Theme::subtleFill().resolve(this));
    } else {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::subtleFill().resolve(this));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
    }
    p.setPen(m_color.resolve(this));
    p.setFont(m_font);
    p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, shownText());
}

} // namespace pennafor
