/*
 * Drives the event editor with typed keys, clicks, focus moves and direct calls on its model, then
 * checks what the form shows, what the host's callback receives and, for one edit, the request
 * body. The tests build a SignedInService, put in any routes they need, and only then construct a
 * view over its session, because the view may ask for suggestions as soon as it exists. Results
 * that arrive later are awaited with test::waitUntil before they are read. Whether the details
 * section is open is a stored setting that outlives a view, so tests that depend on it set it
 * first. One test writes pictures of the form instead, with a few layout checks beside them.
 */
#include "features/EventEditor/EventEditorView.h"
#include "core/Format.h"
#include "core/Measures.h"
#include "core/SettingsStore.h"
#include "design/kit/DiscardGuard.h"
#include "design/kit/PickerRow.h"
#include "design/kit/PopoverPanel.h"
#include "design/kit/TokenLabel.h"
#include "design/symbols/SymbolView.h"
#include "design/theme/BrandFonts.h"
#include "design/theme/DesignResources.h"
#include "design/theme/Theme.h"
#include "features/EventEditor/EventEditorModel.h"
#include "features/EventEditor/TagField.h"
#include "features/EventEditor/TransferEditorView.h"
#include "features/Inventory/TagKindPicker.h"
#include "support/DayTyping.h"
#include "support/ImageBytes.h"
#include "support/ProminentControl.h"
#include "support/Screenshots.h"
#include "support/SignedInService.h"
#include "support/SmallControl.h"
#include "support/ToldToAReader.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QStyleFactory>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <optional>

using namespace pennafor;
using pennafor::testing::json;
using pennafor::testing::kLightAndDark;
using pennafor::testing::Screenshots;
using pennafor::testing::SignedInService;

namespace {

// The event the edit tests open. Spending is stored as a negative amount, so the form shows this
// -12.5 as "12.50". The attachment's path, /x/p1, is the one the screenshot test serves a photo
// for, so the two have to change together.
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

// Real JPEG bytes of one flat colour. The screenshot test uses it both for a photo the service
// returns and for one still pending, in different colours so they can be told apart in the
// picture.
QByteArray jpeg(const QColor& color)
{
    return pennafor::testing::filledImage(120, 90, color, "JPG");
}

} // namespace

// Follows a new event from an empty form to the host. Save stays disabled until subject, amount
// and tag are all there, and the account is the one named in the create target.
TEST(EventEditorView, TypingACreateAndSavingHandsTheEventToTheHost)
{
    SignedInService s;
    // The save needs an answer to its POST, since the host is only told of the event once the
    // request has gone through.
    s.routes.insert("POST /transactions", json(200, "\"x\""));
    // Empty until the callback runs, so it serves both as the signal to wait on and as the event
    // to inspect.
    std::optional<EventDTO> saved;
    EventEditorView view(*s.session, EventEditorTarget::create("g1", "a2"), [&](const EventDTO& e) { saved = e; });
    view.show();
    EXPECT_EQ(view.windowTitle(), "New Event");
    EXPECT_EQ(view.saveButton()->text(), "Add");
    EXPECT_FALSE(view.saveButton()->isEnabled());
    EXPECT_EQ(view.accountPicker()->currentData().toString(), "a2");
    EXPECT_EQ(view.accountPicker()->count(), 2); // the archived account is left out
    QTest::keyClicks(view.subjectField(), "tea");
    // The field capitalises the first letter as it is typed, and the saved subject below carries
    // the same capital.
    EXPECT_EQ(view.subjectField()->text(), "Tea");
    // The amount field takes an expression: 3+1.5 is 4.5, and as spending it is saved as -4.5.
    QTest::keyClicks(view.amountField(), "3+1.5");
    EXPECT_FALSE(view.saveButton()->isEnabled()); // no tag yet
    view.tagField()->choose("t1");
    ASSERT_TRUE(view.saveButton()->isEnabled());
    view.saveButton()->click();
    // An ASSERT, because the lines below dereference the optional and must not run while it is
    // empty.
    ASSERT_TRUE(test::waitUntil([&] { return saved.has_value(); }));
    EXPECT_EQ(saved->subject, "Tea");
    EXPECT_EQ(saved->amount, -4.5);
    EXPECT_EQ(saved->transactionAccountId, "a2");
    EXPECT_EQ(saved->groupId, "g1");
    // The editor closes itself after a save. This is waited for separately, as the callback may
    // run before the window has gone.
    EXPECT_TRUE(test::waitUntil([&] { return !view.isVisible(); }));
}

