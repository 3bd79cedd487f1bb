/*
 * Checks the receipt review form by building it over a draft, acting through its named child
 * widgets and reading back both the widgets and the draft. Harness closes the loop: the form reads
 * the draft through one function and hands changes to another, which stores them and refreshes the
 * form. Tests that need other accounts or members change the service routes and reload the session
 * before they build a Harness. Tests that change the draft directly call refresh() before they
 * look at the form again.
 */
#include "features/ReceiptScan/ReceiptReviewForm.h"
#include "design/kit/GroupedSection.h"
#include "design/kit/ShownTextComboBox.h"
#include "design/kit/TokenLabel.h"
#include "design/symbols/SymbolView.h"
#include "design/theme/Theme.h"
#include "features/EventEditor/TagField.h"
#include "features/ReceiptScan/ReceiptEventSection.h"
#include "features/ReceiptScan/ReceiptViewParts.h"
#include "support/DayTyping.h"
#include "support/Keystrokes.h"
#include "support/MemberTexts.h"
#include "support/PixelCounts.h"
#include "support/ScrollMotion.h"
#include "support/SignedInService.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

using namespace pennafor;
using pennafor::testing::isolating;
using pennafor::testing::json;
using pennafor::testing::SignedInService;
using pennafor::testing::type;

namespace {

// Uses the id as the candidate id too, and gives the event the same day as scanDraft(). With the
// default tag, a subject and an amount the event is complete, so a test makes it faulty by
// clearing one of these.
DraftEvent event(const QString& id, const QString& subject, const QString& amount, QStringList tags = { "t1" })
{
    DraftEvent e;
    e.id = id;
    e.candidateId = id;
    e.subject = subject;
    e.amountText = amount;
    e.tagIds = std::move(tags);
    e.date = "2026-03-04";
    return e;
}

// The amounts 5 and 10 add up to the total of -15, so the total check matches until a test changes
// one side. Amount texts carry no sign, while the total is negative. The list of deleted events is
// left unset.
ReceiptDraft scanDraft()
{
    ReceiptDraft d;
    d.scanId = "s1";
    d.groupId = "g1";
    d.accountId = "a1";
    d.receiptCurrency = "EUR";
    d.date = "2026-03-04";
    d.receiptTotal = -15;
    d.events = { event("e1", "Milk", "5"), event("e2", "Bread", "10") };
    return d;
}

/// A form over a draft held here, as the sheet holds it.
struct Harness {
    // The form is made in the body because its functions use the draft, which must be filled
    // first. The writing function also uses the form pointer, which is set only once the form has
    // been built. Both functions hold this, so a Harness has to stay where it was made.
    explicit Harness(Session& session, ReceiptDraft start, ReceiptReviewForm::Inputs inputs = {})
        : draft(std::move(start))
    {
        form = std::make_unique<ReceiptReviewForm>(session,
            ReceiptReviewForm::Binding { [this] { return draft; },
                [this](const ReceiptDraft& d) {
                    // Stored before the refresh, since the refresh reads the draft back through
                    // the first function and would otherwise show the old values.
                    draft = d;
                    ++writes;
                    form->refresh();
                } },
            std::move(inputs));
        // A fixed size keeps results that depend on the layout, such as scroll positions, the same
        // from run to run.
        form->resize(600, 700);
        form->show();
    }
    // Asks whether the widget would be visible inside the form, whatever the state of the window.
    // A widget that does not exist also gives false, so a false answer does not tell a hidden row
    // from one that was not built.
    bool shown(const char* name) const
    {
        const auto* w = form->findChild<QWidget*>(QString::fromLatin1(name));
        return w && w->isVisibleTo(form.get());
    }
    QString text(const char* name) const
    {
        const auto* l = form->findChild<QLabel*>(QString::fromLatin1(name));
        return l ? l->text() : QStringLiteral("<none>");
    }
    // Searches the whole tree below the form and gives null when no child has both this type and
    // this name, so check the result before relying on a new name.
    template <class W>
    W* find(const char* name) const
    {
        return form->findChild<W*>(QString::fromLatin1(name));
    }

