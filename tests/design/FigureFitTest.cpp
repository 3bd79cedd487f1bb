#include "design/theme/FigureFit.h"
#include "core/ConverterHandoff.h"
#include "design/kit/AmountButton.h"
#include "design/kit/TokenLabel.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"

#include "support/Screenshots.h"

#include <QApplication>
#include <QLocale>

#include <gtest/gtest.h>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

const QChar kFigureCut(0x2026);

/// A figure's room as a share of its width at full size, and what it then shows.
struct FitCase {
    const char* what;
    qreal leastScale;
    qreal room; ///< of the full width
    bool shrinks;
    bool cut;
};

const FitCase kFitCases[] = {
    { "room to spare", 0.7, 1.3, false, false },
    { "exactly its width", 0.7, 1.0, false, false },
    { "a little short", 0.7, 0.85, true, false },
    { "at its least size", 0.7, 0.72, true, false },
    { "short even at its least size", 0.7, 0.5, true, true },
    { "a figure that never shrinks, short", 1.0, 0.9, false, true },
};

} // namespace

TEST(FigureFit, ShrinksDownToItsLeastSizeAndOnlyThenCuts)
{
    Screenshots::useAppLook();
    const QFont full = Typography::systemFont(13, QFont::DemiBold);
    const QString text = QString::fromUtf8("−€103,020.95");
    const int whole = FigureFit::width(text, full);
    for (const FitCase& c : kFitCases) {
        SCOPED_TRACE(c.what);
        const FigureFit fit(c.leastScale);
        const int room = int(whole * c.room);
        const FigureFit::Shown& shown = fit.shown(text, full, room);
        const qreal size = Typography::pixelSize(shown.font);
        EXPECT_GE(size, 13 * c.leastScale - 0.01);
        EXPECT_EQ(size < 13 - 0.01, c.shrinks) << size;
        EXPECT_EQ(shown.text != text, c.cut) << shown.text.toStdString();
        if (c.cut) {
            EXPECT_TRUE(shown.text.endsWith(kFigureCut)) << shown.text.toStdString();
            EXPECT_NEAR(size, 13 * c.leastScale, 0.01) << "cut above its least size";
        }
        EXPECT_LE(FigureFit::width(shown.text, shown.font), room) << "drawn past its room at " << size;
    }
}

TEST(FigureFit, AnAmountAndALabelFitAlike)
{
    // The clickable figure and the plain one share the fitting: each asks for its
    // whole width at its least size, shrinks to it and is cut when given less.
    Screenshots::useAppLook();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QList<ConverterHandoff::Seed> seeds;
    ConverterHandoff::setHandler([&seeds](const ConverterHandoff::Seed& seed) { seeds.append(seed); });
    const QFont full = Typography::systemFont(13, QFont::DemiBold);
    for (const FitCase& c : kFitCases) {
        SCOPED_TRACE(c.what);
        AmountButton::Options options { QStringLiteral("EUR"), full, Theme::amountNegative(), false, {}, c.leastScale };
        AmountButton button(-103020.95, options);
        TokenLabel label(button.text(), Theme::label(), full);
        label.setFitting(c.leastScale);
        const int least = FigureFit(c.leastScale).leastWidth(button.text(), full);
        EXPECT_EQ(
            button.minimumSizeHint().width() - button.sizeHint().width(), least - FigureFit::width(button.text(), full))
            << "the button asks for its whole width at its least size";
        EXPECT_EQ(label.minimumSizeHint().width(), least);
        const int room = int(FigureFit::width(button.text(), full) * c.room);
        button.resize(
            room + button.sizeHint().width() - FigureFit::width(button.text(), full), button.sizeHint().height());
        label.resize(room, label.sizeHint().height());
        for (const auto& [shownText, shownFont] :
            { std::pair(button.shownText(), button.shownFont()), std::pair(label.shownText(), label.shownFont()) }) {
            EXPECT_EQ(shownText != button.text(), c.cut) << shownText.toStdString();
            EXPECT_EQ(Typography::pixelSize(shownFont) < 13 - 0.01, c.shrinks);
        }
        // Cut or not, the click hands over the whole signed amount.
        button.click();
        ASSERT_FALSE(seeds.isEmpty());
        EXPECT_EQ(seeds.last(), (ConverterHandoff::Seed { -103020.95, QStringLiteral("EUR") }));
    }
    ConverterHandoff::setHandler({});
    QLocale::setDefault(QLocale::system());
}

TEST(FigureFit, AnAmountThatNeverShrinksKeepsItsSizeAsItsLeast)
{
    Screenshots::useAppLook();
    AmountButton button(-42, { QStringLiteral("EUR"), Typography::systemFont(11), Theme::label(), false, {} });
    EXPECT_EQ(button.minimumSizeHint(), button.sizeHint());
    EXPECT_EQ(button.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    AmountButton shrinking(-42, { QStringLiteral("EUR"), Typography::systemFont(11), Theme::label(), false, {}, 0.7 });
    EXPECT_LT(shrinking.minimumSizeHint().width(), shrinking.sizeHint().width());
    EXPECT_EQ(shrinking.minimumSizeHint().height(), shrinking.sizeHint().height()) << "its line keeps its height";
}