// An untouched edit can be saved at once, unlike a new event, and can be cancelled without a
// question.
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
    // No dialog on the cancel button means no discard question was put up. Checking only that the
    // view is hidden would not tell the two apart.
    EXPECT_FALSE(view.cancelButton()->dialog());
}

TEST(EventEditorView, AnEventDatedTomorrowShowsAndSavesTomorrow)
{
    // A seeded or another member's day can lie ahead of today's: the form
    // shows the day it saves; a new event still stops at today.
    SignedInService s;
    s.routes.insert("PUT /transactions", json(200, ""));
    // Read once, so that the event's day, the field's limit and the expected values are all
    // counted from the same date.
    const QDate today = QDate::currentDate();
    const QDate tomorrow = today.addDays(1);
    EventDTO e = coffee();
    e.forDate = Format::wireDay().format(tomorrow);
    std::optional<EventDTO> saved;
    EventEditorView view(*s.session, EventEditorTarget::edit(e), [&](const EventDTO& e) { saved = e; });
    view.show();
    EXPECT_EQ(view.dateField()->date(), tomorrow);
    // A QDateEdit keeps its date within its maximum. With the limit left at today, this event
    // would show today's date and save it in place of its own.
    EXPECT_EQ(view.dateField()->maximumDate(), tomorrow);
    // Merely opening the event must not count as an edit, which a day pulled back to the limit
    // would.
    EXPECT_FALSE(view.model().hasChanges());
    view.saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return saved.has_value(); }));
    EXPECT_EQ(saved->forDate, Format::wireDay().format(tomorrow));
    // The callback's event and the request are checked apart, since the day could be right in one
    // and wrong in the other.
    const auto put = s.last("PUT /transactions");
    ASSERT_TRUE(put);
    EXPECT_EQ(
        nlohmann::json::parse(put->body.toStdString())["forDate"], Format::wireDay().format(tomorrow).toStdString());

    // The later limit belongs to the edited event alone: a new one built over the same session
    // still stops at today.
    EventEditorView fresh(*s.session, EventEditorTarget::create("g1", "a1"), [](const EventDTO&) {});
    fresh.show();
    EXPECT_EQ(fresh.dateField()->maximumDate(), today);
}

// Tries the limit itself, through the shared day-typing helper, on both kinds of editor: today for
// a new event, tomorrow for one that already lies there.
TEST(EventEditorView, NoDayAfterTheLimitCanBeTypedOrStepped)
{
    SignedInService s;
    const QDate today = QDate::currentDate();
    EventEditorView fresh(*s.session, EventEditorTarget::create("g1", "a1"), [](const EventDTO&) {});
    fresh.show();
    // Checked first, so a wrong limit is reported as such and not as a failure of the typing that
    // follows.
    ASSERT_EQ(fresh.dateField()->maximumDate(), today);
    pennafor::testing::expectHeldAtTheLatestDay(*fresh.dateField(), today);

    // An event already dated tomorrow keeps tomorrow open, and no later day.
    EventDTO e = coffee();
    e.forDate = Format::wireDay().format(today.addDays(1));
    EventEditorView edit(*s.session, EventEditorTarget::edit(e), [](const EventDTO&) {});
    edit.show();
    pennafor::testing::expectHeldAtTheLatestDay(*edit.dateField(), today.addDays(1));
}