    ReceiptDraft draft;
    int writes = 0;
    // Declared last and so destroyed first, while the draft that its functions use still exists.
    std::unique_ptr<ReceiptReviewForm> form;
};

/// Card (a2) becomes a USD account; the session knows EUR and USD.
void withDollarCard(SignedInService& s)
{
    // Both routes must be in place before the loads below, which are what bring the new currencies
    // and accounts into the session.
    s.routes.insert("GET /currencies",
        json(200,
            R"([{"id":"c1","code":"EUR","description":"Euro","decimalDigits":2},)"
            R"({"id":"c2","code":"USD","description":"US Dollar","decimalDigits":2}])"));
    s.routes.insert("GET /groups/g1/transactionAccounts",
        json(200, R"([{"id":"a1","name":"Cash","currencyId":"c1"},{"id":"a2","name":"Card","currencyId":"c2"}])"));
    // Awaited here so that a Harness built afterwards already finds Card in USD.
    test::awaitVoid(s.session->loadCurrencies());
    test::awaitVoid(s.session->loadGroupContext());
}

} // namespace

// Starts with no account, no currency and a doubtful date, so that the notes for all three show,
// then settles the account and the date through their fields.
TEST(ReceiptReviewForm, HeaderRowsFollowTheDraft)
{
    SignedInService s;
    ReceiptDraft d = scanDraft();
    d.accountId.reset();
    d.receiptCurrency.reset();
    d.dateNeedsReview = true;
    d.receiptDiscountPercent = 10;
    Harness h(*s.session, d, { false, std::nullopt, QString("EUR") });
    auto* account = h.find<ShownTextComboBox>("receipt-edit-account");
    // Without an account the first entry is the "—" placeholder, which puts Cash at index 1. Once
    // an account is picked the placeholder goes and Cash moves to index 0.
    EXPECT_EQ(account->itemText(0), "—");
    // Drawn with the account's name isolated, read without the marks.
    EXPECT_EQ(account->shownText(1), isolating(QStringLiteral("{{Cash}} (EUR)")));
    EXPECT_EQ(account->itemText(1), QStringLiteral("Cash (EUR)"));
    EXPECT_EQ(account->count(), 3); // the archived account is not offered
    EXPECT_TRUE(h.shown("receipt-edit-account-missing"));
    EXPECT_FALSE(h.shown("receipt-edit-mixed-accounts"));
    EXPECT_TRUE(h.shown("receipt-edit-currency-missing"));
    EXPECT_TRUE(h.shown("receipt-edit-date-check"));
    EXPECT_TRUE(h.shown("receipt-edit-discount"));
    EXPECT_FALSE(h.shown("receipt-edit-charged")); // same currency or none: no charge
    EXPECT_TRUE(h.shown("receipt-edit-hide-all")); // two members
    EXPECT_TRUE(h.shown("receipt-edit-tags-all"));
    EXPECT_EQ(h.form->likelyCurrencies(), QStringList({ "EUR" }));
    // Picking an account settles the note and re-splits; "—" is gone.
    account->activated(1);
    // The test emits activated() itself because Qt sends it for a user's pick and not for an index
    // set in code.
    EXPECT_EQ(h.draft.accountId, QString("a1"));
    EXPECT_TRUE(h.draft.resplit);
    EXPECT_FALSE(h.shown("receipt-edit-account-missing"));
    EXPECT_EQ(account->shownText(0), isolating(QStringLiteral("{{Cash}} (EUR)")));
    // One date for all events clears the check.
    h.find<QDateEdit>("receipt-edit-date-all")->setDate(QDate(2026, 2, 1));
    // The one field sets the receipt's date and the dates of its events. The day used here must
    // not lie after the current day, because the field ends at today.
    EXPECT_EQ(h.draft.date, "2026-02-01");
    EXPECT_EQ(h.draft.events[1].date, "2026-02-01");
    EXPECT_FALSE(h.shown("receipt-edit-date-check"));
}

