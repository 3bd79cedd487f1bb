#include "design/theme/FadeVeil.h"

#include "design/charts/ChartCard.h"
#include "design/charts/HBarRow.h"
#include "design/kit/TokenLabel.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "support/AwaitTask.h"
#include "support/Screenshots.h"

#include <QAccessible>
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

/// A card as the charts show one: a caption and two bar rows.
std::unique_ptr<ChartCard> barsCard()
{
    auto card = std::make_unique<ChartCard>(QStringLiteral("Average by weekday"));
    card->content()->addWidget(new TokenLabel(
        QStringLiteral("Busiest on Fridays"), Theme::secondaryLabel(), Typography::systemFont(11), card.get()));
    card->content()->addWidget(
        new HBarRow({ "Fri", 8, 10, "€80.00", Theme::accent(), true, std::nullopt }, card.get()));
    card->content()->addWidget(
        new HBarRow({ "Mon", 3, 10, "€30.00", Theme::amountNegative(), false, std::nullopt }, card.get()));
    card->content()->addStretch(1); // the card's bare fill under the rows
    card->resize(320, 170);
    card->show();
    QApplication::processEvents();
    return card;
}

QWidget* bodyOf(ChartCard& card)
{
    return card.content()->parentWidget();
}

/// How many pixels differ by more than `tolerance` in a channel.
int pixelsApart(const QImage& a, const QImage& b, int tolerance)
{
    if (a.size() != b.size())
        return a.width() * a.height();
    int apart = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > tolerance || std::abs(qGreen(p) - qGreen(q)) > tolerance
                || std::abs(qBlue(p) - qBlue(q)) > tolerance)
                ++apart;
        }
    }
    return apart;
}

QImage grabbed(QWidget& widget)
{
    QApplication::processEvents();
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

/// A chart's stand-in: counts its paints and draws a bar in the accent colour,
/// as long as its figure.
class CountedPaint : public QWidget {
public:
    using QWidget::QWidget;
    int paints = 0;
    /// New figures: the bar grows by `more`.
    void setFigure(int more)
    {
        m_more = more;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(Theme::accent().resolve(this));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(rect()).adjusted(4, 6, -40 + m_more, -6), 3, 3);
    }

private:
    int m_more = 0;
};

/// A card with a caption over a counted chart, shown; in `window` when
/// given, whose top edge cuts it.
std::unique_ptr<ChartCard> countedCard(CountedPaint** chart, TokenLabel** caption, QWidget* window = nullptr)
{
    auto card = std::make_unique<ChartCard>(QStringLiteral("Weekly in vs out"), window);
    *caption = new TokenLabel(
        QStringLiteral("Busiest on Fridays"), Theme::secondaryLabel(), Typography::systemFont(11), card.get());
    card->content()->addWidget(*caption);
    *chart = new CountedPaint(card.get());
    (*chart)->setFixedHeight(90);
    card->content()->addWidget(*chart);
    card->resize(320, 170);
    if (window) {
        card->move(0, -50);
        window->resize(320, 120);
        window->show();
    }
    card->show();
    (void)test::waitUntil([&] { return (*chart)->paints > 0; });
    return card;
}

/// What the window shows now: its pixels as last painted, not painted anew.
QImage onScreen(QWidget& window)
{
    return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

/// The fade `card` just began, held at its start: the test steps it with
/// setCurrentTime, each step as the running fade would take it.
QPropertyAnimation* heldFade(ChartCard& card)
{
    auto* veil = bodyOf(card)->findChild<FadeVeil*>();
    auto* fade = veil ? veil->findChild<QPropertyAnimation*>() : nullptr;
    if (fade && fade->state() == QAbstractAnimation::Running)
        fade->pause();
    return fade;
}

/// Steps of a fade's way, in ms, before its end.
constexpr int kSteps[] = { 30, 75, 130 };

} // namespace

