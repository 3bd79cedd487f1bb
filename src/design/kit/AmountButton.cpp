/*
 * Two small widgets that show figures: a button that hands its amount to the converter when
 * clicked, and a capsule with a short label. The button rebuilds its whole text whenever the
 * amount, currency or prefix changes; `FigureFit` then decides which text and font show at the
 * current width, and painting and the accessors both ask it through `shown`. The capsule's font,
 * size and painting depend only on label and tone, so the widget's hint and its painting work from
 * the same measures.
 */
#include "design/kit/AmountButton.h"

#include "core/ConverterHandoff.h"
#include "core/Format.h"
#include "design/keyboard/ButtonAccessible.h"
#include "design/keyboard/PaintedPartsAccessible.h"
#include "design/keyboard/SpokenRow.h"
#include "design/keyboard/StaticTextAccessible.h"
#include "design/kit/CapsuleShape.h"
#include "design/kit/FocusRing.h"
#include "design/theme/DisabledLook.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"

#include <QPainter>

#include <cmath>

namespace pennafor {

namespace {
// The label's room: the button less the two pixels its hint adds to the text.
constexpr int kAmountSlack = 2;

/// An amount to assistive technology: a button named by the label it stands
/// by and its figure as shown, asked anew each time it is read.
class AmountButtonAccessible : public ButtonAccessible {
public:
    explicit AmountButtonAccessible(AmountButton* button)
        : ButtonAccessible(button)
    { }

    QString text(QAccessible::Text t) const override
    {
        // A name set on the widget wins; without one it is put together at each reading, so it
        // cannot lag behind the figure.
        if (t == QAccessible::Name && button()->accessibleName().isEmpty())
            return static_cast<AmountButton*>(button())->spokenName();
        return ButtonAccessible::text(t);
    }
};

} // namespace

// `options` is moved from, so `m_fit` has to read the scale from `m_options`, which must be
// initialised before it.
AmountButton::AmountButton(double amount, Options options, QWidget* parent)
    : QAbstractButton(parent)
    , m_amount(amount)
    , m_options(std::move(options))
    , m_fit(m_options.leastScale)
{
    installAccessibleFactory<AmountButton, AmountButtonAccessible>();
    setFont(m_options.font);
    setCursor(Qt::PointingHandCursor);
    setToolTip(tr("Convert"));
    // Tab reaches the button, while a click leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
    // A label that may shrink lets its host give it less than its whole width.
    setSizePolicy(m_fit.leastScale() < 1 ? QSizePolicy::Maximum : QSizePolicy::Fixed, QSizePolicy::Fixed);
    setText(labelText(m_amount, m_options.currency, m_options.magnitude, m_options.prefix));
    connect(this, &QAbstractButton::clicked, this, &AmountButton::handOver);
}

// The currency is replaced along with the amount: passing none clears the earlier one rather than
// keeping it.
void AmountButton::setAmount(double amount, std::optional<QString> currency)
{
    m_amount = amount;
    m_options.currency = std::move(currency);
    showFigure();
}

void AmountButton::setPrefix(const QString& prefix)
{
    if (prefix == m_options.prefix)
        return;
    m_options.prefix = prefix;
    showFigure();
}

// The shared end of the setters that change the figure. The hints are measured from the text, so
// the layout has to ask for them again as well as the button be repainted.
void AmountButton::showFigure()
{
    setText(labelText(m_amount, m_options.currency, m_options.magnitude, m_options.prefix));
    updateGeometry();
    update();
}

void AmountButton::setLabel(const QString& label)
{
    if (label == m_options.label)
        return;
    // Stored before the event goes out, since a reader may ask for the name while handling it.
    m_options.label = label;
    // The name a reader was told follows.
    QAccessibleEvent renamed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&renamed);
}

// Built from the whole text, not the fitted one, so a narrow button still reads in full. Label
// "Total" and text "12" give "Total: 12"; a label of spaces alone is trimmed away and leaves "12".
QString AmountButton::spokenName() const
{
    const QString figure = spokenText(text()).trimmed();
    const QString label = spokenText(m_options.label).trimmed();
    return label.isEmpty() ? figure : label + QStringLiteral(": ") + figure;
}

QString AmountButton::labelText(
    double amount, const std::optional<QString>& currency, bool magnitude, const QString& prefix)
{
    // fabs clears the sign bit, so −0 and 0 read alike.
    const double shown = magnitude ? std::fabs(amount) : amount;
    // An empty code counts as no currency, so the formatter is given either a code with text in it
    // or none.
    const std::optional<QString> code = currency && !currency->isEmpty() ? currency : std::nullopt;
    // The prefix stands before the formatted amount, its sign included.
    return prefix + Format::amount(shown, code);
}

QSize AmountButton::sizeHint() const
{
    // A text 40 wide asks for 42, and `shown` takes the 2 off again, so at its hinted width the
    // figure has exactly the room it was measured for.
    return QSize(FigureFit::width(text(), font()) + kAmountSlack, QFontMetrics(font()).height());
}

QSize AmountButton::minimumSizeHint() const
{
    // The width at the least scale allowed; the height stays that of the full font, so the button
    // does not get lower as its figure shrinks.
    return QSize(m_fit.leastWidth(text(), font()) + kAmountSlack, sizeHint().height());
}