// Checks the two halves of the row apart: the sentence by its palette, the symbol by the pixels it
// draws.
TEST(ReceiptReviewForm, TheTotalCheckTintsItsSymbolAndLeavesTheSentenceInTheLabelColour)
{
    SignedInService s;
    struct Case {
        const char* status;
        std::function<void(ReceiptDraft&)> change;
        const char* symbol;
        // Kept unresolved, because the colour is resolved against the symbol widget, which exists
        // only once the form is built.
        const ThemeColor& tint;
    };
    // Every case makes at most one change to a draft that matches, 5 and 10 against -15. The
    // others set the total to -20, clear the first amount or take the total away.
    const Case cases[] = {
        { "matches", [](ReceiptDraft&) {}, "checkmark.circle", Theme::accent() },
        { "mismatch", [](ReceiptDraft& d) { d.receiptTotal = -20; }, "exclamationmark.triangle", Theme::warning() },
        { "amounts missing", [](ReceiptDraft& d) { d.events[0].amountText.clear(); }, "exclamationmark.triangle",
            Theme::warning() },
        { "total not read", [](ReceiptDraft& d) { d.receiptTotal.reset(); }, "exclamationmark.triangle",
            Theme::warning() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        ReceiptDraft d = scanDraft();
        c.change(d);
        Harness h(*s.session, d);
        auto* row = h.find<SymbolLabel>("receipt-edit-total");
        ASSERT_TRUE(row);
        EXPECT_EQ(row->symbol(), c.symbol);
        EXPECT_EQ(row->text()->palette().color(QPalette::WindowText), Theme::label().resolve(row->text()));
        // The symbol's most opaque pixel is in the tint.
        auto* symbol = row->findChild<SymbolView*>();
        ASSERT_TRUE(symbol);
        // The alpha channel and the transparent fill make it possible to tell drawn pixels from
        // empty ones.
        QImage image(symbol->size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        // Passing only DrawChildren leaves out the window background, which would otherwise fill
        // the image with opaque pixels that are not part of the symbol.
        symbol->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        // Pixels at the edges are partly transparent and give a less exact colour, so the most
        // opaque one is compared. The search starts at alpha 0, and of equal pixels the first is
        // kept.
        QColor strongest(Qt::transparent);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).alpha() > strongest.alpha())
                    strongest = image.pixelColor(x, y);
        const QColor tint = c.tint.resolve(symbol);
        // If nothing was drawn, the strongest pixel is still fully transparent and fails here,
        // before its colour could mean anything.
        EXPECT_GT(strongest.alpha(), 128);
        // The small distance leaves room for rounding when a partly transparent pixel is stored
        // and read back.
        EXPECT_LE(test::colourDistance(strongest, tint), 24)
            << strongest.name().toStdString() << " against " << tint.name().toStdString();
    }
    // The discount row still colours its whole label.
    ReceiptDraft d = scanDraft();
    d.receiptDiscountPercent = 10;
    Harness h(*s.session, d);
    auto* discount = h.find<SymbolLabel>("receipt-edit-discount");
    ASSERT_TRUE(discount);
    EXPECT_EQ(discount->text()->palette().color(QPalette::WindowText), Theme::accent().resolve(discount->text()));
}

// The field for all events and the fields of the two events share one limit. Fields of single
// events are numbered from 1, in the order of the draft.
TEST(ReceiptReviewForm, NoDayAfterTodayCanBeTypedOrSteppedInEveryDateField)
{
    SignedInService s;
    Harness h(*s.session, scanDraft());
    const QDate today = QDate::currentDate();
    for (const char* name : { "receipt-edit-date-all", "receipt-edit-date-1", "receipt-edit-date-2" }) {
        SCOPED_TRACE(name);
        auto* field = h.find<QDateEdit>(name);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->maximumDate(), today);
        pennafor::testing::expectHeldAtTheLatestDay(*field, today);
    }
}

