#include "design/charts/StatTile.h"

#include "core/Format.h"
#include "design/AmountButton.h"
#include "design/SymbolView.h"
#include "design/Theme.h"
#include "design/TokenLabel.h"
#include "design/Typography.h"
#include "design/charts/ChartCard.h"
#include "design/charts/ChartTone.h"
#include "design/charts/Sparkline.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace pennafor {

namespace {
constexpr qreal kValuePoints = 17;
constexpr qreal kValueLeastScale = 0.7;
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
    auto* label = new TokenLabel(m_data.label.toUpper(), Theme::tertiaryLabel(), labelFont, this);
    label->setElided(true); // only where even the tile's least width is not given
    column->addWidget(label);
    m_label = label;

    // A long figure first shrinks, down to 70 % of its size, and only then is cut;
    // its row keeps the height of its full-size line, so tiles side by side stay one height.
    const QFont valueFont = Typography::systemFont(kValuePoints, QFont::DemiBold);
    const ThemeColor tone = m_data.tone.value_or(Theme::label());
    if (valueClickable()) {
        auto* button
            = new AmountButton(*m_data.amount, { m_data.currency, valueFont, tone, false, {}, kValueLeastScale }, this);
        button->setObjectName(QStringLiteral("tileValue"));
        column->addWidget(button, 0, Qt::AlignLeft);
        if (m_data.valueText) // the text replaces the figure; the click still converts the amount
            button->setText(*m_data.valueText);
        m_value = button;
    } else {
        auto* value = new TokenLabel(valueShown(), tone, valueFont, this);
        value->setObjectName(QStringLiteral("tileValue"));
        value->setFitting(kValueLeastScale);
        column->addWidget(value);
        m_value = value;
    }

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    if (m_data.deltaPercent) {
        const auto d = ChartMath::delta(*m_data.deltaPercent, m_data.goodIsUp);
        const ThemeColor color = toneColor(d.tone);
        auto* group = new QHBoxLayout;
        group->setSpacing(2);
        if (d.arrow) {
            auto* arrow
                = new SymbolView(d.up ? QStringLiteral("arrow.up") : QStringLiteral("arrow.down"), color, 8, this);
            arrow->setFixedSize(9, 9);
            group->addWidget(arrow);
        }
        auto* text = new TokenLabel(d.text, color, Typography::systemFont(11, QFont::DemiBold), this);
        text->setObjectName(QStringLiteral("tileDelta"));
        text->setFitting(1); // cut, never drawn past the tile, where even its least width is not given
        group->addWidget(text);
        row->addLayout(group);
    }
    if (m_data.caption) {
        auto* caption = new TokenLabel(*m_data.caption, Theme::quaternaryLabel(), Typography::systemFont(10), this);
        caption->setFitting(1);
        row->addWidget(caption);
    }
    row->addStretch(1);
    if (m_data.spark && m_data.spark->size() >= 2)
        row->addWidget(new Sparkline(*m_data.spark, this));
    auto* holder = new QWidget(this);
    holder->setMinimumHeight(18);
    holder->setLayout(row);
    row->setContentsMargins(0, 0, 0, 0);
    column->addWidget(holder);
    m_deltaRow = holder;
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
