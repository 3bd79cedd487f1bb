// The event and transfer editors against the stand-in service, as the demo
// admin: an event made with a photo through the dialog, edited to drop the
// photo, and a transfer from euros to dollars at the market rate.

#include "support/AwaitTask.h"
#include "support/e2e/SignedIn.h"

#include "core/api/APIClient.h"
#include "design/records/PhotoDisclaimer.h"
#include "design/records/PhotoPicker.h"
#include "design/records/StagedThumb.h"
#include "features/EventEditor/EventEditorModel.h"
#include "features/EventEditor/EventEditorView.h"
#include "features/EventEditor/EventPhotosRow.h"
#include "features/EventEditor/TagField.h"
#include "features/EventEditor/TransferEditorModel.h"
#include "features/EventEditor/TransferEditorView.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace pennafor {
namespace {

using EditorEndToEnd = e2e::SignedInTest;

QString accountNamed(const Session& session, const QString& name)
{
    for (const auto& a : session.accounts()) {
        if (a.name == name)
            return a.id;
    }
    return {};
}

TEST_F(EditorEndToEnd, AnEventWithAPhotoIsMadeThenEditedToDropThePhoto)
{
    if (stopped())
        return;
    ASSERT_FALSE(session->tags().isEmpty());
    const QString cash = accountNamed(*session, QStringLiteral("Cash"));
    ASSERT_FALSE(cash.isEmpty());
    QTemporaryDir dir;
    QImage photo(640, 480, QImage::Format_RGB32);
    photo.fill(QColor(0x6A, 0x9C, 0x5B));
    const QString path = dir.filePath(QStringLiteral("receipt.jpg"));
    ASSERT_TRUE(photo.save(path, "JPG"));
    PhotoDisclaimer::setAsk([](QWidget*, std::function<void(bool)> answer) { answer(true); });
    PhotoPicker::setPick([path](QWidget*, PhotoPicker::Answer answer) { answer(path); });

    std::optional<EventDTO> created;
    {
        EventEditorView view(
            *session, EventEditorTarget::create(household, cash), [&](const EventDTO& e) { created = e; });
        view.show();
        QTest::keyClicks(view.subjectField(), "Picture frame");
        QTest::keyClicks(view.amountField(), "24,90");
        view.tagField()->choose(session->tags().first().id);
        view.photosRow()->addButton()->click();
        ASSERT_EQ(view.model().attachmentCount(), 1);
        ASSERT_TRUE(view.saveButton()->isEnabled());
        view.saveButton()->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return created.has_value(); }, test::kWaitLimitMs));
        EXPECT_FALSE(view.model().error().has_value()) << view.model().error()->toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !view.isVisible(); }, test::kWaitLimitMs));
    }
    const EventDTO stored = e2e::finish(api->event(created->id));
    EXPECT_EQ(stored.subject, "Picture frame");
    EXPECT_EQ(stored.amount, -24.9);
    EXPECT_EQ(stored.groupId, household);
    ASSERT_TRUE(stored.attachments.has_value());
    ASSERT_EQ(stored.attachments->size(), 1);

    std::optional<EventDTO> edited;
    {
        EventEditorView view(*session, EventEditorTarget::edit(stored), [&](const EventDTO& e) { edited = e; });
        view.show();
        ASSERT_EQ(view.photosRow()->thumbs().size(), 1);
        view.photosRow()->thumbs().first()->removeButton()->click();
        EXPECT_EQ(view.model().attachmentCount(), 0);
        view.saveButton()->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return edited.has_value(); }, test::kWaitLimitMs));
    }
    const EventDTO after = e2e::finish(api->event(created->id));
    EXPECT_TRUE(after.attachments.value_or(QList<AttachmentDTO> {}).isEmpty());
    EXPECT_TRUE(edited->attachments.value_or(QList<AttachmentDTO> {}).isEmpty());
    PhotoDisclaimer::setAsk({});
    PhotoPicker::setPick({});
}

TEST_F(EditorEndToEnd, AEuroToDollarTransferAtTheMarketRate)
{
    if (stopped())
        return;
    const QString checking = accountNamed(*session, QStringLiteral("Joint checking"));
    const QString travel = accountNamed(*session, QStringLiteral("Travel card"));
    ASSERT_FALSE(checking.isEmpty());
    ASSERT_FALSE(travel.isEmpty());
    bool saved = false;
    TransferEditorView view(*session, TransferEditorTarget::create(household), std::nullopt, [&] { saved = true; });
    view.show();
    Q_EMIT view.sourcePicker()->activated(view.sourcePicker()->findData(checking));
    Q_EMIT view.destinationPicker()->activated(view.destinationPicker()->findData(travel));
    ASSERT_TRUE(view.model().isCrossCurrency());
    QTest::keyClicks(view.amountField(), "100");
    view.tagField()->choose(session->tags().first().id);
    view.model().setNotes(QStringLiteral("market-rate-check"));
    view.marketRateButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.destinationAmountField()->text().isEmpty(); }, test::kWaitLimitMs));
    const double arrives = view.destinationAmountField()->text().toDouble();
    const auto expected = session->convert(100, QStringLiteral("EUR"), QStringLiteral("USD"));
    ASSERT_TRUE(expected.has_value());
    EXPECT_EQ(view.destinationAmountField()->text(), QString::asprintf("%.2f", *expected));
    ASSERT_TRUE(view.saveButton()->isEnabled());
    view.saveButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return saved; }, test::kWaitLimitMs));

    // Both legs are on the service: the debit in euros, the credit in dollars.
    const auto legs = e2e::finish(api->get<QList<EventDTO>>(
        QStringLiteral("/groups/") + household + QStringLiteral("/transactions/search?query=market-rate-check")));
    EXPECT_EQ(legs.size(), 2);
    bool found = false;
    for (const EventDTO& e : legs) {
        if (e.transactionAccountId == travel && e.transferFromAccountId == checking
            && std::abs(e.amount - arrives) < 0.005)
            found = true;
    }
    EXPECT_TRUE(found);
}

} // namespace
} // namespace pennafor
