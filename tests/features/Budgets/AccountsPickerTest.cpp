/*
 * Checks the picker's chips against its selected set of account ids: a click changes one id and
 * signals the whole set, while ids without a chip stay selected.
 */
#include "features/Budgets/AccountsPicker.h"
#include "design/kit/ToggleChip.h"
#include "support/NamedRecords.h"

#include <gtest/gtest.h>

using namespace pennafor;
using pennafor::testing::account;

namespace {

TEST(AccountsPicker, TogglingWritesTheWholeSetAndLeavesUnshownIdsAlone)
{
    AccountsPicker picker({ account("b", "Same"), account("a", "Same") }, { "hidden" });
    QList<QSet<QString>> written;
    QObject::connect(&picker, &AccountsPicker::selectedChanged, [&](const QSet<QString>& s) { written << s; });
    const QList<ToggleChip*> chips = picker.chips();
    ASSERT_EQ(chips.size(), 2);
    // The caller's order, not sorted; two equal names, two chips.
    EXPECT_EQ(chips[0]->text(), "Same");
    // The names are equal, so only the id property tells which account a chip stands for.
    EXPECT_EQ(chips[0]->property("accountID").toString(), "b");
    EXPECT_FALSE(chips[0]->isChecked());
    // From {hidden}, the clicks add a, add b, then remove a, and each emits one complete set.
    chips[1]->click();
    chips[0]->click();
    chips[1]->click();
    ASSERT_EQ(written.size(), 3);
    EXPECT_EQ(written[0], (QSet<QString> { "hidden", "a" }));
    EXPECT_EQ(written[1], (QSet<QString> { "hidden", "a", "b" }));
    EXPECT_EQ(written[2], (QSet<QString> { "hidden", "b" }));
    // Removing b, the last shown id, leaves just the one that never had a chip.
    chips[0]->click();
    EXPECT_EQ(picker.selected(), QSet<QString> { "hidden" });
}

TEST(AccountsPicker, EmptyListDrawsNothingAndNarrowingDropsChips)
{
    AccountsPicker shop({ account("s", "Food & Drinks") }, {});
    EXPECT_EQ(shop.chips()[0]->text(), "Food && Drinks") << "an ampersand is shown, not taken as a shortcut";

    AccountsPicker empty({}, { "x" });
    EXPECT_TRUE(empty.chips().isEmpty());
    EXPECT_EQ(empty.selected(), QSet<QString> { "x" });

    AccountsPicker picker({ account("a", "A"), account("b", "B") }, { "a" });
    EXPECT_TRUE(picker.chips()[0]->isChecked());
    // Narrowing the accounts removes a's chip but not its id, so the selection stays {a} while
    // only B is drawn.
    picker.setAccounts({ account("b", "B") });
    ASSERT_EQ(picker.chips().size(), 1);
    EXPECT_EQ(picker.chips()[0]->text(), "B");
    EXPECT_EQ(picker.selected(), QSet<QString> { "a" });
}

} // namespace
