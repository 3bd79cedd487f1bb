#include "features/Overview/OverviewParts.h"

#include "design/Theme.h"
#include "design/charts/ChartCard.h"

#include <QCoreApplication>
#include <QScrollArea>

#include <QVBoxLayout>
#include <algorithm>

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

namespace {

// Asks for the height of its first few rows, so a card with a couple of rows shows them without a scroll bar;
// longer lists scroll.
class FittingScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

    QSize minimumSizeHint() const override
    {
        const QSize base = QScrollArea::minimumSizeHint();
        if (!widget())
            return base;
        constexpr int kMostRowsHeight = 220;
        return { base.width(), std::max(base.height(), std::min(widget()->sizeHint().height(), kMostRowsHeight)) };
    }
};

} // namespace

ChartCard* scrollingCard(const QString& title, int spacing, QVBoxLayout*& rows, QWidget* parent)
{
    auto* card = new ChartCard(title, parent);
    auto* scroll = new FittingScrollArea(card);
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
