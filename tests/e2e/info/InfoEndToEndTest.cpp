// The information sheet and a tag's insight page end to end against the
// stand-in service, as Anna in "Household": an account with more than one page
// of events counts them and pages down to the oldest, and a tag's page loads
// its report.

#include "support/e2e/SignedIn.h"

#include "core/attachments/AttachmentImages.h"
#include "core/charts/ChartsStore.h"
#include "core/info/ItemInfoStore.h"
#include "features/Charts/TagInsightsPage.h"
#include "features/Info/InfoEventList.h"
#include "features/Info/ItemInfoSheet.h"
#include "shell/SessionBridge.h"
#include "support/Navigator.h"
#include "support/SearchModel.h"

#include <QSet>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <cmath>

namespace pennafor {
namespace {

class InfoEndToEnd : public e2e::SignedInTest {
protected:
    ShellEnvironment env()
    {
        // The bridge is kept in the fixture because the environment holds just a plain pointer to
        // it. A second call replaces the bridge and leaves the first environment pointing at a
        // destroyed one, so a test may use one environment at a time.
        bridge = std::make_unique<SessionBridge>(*session);
        ShellEnvironment e;
        e.session = bridge.get();
        e.navigator = &navigator;
        e.search = &search;
        e.appSession = session.get();
        return e;
    }
    // Fixture members outlive the locals of a test body, so the bridge, navigator and search model
    // are still there when a sheet or page is destroyed.
    std::unique_ptr<SessionBridge> bridge;
    Navigator navigator;
    SearchModel search;
};

TEST_F(InfoEndToEnd, AnAccountSheetCountsItsEventsAndPagesToTheOldest)
{
    // The busiest account of the group, and its events as the seed holds them.
    const Json seed = e2e::seedJson();
    QHash<QString, qint64> perAccount;
    QString oldest;
    for (const auto& event : seed.at("events")) {
        if (QString::fromStdString(event.at("groupId").get<std::string>()) != household)
            continue;
        // The hash creates a missing account with 0 before counting, so the first event brings it
        // to 1.
        ++perAccount[QString::fromStdString(event.at("transactionAccountId").get<std::string>())];
    }
    QString accountID;
    for (auto it = perAccount.cbegin(); it != perAccount.cend(); ++it) {
        // The comparison is strict, so of two accounts with the same count the one met first
        // stays. Which one that is depends on the hash order and makes no difference to the
        // checks.
        if (accountID.isEmpty() || it.value() > perAccount.value(accountID))
            accountID = it.key();
    }
    const qint64 expected = perAccount.value(accountID);
    // Guards the premise of the test: with few events the paging further down would have nothing
    // to do.
    ASSERT_GT(expected, 50);
    for (const auto& event : seed.at("events")) {
        if (QString::fromStdString(event.at("transactionAccountId").get<std::string>()) == accountID) {
            const QString day = QString::fromStdString(event.at("forDate").get<std::string>());
            // The dates are compared as text, which matches the calendar as long as they are
            // written year first with padded numbers: "2026-09-30" sorts before "2026-10-01".
            if (oldest.isEmpty() || day < oldest)
                oldest = day;
        }
    }

    const auto account = session->account(accountID);
    ASSERT_TRUE(account.has_value());
    InfoTarget target;
    target.kind = InfoTarget::Kind::Account;
    target.id = accountID;
    target.title = account->name;
    ItemInfoSheet sheet(target, env(), api.get());
    sheet.show();
    ItemInfoStore& store = sheet.store();
    // The list and the item's details are separate parts of the store, so both are waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !store.listLoading() && store.info().has_value(); }, test::kWaitLimitMs));
    EXPECT_EQ(store.total(), expected);
    EXPECT_EQ(sheet.list()->captionText(), QStringLiteral("%1 EVENTS").arg(expected));
    EXPECT_EQ(store.info()->title, account->name);
    // One page is asked for per round, and the next waits until it has arrived. A failed page
    // stops the test here; otherwise hasMore could stay true and the loop would go on asking.
    while (store.hasMore()) {
        store.loadMore();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !store.loadingMore(); }, test::kWaitLimitMs));
        ASSERT_FALSE(store.moreFailed());
    }
    // Pages are counted down towards the oldest, so page 0 is the last one to come.
    EXPECT_EQ(store.lowestPage(), 0);
    EXPECT_EQ(store.events().size(), expected);
    // The size alone could hide a page fetched twice in place of another. With 60 events expected,
    // 60 rows holding one repeat give just 59 different ids.
    QSet<QString> ids;
    for (const EventDTO& e : store.events())
        ids.insert(e.id);
    EXPECT_EQ(ids.size(), expected);
    // The list runs from newest to oldest, so its last row must carry the earliest date in the
    // seed.
    EXPECT_EQ(store.events().last().forDate, oldest);

    // A search within the account, then back to the list as it was.
    const QString word = store.events().first().subject.left(4);
    // The word is the start of a subject already in the list, so the search has at least one event
    // to find.
    store.setQuery(word);
    // Waiting for the end of loading alone could succeed before the search had begun, so searching
    // must be true as well.
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.searching() && !store.listLoading(); }, test::kWaitLimitMs));
    EXPECT_FALSE(store.events().isEmpty());
    for (const EventDTO& e : store.events())
        EXPECT_EQ(e.transactionAccountId, accountID);
    store.setQuery(QString());
    // Checked without waiting: clearing the query has to bring back the pages already loaded, with
    // no new request needed first.
    EXPECT_EQ(store.events().size(), expected);
}