TEST(ReceiptReviewForm, ForeignReceiptShowsTheChargedRowAndKeepsOnlyDigits)
{
    SignedInService s;
    withDollarCard(s);
    ReceiptDraft d = scanDraft();
    // Card is in USD and the receipt in EUR, and this difference is what brings up the charged
    // row. The resplit mark starts off so that the test can see typing turn it on.
    d.accountId = "a2";
    d.resplit = false;
    Harness h(*s.session, d);
    ASSERT_TRUE(h.shown("receipt-edit-charged"));
    EXPECT_TRUE(h.text("receipt-edit-charged-note").startsWith("The receipt is in EUR and the account in USD"));
    auto* charged = h.find<QLineEdit>("receipt-edit-charged-amount");
    charged->setFocus();
    type(charged, "-12,50 €");
    // The sign, the space and the euro sign are dropped, while the comma stays as typed: the draft
    // holds the text of the charge, not a number.
    EXPECT_EQ(h.draft.chargedText, "12,50");
    EXPECT_TRUE(h.draft.resplit);
    // Shares: -5 and -10 EUR of a 12.50 USD charge.
    EXPECT_TRUE(h.shown("receipt-edit-share-1"));
    EXPECT_TRUE(h.text("receipt-edit-share-2").endsWith(" charged"));
    // An empty charge is an error only after a save attempt.
    charged->clear();
    QTest::keyClick(charged, Qt::Key_Backspace);
    // Qt does not report clear() as an edit by the user, and Backspace has nothing to delete in an
    // empty field. The draft is therefore emptied directly, and refresh() brings the form in line
    // with it.
    h.draft.chargedText.clear();
    h.form->refresh();
    EXPECT_FALSE(h.text("receipt-edit-charged-note").startsWith("Enter what"));
    // The draft is the same before and after this call, so the change of the note comes from the
    // attempt alone.
    h.form->setAttempted(true);
    EXPECT_EQ(h.text("receipt-edit-charged-note"), isolating(QStringLiteral("Enter what {{Card}} was charged.")));
    EXPECT_FALSE(h.shown("receipt-edit-blocked")); // the header marks a missing charge itself
}

TEST(ReceiptReviewForm, AmountFieldKeepsOnlyDigitsAndMarksTheChargeForResplitting)
{
    SignedInService s;
    ReceiptDraft d = scanDraft();
    d.resplit = false;
    // Marks the amount as doubtful. Editing the field counts as checking it, so the mark must be
    // gone afterwards.
    d.events[0].check = { ReviewField::Amount };
    Harness h(*s.session, d);
    auto* amount = h.find<QLineEdit>("receipt-edit-amount-1");
    // With the old "5" selected, typing replaces it. Without this the new characters would be
    // added to it.
    amount->selectAll();
    type(amount, "- 12,5 €");
    EXPECT_EQ(h.draft.events[0].amountText, "12,5");
    EXPECT_TRUE(h.draft.resplit);
    EXPECT_TRUE(h.draft.events[0].check.isEmpty());
}

TEST(ReceiptReviewForm, EachEntryReadsAsItsSubject)
{
    SignedInService s;
    ReceiptDraft d = scanDraft();
    // A subject of spaces only counts as no subject, so this entry is expected to read "Untitled".
    d.events.append(event("e3", "  ", "0"));
    Harness h(*s.session, d);
    const auto entryName = [&](int number) {
        // The temporary byte array behind constData() lives until the end of this full expression,
        // so the name is still valid while find() runs.
        auto* entry
            = h.find<ReceiptEventSection>(QStringLiteral("receipt-edit-event-%1").arg(number).toLatin1().constData());
        const auto* section = entry ? entry->findChild<GroupedSection*>() : nullptr;
        QAccessibleInterface* card = section ? QAccessible::queryAccessibleInterface(section->card()) : nullptr;
        return card ? card->text(QAccessible::Name) : QStringLiteral("<none>");
    };
    EXPECT_EQ(entryName(1), "Milk");
    EXPECT_EQ(entryName(2), "Bread");
    EXPECT_EQ(entryName(3), "Untitled");
    // Its name follows the subject as it is typed.
    auto* subject = h.find<QLineEdit>("receipt-edit-subject-1");
    subject->selectAll();
    type(subject, "Oat milk");
    // The lambda looks the card up again on every call, so this reads the present name and not one
    // kept from before.
    EXPECT_EQ(entryName(1), "Oat milk");
}

