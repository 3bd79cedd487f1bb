#include "features/Charts/TopEventsList.h"

#include "core/Format.h"
#include "design/Symbols.h"
#include "design/Theme.h"
#include "design/TokenLabel.h"
#include "design/Typography.h"
#include "design/charts/ChartTone.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace pennafor {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("Charts", text);
}

/// One painted row: title, detail line, amount and a share bar behind.
class EventLine : public QWidget {
public:
    struct Data {
        QString title;
        QString detail;
        QString amount;
        QString secondAmount;
        double total = 0; ///< sign picks the tone
        double share = 0; ///< 0..1, the bar behind
        bool chevron = false;
        bool expanded = false;
        bool dash = false; ///< a member row of an expanded group
    };
    EventLine(Data data, QWidget* parent)
        : QWidget(parent)
        , m_data(std::move(data))
    {
        setFixedHeight(m_data.dash ? 30 : 40);
        setCursor(Qt::PointingHandCursor);
    }
    std::function<void()> onClick;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor tone = signTone(m_data.total).resolve(this);
        if (m_data.share > 0) {
            QColor wash = tone;
            wash.setAlphaF(0.1);
            QPainterPath bar;
            bar.addRoundedRect(QRectF(0, 0, width() * std::min(1.0, m_data.share), height()), 8, 8);
            p.fillPath(bar, wash);
        }
        const qreal left = m_data.dash ? 20 : 8;
        const qreal right = width() - 8 - (m_data.chevron ? 16 : 0);
        const QFont amountFont = Typography::systemFont(m_data.dash ? 11 : 12, QFont::DemiBold);
        const qreal amountWidth = QFontMetricsF(amountFont).horizontalAdvance(m_data.amount);
        const QFont titleFont = Typography::systemFont(m_data.dash ? 11.5 : 12, QFont::Medium);
        p.setFont(titleFont);
        p.setPen(Theme::label().resolve(this));
        const qreal textWidth = right - left - amountWidth - 10;
        const qreal titleTop = m_data.dash ? 0 : 4;
        const qreal titleHeight = m_data.dash ? height() : 18;
        p.drawText(QRectF(left, titleTop, textWidth, titleHeight), Qt::AlignVCenter | Qt::AlignLeft,
            QFontMetricsF(titleFont).elidedText(m_data.title, Qt::ElideRight, textWidth));
        if (!m_data.dash && !m_data.detail.isEmpty()) {
            const QFont detailFont = Typography::systemFont(10.5);
            p.setFont(detailFont);
            p.setPen(Theme::tertiaryLabel().resolve(this));
            p.drawText(QRectF(left, 22, textWidth, 14), Qt::AlignVCenter | Qt::AlignLeft,
                QFontMetricsF(detailFont).elidedText(m_data.detail, Qt::ElideRight, textWidth));
        }
        p.setFont(amountFont);
        p.setPen(tone);
        const qreal amountTop = m_data.secondAmount.isEmpty() ? 0 : -6;
        p.drawText(QRectF(right - amountWidth, amountTop, amountWidth, height()), Qt::AlignVCenter | Qt::AlignRight,
            m_data.amount);
        if (!m_data.secondAmount.isEmpty()) {
            p.setFont(Typography::systemFont(9.5));
            p.setPen(Theme::quaternaryLabel().resolve(this));
            p.drawText(QRectF(left, 8, right - left, height()), Qt::AlignVCenter | Qt::AlignRight, m_data.secondAmount);
        }
        if (m_data.chevron) {
            p.save();
            const QPointF c(width() - 12, height() / 2.0);
            p.translate(c);
            if (m_data.expanded)
                p.rotate(180);
            Symbols::paint(
                p, QStringLiteral("chevron.down"), QRectF(-4, -4, 8, 8), Theme::tertiaryLabel().resolve(this));
            p.restore();
        }
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (onClick && rect().contains(event->position().toPoint()))
            onClick();
    }

private:
    Data m_data;
};

} // namespace

TopEventsList::TopEventsList(QList<TopEventDTO> events, QString baseCurrency, std::optional<QString> emptyText,
    QList<GroupUserDTO> members, OpenEvent openEvent, QWidget* parent)
    : QWidget(parent)
    , m_groups(groupTopEvents(events, baseCurrency))
    , m_base(std::move(baseCurrency))
    , m_emptyText(std::move(emptyText))
    , m_members(std::move(members))
    , m_open(std::move(openEvent))
{
    m_rows = new QVBoxLayout(this);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(2);
    rebuild();
}

QWidget* TopEventsList::eventRow(
    const TopEventDTO& e, const QString& baseCurrency, OpenEvent openEvent, QWidget* parent)
{
    auto* row = new EventLine(
        { e.subject.isEmpty() ? tr("Untitled") : e.subject, Format::eventDayLabel(e.forDate),
            Format::amount(e.amount, e.currencyCode.isEmpty() ? baseCurrency : e.currencyCode), {}, e.amount, 0 },
        parent);
    row->setToolTip(tr("Show in Events"));
    row->onClick = [openEvent, id = e.id, day = e.forDate] {
        if (openEvent)
            openEvent(id, day);
    };
    return row;
}