TEST(EventEditorView, SymbolsOnTheHintAndButtonsAndNotesGrowWithTheirText)
{
    SignedInService s;
    EventEditorView view(*s.session, EventEditorTarget::create("g1", "a1"), [](const EventDTO&) {});
    view.show();
    EXPECT_FALSE(view.saveButton()->icon().isNull()); // "plus" on Add
    QTest::keyClicks(view.subjectField(), "Weekly groceries at the market");
    // The hint's symbol and buttons are looked for below, so the long subject must already have
    // brought the hint up.
    ASSERT_TRUE(view.model().showsSubjectHint());
    QStringList symbols;
    for (const SymbolView* symbol : view.findChildren<SymbolView*>())
        symbols << symbol->name();
    EXPECT_TRUE(symbols.contains("lightbulb"));
    for (const char* title : { "Move to Notes", "Dismiss" }) {
        // Found by the text shown, as a reader of the form would find it. It stays null when no
        // button has that text, which the ASSERT catches before the button is used.
        QAbstractButton* button = nullptr;
        for (QAbstractButton* b : view.findChildren<QAbstractButton*>()) {
            if (b->text() == title)
                button = b;
        }
        ASSERT_NE(button, nullptr) << title;
        EXPECT_TRUE(button->isVisible()) << title;
        EXPECT_FALSE(button->icon().isNull()) << title;
    }

    // The event editor's notes grow from two lines to five, the transfer
    // editor's from two to four.
    TransferEditorView transfer(*s.session, TransferEditorTarget::create("g1"), std::nullopt, [] {});
    transfer.show();
    auto* notes = view.findChild<QPlainTextEdit*>();
    auto* transferNotes = transfer.findChild<QPlainTextEdit*>();
    ASSERT_NE(notes, nullptr);
    ASSERT_NE(transferNotes, nullptr);
    // `lines` is the number of lines the field should be tall enough for, not the number in the
    // text: an empty text still takes 2, and eight lines give 5 in the event editor but 4 in the
    // transfer editor.
    const struct {
        const char* host;
        QPlainTextEdit* field;
        QString text;
        int lines;
    } cases[] = {
        { "event", notes, "", 2 },
        { "event", notes, "one", 2 },
        { "event", notes, "1\n2\n3", 3 },
        { "event", notes, "1\n2\n3\n4\n5", 5 },
        { "event", notes, "1\n2\n3\n4\n5\n6\n7\n8", 5 },
        { "transfer", transferNotes, "", 2 },
        { "transfer", transferNotes, "one", 2 },
        { "transfer", transferNotes, "1\n2\n3", 3 },
        { "transfer", transferNotes, "1\n2\n3\n4\n5\n6\n7\n8", 4 },
    };
    for (const auto& c : cases) {
        c.field->setPlainText(c.text);
        // The height is whole lines of the field's own font plus a fixed 12. At a line spacing of
        // 16, three lines make 3 * 16 + 12 = 60, and eight lines in the event editor stop at 5 *
        // 16 + 12 = 92. It is read straight after the text is set, so the field has to resize at
        // once.
        EXPECT_EQ(c.field->height(), c.field->fontMetrics().lineSpacing() * c.lines + 12)
            << c.host << ": " << c.text.toStdString();
    }

    EventEditorView edit(*s.session, EventEditorTarget::edit(coffee()), [](const EventDTO&) {});
    EXPECT_FALSE(edit.saveButton()->icon().isNull()); // "checkmark" on Save
}

TEST(EventEditorView, TheDetailsSummaryStaysOnOneLineCutWithAnEllipsis)
{
    SignedInService s;
    EventEditorView view(*s.session, EventEditorTarget::edit(coffee()), [](const EventDTO&) {});
    view.show();
    auto* summary = view.findChild<TokenLabel*>(QStringLiteral("event-details-summary"));
    ASSERT_NE(summary, nullptr);
    ASSERT_TRUE(summary->isVisible());
    // Measured before the text is changed, as the height the longer text must still keep to.
    const int oneLine = summary->sizeHint().height();
    // Both too wide and broken by a newline, so it would grow if the label either wrapped or
    // honoured the line break.
    const QString longer
        = summary->text() + QStringLiteral("\n") + summary->text() + QStringLiteral(" · ") + summary->text();
    summary->setText(longer);
    EXPECT_EQ(summary->sizeHint().height(), oneLine);
    EXPECT_LT(summary->minimumSizeHint().width(), 40) << "it gives way rather than widen the form";
    // Far narrower than three copies of the summary, which forces the cut. U+2026 below is the
    // single ellipsis character, not three dots.
    summary->resize(80, oneLine);
    EXPECT_TRUE(summary->shownText().endsWith(QChar(0x2026))) << summary->shownText().toStdString();
    EXPECT_FALSE(summary->shownText().contains(u'\n'));
}

TEST(EventEditorView, ControlsTakeTheirSizeAndStyle)
{
    SignedInService s;
    EventEditorView view(*s.session, EventEditorTarget::edit(coffee()), [](const EventDTO&) {});
    view.show();
    // Looks a control up by object name whether or not it is showing, so the hint's and the
    // banner's buttons can be checked without first bringing them up.
    const auto button = [&](const char* name) { return view.findChild<QAbstractButton*>(QString::fromLatin1(name)); };
    // Small controls: the subject hint's actions, the expression's result, the
    // tags banner's actions, the tag search and the new tag's kind.
    for (const char* name :
        { "moveSubjectToNotes", "dismissSubjectHint", "expressionResult", "useTheseTags", "flavours" })
        EXPECT_TRUE(pennafor::testing::isSmallControl(button(name))) << name;
    EXPECT_TRUE(pennafor::testing::isSmallControl(view.findChild<QLineEdit*>(QStringLiteral("tagSearch"))))
        << "tag search";
    EXPECT_TRUE(pennafor::testing::isSmallControl(view.tagField()->kindPicker())) << "new tag's kind";
    // Bordered prominent: Save.
    ASSERT_TRUE(view.saveButton()->isEnabled());
    // Checked while Save is enabled, as the ASSERT above makes sure, since a disabled button may
    // be drawn differently.
    EXPECT_TRUE(pennafor::testing::isProminent(view.saveButton())) << "Save";
}