TEST(ReceiptReviewForm, MarkersShowOnlyAfterASaveAttempt)
{
    SignedInService s;
    ReceiptDraft d = scanDraft();
    // The second event gets all three faults at once, spaces for a subject, no tag and no amount,
    // while the first stays complete for comparison.
    d.events[1].subject = "  ";
    d.events[1].tagIds.clear();
    d.events[1].amountText.clear();
    Harness h(*s.session, d);
    for (const char* marker : { "receipt-edit-subject-marker-2", "receipt-edit-amount-marker-2",
             "receipt-edit-tags-marker-2", "receipt-edit-blocked" })
        EXPECT_FALSE(h.shown(marker)) << marker;
    h.form->setAttempted(true);
    for (const char* marker : { "receipt-edit-subject-marker-2", "receipt-edit-amount-marker-2",
             "receipt-edit-tags-marker-2", "receipt-edit-blocked" })
        EXPECT_TRUE(h.shown(marker)) << marker;
    // The attempt brings out markers for faulty events only, and the first event is complete.
    EXPECT_FALSE(h.shown("receipt-edit-subject-marker-1"));
    EXPECT_EQ(h.text("receipt-edit-blocked-text"), "Fill in the highlighted events.");
}

TEST(ReceiptReviewForm, QuickTagsOf80And81CharactersPerScope)
{
    SignedInService s;
    Harness h(*s.session, scanDraft());
    const QString eighty(80, QChar('x'));
    const QString longer(81, QChar('y'));
    // A refused name gives no id, leaves the draft alone and keeps its message under the scope it
    // was typed in, here the row for all events.
    EXPECT_FALSE(h.form->quickAddTag(longer, TagKind::Category, "all"));
    EXPECT_EQ(h.form->tagError("all"), "Tag name must not exceed 80 characters.");
    EXPECT_TRUE(h.shown("receipt-edit-tags-all-error"));
    EXPECT_FALSE(h.shown("receipt-edit-tag-error-1")); // only under its own field
    EXPECT_TRUE(h.draft.newTags.isEmpty());

    // Counted once trimmed of every kind of space, as the draft trims the name it keeps.
    const auto id
        = h.form->quickAddTag(QStringLiteral("\u00A0 ") + eighty + QStringLiteral("\u3000"), TagKind::Shop, "e1");
    // The name goes in with 83 characters. The no-break space, the plain space and the ideographic
    // space come off, which leaves exactly 80.
    ASSERT_TRUE(id);
    EXPECT_EQ(h.draft.newTags.size(), 1);
    EXPECT_EQ(h.draft.newTags[0].name, eighty);
    EXPECT_EQ(h.form->tagError("all"), "Tag name must not exceed 80 characters."); // other scope untouched
    // Names match whatever their case and kind, so asking for the same name as a category gives
    // back the shop tag's id and adds nothing new.
    EXPECT_EQ(h.form->quickAddTag(eighty.toUpper(), TagKind::Category, "e1"), id);
    EXPECT_EQ(h.form->quickAddTag("food", TagKind::Category, "all"), QString("t1")); // the group's tag
    // A name that is accepted clears the earlier message of its own scope.
    EXPECT_TRUE(h.form->tagError("all").isEmpty());
    // Offered in every tag field as a category, keeping its own kind in the draft.
    const auto items = h.form->tagItems();
    EXPECT_EQ(items.back().id, *id);
    EXPECT_EQ(items.back().kind, TagKind::Category);
    EXPECT_EQ(h.draft.newTags[0].kind, TagKind::Shop);
}

