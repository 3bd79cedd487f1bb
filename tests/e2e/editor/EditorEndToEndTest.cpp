// The event and transfer editors against the stand-in service, as the demo
// admin: an event made with a photo through the dialog, edited to drop the
// photo, a transfer from euros to dollars at the market rate, and notes as
// long as the editor keeps them.

#include "support/AwaitTask.h"
#include "support/CountedTexts.h"
#include "support/e2e/SignedIn.h"

#include "core/TextRules.h"
#include "core/api/APIClient.h"
#include "design/kit/NotesEdit.h"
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

// Returns the id of the first account with exactly this name, or an empty string if there is none.
// Callers assert that the result is not empty before they use it.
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
    // The first tag is picked below with first(), which needs a list that is not empty.
    ASSERT_FALSE(session->tags().isEmpty());
    const QString cash = accountNamed(*session, QStringLiteral("Cash"));
    ASSERT_FALSE(cash.isEmpty());
    // Lives until the test ends, so the picture file stays readable while the dialog adds and
    // uploads it, and is deleted afterwards.
    QTemporaryDir dir;
    QImage photo(640, 480, QImage::Format_RGB32);
    photo.fill(QColor(0x6A, 0x9C, 0x5B));
    const QString path = dir.filePath(QStringLiteral("receipt.jpg"));
    ASSERT_TRUE(photo.save(path, "JPG"));
    // Both hooks are static and answer at once: the disclaimer is accepted and the picker returns
    // the file made above. One click on the add button therefore runs through without a person or
    // a native dialog.
    PhotoDisclaimer::setAsk([](QWidget*, std::function<void(bool)> answer) { answer(true); });
    PhotoPicker::setPick([path](QWidget*, PhotoPicker::Answer answer) { answer(path); });

    // Declared outside the block because the dialog's callback fills it and the checks after the
    // dialog's end still need the id.
    std::optional<EventDTO> created;
    {
        EventEditorView view(
            *session, EventEditorTarget::create(household, cash), [&](const EventDTO& e) { created = e; });
        view.show();
        QTest::keyClicks(view.subjectField(), "Picture frame");
        // Typed with a decimal comma and no sign. The stored amount checked below is -24.9, so the
        // editor reads the comma and makes the event an expense.
        QTest::keyClicks(view.amountField(), "24,90");
        view.tagField()->choose(session->tags().first().id);
        view.photosRow()->addButton()->click();
        // Checked straight after the click with no wait, which works because the two hooks answer
        // inside the click.
        ASSERT_EQ(view.model().attachmentCount(), 1);
        ASSERT_TRUE(view.saveButton()->isEnabled());
        view.saveButton()->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return created.has_value(); }, test::kWaitLimitMs));
        // The text after the check is evaluated only when the check fails, and then there is an
        // error to dereference.
        EXPECT_FALSE(view.model().error().has_value()) << view.model().error()->toStdString();
        // The callback and the closing of the dialog are separate events, so each has its own
        // wait.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !view.isVisible(); }, test::kWaitLimitMs));
    }
    // Read back from the service, so the checks cover what was really stored and not just what the
    // dialog reported.
    const EventDTO stored = e2e::finish(api->event(created->id));
    EXPECT_EQ(stored.subject, "Picture frame");
    EXPECT_EQ(stored.amount, -24.9);
    EXPECT_EQ(stored.groupId, household);
    ASSERT_TRUE(stored.attachments.has_value());
    ASSERT_EQ(stored.attachments->size(), 1);

    std::optional<EventDTO> edited;
    {
        // Opens on the event as the service returned it, so the thumb counted below stands for the
        // uploaded picture and not for the local file.
        EventEditorView view(*session, EventEditorTarget::edit(stored), [&](const EventDTO& e) { edited = e; });
        view.show();
        ASSERT_EQ(view.photosRow()->thumbs().size(), 1);
        view.photosRow()->thumbs().first()->removeButton()->click();
        // The model drops the photo on the click, before saving. Whether the service dropped it
        // too is checked after the save.
        EXPECT_EQ(view.model().attachmentCount(), 0);
        view.saveButton()->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return edited.has_value(); }, test::kWaitLimitMs));
    }
    const EventDTO after = e2e::finish(api->event(created->id));
    // The attachments are optional, so a missing list and an empty one both count as no photo.
    EXPECT_TRUE(after.attachments.value_or(QList<AttachmentDTO> {}).isEmpty());
    EXPECT_TRUE(edited->attachments.value_or(QList<AttachmentDTO> {}).isEmpty());
    // The hooks are static and outlive this test. Left in place, they would answer for later tests
    // in the same process, with a path whose folder is gone.
    PhotoDisclaimer::setAsk({});
    PhotoPicker::setPick({});
}

