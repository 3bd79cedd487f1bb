/*
 * Exercises two small editor widgets on their own, with no session or model behind them. The first
 * test clicks one button twice and follows the popup and the accent as they switch on and off
 * together; the second compares tooltips with and without the optional help text.
 */
#include "features/EventEditor/HiddenToggle.h"
#include "features/EventEditor/ReceiptScanMark.h"
#include "support/WaitLimit.h"

#include <QCheckBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace pennafor;

TEST(ReceiptScanMark, SaysItsSentenceAndOpensAndClosesItsPopup)
{
    ReceiptScanMark mark;
    mark.show();
    EXPECT_EQ(ReceiptScanMark::sentence(), "This event was generated from a receipt scan.");
    EXPECT_EQ(mark.button()->toolTip(), ReceiptScanMark::sentence());
    EXPECT_EQ(mark.button()->accessibleName(), ReceiptScanMark::sentence());
    EXPECT_EQ(mark.button()->objectName(), "receipt-scan-mark");
    EXPECT_FALSE(mark.isAccented());
    mark.button()->click();
    ASSERT_TRUE(mark.isShown());
    // Qt::Popup spans several bits, including the one for a plain window, so the masked value is
    // compared with the whole flag.
    EXPECT_EQ(mark.popup()->windowFlags() & Qt::Popup, Qt::Popup);
    EXPECT_TRUE(mark.isAccented());
    mark.button()->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !mark.isShown(); }, test::kWaitLimitMs));
    EXPECT_FALSE(mark.isAccented());
}

TEST(HiddenToggle, WithoutHelpOnlyTheInfoButtonHasATooltip)
{
    HiddenToggle toggle(QStringLiteral("Only you can see a hidden transfer."), std::nullopt);
    EXPECT_TRUE(toggle.toggle()->toolTip().isEmpty());
    EXPECT_EQ(toggle.infoButton()->toolTip(), "What does hidden mean?");
    HiddenToggle helped(QStringLiteral("x"), QStringLiteral("Left out of group totals."));
    EXPECT_EQ(helped.toggle()->toolTip(), "Left out of group totals.");
}