// Eighty characters as a reader counts them, however many units they take; a
// character of more than 16 units weighs one for each 16 begun.
TEST(ReceiptReviewForm, QuickTagsAreCountedInCharacters)
{
    // Four characters to a reader in 21 UTF-16 units: 2 for the face, 4 for the thumb with its
    // skin tone, 11 for the family with its joiners and 4 for the flag. Twenty repeats are 80
    // characters in 420 units.
    const QString emoji = QStringLiteral("😀👍🏽👨‍👩‍👧‍👦🇫🇷");
    const QString marked = QStringLiteral("a") + QString(16, QChar(0x0301)); // 17 units: two
    // The cases lie on both sides of the limit. A letter with 16 marks weighs two, so 40 of them
    // come to 80 and fit, and one "x" more makes 81.
    const struct {
        const char* what;
        QString name;
        bool taken;
    } cases[] = {
        { "80 emoji, skin tones, families and flags", emoji.repeated(20), true },
        { "81 of them", emoji.repeated(20) + QStringLiteral("x"), false },
        { "40 letters of 16 marks", marked.repeated(40), true },
        { "40 letters of 16 marks and a letter", marked.repeated(40) + QStringLiteral("x"), false },
    };
    for (const auto& c : cases) {
        // A new form for each case keeps a tag or message of the last case out of this one.
        SignedInService s;
        Harness h(*s.session, scanDraft());
        EXPECT_EQ(h.form->quickAddTag(c.name, TagKind::Category, "all").has_value(), c.taken) << c.what;
        EXPECT_EQ(h.form->tagError("all").isEmpty(), c.taken) << c.what;
    }
}

TEST(ReceiptReviewForm, TagsForAllAndDeletingEvents)
{
    SignedInService s;
    ReceiptDraft d = scanDraft();
    // The list is empty but set, which gives deletions a place to be recorded. A draft from
    // scanDraft() has none.
    d.deletedEventIds = QStringList();
    Harness h(*s.session, d, { true, std::nullopt, std::nullopt });
    // Searched for inside the named row, because a search from the form could come upon the tag
    // field of a single event.
    auto* all = h.form->findChild<QWidget*>("receipt-edit-tags-all")->findChild<TagField*>();
    ASSERT_TRUE(all);
    EXPECT_EQ(all->selected(), QSet<QString>({ "t1" }));
    all->choose("t2");
    // The chosen tag is added behind the tags each event already has and replaces none of them.
    EXPECT_EQ(h.draft.events[0].tagIds, QStringList({ "t1", "t2" }));
    EXPECT_EQ(h.draft.events[1].tagIds, QStringList({ "t1", "t2" }));
    h.find<QAbstractButton>("receipt-edit-delete-2")->click();
    // The section may go only once the event loop has run, so the test waits for the count to drop
    // before it uses the next button.
    ASSERT_TRUE(test::waitUntil([&] { return h.form->eventSectionCount() == 1; }));
    EXPECT_EQ(h.draft.deletedEventIds, QStringList({ "e2" }));
    h.find<QAbstractButton>("receipt-edit-delete-1")->click();
    EXPECT_EQ(h.text("receipt-edit-empty"), "Saving will delete every event of this receipt.");
}

TEST(ReceiptReviewForm, BatchWithMixedAccountsHidesTheCurrencyRow)
{
    SignedInService s;
    ReceiptDraft d = scanDraft();
    // With the first input true, a missing account is read as events on different accounts. The
    // header test passes false with the same gap and gets the missing account note.
    d.accountId.reset();
    d.deletedEventIds = QStringList();
    d.receiptTotal.reset();
    Harness h(*s.session, d, { true, GeoPointDTO { 48.1, 11.5 }, std::nullopt });
    EXPECT_TRUE(h.shown("receipt-edit-mixed-accounts"));
    EXPECT_FALSE(h.shown("receipt-edit-account-missing"));
    EXPECT_FALSE(h.shown("receipt-edit-currency"));
    EXPECT_FALSE(h.shown("receipt-edit-total")); // no saved receipt total
    EXPECT_TRUE(h.shown("receipt-batch-location-map"));
    h.find<QComboBox>("receipt-edit-account")->activated(2); // "—", Cash, Card
    EXPECT_EQ(h.draft.accountId, QString("a2"));
    // With one account picked for the whole receipt there is a single currency to show again, so
    // the row returns.
    EXPECT_TRUE(h.shown("receipt-edit-currency"));
}