/// The editor in light and dark, for a look by eye.
TEST(Screenshots, EventEditorInLightAndDark)
{
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    // The appearance is switched before any view is built, so the widgets are created under it,
    // and the suffix it returns keeps the light and dark files apart.
    for (Appearance appearance : kLightAndDark) {
        const QString suffix = Screenshots::use(appearance);
        // A new service for each appearance. The last block replaces the suggestions route, and
        // the dark pass must start again from the three suggestions below.
        SignedInService s;
        s.routes.insert("GET /groups/g1/subjectSuggestions",
            json(200,
                R"([{"subject":"Groceries","amount":-42.1,"transactionAccountId":"a1","tagIds":["t1"],"rating":9},)"
                R"({"subject":"Groceries market","amount":-18,"transactionAccountId":"a2","tagIds":["t1"],"rating":4},)"
                R"({"subject":"Grocery delivery","amount":-6.5,"transactionAccountId":"a1","tagIds":["t1"],"rating":2}])"));
        {
            EventEditorView view(*s.session, EventEditorTarget::create("g1", "a1"), [](const EventDTO&) {});
            view.show();
            // The suggestions arrive after the view is built. Typing before they are there would
            // leave the panel with nothing to show.
            ASSERT_TRUE(test::waitUntil([&] { return view.model().suggestions().size() == 3; }));
            view.activateWindow();
            QTest::keyClicks(view.amountField(), "12+3");
            view.subjectField()->setFocus();
            QTest::keyClicks(view.subjectField(), "Groc");
            EXPECT_TRUE(view.suggestionsPanel()->isVisible());
            // The arrow keys on the second suggestion, the pointer over the third.
            QTest::keyClick(view.subjectField(), Qt::Key_Down);
            // The first Down goes to the first row and this one to the second, leaving the third
            // free to stand for the row under the pointer.
            QTest::keyClick(view.subjectField(), Qt::Key_Down);
            ASSERT_EQ(view.suggestionRows().size(), 3);
            // No real pointer is involved, so the attribute Qt sets on a hovered widget is set by
            // hand, and taken off again after the picture.
            view.suggestionRows().at(2)->setAttribute(Qt::WA_UnderMouse);
            // A condition that is never true makes this a plain pause, giving the form time to
            // settle before it is grabbed.
            test::waitUntil([] { return false; }, 50);
            EXPECT_TRUE(view.grab().toImage().save(shots.dir().filePath("event-editor-create-" + suffix + ".png")));
            view.suggestionRows().at(2)->setAttribute(Qt::WA_UnderMouse, false);
            // The tag search with its results and the create row open under it.
            view.tagField()->searchField()->setFocus();
            QTest::keyClicks(view.tagField()->searchField(), "F");
            EXPECT_TRUE(view.tagField()->resultsShown());
            test::waitUntil([] { return false; }, 50);
            EXPECT_TRUE(view.grab().toImage().save(shots.dir().filePath("event-editor-tags-" + suffix + ".png")));
        }
        {
            // Stored before the editor is built, so that the picture of the edit has the details
            // section open.
            QSettings().setValue(EventEditorView::detailsOpenKey, true);
            // Answers the request for the attachment of coffee(). The content type is set by hand
            // to match the JPEG bytes.
            auto photo = json(200, jpeg(QColor(0xC8, 0x8A, 0x4B)));
            photo.contentType = "image/jpeg";
            s.routes.insert("GET /x/p1", photo);
            EventEditorView view(*s.session, EventEditorTarget::edit(coffee()), [](const EventDTO&) {});
            // Puts a photo not yet uploaded next to the stored one, so that both kinds appear in
            // one picture.
            view.model().addPendingImage(jpeg(QColor(0x4B, 0x8A, 0xC8)));
            view.show();
            // A longer pause than the others, leaving time for the stored photo to be fetched and
            // drawn.
            test::waitUntil([] { return false; }, 300);
            EXPECT_TRUE(view.grab().toImage().save(shots.dir().filePath("event-editor-edit-" + suffix + ".png")));
        }
        {
            // The small controls: the subject hint's actions, the expression's
            // result and the tags banner's actions.
            s.routes.insert("PUT /users/u1/preferences", json(204, ""));
            // The preference is saved through the session, which needs the PUT route above, and
            // before the editor is built so that its tags banner can offer flavours.
            s.session->savePreferences([](UserPreferencesDTO& p) { p.tagFlavoursEnabled = true; });
            // Takes the place of the three earlier suggestions. Its subject is exactly what is
            // typed below and it carries two tags, which gives the tags banner something to
            // propose.
            s.routes.insert("GET /groups/g1/subjectSuggestions",
                json(200, R"([{"subject":"Weekly groceries at the market","tagIds":["t1","t2"]}])"));
            EventEditorView view(*s.session, EventEditorTarget::create("g1", "a1"), [](const EventDTO&) {});
            view.show();
            ASSERT_TRUE(test::waitUntil([&] { return view.model().suggestions().size() == 1; }));
            // An expression still standing in the field, 12.5*3, is what makes the button with its
            // result, 37.5, appear.
            QTest::keyClicks(view.amountField(), "12.5*3");
            QTest::keyClicks(view.subjectField(), "Weekly groceries at the market");
            view.model().dismissSuggestions();
            test::waitUntil([] { return false; }, 50);
            EXPECT_TRUE(view.grab().toImage().save(shots.dir().filePath("event-editor-hint-" + suffix + ".png")));
            // Beside the small buttons, with the form taller than the sheet, the
            // hint's sentence still shows every line it wraps to.
            auto* hint = view.findChild<QPushButton*>("moveSubjectToNotes")->parentWidget()->findChild<TokenLabel*>();
            // The label is reached through the button's parent because the form holds other
            // TokenLabels, and a search from the view could return the wrong one.
            ASSERT_TRUE(hint);
            // heightForWidth gives the height the wrapped sentence needs at the width it actually
            // got. A smaller height would cut off its last lines.
            EXPECT_GE(hint->height(), hint->heightForWidth(hint->width())) << suffix.toStdString();
            // The expression's result stands inside the sheet, not past its edge.
            auto* result = view.findChild<QPushButton*>("expressionResult");
            ASSERT_TRUE(result && result->isVisible());
            QWidget* viewport = view.findChild<QScrollArea*>()->viewport();
            // The button's right edge is translated into the viewport's coordinates, since its own
            // position is relative to its parent. In a viewport 400 wide, a button 100 wide at x
            // 300 ends at 399 and passes.
            EXPECT_LE(result->mapTo(viewport, result->rect().topRight()).x(), viewport->width())
                << suffix.toStdString();
        }
    }
}