TEST_F(InfoEndToEnd, ATagSheetsRowsDrawTheirPhotos)
{
    // Groceries' newest events hold FreshMart's, with the demo photo: an
    // orange picture, downloaded from the service and drawn in its row.
    const Json seed = e2e::seedJson();
    QString photoID;
    for (const auto& attachment : seed.at("attachments")) {
        const QString eventID = QString::fromStdString(attachment.at("eventId").get<std::string>());
        for (const auto& event : seed.at("events")) {
            // Links attachment to event to subject. If several FreshMart events have a photo, the
            // last attachment in the seed is the one looked for.
            if (event.at("id") == eventID.toStdString() && event.at("subject") == "FreshMart")
                photoID = QString::fromStdString(attachment.at("id").get<std::string>());
        }
    }
    ASSERT_FALSE(photoID.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([this] { return !session->tags().isEmpty(); }, 10000));
    std::optional<TagDTO> groceries;
    for (const TagDTO& tag : session->tags()) {
        if (tag.name == QStringLiteral("Groceries"))
            groceries = tag;
    }
    ASSERT_TRUE(groceries.has_value());

    // Declared before the image store that is given its path, so the directory is removed after
    // that store is destroyed.
    QTemporaryDir photos;
    APIClient* client = api.get();
    // The path is taken by value so that it lives in the coroutine's frame; a reference could
    // dangle once the download suspends.
    AttachmentImages images(
        [client](QString path) -> QCoro::Task<QByteArray> { co_return co_await client->bytes(std::move(path)); },
        photos.path());
    InfoTarget target;
    target.kind = InfoTarget::Kind::Tag;
    target.id = groceries->id;
    target.title = groceries->name;
    ItemInfoSheet sheet(target, env(), api.get());
    InfoEventList* list = sheet.list();
    ASSERT_NE(list, nullptr);
    // Set before the sheet is shown, so the rows have their source of pictures from the first
    // paint.
    list->setAttachmentImages(&images);
    sheet.show();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !sheet.store().listLoading() && !sheet.store().events().isEmpty(); }, 10000));

    // The list is rebuilt as pages come: its row is looked up each time.
    auto photoPiece = [&]() -> std::optional<EventRowPainter::Piece> {
        // Goes through all rows and returns a copy of the first piece that carries this photo, or
        // nothing if no row has it.
        for (int i = 0; i < list->model()->rowCount(); ++i) {
            const auto layout = list->rowLayout(list->model()->index(i, 0));
            if (const auto* photo = layout.cell.find(EventRowPainter::Piece::Kind::Photo, photoID))
                return *photo;
        }
        return std::nullopt;
    };
    ASSERT_TRUE(photoPiece().has_value()) << "FreshMart's row with its photo is among the first";
    // Most of the photo's square is orange once it has come; the placeholder
    // is a grey symbol on a pale fill.
    auto orangeShare = [&] {
        const auto photo = photoPiece();
        // A row that is missing or not yet laid out counts as no orange, which lets the poll below
        // carry on; it also avoids dividing by an empty area.
        if (!photo || photo->rect.isEmpty())
            return 0.0;
        const QImage shown = list->view()->viewport()->grab().toImage();
        const qreal ratio = shown.devicePixelRatio();
        // The layout is in logical units and the grabbed image in device pixels. At a ratio of 2,
        // a 40 by 40 square at (10, 20) becomes 80 by 80 at (20, 40).
        const QRect square = QRectF(photo->rect.topLeft() * ratio, photo->rect.size() * ratio).toAlignedRect();
        int orange = 0;
        for (int y = square.top(); y <= square.bottom(); ++y) {
            for (int x = square.left(); x <= square.right(); ++x) {
                const QColor c = shown.pixelColor(x, y);
                // A pixel counts when its three channel distances from (230, 126, 80) add up to
                // less than 60. (220, 130, 90) gives 10 + 4 + 10 = 24 and counts; a grey of (128,
                // 128, 128) gives 102 + 2 + 48 = 152 and does not.
                orange += std::abs(c.red() - 230) + std::abs(c.green() - 126) + std::abs(c.blue() - 80) < 60;
            }
        }
        return double(orange) / (square.width() * square.height());
    };
    // Each poll grabs the list afresh, so the check passes as soon as the downloaded picture has
    // been painted.
    EXPECT_TRUE(QTest::qWaitFor([&] { return orangeShare() > 0.4; }, 30000)) << "orange share " << orangeShare();
}

TEST_F(InfoEndToEnd, ATagPageLoadsItsReport)
{
    ASSERT_TRUE(QTest::qWaitFor([this] { return !session->tags().isEmpty(); }, test::kWaitLimitMs));
    const TagDTO tag = session->tags().first();
    TagInsightsPage page(tag.id, env(), nullptr, api.get());
    // The page takes this state straight after construction, before its report has arrived.
    EXPECT_EQ(page.state(), TagInsightsPage::State::Page);
    // A report must be present and the loading over, so neither the start of the request nor an
    // empty result ends the wait with success.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return page.store().tagsReport() && !page.store().tagLoading(); }, test::kWaitLimitMs));
    EXPECT_EQ(page.store().tagsReport()->tagName, tag.name);
    EXPECT_EQ(page.title(), tag.name);
}

} // namespace
} // namespace pennafor