// Runs each row of the table through a new dialog: paste, compare with the model, save, then
// compare with the service. The limit counts characters as a reader sees them, not UTF-16 units.
TEST_F(EditorEndToEnd, NotesAsLongAsTheEditorKeepsThemAreSavedWhole)
{
    if (stopped())
        return;
    const QString cash = accountNamed(*session, QStringLiteral("Cash"));
    ASSERT_FALSE(cash.isEmpty());
    // Leaves room for exactly three more characters: 9,997 letters and the three emoji below make
    // 10,000.
    const QString letters = QString(9997, QLatin1Char('n'));
    // Three visible characters built from eight code points: a face, a thumb with a skin tone, and
    // a family of three held together by joiners. In UTF-16 they take 14 units, so a limit on
    // units would cut them.
    const QString emoji = QStringLiteral("\U0001F600\U0001F44D\U0001F3FD\U0001F469\u200D\U0001F469\u200D\U0001F467");
    // Letters followed by separate combining marks, two and three units long. The comparisons
    // below are unit by unit, so joining them into ready-made accented letters anywhere on the way
    // would fail the test.
    const QString accented = testing::repeated(
        { QStringLiteral("e\u0301"), QStringLiteral("o\u0308\u0304") }, EventEditorModel::notesLimit);
    // One flag is a pair of regional indicators, four UTF-16 units, which is why left(4) in the
    // table adds exactly one whole flag.
    const QString flags = testing::repeated({ QStringLiteral("\U0001F1E9\U0001F1EA") }, EventEditorModel::notesLimit);
    const QString mixed = testing::tenThousandMixedCharacters();
    // Comes to 2 + 2 × 4,000 = 8,002 characters but 2 + 3 × 4,000 = 12,002 units, as each emoji
    // takes two units.
    const QString devanagari = QStringLiteral("ab") + QStringLiteral("क😀").repeated(4000);
    const QString marked = QStringLiteral("a") + QString(15, QChar(0x0301));
    // [what, the notes pasted, the notes kept, the characters kept]
    const struct {
        const char* what;
        QString pasted;
        QString kept;
        // The count expected for the kept text, not for the pasted one.
        qsizetype characters;
    } cases[] = {
        { "letters ending in emoji", letters + emoji, letters + emoji, 10000 },
        { "decomposed accents", accented, accented, 10000 },
        { "flags, one more pasted than kept", flags + flags.left(4), flags, 10000 },
        { "letters, emoji, flags, skin tones, families, keycaps, Khmer and accents", mixed, mixed, 10000 },
        { "emoji after Devanagari letters, fewer characters than units", devanagari, devanagari, 8002 },
        // A letter with 15 marks takes 16 units, as much as one character may weigh one.
        { "letters with 15 marks, one more pasted than kept", marked.repeated(10000) + marked, marked.repeated(10000),
            10000 },
        // With one mark more it weighs two: after 9,999 letters it does not fit whole and is left out.
        { "a letter with 16 marks at the end", QString(9999, QLatin1Char('x')) + marked + QChar(0x0301),
            QString(9999, QLatin1Char('x')), 9999 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Checks the table itself before the editor is involved, so a wrong expectation is not
        // mistaken for an editor failure.
        ASSERT_EQ(TextRules::characterCount(c.kept), c.characters);
        std::optional<EventDTO> created;
        EventEditorView view(
            *session, EventEditorTarget::create(household, cash), [&](const EventDTO& e) { created = e; });
        view.show();
        QTest::keyClicks(view.subjectField(), "Long notes");
        QTest::keyClicks(view.amountField(), "3");
        view.tagField()->choose(session->tags().first().id);
        auto* notes = view.findChild<NotesEdit*>();
        ASSERT_NE(notes, nullptr);
        // Puts the text in as one edit, the way a paste does. In the flags row 10,001 flags go in
        // and the model must hold 10,000, with no half flag at the end.
        notes->insertPlainText(c.pasted);
        ASSERT_EQ(view.model().notes(), c.kept);
        ASSERT_TRUE(view.saveButton()->isEnabled());
        view.saveButton()->click();
        // Ends on success or on an error, so a refused save fails at once with its message instead
        // of running into the time limit. Past the next check, created is known to hold a value.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return created.has_value() || view.model().error().has_value(); }, test::kWaitLimitMs));
        ASSERT_FALSE(view.model().error().has_value()) << view.model().error()->toStdString();
        const EventDTO stored = e2e::finish(api->event(created->id));
        // The text must survive whole both in the service's store and in the answer handed to the
        // callback.
        EXPECT_EQ(stored.notes, c.kept);
        EXPECT_EQ(created->notes, c.kept);
    }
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
    // The callback brings no event with it, only the fact of saving, so the legs have to be
    // searched for afterwards.
    TransferEditorView view(*session, TransferEditorTarget::create(household), std::nullopt, [&] { saved = true; });
    view.show();
    // QComboBox sends activated when a user picks an entry, not when code changes the index. The
    // signal is therefore sent by hand, with the row found by the account id kept as the entry's
    // data.
    Q_EMIT view.sourcePicker()->activated(view.sourcePicker()->findData(checking));
    Q_EMIT view.destinationPicker()->activated(view.destinationPicker()->findData(travel));
    // The market rate is only of use between two currencies, so this proves that both picks
    // reached the model.
    ASSERT_TRUE(view.model().isCrossCurrency());
    QTest::keyClicks(view.amountField(), "100");
    view.tagField()->choose(session->tags().first().id);
    // The notes double as a search key: the query at the end finds the legs by this text.
    view.model().setNotes(QStringLiteral("market-rate-check"));
    view.marketRateButton()->click();
    // The rate may arrive after the click, so the test waits for the field to fill before it reads
    // it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.destinationAmountField()->text().isEmpty(); }, test::kWaitLimitMs));
    const double arrives = view.destinationAmountField()->text().toDouble();
    const auto expected = session->convert(100, QStringLiteral("EUR"), QStringLiteral("USD"));
    ASSERT_TRUE(expected.has_value());
    // Compared as text, which also fixes the rounding to two decimals: a converted value of
    // 108.456 would have to read 108.46.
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
        // Looks for the credit leg, which names both accounts and carries a positive amount. The
        // tolerance of half a cent absorbs floating-point noise but not a difference of one cent.
        // The debit leg is covered by the count of two.
        if (e.transactionAccountId == travel && e.transferFromAccountId == checking
            && std::abs(e.amount - arrives) < 0.005)
            found = true;
    }
    EXPECT_TRUE(found);
}

} // namespace
} // namespace pennafor
