// The Accounts & Tags screen against the stand-in service, as the demo admin:
// the household's lists in their orders, a tag made and deleted through the
// sheets, and another member's rename flashing its row through the hub.

#include "support/AwaitTask.h"
#include "support/e2e/SignedIn.h"

#include "core/TextRules.h"
#include "core/api/APIClient.h"
#include "core/api/Config.h"
#include "core/auth/AuthService.h"
#include "core/auth/Keychain.h"
#include "core/realtime/RealtimeDispatcher.h"
#include "core/realtime/SignalRSocket.h"
#include "core/session/InvitationsStore.h"
#include "core/session/Session.h"
#include "features/Inventory/DeleteFlows.h"
#include "features/Inventory/InventoryHighlight.h"
#include "features/Inventory/InventoryOrder.h"
#include "features/Inventory/InventoryTables.h"
#include "features/Inventory/InventoryView.h"
#include "features/Inventory/TagEditor.h"
#include "support/Navigator.h"
#include "support/SearchModel.h"
#include "support/e2e/LiveChannel.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace pennafor {
namespace {

struct Seed {
    QString password;
    QString householdId;
    QString bensTagId;
    Json bensTag;

    static Seed read()
    {
        const Json seed = e2e::seedJson();
        Seed found;
        found.password = e2e::demoPassword(seed);
        const std::string ben = e2e::seedID(seed, "users", "email", "ben@pennafor.test").toStdString();
        found.householdId = e2e::householdID(seed);
        for (const auto& tag : seed.at("tags")) {
            // Takes the first household tag that Ben created. The creator is read with a default,
            // because at() would throw for a tag without that field.
            if (found.bensTagId.isEmpty() && tag.at("groupId") == found.householdId.toStdString()
                && tag.value("createdByUserId", std::string()) == ben) {
                found.bensTagId = QString::fromStdString(tag.at("id").get<std::string>());
                // The whole tag is kept, since the rename later sends all its fields back with
                // just the name changed.
                found.bensTag = tag;
            }
        }
        return found;
    }
};

// Reads the first column of each top-level row from top to bottom; the role decides whether names
// or ids come back.
QStringList column(const QAbstractItemModel* model, int role = Qt::DisplayRole)
{
    QStringList out;
    for (int r = 0; r < model->rowCount(); ++r)
        out << model->index(r, 0).data(role).toString();
    return out;
}

using InventoryEndToEnd = e2e::ServiceTest;

TEST_F(InventoryEndToEnd, ListsMakesAndDeletesATagAndFlashesAnotherMembersRename)
{
    const Seed seed = Seed::read();
    ASSERT_FALSE(seed.householdId.isEmpty());
    ASSERT_FALSE(seed.bensTagId.isEmpty());

    // Ben signs in first: the keychain then holds Anna's tokens for the app.
    e2e::HttpSignInPage benPage(QStringLiteral("ben@pennafor.test"), seed.password);
    // The service is built on the page and the page is then attached to the service, so both links
    // are in place before signing in starts.
    AuthService benAuth(&benPage);
    benPage.attach(&benAuth);
    // The token is kept for the rename at the end, which is sent as Ben while the app stays signed
    // in as Anna.
    const TokenResponse ben = test::awaitTask(benAuth.signIn());

    e2e::AppSession anna(service, QStringLiteral("anna@pennafor.test"), seed.password);
    APIClient& api = anna.api;
    e2e::HttpSignInPage& page = anna.page;
    Session& session = anna.session;
    test::awaitVoid(session.signIn(std::nullopt));
    ASSERT_EQ(session.state(), Session::State::SignedIn) << page.failure().toStdString();
    // Choosing the group sets off the loading of its data. Accounts, tags and the role are all
    // waited for before the view is built.
    session.setActiveGroupID(seed.householdId);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !session.accounts().isEmpty() && !session.tags().isEmpty() && session.myRole(); },
            test::kWaitLimitMs));

    e2e::LiveChannel live(service.origin(), api);
    live.socket.start();
    // The connection has to stand before Ben's rename, or the message about it could go out with
    // nobody listening.
    ASSERT_TRUE(QTest::qWaitFor([&] { return live.socket.isConnected(); }, test::kWaitLimitMs));

    Navigator navigator;
    SearchModel search;
    ShellEnvironment env;
    env.navigator = &navigator;
    env.search = &search;
    env.appSession = &session;
    InventoryView view(env);
    view.resize(980, 560);
    view.show();

    // The household's lists, in the screen's orders.
    const QStringList accountIds = column(view.accountsModel(), InventoryRoles::Id);
    // The expected order comes from the same rule the screen should follow, applied to the
    // session's accounts, so this checks that the view uses it. The lines below pin one result:
    // the archived account comes last.
    QStringList expectedAccounts;
    for (const auto& a : InventoryOrder::accounts(session.accounts()))
        expectedAccounts << a.id;
    EXPECT_EQ(accountIds, expectedAccounts);
    EXPECT_EQ(column(view.accountsModel()).last(), QStringLiteral("Old wallet"));
    EXPECT_TRUE(view.accountsModel()->index(accountIds.size() - 1, 0).data(InventoryRoles::Archived).toBool());
    const QStringList tagNames = column(view.tagsModel());
    EXPECT_EQ(tagNames.size(), session.tags().size());
    // Compares neighbours, which is enough to prove the whole list sorted. Equal names are
    // allowed, as the comparison may give 0.
    for (qsizetype i = 1; i < tagNames.size(); ++i)
        EXPECT_LE(TextRules::compareCodePoints(tagNames[i - 1], tagNames[i]), 0) << tagNames[i].toStdString();

    // A tag made through the editor appears after the reload.
    QPointer<TagEditor> editor = new TagEditor(TagEditorTarget::create(), &session, &view);
    editor->model()->setName(QStringLiteral("E2E corner shop"));
    editor->model()->setKind(TagKind::Shop);
    editor->model()->pickIcon(QStringLiteral("groceries"));
    editor->show();
    editor->saveButton()->click();
    // The sheet deletes itself when the save has gone through, and the QPointer then turns null,
    // so waiting for null waits for the whole save.
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.isNull(); }, test::kWaitLimitMs));
    // The result is an iterator into the session's list, so it may be read only until that list
    // changes; the delete flow below is its last use.
    const auto made = std::find_if(session.tags().begin(), session.tags().end(),
        [](const TagDTO& t) { return t.name == QStringLiteral("E2E corner shop"); });
    ASSERT_NE(made, session.tags().end());
    EXPECT_EQ(made->kind, TagKind::Shop);
    EXPECT_EQ(made->icon, QStringLiteral("groceries"));
    EXPECT_TRUE(column(view.tagsModel()).contains(QStringLiteral("E2E corner shop")));

    // ... and the delete flow deletes it after its pre-check.
    QPointer<TagDeleteFlow> deleting = new TagDeleteFlow(*made, &session, &view);
    deleting->show();
    // The delete button is clicked only after the pre-check has answered, because the status
    // depends on it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return deleting->model()->preCheck().has_value(); }, test::kWaitLimitMs));
    // The tag was made a moment ago and nothing in the test has used it, so no obstacle to
    // deleting it is expected.
    EXPECT_EQ(deleting->model()->status(), TagDeleteModel::Status::Safe);
    deleting->deleteButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return deleting.isNull(); }, test::kWaitLimitMs));
    EXPECT_FALSE(column(view.tagsModel()).contains(QStringLiteral("E2E corner shop")));

    // Ben renames one of his tags; the admin's row flashes through the hub.
    Json renamed = seed.bensTag;
    // Changes a copy; the seed keeps the tag's id for the comparison at the end.
    renamed["name"] = "Renamed by Ben";
    QNetworkAccessManager network;
    // The rename goes straight to the service and past Anna's session, so her view can learn of it
    // only from outside.
    QNetworkRequest request(
        QUrl(service.origin().toString() + QStringLiteral("/groups/") + seed.householdId + QStringLiteral("/tags")));
    request.setRawHeader("Authorization", "Bearer " + ben.access_token.toUtf8());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply* reply = network.put(request, QByteArray::fromStdString(renamed.dump()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, test::kWaitLimitMs));
    // A reply also counts as finished after an error, so the status is checked apart from the
    // wait. 204 means done, with no body.
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 204);
    reply->deleteLater();
    // The flash must fall on the very tag Ben changed, so its id is compared with the one from the
    // seed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.highlight()->flashedID() == seed.bensTagId; }, test::kWaitLimitMs));

    // Locals are destroyed in reverse order, so the view would go before the channel. Stopping the
    // socket first ends the live messages while their receivers still exist.
    live.socket.stop();
}

} // namespace
} // namespace pennafor