// Follows the suggestions from opening to picking: how many letters open the panel, how the rows
// are laid out, and what Escape, Down and Return do while the keyboard stays in the subject.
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
    // One letter is too few to open the panel, although both suggestions begin with it. The second
    // letter opens it.
    EXPECT_FALSE(view.suggestionsPanel()->isVisible());
    QTest::keyClicks(view.subjectField(), "o");
    ASSERT_TRUE(view.suggestionsPanel()->isVisible());
    const QList<PickerRow*> rows = view.suggestionRows();
    ASSERT_EQ(rows.size(), 2);
    // A column of rows 2 apart, 8 in from the panel's edges, none taking the keyboard.
    for (PickerRow* r : rows) {
        EXPECT_TRUE(r->isVisible());
        // A row that took the focus would draw the keyboard out of the subject, and typing on
        // would no longer narrow the list.
        EXPECT_EQ(r->focusPolicy(), Qt::NoFocus);
        EXPECT_EQ(r->x(), 8);
        EXPECT_EQ(r->width(), view.suggestionsPanel()->width() - 16);
    }
    EXPECT_EQ(rows[0]->y(), 8);
    // QRect::bottom() is the last row of pixels inside the rectangle, hence the + 1 before the
    // gap. With rows 24 high, the first runs from 8 to 31, the second starts at 34 and ends at 57,
    // and the panel is 57 + 1 + 8 = 66 high.
    EXPECT_EQ(rows[1]->y(), rows[0]->geometry().bottom() + 1 + 2);
    EXPECT_EQ(view.suggestionsPanel()->height(), rows[1]->geometry().bottom() + 1 + 8);
    EXPECT_GE(view.suggestionsPanel()->width(), 280);
    // Each row: the subject, then its amount on the right, smaller and secondary.
    QWidget* row = rows[1];
    auto* subject = row->findChild<QLabel*>("suggestionSubject");
    auto* amount = row->findChild<QLabel*>("suggestionAmount");
    ASSERT_TRUE(subject && amount);
    EXPECT_EQ(subject->text(), "Coffee beans");
    EXPECT_EQ(amount->text(), Format::amount(-12, QString("EUR")));
    EXPECT_TRUE(amount->alignment().testFlag(Qt::AlignRight));
    EXPECT_EQ(amount->font().pixelSize(), 11);
    // The theme colour is resolved against the row's own palette, so the comparison holds in light
    // and in dark.
    EXPECT_EQ(amount->palette().color(QPalette::WindowText), Theme::secondaryLabel().resolve(row->palette()));
    EXPECT_GE(amount->geometry().left(), subject->geometry().right() + 16);
    // Escape is used up by the open panel: it closes that and leaves the editor standing. The next
    // letter opens the panel again.
    QTest::keyClick(view.subjectField(), Qt::Key_Escape);
    EXPECT_FALSE(view.suggestionsPanel()->isVisible());
    EXPECT_TRUE(view.isVisible());
    QTest::keyClicks(view.subjectField(), "f");
    ASSERT_TRUE(view.suggestionsPanel()->isVisible());
    // The arrows ring the row they come to; the keyboard stays in the subject.
    QTest::keyClick(view.subjectField(), Qt::Key_Down);
    // The rows are asked for afresh, because the letter typed since may have changed the list
    // taken earlier.
    ASSERT_FALSE(view.suggestionRows().isEmpty());
    EXPECT_TRUE(view.suggestionRows().first()->isCurrent());
    EXPECT_EQ(QApplication::focusWidget(), view.subjectField());
    QTest::keyClick(view.subjectField(), Qt::Key_Return);
    // Return picks the ringed row instead of saving. The pick also replaces the account the form
    // was opened with, a1, by the suggestion's a2, and shows its -3.2 as "3.20".
    EXPECT_EQ(view.subjectField()->text(), "Coffee");
    EXPECT_EQ(view.amountField()->text(), "3.20");
    EXPECT_EQ(view.accountPicker()->currentData().toString(), "a2");
    EXPECT_EQ(view.tagField()->selected(), QSet<QString> { "t1" });
    // Subject, amount and tag all came from the pick, so nothing more is needed before saving.
    EXPECT_TRUE(view.saveButton()->isEnabled());
}

