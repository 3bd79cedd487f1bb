// The inspector column and the calendar sheet against the stand-in service,
// as Anna: the calendar's totals, a photo added and removed through the
// inspector, the whole history of a subject, and today's predictions once
// turned on.

#include "support/e2e/SignedIn.h"

#include "core/events/CalendarStore.h"
#include "core/events/EventAttachmentChanges.h"
#include "core/events/EventsStore.h"
#include "design/kit/AmountButton.h"
#include "design/records/PhotoDisclaimer.h"
#include "features/Events/CalendarSheet.h"
#include "features/Events/EventInspector.h"
#include "features/Events/EventOverviewPanel.h"
#include "features/Events/PredictionsModel.h"
#include "features/Events/PredictionsPanel.h"

#include <QImage>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace pennafor {
namespace {

class InspectorEndToEnd : public e2e::SignedInTest {
protected:
    std::unique_ptr<EventsStore> loadedStore()
    {
        auto store = std::make_unique<EventsStore>(std::make_unique<APIPageSource>(*api));
        // The store and the group are parameters, not captures, so they are kept in the
        // coroutine's frame and do not depend on the temporary lambda object. finish waits for the
        // end, so the caller gets a store that has done its first load.
        e2e::finish([](EventsStore& s, QString group) -> QCoro::Task<bool> {
            co_await s.load(group);
            co_return true;
        }(*store, household));
        return store;
    }
    /// The first loaded event that is not a transfer and meets `wanted`, with
    /// the inspector open on it alone.
    struct Inspected {
        QString id;
        // The inspector reads this set through a callback. It is declared before the inspector and
        // so is destroyed after it.
        QSet<QString> selection;
        std::unique_ptr<EventInspector> inspector;
    };
    std::unique_ptr<Inspected> inspectFirst(EventsStore& store, const std::function<bool(const EventDTO&)>& wanted)
    {
        // Allocated on the heap so that the set keeps its address when the result is handed to the
        // caller; the callback below holds a pointer to it.
        auto inspected = std::make_unique<Inspected>();
        for (const EventDTO& e : store.loadedEvents()) {
            if (!e.isTransfer() && wanted(e)) {
                inspected->id = e.id;
                break;
            }
        }
        // Null tells the caller that no loaded event fits, and the tests assert on it before using
        // the result.
        if (inspected->id.isEmpty())
            return nullptr;
        inspected->selection = { inspected->id };
        QSet<QString>* selection = &inspected->selection;
        inspected->inspector = std::make_unique<EventInspector>(
            *session, store, [selection] { return *selection; }, EventInspector::Hooks {});
        return inspected;
    }
};

TEST_F(InspectorEndToEnd, CalendarShowsTheServiceTotals)
{
    if (stopped())
        return;
    // The month is fixed to the one holding the day the sheet is opened on below, 2026-11-15, so
    // both ask for the same totals.
    const QString path
        = QStringLiteral("/groups/") + household + QStringLiteral("/calendar?view=month&year=2026&month=11");
    const CalendarDTO answer = e2e::finish(api->get<CalendarDTO>(path));
    // An empty month would make the comparison of totals say very little.
    ASSERT_GT(answer.count, 0);

    auto fetch = [this](QString p) { return api->get<CalendarDTO>(std::move(p)); };
    auto* sheet = new CalendarSheet(new CalendarStore(household, QStringLiteral("2026-11-15"), fetch), {}, {});
    sheet->show();
    ASSERT_TRUE(QTest::qWaitFor([sheet] { return sheet->store().current().has_value(); }, test::kWaitLimitMs));
    // U+2248 is the "almost equal" sign. It stands before the amounts when the service had to
    // convert currencies, and the expected texts need it too.
    const QString prefix = answer.converted ? QString(QChar(0x2248)) + QLatin1Char(' ') : QString();
    // The expected texts are built from the service's own answer with the button's formatter, in
    // the order income, outgo, balance.
    EXPECT_EQ(sheet->totalsTexts(),
        (QStringList { AmountButton::labelText(answer.income, answer.baseCurrencyCode, true, prefix),
            AmountButton::labelText(answer.outgo, answer.baseCurrencyCode, true, prefix),
            AmountButton::labelText(answer.balance, answer.baseCurrencyCode, false, prefix) }));
    EXPECT_FALSE(sheet->failureShown());
    delete sheet;
}

TEST_F(InspectorEndToEnd, PhotoAddedAndRemovedThroughTheInspector)
{
    if (stopped())
        return;
    // Never acknowledged: the inspector adds photos without asking.
    PhotoDisclaimer::setAcknowledged(false);
    auto store = loadedStore();
    // Narrows the choice to events that belong to the signed-in user.
    const auto inspected = inspectFirst(*store, [&](const EventDTO& e) { return e.userId == session->user()->id; });
    ASSERT_TRUE(inspected);
    const QString id = inspected->id;
    EventInspector& inspector = *inspected->inspector;
    // With exactly one event selected the inspector has to show its details, which the photo is
    // added through.
    ASSERT_TRUE(inspector.details());

    QTemporaryDir dir;
    const QString png = dir.filePath("receipt.png");
    QImage image(120, 90, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 60));
    ASSERT_TRUE(image.save(png));
    // Takes the path of a file, so the picture is first saved to the temporary directory, which
    // stays until the test ends.
    inspector.details()->addImage(png);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return store->event(id)->attachments && !store->event(id)->attachments->isEmpty(); },
            test::kWaitLimitMs));
    const AttachmentDTO added = store->event(id)->attachments->last();

    // Read anew from the service, so the check does not rest on the store's own copy of the event.
    const EventDTO onService = e2e::finish(api->event(id));
    ASSERT_TRUE(onService.attachments);
    EXPECT_TRUE(std::any_of(onService.attachments->begin(), onService.attachments->end(),
        [&](const AttachmentDTO& a) { return a.id == added.id; }));

    // The event and the attachment are passed by value and stay in the coroutine's frame, so a
    // change to the store during the removal cannot pull them away.
    e2e::finish([](EventAttachmentChanges& attachments, EventDTO e, AttachmentDTO a) -> QCoro::Task<bool> {
        co_await attachments.remove(e, a);
        co_return true;
    }(inspector.attachments(), *store->event(id), added));
    EXPECT_FALSE(inspector.attachments().error(id));
    const EventDTO after = e2e::finish(api->event(id));
    // An event with no attachment list and one whose list lacks this photo both pass.
    EXPECT_FALSE(after.attachments
        && std::any_of(after.attachments->begin(), after.attachments->end(),
            [&](const AttachmentDTO& a) { return a.id == added.id; }));
    // Adding the photo must not have set the acknowledgement behind the user's back.
    EXPECT_FALSE(PhotoDisclaimer::isAcknowledged());
}

