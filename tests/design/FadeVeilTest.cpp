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
