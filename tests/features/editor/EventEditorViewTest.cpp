#include "features/EventEditor/EventEditorView.h"
#include "design/BrandFonts.h"
#include "design/DesignResources.h"
#include "design/DiscardGuard.h"
#include "design/Theme.h"
#include "features/EventEditor/EventEditorModel.h"
#include "features/EventEditor/TagField.h"
#include "support/Screenshots.h"
#include "support/SignedInService.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QStyleFactory>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace pennafor;
using pennafor::testing::json;
using pennafor::testing::kLightAndDark;
using pennafor::testing::Screenshots;
using pennafor::testing::SignedInService;

namespace {

EventDTO coffee()
{
    EventDTO e;
    e.id = "e1";
    e.userId = "u1";
    e.groupId = "g1";
    e.transactionAccountId = "a1";
    e.forDate = "2026-03-04";
    e.createdOn = "2026-03-04T10:00:00Z";
    e.subject = "Coffee beans";
    e.amount = -12.5;
    e.notes = "Two bags";
    e.tags = { "t1" };
    e.attachments = QList<AttachmentDTO> { { "p1", "/x/p1" } };
    e.measures = EventMeasuresDTO { 2, 500.0, std::nullopt };
    e.discountPercent = 10;
    return e;
}

QByteArray jpeg(const QColor& color)
{
    QImage image(120, 90, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

} // namespace

TEST(EventEditorView, TypingACreateAndSavingHandsTheEventToTheHost)
{
    SignedInService s;
    s.routes.insert("POST /transactions", json(200, "\"x\""));
    std::optional<EventDTO> saved;
    EventEditorView view(*s.session, EventEditorTarget::create("g1", "a2"), [&](const EventDTO& e) { saved = e; });
    view.show();
    EXPECT_EQ(view.windowTitle(), "New Event");
    EXPECT_EQ(view.saveButton()->text(), "Add");
    EXPECT_FALSE(view.saveButton()->isEnabled());
    EXPECT_EQ(view.accountPicker()->currentData().toString(), "a2");
    EXPECT_EQ(view.accountPicker()->count(), 2); // the archived account is left out
    QTest::keyClicks(view.subjectField(), "tea");
    EXPECT_EQ(view.subjectField()->text(), "Tea");
    QTest::keyClicks(view.amountField(), "3+1.5");
    EXPECT_FALSE(view.saveButton()->isEnabled()); // no tag yet
    view.tagField()->choose("t1");
    ASSERT_TRUE(view.saveButton()->isEnabled());
    view.saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return saved.has_value(); }));
    EXPECT_EQ(saved->subject, "Tea");
    EXPECT_EQ(saved->amount, -4.5);
    EXPECT_EQ(saved->transactionAccountId, "a2");
    EXPECT_EQ(saved->groupId, "g1");
    EXPECT_TRUE(test::waitUntil([&] { return !view.isVisible(); }));
}

TEST(EventEditorView, AnEditShowsSaveAndClosesWithoutAskingWhenUntouched)
{
    SignedInService s;
    EventEditorView view(*s.session, EventEditorTarget::edit(coffee()), [](const EventDTO&) {});
    view.show();
    EXPECT_EQ(view.windowTitle(), "Edit Event");
    EXPECT_EQ(view.saveButton()->text(), "Save");
    EXPECT_TRUE(view.saveButton()->isEnabled());
    EXPECT_EQ(view.amountField()->text(), "12.50");
    view.cancelButton()->click();
    EXPECT_FALSE(view.isVisible());
    EXPECT_FALSE(view.cancelButton()->dialog());
}

