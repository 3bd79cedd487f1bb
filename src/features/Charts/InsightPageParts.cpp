#include "features/Charts/InsightPageParts.h"

#include "design/keyboard/FocusKeeper.h"
#include "design/kit/BusySpinner.h"
#include "design/kit/PlainButton.h"
#include "design/kit/WindowBackdrop.h"
#include "design/layout/ViewportWidth.h"
#include "design/theme/Theme.h"
#include "support/Navigator.h"
#include "support/SectionFrame.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace pennafor::InsightPageParts {

Frame frame(SectionFrame& page)
{
    auto* canvas = new WindowBackdrop(&page);
    auto* stack = new QStackedLayout(canvas);
    auto* loading = new WindowBackdrop(canvas);
    auto* centred = new QVBoxLayout(loading);
    centred->addWidget(spinner(0, loading), 0, Qt::AlignCenter);
    stack->addWidget(loading);
    auto* missing = new WindowBackdrop(canvas);
    missing->setObjectName(QStringLiteral("insightNotFound"));
    new QVBoxLayout(missing);
    stack->addWidget(missing);
    auto* scroll = new QScrollArea(canvas);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // No Tab stop of its own: Tab scrolls each control it reaches into view,
    // and the page keys pressed on one scroll the page past the charts.
    scroll->setFocusPolicy(Qt::NoFocus);
    page.nameAfterTitle(scroll);
    auto* column = new WindowBackdrop;
    holdToViewportWidth(column);
    auto* blocks = new QVBoxLayout(column);
    blocks->setContentsMargins(14, 14, 14, 14);
    blocks->setSpacing(14);
    scroll->setWidget(column);
    stack->addWidget(scroll);
    page.contentLayout()->addWidget(canvas, 1);
    // Opened, the page takes the keyboard to its content: the canvas holds
    // it while the page loads, and hands it to the page's first control then.
    page.nameAfterTitle(canvas);
    page.setContentEntry(canvas);
    return { stack, blocks };
}

void addBackButton(SectionFrame& page, Navigator* navigator)
{
    const QString title = QCoreApplication::translate("Charts", "Back");
    auto* back = new PlainButton(QIcon(), QStringLiteral("‹ ") + title, &page);
    back->setObjectName(QStringLiteral("insightBack"));
    back->setPadding(QMargins(6, 4, 6, 4));
    // Read without the drawn chevron.
    back->setAccessibleName(title);
    QPointer<Navigator> nav(navigator);
    QObject::connect(back, &QPushButton::clicked, &page, [nav] {
        if (nav && !nav->insightPath().isEmpty())
            nav->setInsightPath(nav->insightPath().mid(0, nav->insightPath().size() - 1));
    });
    page.toolbarItems()->insertWidget(0, back);
}

void showState(QStackedLayout& stack, int index, const Placard::Content& missing)
{
    const FocusKeeper keepFocus(stack.parentWidget());
    if (index == 1) {
        QWidget* page = stack.widget(1);
        if (!page->findChild<Placard*>()) {
            auto* placard = new Placard(missing, page);
            page->layout()->addWidget(placard);
        }
    }
    stack.setCurrentIndex(index);
}

QWidget* spinner(int height, QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setMinimumHeight(height);
    auto* column = new QVBoxLayout(box);
    auto* spinner = new BusySpinner(BusySpinner::Size::Small, box);
    spinner->setObjectName(QStringLiteral("insightSpinner"));
    column->addWidget(spinner, 0, Qt::AlignCenter);
    return box;
}

} // namespace pennafor::InsightPageParts
