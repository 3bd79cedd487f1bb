#include "design/charts/ChartCard.h"

#include "design/kit/TokenLabel.h"
#include "design/theme/DisabledLook.h"
#include "design/theme/FadeVeil.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"

#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace pennafor {

namespace {

/// How long the content takes to fade to or from its busy look.
constexpr int kFadeMs = 180;

} // namespace

void paintCardSurface(QWidget* widget)
{
    paintCardSurface(widget, widget->rect());
}

void paintCardSurface(QWidget* widget, const QRect& exposed)
{
    constexpr qreal kRadius = 12;
    QPainter p(widget);
    p.setRenderHint(QPainter::Antialiasing);
    QRectF r = QRectF(widget->rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A card as tall as a long list inside it (thousands of rows) is drawn
    // where it is exposed: its outline cut a corner's height beyond, where
    // the cut's own corners and edges are not painted.
    r.setTop(std::max(r.top(), exposed.top() - 2 * kRadius));
    r.setBottom(std::min(r.bottom(), exposed.bottom() + 2 * kRadius));
    if (r.height() <= 0)
        return;
    QPainterPath path;
    path.addRoundedRect(r, kRadius, kRadius);
    p.fillPath(path, Theme::contentBackground().resolve(widget));
    QColor line = Theme::separator().resolve(widget);
    line.setAlphaF(line.alphaF() * 0.6);
    p.setPen(QPen(line, 1));
    p.drawPath(path);
}

ChartCard::ChartCard(const QString& title, QWidget* parent)
    : QFrame(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(14, 14, 14, 14);
    outer->setSpacing(10);
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    m_title = new TokenLabel(title, Theme::label(), Typography::systemFont(12.5, QFont::DemiBold), this);
    header->addWidget(m_title);
    header->addStretch(1);
    header->addSpacing(8);
    m_actions = new QHBoxLayout;
    m_actions->setSpacing(6);
    header->addLayout(m_actions);
    outer->addLayout(header);

    auto* body = new QWidget(this);
    m_content = new QVBoxLayout(body);
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(8);
    outer->addWidget(body);
    // Busy, the body fades into the card's fill.
    m_veil = new FadeVeil(body, Theme::contentBackground());
}

void ChartCard::setTitle(const QString& title)
{
    m_title->setText(title);
}
QString ChartCard::title() const
{
    return m_title->text();
}
qreal ChartCard::contentOpacity() const
{
    return m_veil->opacity();
}

void ChartCard::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    m_veil->fadeTo(busy ? DisabledLook::kOpacity : 1.0, kFadeMs);
}

void ChartCard::continueFrom(const ChartCard& shown)
{
    const qreal target = m_busy ? DisabledLook::kOpacity : 1.0;
    const qreal from = shown.contentOpacity();
    if (from == target && contentOpacity() == target)
        return;
    m_veil->setOpacity(from);
    m_veil->fadeTo(target, kFadeMs);
}

void ChartCard::continueCards(const QWidget& shown, QWidget& built)
{
    const auto cardsIn = [](const QWidget& root) {
        QList<ChartCard*> cards = root.findChildren<ChartCard*>();
        if (auto* card = qobject_cast<ChartCard*>(const_cast<QWidget*>(&root)))
            cards.prepend(card);
        return cards;
    };
    const QList<ChartCard*> before = cardsIn(shown);
    if (before.isEmpty())
        return;
    const QList<ChartCard*> after = cardsIn(built);
    // A card the section did not have before takes the look of its last one:
    // a section's cards are dimmed together.
    for (qsizetype i = 0; i < after.size(); ++i)
        after[i]->continueFrom(*before[std::min(i, before.size() - 1)]);
}

void ChartCard::paintEvent(QPaintEvent* event)
{
    paintCardSurface(this, event->rect());
}

} // namespace pennafor