// Narrowing and widening the list must reuse the rows of suggestions that remain. The test
// compares the row objects themselves, not just their texts.
TEST(EventEditorView, ASuggestionStillSuggestedAfterTheNextKeyKeepsItsRow)
{
    SignedInService s;
    s.routes.insert("GET /groups/g1/subjectSuggestions",
        json(200,
            R"([{"subject":"Coffee","amount":-3.2,"transactionAccountId":"a1","rating":3},)"
            R"({"subject":"Coffee beans","amount":-12,"transactionAccountId":"a1","rating":2},)"
            R"({"subject":"Cocoa","amount":-4,"transactionAccountId":"a1","rating":1}])"));
    EventEditorView view(*s.session, EventEditorTarget::create("g1", "a1"), [](const EventDTO&) {});
    view.show();
    view.activateWindow();
    ASSERT_TRUE(test::waitUntil([&] { return view.model().suggestions().size() == 3; }));
    view.subjectField()->setFocus();
    // A row's accessible name is its subject, so this gives the list in the order shown.
    const auto shownSubjects = [&] {
        QStringList subjects;
        for (PickerRow* row : view.suggestionRows())
            subjects << row->accessibleName();
        return subjects;
    };
    QTest::keyClicks(view.subjectField(), "cof");
    ASSERT_TRUE(view.suggestionsPanel()->isVisible());
    ASSERT_EQ(shownSubjects(), (QStringList { "Coffee", "Coffee beans", "Cocoa" }));
    // A QPointer turns null when its row is deleted. A plain pointer could match a new row that
    // happened to be created at the old address.
    const QPointer<PickerRow> coffee = view.suggestionRows().at(0);
    const QPointer<PickerRow> beans = view.suggestionRows().at(1);

    // A letter that drops Cocoa, then that letter erased: Cocoa comes back, the others stay as they were.
    QTest::keyClicks(view.subjectField(), "f");
    // Rows let go with deleteLater would otherwise live on until control returns to the event
    // loop. Delivering the deletions now makes a wrongly discarded row show up as a null pointer
    // in the checks below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(shownSubjects(), (QStringList { "Coffee", "Coffee beans" }));
    EXPECT_EQ(view.suggestionRows().at(0), coffee.data());
    EXPECT_EQ(view.suggestionRows().at(1), beans.data());
    QTest::keyClick(view.subjectField(), Qt::Key_Backspace);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(shownSubjects(), (QStringList { "Coffee", "Coffee beans", "Cocoa" }));
    EXPECT_EQ(view.suggestionRows().at(0), coffee.data());
    EXPECT_EQ(view.suggestionRows().at(1), beans.data());
    // Being the same object is not enough: a row hidden while the list was narrowed must also be
    // shown again.
    for (PickerRow* row : view.suggestionRows())
        EXPECT_TRUE(row->isVisible()) << row->accessibleName().toStdString();

    // A kept row still picks its own suggestion.
    view.suggestionRows().at(1)->click();
    // The second row must fill in its own suggestion, -12 shown as "12.00", even though the list
    // around it has changed twice.
    EXPECT_EQ(view.subjectField()->text(), "Coffee beans");
    EXPECT_EQ(view.amountField()->text(), "12.00");
}