// A busy card looks as it did when its body was drawn at 45 % opacity through
// an effect, in either appearance and after a switch while busy, without any
// of it drawn offscreen.
TEST(FadeVeil, ABusyCardLooksAsItsBodyAt45PercentOpacity)
{
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    for (const bool switched : { false, true }) {
        for (Appearance appearance : kLightAndDark) {
            SCOPED_TRACE(switched ? "switched while busy" : "busy in its appearance");
            const QString suffix = Screenshots::use(switched ? Appearance::Light : appearance);
            auto busy = barsCard();
            busy->setBusy(true);
            EXPECT_GT(busy->contentOpacity(), 0.45) << "the fade takes its time";
            ASSERT_TRUE(test::waitUntil([&] { return busy->contentOpacity() == 0.45; }));
            Screenshots::use(appearance);

            auto faded = barsCard();
            auto* effect = new QGraphicsOpacityEffect(bodyOf(*faded));
            effect->setOpacity(0.45);
            bodyOf(*faded)->setGraphicsEffect(effect);
            const QImage veiled = grabbed(*busy);
            const QImage reference = grabbed(*faded);
            EXPECT_LE(pixelsApart(veiled, reference, 2), veiled.width() * veiled.height() / 200);
            EXPECT_EQ(pixelsApart(veiled, reference, 8), 0);
            // Where the body shows the card's fill, the very same colour.
            const QPoint blank = bodyOf(*busy)->mapTo(busy.get(), bodyOf(*busy)->rect().bottomRight() - QPoint(4, 2));
            EXPECT_EQ(veiled.pixel(blank), reference.pixel(blank));
            EXPECT_EQ(QColor(veiled.pixel(blank)), Theme::contentBackground().resolve(busy.get()));
            if (!switched) {
                EXPECT_TRUE(veiled.save(shots.dir().filePath("chart-card-busy-" + suffix + ".png")));
            }
        }
    }
}

TEST(FadeVeil, TakesNoClicksAndIsNoPartOfWhatIsRead)
{
    Screenshots::use(Appearance::Light);
    auto card = barsCard();
    card->setBusy(true);
    ASSERT_TRUE(test::waitUntil([&] { return card->contentOpacity() == 0.45; }));
    QWidget* body = bodyOf(*card);
    auto* veil = body->findChild<FadeVeil*>();
    ASSERT_TRUE(veil);
    EXPECT_EQ(veil->geometry(), body->rect());
    EXPECT_TRUE(veil->isVisible());

    // A child added while busy is veiled too.
    auto* late = new TokenLabel(QStringLiteral("Added late"), Theme::label(), Typography::systemFont(11), body);
    card->content()->addWidget(late);
    QApplication::processEvents();
    EXPECT_EQ(body->children().last(), veil);

    // Under the veil, the mouse meets what it covers.
    const QPoint onLabel = late->geometry().center();
    EXPECT_EQ(body->childAt(onLabel), late);

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(body);
    ASSERT_TRUE(accessible);
    ASSERT_GT(accessible->childCount(), 0);
    for (int i = 0; i < accessible->childCount(); ++i)
        EXPECT_NE(accessible->child(i)->object(), veil);

    // Done: the content shows at full strength, the veil out of the way.
    card->setBusy(false);
    ASSERT_TRUE(test::waitUntil([&] { return card->contentOpacity() == 1; }));
    EXPECT_TRUE(veil->geometry().isEmpty());
}

