#include "design/charts/StatTile.h"

#include "core/Format.h"
#include "design/charts/ChartCard.h"
#include "design/charts/ChartTone.h"
#include "design/charts/Sparkline.h"
#include "design/kit/AmountButton.h"
#include "design/kit/TokenLabel.h"
#include "design/symbols/SymbolView.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace pennafor {

namespace {
constexpr qreal kValuePoints = 17;
constexpr qreal kValueLeastScale = 0.7;
} // namespace

namespace {

/// Shows or hides `widget` when it is not so already. A child made after its
/// parent was shown is shown here; one not shown yet with its parent counts
/// as shown, unless hidden on purpose.
void showIf(QWidget* widget, bool shown)
{
    const bool hiddenOnPurpose = widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide);
    if (shown ? widget->isHidden() : !hiddenOnPurpose)
        widget->setVisible(shown);
}

} // namespace

StatTile::StatTile(Data data, QWidget* parent)
    : QWidget(parent)
    , m_data(std::move(data))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 12);
    column->setSpacing(6);
    QFont labelFont = Typography::systemFont(10, QFont::DemiBold);
    labelFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    m_label = new TokenLabel(m_data.label.toUpper(), Theme::tertiaryLabel(), labelFont, this);
    m_label->setElided(true); // only where even the tile's least width is not given
    column->addWidget(m_label);
    m_value = makeValue();

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    m_deltaGroup = new QHBoxLayout;
    m_deltaGroup->setSpacing(2);
    row->addLayout(m_deltaGroup);
    row->addStretch(1);
    auto* holder = new QWidget(this);
    holder->setMinimumHeight(18);
    holder->setLayout(row);
    row->setContentsMargins(0, 0, 0, 0);
    column->addWidget(holder);
    m_deltaRow = holder;
    showDeltaRow();
}

QWidget* StatTile::makeValue()
{
    // A long figure first shrinks, down to 70 % of its size, and only then is cut;
    // its row keeps the height of its full-size line, so tiles side by side stay one height.
    const QFont valueFont = Typography::systemFont(kValuePoints, QFont::DemiBold);
    const ThemeColor tone = m_data.tone.value_or(Theme::label());
    auto* column = static_cast<QVBoxLayout*>(layout());
    QWidget* value = nullptr;
    if (valueClickable()) {
        // Read by the tile's label in its own words, not as drawn in capitals.
        auto* button = new AmountButton(
            *m_data.amount, { m_data.currency, valueFont, tone, false, {}, kValueLeastScale, m_data.label }, this);
        column->insertWidget(1, button, 0, Qt::AlignLeft);
        if (m_data.valueText) // the text replaces the figure; the click still converts the amount
            button->setText(*m_data.valueText);
        value = button;
    } else {
        auto* label = new TokenLabel(valueShown(), tone, valueFont, this);
        label->setFitting(kValueLeastScale);
        column->insertWidget(1, label);
        value = label;
    }
    value->setObjectName(QStringLiteral("tileValue"));
    return value;
}

void StatTile::showValue()
{
    const ThemeColor tone = m_data.tone.value_or(Theme::label());
    auto* button = qobject_cast<AmountButton*>(m_value);
    if (bool(button) != valueClickable()) {
        // Another kind of value: the new one takes the old one's place.
        delete m_value;
        m_value = makeValue();
        m_value->setVisible(true);
        return;
    }
    if (button) {
        if (button->amount() != *m_data.amount || button->options().currency != m_data.currency)
            button->setAmount(*m_data.amount, m_data.currency);
        button->setText(m_data.valueText.value_or(AmountButton::labelText(*m_data.amount, m_data.currency, false, {})));
        button->setLabel(m_data.label);
        if (!tone.looksLike(button->options().tone))
            button->setTone(tone);
        return;
    }
    auto* label = static_cast<TokenLabel*>(m_value);
    label->setText(valueShown());
    label->setColor(tone);
}

void StatTile::showDeltaRow()
{
    auto* row = static_cast<QHBoxLayout*>(m_deltaRow->layout());
    const auto delta
        = m_data.deltaPercent ? std::optional(ChartMath::delta(*m_data.deltaPercent, m_data.goodIsUp)) : std::nullopt;
    if (delta) {
        const ThemeColor color = toneColor(delta->tone);
        const QString arrow = delta->up ? QStringLiteral("arrow.up") : QStringLiteral("arrow.down");
        if (m_arrow) {
            m_arrow->setName(arrow);
            m_arrow->setColor(color);
        } else if (delta->arrow) {
            m_arrow = new SymbolView(arrow, color, 8, m_deltaRow);
            m_arrow->setFixedSize(9, 9);
            m_deltaGroup->insertWidget(0, m_arrow);
        }
        if (m_delta) {
            m_delta->setText(delta->text);
            m_delta->setColor(color);
        } else {
            m_delta = new TokenLabel(delta->text, color, Typography::systemFont(11, QFont::DemiBold), m_deltaRow);
            m_delta->setObjectName(QStringLiteral("tileDelta"));
            m_delta->setFitting(1); // cut, never drawn past the tile, where even its least width is not given
            m_deltaGroup->addWidget(m_delta);
        }
    }
    if (m_arrow)
        showIf(m_arrow, delta && delta->arrow);
    if (m_delta)
        showIf(m_delta, delta.has_value());

    if (m_data.caption) {
        if (m_caption) {
            m_caption->setText(*m_data.caption);
        } else {
            m_caption
                = new TokenLabel(*m_data.caption, Theme::quaternaryLabel(), Typography::systemFont(10), m_deltaRow);
            m_caption->setFitting(1);
            row->insertWidget(1, m_caption); // after the delta group
        }
    }
    if (m_caption)
        showIf(m_caption, m_data.caption.has_value());

    const bool spark = m_data.spark && m_data.spark->size() >= 2;
    if (spark) {
        if (m_spark) {
            m_spark->setValues(*m_data.spark);
        } else {
            m_spark = new Sparkline(*m_data.spark, m_deltaRow);
            row->addWidget(m_spark);
        }
    }
    if (m_spark)
        showIf(m_spark, spark);
}

void StatTile::setData(Data data)
{
    m_data = std::move(data);
    m_label->setText(m_data.label.toUpper());
    showValue();
    showDeltaRow();
}

bool StatTile::valueClickable() const
{
    return m_data.amount && m_data.currency;
}

QString StatTile::valueShown() const
{
    if (m_data.valueText)
        return *m_data.valueText;
    if (!m_data.amount)
        return QStringLiteral("—");
    return Format::amount(*m_data.amount, m_data.currency);
}

QString StatTile::deltaShown() const
{
    return m_data.deltaPercent ? ChartMath::delta(*m_data.deltaPercent, m_data.goodIsUp).text : QString();
}

void StatTile::paintEvent(QPaintEvent*)
{
    paintCardSurface(this);
}

qreal StatTile::valueSize() const
{
    if (auto* button = qobject_cast<AmountButton*>(m_value))
        return Typography::pixelSize(button->shownFont());
    return Typography::pixelSize(static_cast<TokenLabel*>(m_value)->shownFont());
}

QSize StatTile::minimumSizeHint() const
{
    const QSize base = QWidget::minimumSizeHint();
    const QMargins margins = layout()->contentsMargins();
    // The value may shrink to 70 % before it is cut; the label and the delta row may not shrink.
    const int width = std::max(
        { m_label->sizeHint().width(), m_value->minimumSizeHint().width(), m_deltaRow->minimumSizeHint().width() });
    return { width + margins.left() + margins.right(), base.height() };
}

} // namespace pennafor