// Moving the subject to the notes hides the very button that was pressed. The keyboard must then
// go directly to the subject, without a stop on some other control that a screen reader would
// announce.
TEST(EventEditorView, MoveToNotesByClickOrSpaceLeavesTheKeyboardInTheEmptySubject)
{
    SignedInService s;
    const QString items = QStringLiteral("Weekly groceries at the market");
    for (const bool bySpace : { false, true }) {
        SCOPED_TRACE(bySpace ? "by Space" : "by click");
        EventEditorView view(*s.session, EventEditorTarget::create("g1", "a1"), [](const EventDTO&) {});
        view.show();
        view.activateWindow();
        // Only an active window can hold the keyboard focus, so the focus checks below mean
        // nothing before this.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
        ASSERT_TRUE(test::waitUntil([&] { return view.subjectField()->hasFocus(); }));
        QTest::keyClicks(view.subjectField(), items);
        // Suggestions still open would get in the way of the hint, so they are put away before its
        // button is waited for.
        view.model().dismissSuggestions();
        auto* move = view.findChild<QPushButton*>(QStringLiteral("moveSubjectToNotes"));
        ASSERT_TRUE(move);
        ASSERT_TRUE(test::waitUntil([move] { return move->isVisible(); })) << "the subject's hint shows";
        if (bySpace) {
            move->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(move->hasFocus());
        }
        // Every control the keyboard comes to from the press on.
        QList<QWidget*> reached;
        // Connected only after the button has been given the focus for the Space case, so that
        // getting there is not recorded. Checking the final focus alone would miss a control
        // passed on the way.
        const QMetaObject::Connection heard = QObject::connect(
            qApp, &QApplication::focusChanged, [&reached](QWidget*, QWidget* now) { reached << now; });
        if (bySpace)
            QTest::keyClick(move, Qt::Key_Space);
        else
            QTest::mouseClick(move, Qt::LeftButton);
        // The slot writes to a list local to this pass of the loop while qApp lives on, so it must
        // be disconnected before the list goes.
        QObject::disconnect(heard);
        reached.removeAll(move); // a click gives the button the keyboard as it is pressed
        EXPECT_EQ(view.model().notes(), items);
        EXPECT_TRUE(view.subjectField()->text().isEmpty());
        EXPECT_FALSE(move->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), view.subjectField());
        EXPECT_EQ(reached, (QList<QWidget*> { view.subjectField() })) << "straight to the subject, nowhere between";
    }
}