// Each step of a busy card's fade draws the picture the fade took of the
// content at its first step: the charts under it paint once per fade, not
// once per step; the step that ends the fade shows the content itself again.
// As it dims, the picture is a copy of the window's pixels, so the chart
// does not paint at all; where another widget lies over the card, those
// pixels are not the card's alone and the chart paints once for the picture.
TEST(FadeVeil, AFadesStepsPaintTheContentOnce)
{
    for (const bool overlaid : { false, true }) {
        SCOPED_TRACE(overlaid ? "another widget over the card" : "the card unobscured");
        Screenshots::use(Appearance::Light);
        QWidget window;
        CountedPaint* chart = nullptr;
        TokenLabel* caption = nullptr;
        auto card = countedCard(&chart, &caption, &window);
        if (overlaid) {
            auto* over = new QWidget(&window);
            over->setAutoFillBackground(true);
            over->setGeometry(200, 40, 80, 30);
            over->show();
            QApplication::processEvents();
        }
        ASSERT_GT(chart->paints, 0);
        for (const bool busy : { true, false }) {
            SCOPED_TRACE(busy ? "dimming" : "coming back");
            chart->paints = 0;
            card->setBusy(busy);
            QPropertyAnimation* fade = heldFade(*card);
            ASSERT_TRUE(fade);
            for (const int at : kSteps) {
                SCOPED_TRACE(at);
                fade->setCurrentTime(at);
                ASSERT_GT(card->contentOpacity(), 0.45);
                ASSERT_LT(card->contentOpacity(), 1);
                QApplication::processEvents();
                if (busy) {
                    // What shows is the card at that opacity.
                    const int paints = chart->paints;
                    EXPECT_EQ(onScreen(window), grabbed(window));
                    chart->paints = paints; // the grab's own paint
                }
            }
            fade->setCurrentTime(fade->duration());
            ASSERT_EQ(card->contentOpacity(), busy ? 0.45 : 1.0);
            QApplication::processEvents();
            // Coming back, the content shown itself at the end (nothing
            // changed: the picture dimming took serves again).
            EXPECT_EQ(chart->paints, busy && !overlaid ? 0 : 1);
        }
    }
}

// A step drawn from the picture looks as the content painted under the veil
// would; and what changes under a fading veil (a figure, the appearance)
// shows at once and in every step after it.
TEST(FadeVeil, EachStepLooksAsTheContentAtThatOpacity)
{
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    enum class Change { None, Text, Appearance, CutByItsWindow };
    for (const Change change : { Change::None, Change::Text, Change::Appearance, Change::CutByItsWindow }) {
        SCOPED_TRACE(int(change));
        Screenshots::use(Appearance::Light);
        CountedPaint* chart = nullptr;
        TokenLabel* caption = nullptr;
        // Only the card's lower part shows in a window that cuts it.
        QWidget window;
        auto card = countedCard(&chart, &caption, change == Change::CutByItsWindow ? &window : nullptr);
        QWidget& shown = change == Change::CutByItsWindow ? window : *card;
        card->setBusy(true);
        ASSERT_TRUE(test::waitUntil([&] { return card->contentOpacity() == 0.45; }));
        card->setBusy(false);
        QPropertyAnimation* fade = heldFade(*card);
        ASSERT_TRUE(fade);
        // A few steps in, held there.
        fade->setCurrentTime(kSteps[0]);
        fade->setCurrentTime(kSteps[1]);
        QApplication::processEvents();
        EXPECT_EQ(onScreen(shown), grabbed(shown));

        if (change == Change::Text)
            caption->setText(QStringLiteral("Busiest on Mondays"));
        else if (change == Change::Appearance)
            Screenshots::use(Appearance::Dark);
        QApplication::processEvents();
        EXPECT_EQ(onScreen(shown), grabbed(shown)) << "the change shows at once";
        // The next step.
        fade->setCurrentTime(kSteps[2]);
        ASSERT_LT(card->contentOpacity(), 1);
        QApplication::processEvents();
        EXPECT_EQ(onScreen(shown), grabbed(shown)) << "and in the steps after it";
        fade->setCurrentTime(fade->duration());
        EXPECT_EQ(card->contentOpacity(), 1);
    }
}

