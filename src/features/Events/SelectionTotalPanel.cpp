#include "features/Events/SelectionTotalPanel.h"

#include "core/Format.h"
#include "core/events/FeedSession.h"
#include "core/events/SelectionTotal.h"
#include "core/session/Session.h"
#include "design/AmountButton.h"
#include "design/Symbols.h"
#include "design/Theme.h"
#include "design/TokenLabel.h"
#include "design/Typography.h"
#include "features/Events/InspectorParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace pennafor {

/// The number of selected events on a soft accent capsule, in the accent.
class SelectionTotalPanel::CountCapsule : public QWidget {
public:
    explicit CountCapsule(QWidget* parent)
        : QWidget(parent)
    {
        QFont font = Typography::systemFont(10, QFont::DemiBold);
        font.setStyleHint(QFont::SansSerif);
        setFont(font);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QString label() const { return m_label; }
    void setLabel(const QString& label)
    {
        m_label = label;
        updateGeometry();
        update();
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        return QSize(int(std::ceil(metrics.horizontalAdvance(m_label) + 2 * 6)), int(std::ceil(metrics.height() + 2)));
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor accent = Theme::accent().resolve(this);
        QColor fill = accent;
        fill.setAlphaF(accent.alphaF() * 0.15f);
        const QRectF capsule(rect());
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
        painter.setPen(accent);
        painter.drawText(capsule, Qt::AlignCenter | Qt::TextSingleLine, m_label);
    }

private:
    QString m_label;
};

SelectionTotalPanel::SelectionTotalPanel(Session& session, FeedSession& feed, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_feed(feed)
{
    setObjectName(QStringLiteral("selectionTotal"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* rows = nullptr;
    column->addWidget(InspectorParts::section(QString(), &rows, this));
    auto* header = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(Symbols::icon(QStringLiteral("checkmark.square"), Theme::label()).pixmap(12, 12));
    header->addWidget(icon);
    header->addWidget(
        new TokenLabel(tr("Selection total"), Theme::label(), Typography::systemFont(12, QFont::DemiBold), this));
    header->addStretch(1);
    m_pill = new CountCapsule(this);
    m_pill->setLabel(QStringLiteral("0"));
    m_pill->setObjectName(QStringLiteral("selectionCount"));
    header->addWidget(m_pill);
    rows->addLayout(header);
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(4);
    rows->addLayout(m_rows);
    for (auto signal : { &FeedSession::ratesChanged, &FeedSession::accountsChanged, &FeedSession::currenciesChanged,
             &FeedSession::preferencesChanged })
        connect(&m_feed, signal, this, &SelectionTotalPanel::rebuild);
    rebuild();
}

void SelectionTotalPanel::setEvents(const QList<EventDTO>& events)
{
    m_events = events;
    rebuild();
}

void SelectionTotalPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_session.loadRates();
}

void SelectionTotalPanel::rebuild()
{
    InspectorParts::clear(m_rows);
    const SelectionTotal total = SelectionTotal::compute(m_events, m_feed);
    // In the user's locale, with its digit grouping: "1,234".
    m_pill->setLabel(QLocale().toString(qint64(total.count)));

    auto amountRow = [this, &total](const QString& label, double amount, ThemeColor tone, bool strong) {
        QWidget* value = nullptr;
        QFont font = Typography::systemFont(strong ? 13 : 12, strong ? QFont::DemiBold : QFont::Normal);
        if (total.summed) {
            AmountButton::Options options;
            options.currency = total.currency;
            options.font = font;
            options.tone = std::move(tone);
            value = new AmountButton(amount, options);
        } else {
            value = new TokenLabel(QStringLiteral("—"), Theme::tertiaryLabel(), font);
        }
        QWidget* line = InspectorParts::row(label, value, this);
        if (strong) {
            if (auto* name = line->findChild<TokenLabel*>())
                name->setFont(Typography::systemFont(12, QFont::DemiBold));
        }
        m_rows->addWidget(line);
    };
    amountRow(tr("In"), total.totalIn, Theme::amountPositive(), false);
    amountRow(tr("Out"), total.totalOut, Theme::amountNegative(), false);
    amountRow(
        tr("Balance"), total.balance, total.balance < 0 ? Theme::amountNegative() : Theme::amountPositive(), true);
    for (const auto& apart : total.unconverted) {
        AmountButton::Options options;
        options.currency = apart.currency;
        options.font = Typography::systemFont(12);
        options.tone = Theme::secondaryLabel();
        auto* line = InspectorParts::row(tr("Not converted"), new AmountButton(apart.sum, options), this);
        line->setObjectName(QStringLiteral("notConverted"));
        m_rows->addWidget(line);
    }
}

QStringList SelectionTotalPanel::rowTexts() const
{
    QStringList texts;
    for (int i = 0; i < m_rows->count(); ++i) {
        QWidget* line = m_rows->itemAt(i)->widget();
        if (!line)
            continue;
        const auto labels = line->findChildren<QLabel*>();
        const auto buttons = line->findChildren<QAbstractButton*>();
        QString name = labels.isEmpty() ? QString() : labels.first()->text();
        QString value
            = !buttons.isEmpty() ? buttons.first()->text() : (labels.size() > 1 ? labels.at(1)->text() : QString());
        texts << name + QStringLiteral(": ") + value;
    }
    return texts;
}

QString SelectionTotalPanel::countText() const
{
    return m_pill->label();
}

QWidget* SelectionTotalPanel::countPill() const
{
    return m_pill;
}

} // namespace pennafor
