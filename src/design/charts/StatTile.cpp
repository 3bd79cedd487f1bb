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

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

namespace pennafor {

namespace {
constexpr qreal kValuePoints = 17;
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

    const QFont valueFont = Typography::systemFont(kValuePoints, QFont::DemiBold);
    const ThemeColor tone = m_data.tone.value_or(Theme::label());
    if (valueClickable()) {
        auto* button = new AmountButton(*m_data.amount, { m_data.currency, valueFont, tone, false, {} }, this);
        button->setObjectName(QStringLiteral("tileValue"));
        column->addWidget(button, 0, Qt::AlignLeft);
        if (m_data.valueText) // the text replaces the figure; the click still converts the amount
            button->setText(*m_data.valueText);
        m_value = button;
    } else {
        auto* value = new TokenLabel(valueShown(), tone, valueFont, this);
        value->setObjectName(QStringLiteral("tileValue"));
        value->setElided(true);
        column->addWidget(value);
        m_value = value;
    }
    // A long figure shrinks its font, never the tile: the row keeps the height
    // of its full-size line, so tiles side by side stay one height.
    m_value->setMinimumHeight(m_value->sizeHint().height());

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
        group->addWidget(text);
        row->addLayout(group);
    }
    if (m_data.caption)
        row->addWidget(new TokenLabel(*m_data.caption, Theme::quaternaryLabel(), Typography::systemFont(10), this));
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
    return m_valueSize;
}

QSize StatTile::minimumSizeHint() const
{
    const QSize base = QWidget::minimumSizeHint();
    const QMargins margins = layout()->contentsMargins();
    // The value may shrink to 70 % before it is cut; the label and the delta row may not shrink.
    const int valueWidth = m_value->sizeHint().width() - textWidth(m_valueSize) + textWidth(kValuePoints * 0.7);
    const int width = std::max({ m_label->sizeHint().width(), valueWidth, m_deltaRow->minimumSizeHint().width() });
    return { width + margins.left() + margins.right(), base.height() };
}

QString StatTile::valueText() const
{
    return valueClickable() ? static_cast<QAbstractButton*>(m_value)->text() : valueShown();
}

int StatTile::textWidth(qreal size) const
{
    return int(std::ceil(QFontMetricsF(Typography::systemFont(size, QFont::DemiBold)).horizontalAdvance(valueText())));
}

void StatTile::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitValue();
}

void StatTile::fitValue()
{
    // A long figure first shrinks, down to 70 % of its size, and only then is cut.
    if (!m_value)
        return;
    const int room = contentsRect().width() - layout()->contentsMargins().left() - layout()->contentsMargins().right();
    const qreal least = kValuePoints * 0.7;
    qreal size = kValuePoints;
    const int needed = textWidth(size);
    if (needed > room && needed > 0) {
        // In proportion first; the font draws some sizes at whole pixels, a
        // little wider than that, so each step down is measured until it fits.
        size = std::max(least, std::floor(kValuePoints * room / needed * 10) / 10);
        while (size > least && textWidth(size) > room)
            size = std::max(least, size - 0.1);
    }
    if (size == m_valueSize)
        return;
    m_valueSize = size;
    m_value->setFont(Typography::systemFont(size, QFont::DemiBold));
}

} // namespace pennafor