TEST_F(InspectorEndToEnd, TheAllRangeShowsTheSubjectsWholeHistory)
{
    if (stopped())
        return;
    // Written before the inspector is made, because its overview is expected to start in this mode
    // without being told.
    QSettings().setValue(QLatin1String(EventOverviewModel::kModeKey), QStringLiteral("all"));
    auto store = loadedStore();
    // The overview gathers events by subject, so one with an empty subject would not do.
    const auto inspected = inspectFirst(*store, [](const EventDTO& e) { return !e.subject.isEmpty(); });
    ASSERT_TRUE(inspected);
    const QString id = inspected->id;
    EventInspector& inspector = *inspected->inspector;
    ASSERT_TRUE(inspector.details());
    EventOverviewPanel* overview = inspector.details()->overview();
    EventOverviewModel& model = overview->model();
    EXPECT_EQ(model.mode(), EventOverviewModel::Mode::All);
    // The model gives the path it asked the service for. The test repeats that same request below
    // and compares the number of items.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.loading() && model.path(); }, test::kWaitLimitMs));
    EXPECT_FALSE(model.failed()) << model.path()->toStdString();
    // The range for the whole history starts at a fixed early date and not at the subject's first
    // event.
    EXPECT_EQ(model.range().first, QStringLiteral("2000-01-01"));
    const QList<TagTransactionItem> answer = e2e::finish(api->get<QList<TagTransactionItem>>(*model.path()));
    ASSERT_FALSE(answer.isEmpty()) << "the selected event is in its own history";
    EXPECT_EQ(model.items().size(), answer.size());
    // Lets queued updates reach the panel before its texts are read.
    QApplication::processEvents();
    EXPECT_EQ(overview->metricTexts().value(0), QStringLiteral("EVENTS: %1").arg(answer.size()));
    // Settings outlast the test, so the key is removed to keep later inspectors from starting in
    // this mode.
    QSettings().remove(QLatin1String(EventOverviewModel::kModeKey));
}

TEST_F(InspectorEndToEnd, PredictionsShowCardsOrAllCaughtUp)
{
    if (stopped())
        return;
    auto store = loadedStore();
    EventInspector inspector(
        *session, *store, [] { return QSet<QString> {}; }, EventInspector::Hooks {});
    PredictionsModel& model = inspector.predictions()->model();
    // Predictions are off until they are turned on, so the faces waited for below can come only
    // after enable.
    EXPECT_EQ(model.face(), PredictionsModel::Face::Disabled);
    model.enable();
    using Face = PredictionsModel::Face;
    // Failed is one of the awaited faces, so a failure ends the wait early and is reported with
    // its load error. Cards and CaughtUp are both good outcomes, as it depends on the data whether
    // something is predicted for today.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return model.face() == Face::Cards || model.face() == Face::CaughtUp || model.face() == Face::Failed; },
        test::kWaitLimitMs));
    EXPECT_NE(model.face(), Face::Failed) << model.loadError().value_or(QString()).toStdString();
    EXPECT_TRUE(model.response()->eligibility.eligible);
}

} // namespace
} // namespace pennafor
