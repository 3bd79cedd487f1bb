#include "design/charts/HBarRow.h"

#include "design/Theme.h"

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

using namespace pennafor;

namespace {

QImage rendered(HBarRow& row)
{
    row.resize(260, row.sizeHint().height());
    QImage image(row.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    row.render(&image);
    return image;
}

} // namespace

TEST(HBarRow, AnIconShowsItsTileBeforeTheLabel)
{
    QApplication::setPalette(Theme::palette(Appearance::Light));
    HBarRow plain({ "Groceries", 5, 10, "€5.00", Theme::accent(), true, std::nullopt });
    HBarRow withIcon({ "Groceries", 5, 10, "€5.00", Theme::accent(), true, QStringLiteral("cart") });
    const QImage a = rendered(plain);
    const QImage b = rendered(withIcon);
    ASSERT_GE(b.height(), a.height());
    // The tile stands where the label begins without one.
    const QRect lead(4, 4, 20, 16);
    EXPECT_NE(a.copy(lead), b.copy(lead));
    // The bar is as long as before.
    EXPECT_DOUBLE_EQ(plain.fillWidth(252), withIcon.fillWidth(252));
}