// New figures under a dimmed card, as its reports come in and it fades back:
// the chart paints them once, under the veil, and the steps after draw them
// from the picture; none paints the chart a second time. Whether the figures
// are painted before the first step or come with a step, and what every step
// shows is the chart with its new figures.
TEST(FadeVeil, NewFiguresAsTheFadeGoesArePaintedOnce)
{
    enum class When { WithTheFadesStart, AtItsFirstStep };
    for (const When when : { When::WithTheFadesStart, When::AtItsFirstStep }) {
        SCOPED_TRACE(when == When::WithTheFadesStart ? "with the fade's start" : "at its first step");
        Screenshots::use(Appearance::Light);
        CountedPaint* chart = nullptr;
        TokenLabel* caption = nullptr;
        auto card = countedCard(&chart, &caption);
        card->setBusy(true);
        ASSERT_TRUE(test::waitUntil([&] { return card->contentOpacity() == 0.45; }));
        QApplication::processEvents();
        auto* fade = bodyOf(*card)->findChild<FadeVeil*>()->findChild<QPropertyAnimation*>();
        ASSERT_TRUE(fade);
        // The chart's paints in each step, and between steps.
        QList<int> paintsByStep;
        int paintsBefore = 0;
        bool changed = false;
        QObject::connect(fade, &QVariantAnimation::valueChanged, card.get(), [&](const QVariant&) {
            paintsByStep.append(chart->paints - paintsBefore);
            paintsBefore = chart->paints;
            if (!changed) {
                changed = true;
                chart->setFigure(30);
            }
        });
        chart->paints = 0;
        if (when == When::WithTheFadesStart) {
            changed = true;
            chart->setFigure(30);
        }
        card->setBusy(false);
        ASSERT_EQ(heldFade(*card), fade);
        for (const int at : kSteps) {
            SCOPED_TRACE(at);
            fade->setCurrentTime(at);
            QApplication::processEvents();
            if (at == kSteps[0])
                continue;
            // A step after the change: what shows is the new figure, veiled.
            const QImage shown = onScreen(*card);
            const int paintsBeforeGrab = chart->paints;
            const QImage expected = card->grab().toImage().convertToFormat(QImage::Format_RGB32);
            chart->paints = paintsBeforeGrab; // the grab's own paint
            EXPECT_EQ(shown, expected);
        }
        fade->setCurrentTime(fade->duration());
        ASSERT_EQ(card->contentOpacity(), 1);
        QApplication::processEvents();
        // Once for the new figures, once shown itself at the end.
        EXPECT_EQ(chart->paints, 2);
        for (const int paints : paintsByStep)
            EXPECT_LE(paints, 1) << "a step paints the chart at most once";
    }
}

// A dimmed card that takes another size (new figures that need more room, a
// window made wider) is painted anew under the veil, its chart once: the fade
// back draws a copy of those pixels and paints the chart no second time,
// whether all of the card shows or a window cuts it. Every step shows the
// card at its new size.
TEST(FadeVeil, AResizedCardFadesBackFromWhatItsResizePainted)
{
    for (const bool cut : { false, true }) {
        SCOPED_TRACE(cut ? "cut by its window" : "all of it shown");
        Screenshots::use(Appearance::Light);
        QWidget window;
        CountedPaint* chart = nullptr;
        TokenLabel* caption = nullptr;
        auto card = countedCard(&chart, &caption, cut ? &window : nullptr);
        QWidget& shown = cut ? window : *card;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
        card->setBusy(true);
        ASSERT_TRUE(test::waitUntil([&] { return card->contentOpacity() == 0.45; }));
        QApplication::processEvents();
        auto* fade = bodyOf(*card)->findChild<FadeVeil*>()->findChild<QPropertyAnimation*>();
        ASSERT_TRUE(fade);

        chart->paints = 0;
        card->resize(380, 190);
        ASSERT_TRUE(test::waitUntil([&] { return chart->paints > 0; }));
        QApplication::processEvents();
        EXPECT_EQ(chart->paints, 1) << "painted under the veil at its new size";
        card->setBusy(false);
        ASSERT_EQ(heldFade(*card), fade);
        for (const int at : kSteps) {
            SCOPED_TRACE(at);
            fade->setCurrentTime(at);
            QApplication::processEvents();
            const int paints = chart->paints;
            EXPECT_EQ(onScreen(shown), grabbed(shown));
            chart->paints = paints; // the grab's own paint
        }
        fade->setCurrentTime(fade->duration());
        ASSERT_EQ(card->contentOpacity(), 1);
        QApplication::processEvents();
        // Once under the veil, once shown itself at the end.
        EXPECT_EQ(chart->paints, 2);
    }
}
