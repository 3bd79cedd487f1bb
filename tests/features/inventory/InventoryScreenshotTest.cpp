/*
 * Draws the inventory widgets and stores them as PNG files, one set for each appearance. SetUp
 * replaces the base fixture's two accounts and two tags with a more varied group and answers the
 * delete pre-checks; the tests then build a widget, show it, bring it to the state worth seeing
 * and hand it to save(). The assertions cover that a state was reached and that a file was
 * written, while no pixels are compared, so a change in looks does not fail here.
 */
#include "InventoryFixture.h"

#include "design/theme/BrandFonts.h"
#include "design/theme/DesignResources.h"
#include "design/theme/Theme.h"
#include "features/Inventory/AccountEditor.h"
#include "features/Inventory/DeleteFlows.h"
#include "features/Inventory/InventoryView.h"
#include "features/Inventory/TagEditor.h"
#include "features/Inventory/TagIconPicker.h"
#include "support/Navigator.h"
#include "support/SearchModel.h"

#include "support/Screenshots.h"
#include <QApplication>
#include <QDir>
#include <QStyleFactory>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

/// Saves the screen, both editors, the icon picker and both delete flows in
/// light and dark under <build>/tests/screenshots, for a look by eye.
class InventoryScreenshots : public InventoryFixture {
protected:
    void SetUp() override
    {
        // The base goes first because it makes the server and the session that reload() below
        // needs.
        InventoryFixture::SetUp();
        Screenshots::useAppLook();
        // Between them the rows show negative and positive balances, an archived account, a second
        // currency, another member's entries, a priority icon and a tag without an icon.
        accounts = list({ account("a1", "Cash", false, "u1", -42.5), account("a2", "Old savings", true, "u1", 1250),
            account("a3", "Joint account", false, "u2", 3180.2, "c2"),
            account("a4", "Credit card", false, "u1", -615) });
        tags = list({ tag("t1", "Groceries", "u1", R"(,"icon":"groceries","isPriorityIcon":true)"),
            tag("t2", "Fuel", "u2", R"(,"icon":"fuel")"), tag("t3", "Travel", "u1", R"(,"icon":"travel")"),
            tag("t4", "gifts", "u1"), tag("t5", "Pharmacy", "u2", R"(,"icon":"pharmacy")") });
        reload();
        handler = [](const RecordedRequest& r) -> std::optional<CannedReply> {
            // Both kinds of pre-check end in the same word, so the account path must be tested
            // before the general one; otherwise an account would get the tag's answer.
            if (r.path().contains("/transactionAccounts/") && r.path().endsWith("/deletePreCheck"))
                return reply(200,
                    R"({"eventCount":12,"foreignEventCount":3,"requiresAdmin":false,"hasEvents":true,)"
                    R"("isLastActiveAccount":false})");
            if (r.path().endsWith("/deletePreCheck"))
                return reply(200, R"({"orphanedEventCount":5,"hasOrphanedEvents":true})");
            return std::nullopt;
        };
        ASSERT_TRUE(QDir().mkpath(dir.path()));
    }
    void save(QWidget& widget, const QString& name, const QString& suffix)
    {
        // Lets pending layout and paint events run, so that the grab shows the finished widget.
        QApplication::processEvents();
        const QImage image = widget.grab().toImage();
        EXPECT_FALSE(image.isNull());
        EXPECT_TRUE(image.save(dir.filePath(QStringLiteral("inventory-%1-%2.png").arg(name, suffix))));
    }

    Screenshots shots;
    // Refers into shots, which therefore has to be declared before it.
    const QDir& dir = shots.dir();
};

TEST_F(InventoryScreenshots, ScreensSheetsAndPickersInLightAndDark)
{
    for (Appearance appearance : kLightAndDark) {
        // The appearance is switched before the widgets are made, and the returned suffix keeps
        // the files of the two passes apart.
        const QString suffix = Screenshots::use(appearance);
        Navigator navigator;
        SearchModel search;
        ShellEnvironment env;
        env.navigator = &navigator;
        env.search = &search;
        env.appSession = session.get();

        {
            // The block ends the view's life before the sheets are opened. The navigator and
            // search model it points to are declared outside and outlive it.
            InventoryView view(env);
            view.resize(980, 560);
            view.show();
            // Asks for a tag, so the picture includes a selected row.
            navigator.openInventory(QStringLiteral("t3"), std::nullopt);
            save(view, QStringLiteral("admin"), suffix);
        }

        auto* accountEditor = new AccountEditor(AccountEditorTarget::edit(session->accounts()[0]), session.get());
        accountEditor->show();
        save(*accountEditor, QStringLiteral("account-editor"), suffix);
        accountEditor->close();

        auto* tagEditor = new TagEditor(TagEditorTarget::edit(session->tags()[0]), session.get());
        tagEditor->show();
        save(*tagEditor, QStringLiteral("tag-editor"), suffix);
        tagEditor->priorityInfoButton()->click();
        ASSERT_NE(tagEditor->priorityExplanationPopup(), nullptr);
        save(*tagEditor->priorityExplanationPopup(), QStringLiteral("icon-priority-explanation"), suffix);
        tagEditor->priorityExplanationPopup()->close();
        tagEditor->openIconPicker();
        ASSERT_NE(tagEditor->iconPicker(), nullptr);
        save(*tagEditor->iconPicker(), QStringLiteral("icon-picker"), suffix);
        tagEditor->iconPicker()->close();
        tagEditor->close();

        auto* accountDelete = new AccountDeleteFlow(session->accounts()[0], session.get());
        accountDelete->show();
        // Until the pre-check answers, the sheet shows its checking row, so the picture has to
        // wait for the result.
        ASSERT_TRUE(test::waitUntil([&] { return accountDelete->model()->preCheck().has_value(); }));
        save(*accountDelete, QStringLiteral("account-delete"), suffix);
        accountDelete->close();

        auto* tagDelete = new TagDeleteFlow(session->tags()[2], session.get());
        tagDelete->show();
        ASSERT_TRUE(test::waitUntil([&] { return tagDelete->model()->preCheck().has_value(); }));
        save(*tagDelete, QStringLiteral("tag-delete"), suffix);
        tagDelete->close();
        // Gives the closed sheets a turn of the event loop before the next appearance is set.
        QApplication::processEvents();
    }
}

TEST_F(InventoryScreenshots, ObserverScreenInLightAndDark)
{
    // The session learns the role from the member list, so the change needs the reload that
    // follows.
    setRole(QStringLiteral("observer"));
    reload();
    for (Appearance appearance : kLightAndDark) {
        const QString suffix = Screenshots::use(appearance);
        Navigator navigator;
        SearchModel search;
        ShellEnvironment env;
        env.navigator = &navigator;
        env.search = &search;
        env.appSession = session.get();
        InventoryView view(env);
        view.resize(980, 560);
        view.show();
        save(view, QStringLiteral("observer"), suffix);
    }
}

} // namespace
