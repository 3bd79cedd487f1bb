#include "features/Overview/OverviewParts.h"

#include "core/overview/OverviewText.h"
#include "design/charts/ChartCard.h"
#include "design/layout/ViewportWidth.h"
#include "design/theme/Theme.h"

#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>

#include <QVBoxLayout>
#include <algorithm>

namespace pennafor::OverviewParts {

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

// The height of the first `count` rows of `layout`, looking through a lone row that lays out rows of its own.
int firstRowsHeight(QLayout* layout, int count)
{
    const QMargins margins = layout->contentsMargins();
    if (layout->count() == 1) {
        if (QWidget* only = layout->itemAt(0)->widget(); only && only->layout())
            return margins.top() + firstRowsHeight(only->layout(), count);
    }
    const auto* box = qobject_cast<QBoxLayout*>(layout);
    const int spacing = box ? std::max(0, box->spacing()) : 0;
    int height = margins.top();
    int taken = 0;
    for (int i = 0; i < layout->count() && taken < count; ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->isEmpty())
            continue;
        height += (taken > 0 ? spacing : 0) + item->sizeHint().height();
        ++taken;
    }
    return height;
}

// Keeps its first rows whole however little room the card gets, and asks for
// all of them; longer lists scroll in whatever height the card is given.
class FittingScrollArea : public QScrollArea {
public:
    FittingScrollArea(int wholeRows, QWidget* parent)
        : QScrollArea(parent)
        , m_wholeRows(wholeRows)
    { }

    QSize minimumSizeHint() const override
    {
        const QSize base = QScrollArea::minimumSizeHint();
        if (!widget() || !widget()->layout())
            return base;
        // As wide as the rows' least width, so they are never cut at the side.
        const int width = widget()->minimumSizeHint().width() + verticalScrollBar()->sizeHint().width();
        const int all = widget()->sizeHint().height();
        return { std::max(base.width(), width), std::min(all, firstRowsHeight(widget()->layout(), m_wholeRows)) };
    }

    QSize sizeHint() const override
    {
        const QSize base = QScrollArea::sizeHint();
        return widget() ? QSize(base.width(), widget()->sizeHint().height()) : base;
    }

private:
    int m_wholeRows;
};

} // namespace

ChartCard* scrollingCard(const QString& title, int spacing, int wholeRows, QVBoxLayout*& rows, QWidget* parent)
{
    auto* card = new ChartCard(title, parent);
    auto* scroll = new FittingScrollArea(wholeRows, card);
    scroll->setFocusPolicy(Qt::NoFocus); // Tab reaches every row and scrolls it into view
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* inner = new QWidget;
    inner->setAutoFillBackground(false);
    holdToViewportWidth(inner);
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