TEST(ReceiptReviewForm, ASavedReceiptReadWithoutItsTotalHasNoTotalCheck)
{
    // Two lines of a saved receipt on Cash (EUR), read back as the service answers a member who
    // sees every line (with the receipt's total) and one who does not (without it).
    const struct {
        const char* totalKey;
        bool shown;
    } cases[] = {
        { R"("receiptTotal":-9.78,)", true },
        { "", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.totalKey);
        SignedInService s;
        // The inserted text is either the whole total key with its comma or nothing, so the JSON
        // stays well formed in both cases.
        const QString json
            = QStringLiteral(R"({"scanId":"s1","groupId":"g1","currencyCode":"EUR",%1)"
                             R"("receiptAmounts":{"e1":-3.49,"e2":-1.29},"events":[)"
                             R"({"id":"e1","transactionAccountId":"a1","subject":"Apples","amount":-3.49},)"
                             R"({"id":"e2","transactionAccountId":"a1","subject":"Milk","amount":-1.29}]})")
                  .arg(QString::fromLatin1(c.totalKey));
        const auto batch = ReceiptScanBatchDTO::fromJson(parseJson(json.toStdString()));
        // Goes through the same parsing and conversion as an answer of the service, so the missing
        // total reaches the form as it would in use and not as a field reset by hand.
        const ReceiptDraft d = ReceiptDraft::fromBatch(batch, "2026-12-11",
            SessionCurrencies { s.session->accounts(), s.session->currencies() }, MeasurementSystem::metric);
        Harness h(*s.session, d, { true, std::nullopt, std::nullopt });
        EXPECT_TRUE(h.shown("receipt-edit-currency"));
        EXPECT_EQ(h.shown("receipt-edit-total"), c.shown);
        if (c.shown) {
            // The two lines come to 3.49 + 1.29 = 4.78 against a total of 9.78, so the row that
            // shows asks for a check.
            EXPECT_TRUE(h.text("receipt-edit-total-text").startsWith("Check the amounts carefully"));
        }
    }
}

TEST(ReceiptReviewForm, ScrollsAnEventSectionToTheTop)
{
    SignedInService s;
    ReceiptDraft d = scanDraft();
    // Adds e3 to e8 for eight events in all, enough sections to scroll. The target e7 is at index
    // 6.
    for (int i = 3; i <= 8; ++i)
        d.events.append(event(QString("e%1").arg(i), "Item", "1"));
    Harness h(*s.session, d);
    // Lets the layout settle first, because scrolling to a section needs its final position.
    QTest::qWait(20);
    h.form->scrollToEvent("e7");
    // With the default animation: it moves there rather than jumping, and ends with the section on top.
    // (Started, whether or not it has already run its course: a busy machine may skip its middle.)
    ASSERT_TRUE(test::waitUntil([&] { return h.form->scrollMotion()->endValue().isValid(); }));
    EXPECT_EQ(h.form->scrollMotion()->duration(), ScrollMotion::kDuration);
    EXPECT_EQ(h.form->scrollMotion()->startValue().toInt(), 0);
    ASSERT_TRUE(test::waitUntil([&] { return h.form->scrollMotion()->state() == QAbstractAnimation::Stopped; }));
    // Measured in the scrolled content and not in the window, so the value does not change with
    // the scroll position.
    const int top = h.form->eventSection(6)->mapTo(h.form->widget(), QPoint()).y();
    ASSERT_GT(top, 0);
    // Near the end of the content the bar reaches its maximum before the section gets to the top,
    // so the smaller of the two values is expected.
    EXPECT_EQ(h.form->verticalScrollBar()->value(), std::min(top, h.form->verticalScrollBar()->maximum()));
}

TEST(ReceiptReviewForm, NotesGrowFromOneLineToFour)
{
    SignedInService s;
    Harness h(*s.session, scanDraft());
    auto* notes = h.form->eventSection(0)->findChild<QPlainTextEdit*>();
    ASSERT_NE(notes, nullptr);
    const int line = notes->fontMetrics().lineSpacing();
    // The six lines show that growth stops at four, and the empty text at the end shows that the
    // field shrinks back to one line.
    const std::pair<QString, int> cases[]
        = { { "", 1 }, { "one", 1 }, { "1\n2", 2 }, { "1\n2\n3\n4", 4 }, { "1\n2\n3\n4\n5\n6", 4 }, { "", 1 } };
    for (const auto& [text, lines] : cases) {
        notes->setPlainText(text);
        // The height is the text lines plus a fixed 12 pixels, so four and six lines of text give
        // the same height.
        EXPECT_EQ(notes->height(), line * lines + 12) << text.toStdString();
        // The limit applies to the height only: the draft gets the whole text, all six lines
        // included.
        EXPECT_EQ(h.draft.events[0].notes, text);
    }
}