QString TopEventsList::loadMoreText() const
{
    const int hidden = int(m_groups.size()) - m_visible;
    return hidden > 0 ? tr("Load %1 more").arg(std::min(hidden, 10)) : QString();
}

void TopEventsList::loadMore()
{
    m_visible += 10;
    rebuild();
}

void TopEventsList::toggle(const QString& groupID)
{
    if (!m_expanded.remove(groupID))
        m_expanded.insert(groupID);
    rebuild();
}

void TopEventsList::rebuild()
{
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (QWidget* gone = item->widget()) {
            gone->hide(); // gone at once, deleted once its events are done
            gone->deleteLater();
        }
        delete item;
    }
    if (m_groups.isEmpty()) {
        if (m_emptyText) {
            auto* empty = new TokenLabel(*m_emptyText, Theme::tertiaryLabel(), Typography::systemFont(11.5), this);
            empty->setAlignment(Qt::AlignCenter);
            empty->setMinimumHeight(60);
            m_rows->addWidget(empty);
        }
        return;
    }
    const double maxBase = topEventsMaxBase(m_groups);
    auto amountText = [](const TopEventGroup& g) -> QString {
        return (g.mixedCurrency ? QStringLiteral("≈ ") : QString()) + Format::amount(g.amount, g.currencyCode);
    };
    for (qsizetype i = 0; i < std::min<qsizetype>(m_groups.size(), m_visible); ++i) {
        const TopEventGroup& g = m_groups[i];
        const QString title = g.subject.trimmed().isEmpty() ? tr("Untitled") : g.subject;
        if (g.events.size() == 1) {
            const TopEventDTO& e = g.events.first();
            QStringList detail { Format::eventDayLabel(e.forDate) };
            if (!e.accountName.isEmpty())
                detail << e.accountName;
            if (e.partnerName && !e.partnerName->isEmpty())
                detail << *e.partnerName;
            detail << e.tagNames.mid(0, 3);
            auto* row = new EventLine({ title, detail.join(QStringLiteral(" · ")),
                                          Format::amount(e.amount, e.currencyCode.isEmpty() ? m_base : e.currencyCode),
                                          {}, g.totalBase, topEventShare(g, maxBase) },
                this);
            row->setToolTip(tr("Show in Events"));
            row->onClick = [this, id = e.id, day = e.forDate] {
                if (m_open)
                    m_open(id, day);
            };
            m_rows->addWidget(row);
            continue;
        }
        QStringList detail;
        if (g.accountName && !g.accountName->isEmpty())
            detail << *g.accountName;
        if (g.partnerName && !g.partnerName->isEmpty())
            detail << *g.partnerName;
        detail << g.tagNames.mid(0, 3);
        QString second;
        if (!g.mixedCurrency && g.currencyCode != m_base)
            second = QStringLiteral("≈ ") + Format::amount(g.totalBase, m_base);
        auto* row
            = new EventLine({ title + QStringLiteral("  ×%1").arg(g.events.size()), detail.join(QStringLiteral(" · ")),
                                amountText(g), second, g.totalBase, topEventShare(g, maxBase), true, isExpanded(g.id) },
                this);
        row->setObjectName(QStringLiteral("group-") + g.id);
        row->setToolTip(tr("Show the individual events"));
        row->onClick = [this, id = g.id] { toggle(id); };
        m_rows->addWidget(row);
        if (!isExpanded(g.id))
            continue;
        for (const auto& e : g.events) {
            auto* member
                = new EventLine({ Format::eventDayLabel(e.forDate) + QStringLiteral(" — ")
                                        + (e.subject.isEmpty() ? tr("Untitled") : e.subject),
                                    {}, Format::amount(e.amount, e.currencyCode.isEmpty() ? m_base : e.currencyCode),
                                    {}, e.baseAmount, 0, false, false, true },
                    this);
            member->setToolTip(tr("Show in Events"));
            member->onClick = [this, id = e.id, day = e.forDate] {
                if (m_open)
                    m_open(id, day);
            };
            m_rows->addWidget(member);
        }
    }
    const QString more = loadMoreText();
    if (!more.isEmpty()) {
        auto* button = new QPushButton(Symbols::icon(QStringLiteral("chevron.down")), more, this);
        button->setObjectName(QStringLiteral("loadMore"));
        button->setFlat(true);
        button->setFont(Typography::systemFont(11.5));
        connect(button, &QPushButton::clicked, this, &TopEventsList::loadMore);
        m_rows->addWidget(button);
    }
}

} // namespace pennafor
