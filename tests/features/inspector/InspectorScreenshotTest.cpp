/*
 * Renders the inspector into PNG files, once for each appearance, in five states: one event with a
 * year of history, the same event with its whole history, a refused history request, three
 * selected events and no selection. The states run in sequence over one InspectorEnv, so each
 * starts from what the last left behind. Canned replies go in before the action that asks for
 * them, and each grab waits for its data and then drains the event loop. The assertions cover only
 * that the data arrived and the images were saved, not how they look.
 */
#include "InspectorTestEnv.h"
#include "support/ImageBytes.h"

#include "core/attachments/AttachmentImages.h"
#include "features/Events/AttachmentRow.h"
#include "features/Events/EventOverviewPanel.h"
#include "features/Events/PredictionsModel.h"
#include "features/Events/PredictionsPanel.h"
#include "support/Screenshots.h"

#include <QPainter>
#include <QSettings>

#include <gtest/gtest.h>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

// The white circle is centred: its box starts at 110, 70 and is 100 wide and high, so its middle
// is 160, 120 in a 320 by 240 image.
QByteArray photoBytes(QColor color)
{
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(color);
    QPainter p(&image);
    p.setBrush(Qt::white);
    p.drawEllipse(QRect(110, 70, 100, 100));
    // The painter lets go of the image before the encoder reads it.
    p.end();
    return pennafor::testing::encodedImage(image);
}

void prepare(InspectorEnv& t)
{
    // Stored before the first call to t.inspector(), which is what builds the view, so the year
    // range is already in the settings by then.
    QSettings().setValue("pennafor2.overviewRange.mode", "year");
    for (const auto& [id, color] :
        { std::pair { "p1", QColor(200, 120, 60) }, std::pair { "p2", QColor(60, 120, 200) } }) {
        // json() supplies the status and body; the content type is then replaced so that the reply
        // is announced as a picture.
        CannedReply reply = json(200, photoBytes(color));
        reply.contentType = "image/png";
        t.env.service.routes.insert(QByteArray("GET /att/") + id, reply);
    }
    // Takes the place of the empty list that InspectorEnv registers. The dates lie two weeks
    // apart, all before the store's fixed today of 2026-03-31.
    t.env.service.routes.insert("GET /groups/g1/reporting/events/grouped/items",
        json(200,
            R"([{"id":"h1","forDate":"2026-01-04","amount":-42.1,"amountBase":42.1},)"
            R"({"id":"h2","forDate":"2026-01-18","amount":-39.5,"amountBase":39.5},)"
            R"({"id":"h3","forDate":"2026-02-01","amount":-47.8,"amountBase":47.8},)"
            R"({"id":"h4","forDate":"2026-02-15","amount":-35.2,"amountBase":35.2},)"
            R"({"id":"h5","forDate":"2026-03-01","amount":-44.0,"amountBase":44.0}])"));
    EventDTO groceries = homeEvent("e1", "Groceries", -44, "a1", "u1", "2026-03-01");
    groceries.tags = { "t1" };
    groceries.notes = "Weekly shop, with the birthday cake.";
    // The paths must match the "GET /att/" routes above, or the rows would never get their images.
    groceries.attachments = QList<AttachmentDTO> { { "p1", "/att/p1" }, { "p2", "/att/p2" } };
    t.load({ groceries, homeEvent("e2", "Salary", 2400, "a2"), homeEvent("e3", "Coffee", -3.2),
        homeEvent("e4", "Cinema", -24) });
}

} // namespace

TEST(InspectorScreenshots, SingleSelectionAndHintInLightAndDark)
{
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    for (Appearance appearance : kLightAndDark) {
        const QString suffix = Screenshots::use(appearance);
        InspectorEnv t;
        // The image cache is shared beyond one InspectorEnv, so without this the dark pass could
        // start with pictures fetched by the light one.
        AttachmentImages::shared().clear();
        prepare(t);
        t.enablePredictions();
        t.env.service.routes.insert("GET /groups/g1/transactions/predictions/today",
            json(200,
                R"({"eligibility":{"eligible":true,"totalEvents":90},"predictions":[)"
                R"({"subject":"Bakery run","expectedAmount":-4.2,"patternType":"daily","accountId":"a1","currencyCode":"EUR"},)"
                R"({"subject":"Rent","expectedAmount":-850,"patternType":"monthly","accountId":"a2","currencyCode":"EUR"}]})"));

        t.select({ "e1" });
        // Comes after the first select, which builds the view at 300 by 900; the extra height
        // makes room for the whole single-event face.
        t.inspector().resize(300, 1240);
        t.inspector().show();
        // Hidden rows are left out of the count, and the size check comes first so that rows[0]
        // and rows[1] exist when they are read.
        ASSERT_TRUE(test::waitUntil([&] {
            QList<AttachmentRow*> rows;
            for (AttachmentRow* row : t.inspector().findChildren<AttachmentRow*>())
                if (!row->isHidden())
                    rows << row;
            return rows.size() == 2 && rows[0]->hasImage() && rows[1]->hasImage()
                && t.inspector().details()->overview()->chartShown()
                && !t.inspector().findChildren<QWidget*>("predictionCard").isEmpty();
        }));
        t.settle();
        EXPECT_TRUE(t.inspector().widget()->grab().save(shots.dir().filePath("inspector-single-" + suffix + ".png")));

        // Everything since 2000, then a history the service refuses to give.
        EventOverviewModel& history = t.inspector().details()->overview()->model();
        history.setMode(EventOverviewModel::Mode::All);
        ASSERT_TRUE(test::waitUntil([&] { return !history.loading(); }));
        t.settle();
        EXPECT_TRUE(
            t.inspector().widget()->grab().save(shots.dir().filePath("inspector-single-all-" + suffix + ".png")));
        // Replaced only once the earlier load has ended, so the refusal meets the request that the
        // change to Day sets off.
        t.env.service.routes.insert("GET /groups/g1/reporting/events/grouped/items",
            json(400, R"([{"errorCode":"invalid_to","errorMessage":"A report covers at most ten years."}])"));
        history.setMode(EventOverviewModel::Mode::Day);
        ASSERT_TRUE(test::waitUntil([&] { return history.failed(); }));
        t.settle();
        EXPECT_TRUE(
            t.inspector().widget()->grab().save(shots.dir().filePath("inspector-history-failed-" + suffix + ".png")));

        // Each face brings its own predictions panel, which asks the service afresh.
        const auto predictionsIn = [&t] {
            // The panel is looked up on every poll rather than kept in a variable, because a
            // change of selection can replace it.
            return test::waitUntil(
                [&t] { return t.inspector().predictions()->model().face() == PredictionsModel::Face::Cards; });
        };
        t.select({ "e1", "e2", "e3" });
        ASSERT_TRUE(predictionsIn());
        t.settle();
        EXPECT_TRUE(t.inspector().grab().save(shots.dir().filePath("inspector-selection-" + suffix + ".png")));

        t.select({});
        ASSERT_TRUE(predictionsIn());
        t.settle();
        EXPECT_TRUE(t.inspector().grab().save(shots.dir().filePath("inspector-hint-" + suffix + ".png")));
    }
}