TEST(ReceiptReviewForm, TheDetailsSummaryStaysOnOneLineCutWithAnEllipsis)
{
    SignedInService s;
    Harness h(*s.session, scanDraft());
    auto* summary = h.find<TokenLabel>("receipt-edit-details-summary-1");
    ASSERT_NE(summary, nullptr);
    // The text holds a line break and is too long for the width set below, so it has to be both
    // joined into one line and cut.
    summary->setText(QStringLiteral("2 × 500 g\n1.5 l · 12 % off · 2 × 500 g · 1.5 l"));
    const int oneLine = summary->fontMetrics().height();
    EXPECT_LE(summary->sizeHint().height(), oneLine + 2);
    EXPECT_LT(summary->minimumSizeHint().width(), 40) << "it gives way rather than widen the entry";
    summary->resize(80, summary->sizeHint().height());
    EXPECT_TRUE(summary->shownText().endsWith(QChar(0x2026))) << summary->shownText().toStdString();
    EXPECT_FALSE(summary->shownText().contains(u'\n'));
}

TEST(ReceiptReviewForm, AnInvalidMeasureKeepsMoreDetailsOpen)
{
    SignedInService s;
    ReceiptDraft d = scanDraft();
    // "heavy" cannot be read as a weight, so the first event opens with its details showing, while
    // the second starts closed.
    d.events[0].measures.weightText = "heavy";
    Harness h(*s.session, d);
    auto* toggle = h.form->eventSection(0)->detailsToggle();
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_FALSE(h.form->eventSection(1)->detailsToggle()->isChecked());
    toggle->click(); // collapsing does not close it while the text is wrong
    EXPECT_TRUE(h.form->eventSection(0)->detailsToggle()->isChecked());
    // The second event has no wrong text, so its toggle works freely. The form keeps the open
    // state by event id.
    h.form->eventSection(1)->detailsToggle()->click();
    EXPECT_TRUE(h.form->detailsOpen("e2"));
    EXPECT_TRUE(h.form->eventSection(1)->detailsToggle()->isChecked());
}

TEST(ReceiptReviewForm, OneMemberSeesHidingOnlyForEventsHiddenAtOpening)
{
    SignedInService s;
    // Leaves the group with one member. This must be set before the group context is loaded again.
    s.routes.insert("GET /groups/g1/users",
        json(200,
            R"([{"id":"m1","userId":"u1","groupId":"g1","role":"admin","addedOn":"x",)"
            R"("user":{"id":"u1","name":"Ada","email":"ada@example.com"}}])"));
    test::awaitVoid(s.session->loadGroupContext());
    ASSERT_EQ(s.session->members().size(), 1);
    ReceiptDraft d = scanDraft();
    {
        // The first form lives in its own block, so it is gone before the draft changes and the
        // second one is built.
        Harness h(*s.session, d);
        EXPECT_FALSE(h.shown("receipt-edit-hide-all"));
        EXPECT_FALSE(h.shown("receipt-edit-hidden-1"));
    }
    d.events[1].hidden = true;
    // Needs a new form, because what counts is which events were hidden when the form opened.
    Harness h(*s.session, d);
    EXPECT_TRUE(h.shown("receipt-edit-hide-all"));
    EXPECT_FALSE(h.shown("receipt-edit-hidden-1"));
    EXPECT_TRUE(h.shown("receipt-edit-hidden-2"));
    h.draft.events[1].hidden = false; // unhidden: the control stays
    h.form->refresh();
    EXPECT_TRUE(h.shown("receipt-edit-hidden-2"));
}
