/*
 * Checks HBarRow without putting it in a window: by painting it into an image, by reading its
 * accessible state and name, and by asking which label text it shows when narrow. The two rows
 * compared as images differ only in their icon, so a difference between the pictures comes from
 * that.
 */
#include "design/charts/HBarRow.h"

#include "design/theme/CutText.h"
#include "design/theme/Theme.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>

using namespace pennafor;

namespace {

// Each row gets the same width and its own preferred height. The image is filled white first, so
// pixels the row leaves unpainted have a defined colour and two images can be compared.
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

TEST(HBarRow, TheChosenBarOfAPickingListReadsAsSelected)
{
    const auto bar = [](const char* label) {
        // Widgets cannot be copied or moved, so each bar is handed out by pointer.
        return std::make_unique<HBarRow>(
            HBarRow::Data { label, 5, 10, QStringLiteral("€5.00"), Theme::accent(), true, std::nullopt });
    };
    auto chosen = bar("Rent");
    auto other = bar("Food");
    auto ranked = bar("Travel"); // in a ranking that picks nothing
    // Even false matters here: a bar on which setSelected was called reports itself selectable,
    // while the ranked one, never told either way, is neither selectable nor selected.
    other->setSelected(false);
    chosen->setSelected(true);
    const auto state = [](HBarRow& row) { return QAccessible::queryAccessibleInterface(&row)->state(); };
    EXPECT_TRUE(state(*chosen).selected);
    EXPECT_TRUE(state(*chosen).selectable);
    EXPECT_FALSE(state(*other).selected);
    EXPECT_TRUE(state(*other).selectable);
    EXPECT_FALSE(state(*ranked).selected);
    EXPECT_FALSE(state(*ranked).selectable);
    chosen->setSelected(false);
    EXPECT_FALSE(state(*chosen).selected);
    // The label reads as the words it shows, without the marks that set a member's text apart on screen.
    EXPECT_EQ(
        QAccessible::queryAccessibleInterface(chosen.get())->text(QAccessible::Name), QStringLiteral("Rent · €5.00"));
}

TEST(HBarRow, AtItsLeastWidthTheLabelKeepsItsFirstCharacters)
{
    for (const std::optional<QString>& icon : { std::optional<QString>(), std::optional<QString>("cart") }) {
        for (const QString& label : { QStringLiteral("Rent"), QStringLiteral("Restaurants and cafes") }) {
            HBarRow row({ label, 5, 10, QStringLiteral("−€1,210,000.00"), Theme::accent(), true, icon });
            // At the minimum width the label may be shown whole or cut to no fewer than its first
            // kKeptCharacters, ending in an ellipsis (0x2026). The long amount takes its share of
            // the row, and both labels are tried with and without an icon.
            row.resize(row.minimumSizeHint().width(), row.sizeHint().height());
            const QString shown = row.shownLabel();
            EXPECT_TRUE(shown == label
                || (shown.startsWith(label.left(CutText::kKeptCharacters)) && shown.endsWith(QChar(0x2026))))
                << shown.toStdString();
        }
    }
}