const FigureFit::Shown& AmountButton::shown() const
{
    return m_fit.shown(text(), font(), width() - kAmountSlack);
}

QString AmountButton::shownText() const
{
    return shown().text;
}

QFont AmountButton::shownFont() const
{
    return shown().font;
}

void AmountButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QColor color = m_options.tone.resolve(this);
    // A tone that resolves to no valid colour falls back to the palette's text colour.
    if (!color.isValid())
        color = palette().color(QPalette::WindowText);
    // Disabled goes before pressed, so the two looks never add up.
    if (!isEnabled())
        color = DisabledLook::ink(color);
    else if (isDown())
        color.setAlphaF(color.alphaF() * 0.6f);
    painter.setPen(color);
    const FigureFit::Shown& label = shown();
    painter.setFont(label.font);
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, label.text);
    // The label runs to the button's edges, where a ring would cross it.
    if (FocusRing::shows(this))
        FocusRing::paintTint(painter, QRectF(rect()), 3, this);
}

void AmountButton::handOver()
{
    // The signed amount, even when the label shows its magnitude.
    ConverterHandoff::hand({ m_amount, m_options.currency });
}

CountPill::CountPill(const QString& label, Tone tone, QWidget* parent)
    : QWidget(parent)
    , m_label(label)
    , m_tone(tone)
{
    setFont(pillFont(tone));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Gives the pill its accessible name; `setLabel` has to repeat this, as the name is a copy of
    // the text and does not follow `m_label`.
    readAsStaticText(this, label);
}

QFont CountPill::pillFont(Tone tone)
{
    // The soft capsule reads a little larger, on a fill rather than an outline.
    return tone == Tone::Subtle ? Typography::figures(10, QFont::Medium)
                                : Typography::figures(tone == Tone::SoftAccent ? 10 : 9.5, QFont::DemiBold);
}

// Rounded up so the text is never cut: a label 14.2 wide takes 14.2 + 12 = 26.2, so 27, in the two
// soft tones, and 14.2 + 10 = 24.2, so 25, in the others.
QSizeF CountPill::pillSize(const QString& label, Tone tone)
{
    const QFontMetricsF metrics(pillFont(tone));
    const qreal padding = tone == Tone::SoftAccent || tone == Tone::Subtle ? 6 : 5;
    return QSizeF(std::ceil(metrics.horizontalAdvance(label) + 2 * padding), std::ceil(metrics.height() + 2));
}

void CountPill::setLabel(const QString& label)
{
    m_label = label;
    readAsStaticText(this, label);
    updateGeometry();
    update();
}

QSize CountPill::sizeHint() const
{
    return pillSize(m_label, m_tone).toSize();
}

void CountPill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_label, m_tone, this);
}

// Needs no pill widget of its own: `widget` only serves to resolve the theme colours. Each way out
// restores the painter, so the caller's font and pen survive.
void CountPill::paint(QPainter& painter, const QRectF& capsule, const QString& label, Tone tone, const QWidget* widget)
{
    painter.save();
    if (tone == Tone::SoftAccent) {
        const QColor accent = Theme::accent().resolve(widget);
        // A copy, so that only the fill is thinned to 15% and the text keeps the full accent.
        QColor fill = accent;
        fill.setAlphaF(accent.alphaF() * 0.15f);
        CapsuleShape::paint(painter, capsule, fill);
        painter.setFont(pillFont(tone));
        painter.setPen(accent);
        painter.drawText(capsule, Qt::AlignCenter | Qt::TextSingleLine, label);
        painter.restore();
        return;
    }
    if (tone == Tone::Subtle) {
        CapsuleShape::paint(painter, capsule, Theme::subtleFill().resolve(widget));
        const QFont font = pillFont(tone);
        painter.setFont(font);
        painter.setPen(Theme::secondaryLabel().resolve(widget));
        // Centred from a whole pixel, so the small letters stay crisp.
        const qreal left = std::floor((capsule.width() - QFontMetricsF(font).horizontalAdvance(label)) / 2);
        // In a capsule 27 wide, a label of 14.2 leaves 12.8; half of that is 6.4, so the text
        // starts 6 from the left edge.
        painter.drawText(capsule.adjusted(left, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, label);
        painter.restore();
        return;
    }
    const bool accent = tone == Tone::Accent;
    // Stays an invalid colour for `MutedBare`; `Accent` is outlined in its own fill colour, the
    // remaining tone in a separator at 60% of its opacity.
    QColor outline;
    if (tone != Tone::MutedBare) {
        outline = accent ? Theme::accent().resolve(widget) : Theme::separator().resolve(widget);
        if (!accent)
            outline.setAlphaF(outline.alphaF() * 0.6f);
    }
    CapsuleShape::paint(
        painter, capsule, accent ? Theme::accent().resolve(widget) : Theme::subtleFill().resolve(widget), outline);

    painter.setFont(pillFont());
    painter.setPen(accent ? QColor(Qt::white) : Theme::tertiaryLabel().resolve(widget));
    painter.drawText(capsule, Qt::AlignCenter, label);
    painter.restore();
}

} // namespace pennafor
