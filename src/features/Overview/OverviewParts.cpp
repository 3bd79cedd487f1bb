#include "features/Overview/OverviewParts.h"

#include "design/Theme.h"
#include "features/Charts/ChartCard.h"

#include <QCoreApplication>
#include <QScrollArea>
#include <QVBoxLayout>

namespace pennafor::OverviewParts {

QString tr(const char* text)
{
    return QCoreApplication::translate("Overview", text);
}

ThemeColor toneColor(FigureTone tone)
{
    switch (tone) {
    case FigureTone::Label:
        return Theme::label();
    case FigureTone::SecondaryLabel:
        return Theme::secondaryLabel();
    case FigureTone::TertiaryLabel:
        return Theme::tertiaryLabel();
    case FigureTone::AmountPositive:
        return Theme::amountPositive();
    case FigureTone::AmountNegative:
        return Theme::amountNegative();
    case FigureTone::Warning:
        return Theme::warning();
    case FigureTone::Accent:
        return Theme::accent();
    }
    return Theme::label();
}

ChartCard* scrollingCard(const QString& title, int spacing, QVBoxLayout*& rows, QWidget* parent)
{
    auto* card = new ChartCard(title, parent);
    auto* scroll = new QScrollArea(card);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* inner = new QWidget;
    inner->setAutoFillBackground(false);
    rows = new QVBoxLayout(inner);
    rows->setContentsMargins(0, 0, 4, 0);
    rows->setSpacing(spacing);
    rows->setAlignment(Qt::AlignTop);
    scroll->setWidget(inner);
    // The rows sit on the card's own surface.
    inner->setAutoFillBackground(false);
    card->content()->addWidget(scroll, 1);
    // The body takes the card's whole height, so the rows scroll inside it.
    if (auto* outer = qobject_cast<QVBoxLayout*>(card->layout()))
        outer->setStretch(1, 1);
    return card;
}

} // namespace pennafor::OverviewParts