TEST(EventEditorView, ASectionClosingWithTheKeyboardInItHandsItToMoreDetailsReadClosed)
{
    SignedInService s;
    // Set before the view is built, as another test may have left the section stored as open.
    SettingsStore::shared().setValue(QString::fromLatin1(EventEditorView::detailsOpenKey), false);
    EventEditorView view(*s.session, EventEditorTarget::create("g1", "a1"), [](const EventDTO&) {});
    view.show();
    view.activateWindow();
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == &view; }));
    QToolButton* toggle = view.detailsToggle();
    QLineEdit* discount = view.discountField()->field();
    // Gives a control the focus as Tab would, then waits until it has it and reports whether it
    // did.
    const auto keyboardOn = [](QWidget* control) {
        control->setFocus(Qt::TabFocusReason);
        return test::waitUntil([control] { return control->hasFocus(); });
    };

    // Opened, a discount no one can give holds it open; closed from the keyboard, it stays open.
    ASSERT_TRUE(keyboardOn(toggle));
    QTest::keyClick(toggle, Qt::Key_Space);
    ASSERT_TRUE(view.details()->isVisible());
    ASSERT_TRUE(keyboardOn(discount));
    QTest::keyClicks(discount, QStringLiteral("150"));
    // A discount of 150 is out of range, and an error among the details keeps the section open.
    ASSERT_TRUE(view.model().detailsHaveError());
    ASSERT_TRUE(keyboardOn(toggle));
    // This press stores "closed", but the section cannot close while the error lasts. It takes
    // effect only when the error is mended.
    QTest::keyClick(toggle, Qt::Key_Space);
    ASSERT_TRUE(view.details()->isVisible()) << "held open by the error";
    ASSERT_TRUE(keyboardOn(discount));

    // The error mended in the field, the section closes under the keyboard.
    pennafor::testing::ToldToAReader told;
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(toggle);
    // Has three outcomes: empty if the focus never reached the toggle, otherwise whether it read
    // as closed at that moment.
    std::optional<bool> readClosed;
    // The state is taken at the instant the focus lands, since that is when a screen reader reads
    // the control. Closing the section after moving the focus would end in the same place but be
    // read as open.
    const QMetaObject::Connection landing
        = QObject::connect(qApp, &QApplication::focusChanged, [&](QWidget*, QWidget* now) {
              if (now == toggle)
                  readClosed = reader->state().collapsed && !reader->state().expanded;
          });
    // Erasing one digit turns 150 into 15, a valid discount. The waiting "closed" now applies and
    // hides the field that has the keyboard.
    QTest::keyClick(discount, Qt::Key_Backspace);
    QObject::disconnect(landing);
    ASSERT_FALSE(view.model().detailsHaveError());
    EXPECT_FALSE(view.details()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), toggle);
    EXPECT_EQ(pennafor::testing::ToldToAReader::focus(), QStringList { QStringLiteral("More details") });
    // Told once and no more: a second focus event would make a reader announce the toggle twice.
    EXPECT_EQ(pennafor::testing::ToldToAReader::focusOn(toggle), 1);
    EXPECT_EQ(readClosed, std::optional<bool>(true)) << "read open, or never reached";
    view.close();
}

TEST(EventEditorView, MoreDetailsHeldOpenByAnErrorReadsAndTogglesAsItShows)
{
    SignedInService s;
    // Reads the store anew at each call, so it shows what a press has just written and not what
    // the view displays.
    const auto stored = [] {
        return SettingsStore::shared().value(QString::fromLatin1(EventEditorView::detailsOpenKey), false).toBool();
    };
    SettingsStore::shared().setValue(QString::fromLatin1(EventEditorView::detailsOpenKey), false);
    EventEditorView view(*s.session, EventEditorTarget::create("g1", "a1"), [](const EventDTO&) {});
    view.show();
    QToolButton* toggle = view.detailsToggle();
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(toggle);
    ASSERT_TRUE(reader);
    // Shown, read and checked alike; `open` is what the member stored.
    const auto expectShown = [&](bool shown, bool open) {
        // What shows and what is stored are compared apart, because an error can hold the section
        // open over a stored "closed". The checked flag, the accessible state and the arrow must
        // all follow what shows.
        EXPECT_EQ(view.details()->isVisible(), shown);
        EXPECT_EQ(toggle->isChecked(), shown);
        EXPECT_EQ(reader->state().expanded, shown);
        EXPECT_EQ(reader->state().collapsed, !shown);
        EXPECT_EQ(toggle->arrowType(), shown ? Qt::DownArrow : Qt::RightArrow);
        EXPECT_EQ(stored(), open);
    };
    expectShown(false, false);

    // A measures error opens the section over the stored "closed".
    MeasuresDraft wrong;
    // Words where a quantity belongs make the draft invalid, and the section opens so that the
    // error can be seen.
    wrong.quantityText = QStringLiteral("a few");
    view.model().setMeasuresDraft(wrong);
    ASSERT_TRUE(view.model().detailsHaveError());
    expectShown(true, false);
    // A press closes what shows: stored, it waits for the error to go.
    toggle->click();
    expectShown(true, false);
    // So does a second, made as it still shows open.
    toggle->click();
    // A press acts on what shows and not on the stored value. Flipping the stored value instead
    // would have turned "closed" into "open" at one of these two presses.
    expectShown(true, false);
    // An empty draft clears the error, and the section falls back to what is stored.
    view.model().setMeasuresDraft({});
    expectShown(false, false);

    // Opened by the member, then an error: a press while the error holds it stores "closed".
    toggle->click();
    // With no error in the way, a press on the closed section both shows it and stores "open".
    expectShown(true, true);
    view.model().setMeasuresDraft(wrong);
    expectShown(true, true);
    toggle->click();
    expectShown(true, false);
    view.model().setMeasuresDraft({});
    // The press made during the error decides the outcome: the section closes now, although it was
    // open by choice before the error came.
    expectShown(false, false);
}