/// The editor in light and dark, for a look by eye.
TEST(Screenshots, EventEditorInLightAndDark)
{
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    for (Appearance appearance : kLightAndDark) {
        const QString suffix = Screenshots::use(appearance);
        SignedInService s;
        s.routes.insert("GET /groups/g1/subjectSuggestions",
            json(200,
                R"([{"subject":"Groceries","amount":-42.1,"transactionAccountId":"a1","tagIds":["t1"],"rating":9},)"
                R"({"subject":"Groceries market","amount":-18,"transactionAccountId":"a2","tagIds":["t1"],"rating":4},)"
                R"({"subject":"Grocery delivery","amount":-6.5,"transactionAccountId":"a1","tagIds":["t1"],"rating":2}])"));
        {
            EventEditorView view(*s.session, EventEditorTarget::create("g1", "a1"), [](const EventDTO&) {});
            view.show();
            ASSERT_TRUE(test::waitUntil([&] { return view.model().suggestions().size() == 3; }));
            view.activateWindow();
            QTest::keyClicks(view.amountField(), "12+3");
            view.subjectField()->setFocus();
            QTest::keyClicks(view.subjectField(), "Groc");
            EXPECT_TRUE(view.suggestionsList()->isVisible());
            test::waitUntil([] { return false; }, 50);
            EXPECT_TRUE(view.grab().toImage().save(shots.dir().filePath("event-editor-create-" + suffix + ".png")));
            // The tag search with its results and the create row open under it.
            view.tagField()->searchField()->setFocus();
            QTest::keyClicks(view.tagField()->searchField(), "F");
            EXPECT_TRUE(view.tagField()->resultsShown());
            test::waitUntil([] { return false; }, 50);
            EXPECT_TRUE(view.grab().toImage().save(shots.dir().filePath("event-editor-tags-" + suffix + ".png")));
        }
        {
            QSettings().setValue(EventEditorView::detailsOpenKey, true);
            auto photo = json(200, jpeg(QColor(0xC8, 0x8A, 0x4B)));
            photo.contentType = "image/jpeg";
            s.routes.insert("GET /x/p1", photo);
            EventEditorView view(*s.session, EventEditorTarget::edit(coffee()), [](const EventDTO&) {});
            view.model().addPendingImage(jpeg(QColor(0x4B, 0x8A, 0xC8)));
            view.show();
            test::waitUntil([] { return false; }, 300);
            EXPECT_TRUE(view.grab().toImage().save(shots.dir().filePath("event-editor-edit-" + suffix + ".png")));
        }
    }
}

TEST(EventEditorView, SuggestionsOpenUnderTheSubjectAndAPickFillsTheForm)
{
    SignedInService s;
    s.routes.insert("GET /groups/g1/subjectSuggestions",
        json(200,
            R"([{"subject":"Coffee","amount":-3.2,"transactionAccountId":"a2","tagIds":["t1"],"rating":3},)"
            R"({"subject":"Coffee beans","amount":-12,"transactionAccountId":"a1","tagIds":["t2"],"rating":2}])"));
    EventEditorView view(*s.session, EventEditorTarget::create("g1", "a1"), [](const EventDTO&) {});
    view.show();
    view.activateWindow();
    ASSERT_TRUE(test::waitUntil([&] { return view.model().suggestions().size() == 2; }));
    view.subjectField()->setFocus();
    QTest::keyClicks(view.subjectField(), "c");
    EXPECT_FALSE(view.suggestionsList()->isVisible());
    QTest::keyClicks(view.subjectField(), "o");
    ASSERT_TRUE(view.suggestionsList()->isVisible());
    EXPECT_EQ(view.suggestionsList()->count(), 2);
    QTest::keyClick(view.subjectField(), Qt::Key_Escape);
    EXPECT_FALSE(view.suggestionsList()->isVisible());
    EXPECT_TRUE(view.isVisible());
    QTest::keyClicks(view.subjectField(), "f");
    ASSERT_TRUE(view.suggestionsList()->isVisible());
    QTest::keyClick(view.subjectField(), Qt::Key_Down);
    QTest::keyClick(view.subjectField(), Qt::Key_Return);
    EXPECT_EQ(view.subjectField()->text(), "Coffee");
    EXPECT_EQ(view.amountField()->text(), "3.20");
    EXPECT_EQ(view.accountPicker()->currentData().toString(), "a2");
    EXPECT_EQ(view.tagField()->selected(), QSet<QString> { "t1" });
    EXPECT_TRUE(view.saveButton()->isEnabled());
}
