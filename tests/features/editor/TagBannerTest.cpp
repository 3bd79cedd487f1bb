/*
 * Covers the banner that offers remembered tags for a typed subject, and the list of tag
 * combinations that unfolds from it. Some tests drive a bare EventEditorModel with suggestions set
 * by hand; others open an EventEditorView, let it load suggestions from routes in SignedInService,
 * and click the banner's buttons. Routes have to be in place before the call that requests them,
 * and tests wait on the model's state because replies arrive through the event loop. The service
 * is declared before the model or view, which are built on its session and so are destroyed first.
 */
#include "design/kit/TokenLabel.h"
#include "features/EventEditor/EventEditorModel.h"
#include "features/EventEditor/EventEditorView.h"
#include "features/EventEditor/TagCombinationsBanner.h"
#include "support/SignedInService.h"
#include "support/StringTable.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <optional>

using namespace pennafor;
using pennafor::testing::json;
using pennafor::testing::SignedInService;
using pennafor::testing::StringTable;

namespace {

// Subject and tags are what the tests vary; the amount, account and rating are fixed filler.
SubjectSuggestionDTO suggestion(const QString& subject, QStringList tags)
{
    SubjectSuggestionDTO s;
    s.subject = subject;
    s.amount = -3;
    s.transactionAccountId = "a1";
    s.tagIds = std::move(tags);
    s.rating = 2;
    return s;
}

// Turns the combinations preference on. The PUT route goes in first so that the save finds an
// answer. Callers don't wait for the save: one test expects the banner to change right after this
// returns.
void combinationsOn(SignedInService& s)
{
    s.routes.insert("PUT /users/u1/preferences", json(204, ""));
    s.session->savePreferences([](UserPreferencesDTO& p) { p.tagFlavoursEnabled = true; });
}

// The group's suggestions as the service answers them; the view loads them when it opens.
void offer(SignedInService& s, const QByteArray& suggestions)
{
    s.routes.insert("GET /groups/g1/subjectSuggestions", json(200, suggestions));
}

// A seeded model without a view. The first "Coffee" has no tags on purpose, so a lookup that
// stopped at the first matching subject would find nothing to offer.
std::unique_ptr<EventEditorModel> editor(SignedInService& s)
{
    auto model = std::make_unique<EventEditorModel>(*s.session, EventEditorTarget::create("g1", "a1"));
    model->seed();
    model->setSuggestions({ suggestion("Coffee", {}), suggestion("Coffee", { "t1" }), suggestion("Tea", { "t2" }) });
    return model;
}

/// Shows the editor, types `subject` and unfolds its combinations; true once they are loaded.
bool unfoldCombinations(EventEditorView& view, const QString& subject)
{
    view.show();
    // Waits for exactly one suggestion, so the caller must have offered a list with a single
    // entry.
    if (!test::waitUntil([&] { return view.model().suggestions().size() == 1; }))
        return false;
    view.model().setSubject(subject);
    view.tagBanner()->flavoursButton()->click();
    // The optional separates "not loaded" from "loaded": an empty list also ends this wait.
    return test::waitUntil([&] { return view.model().flavours().has_value(); });
}

} // namespace

TEST(TagBanner, TheSuggestionMatchesUpToCaseAndAccentsAndSkipsOnesWithoutTags)
{
    SignedInService s;
    auto model = editor(s);
    const struct {
        const char* typed;
        const char* subject; // empty: none
    } rows[] = { { "", "" }, { "coffee", "Coffee" }, { "CÓFFEE", "Coffee" }, { "Coffe", "" }, { "tea", "Tea" } };
    // The match is on the whole subject after folding: "CÓFFEE" finds "Coffee", while "Coffe", a
    // mere prefix, finds nothing.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.typed);
        model->setSubject(QString::fromUtf8(r.typed));
        const auto found = model->tagSuggestion();
        // No suggestion is read as a null string, which QString compares equal to the empty string
        // in the row.
        EXPECT_EQ(found ? found->subject : QString(), QString::fromUtf8(r.subject));
        if (found) {
            // Getting "t1" for "Coffee" shows that the entry without tags was passed over.
            EXPECT_EQ(found->tagIds, QStringList { found->subject == "Tea" ? "t2" : "t1" });
        }
    }
}

TEST(TagBanner, WithTheRememberedTagsSelectedOnlyCombinationsKeepTheBanner)
{
    SignedInService s;
    auto model = editor(s);
    model->setSubject("Coffee");
    const auto found = model->tagSuggestion();
    ASSERT_TRUE(found);
    EXPECT_TRUE(model->showTagBanner(*found));
    // The selection now equals the remembered tags, so the banner has nothing left to apply and
    // goes away until combinations give it another use.
    model->setSelectedTags({ "t1" });
    EXPECT_FALSE(model->showTagBanner(*found));
    combinationsOn(s);
    EXPECT_TRUE(model->showTagBanner(*found));
}

TEST(TagBanner, UseTheseReplacesTheSelection)
{
    SignedInService s;
    auto model = editor(s);
    model->setSubject("Coffee");
    model->setSelectedTags({ "t2" });
    model->useSuggestionTags();
    // Had the tags been merged, the set would hold both "t1" and "t2".
    EXPECT_EQ(model->selectedTags(), QSet<QString> { "t1" });
}

TEST(TagBanner, TheBannerShowsChipsOfKnownTagsAndHidesUseTheseOnceApplied)
{
    SignedInService s;
    combinationsOn(s);
    // "gone" is an id that no tag of the group has.
    offer(s, R"([{"subject":"Coffee","tagIds":["t1","gone","t2"]}])");
    EventEditorView view(*s.session, EventEditorTarget::create("g1", "a1"), [](const EventDTO&) {});
    view.show();
    ASSERT_TRUE(test::waitUntil([&] { return view.model().suggestions().size() == 1; }));
    // The suggestions are loaded by now, so it is the empty subject that keeps the banner hidden.
    EXPECT_FALSE(view.tagBanner()->isVisible());
    view.model().setSubject("coffee");
    ASSERT_TRUE(view.tagBanner()->isVisible());
    EXPECT_EQ(view.tagBanner()->shownTagNames(), (QStringList { "Food", "Travel" }));
    EXPECT_TRUE(view.tagBanner()->useButton()->isVisible());
    EXPECT_TRUE(view.tagBanner()->flavoursButton()->isVisible());
    view.tagBanner()->useButton()->click();
    // The unknown id gets no chip above but is still applied with the other two.
    EXPECT_EQ(view.model().selectedTags(), (QSet<QString> { "t1", "gone", "t2" }));
    // Combinations are switched on, so the banner outlives the button that has done its work.
    EXPECT_TRUE(view.tagBanner()->isVisible());
    EXPECT_FALSE(view.tagBanner()->useButton()->isVisible());
}

TEST(TagBanner, FlavoursListTheFirstSixAndAClickAppliesOneAndFolds)
{
    SignedInService s;
    combinationsOn(s);
    QByteArray body = "[";
    // Builds eight combinations with use counts falling from 9 to 2, two more than the six rows
    // the banner may show.
    for (int i = 0; i < 8; ++i)
        body += (i ? "," : "") + QByteArray(R"({"tagIds":["t1"],"usageCount":)") + QByteArray::number(9 - i)
            + R"(,"lastUsedOn":"2026-03-01"})";
    body += "]";
    // Gives the second entry (count 8) a different tag set, so that the click on row 1 can be told
    // from a click on another row. The replacement depends on the exact text built above.
    body.replace(R"(["t1"],"usageCount":8)", R"(["t2","t1"],"usageCount":8)");
    s.routes.insert("GET /groups/g1/tagFlavours", json(200, body));
    offer(s, R"([{"subject":"Coffee","tagIds":["t1"]}])");
    EventEditorView view(*s.session, EventEditorTarget::create("g1", "a1"), [](const EventDTO&) {});
    ASSERT_TRUE(unfoldCombinations(view, "Coffee"));
    // The route is looked up without its query; the subject sent is then read from the request's
    // target.
    const auto request = s.last("GET /groups/g1/tagFlavours");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->target, "/groups/g1/tagFlavours?subject=Coffee");
    ASSERT_EQ(view.tagBanner()->flavourRows().size(), 6);
    EXPECT_EQ(view.tagBanner()->flavourRows().at(0)->toolTip(), "Apply this combination");
    view.tagBanner()->flavourRows().at(1)->click();
    EXPECT_EQ(view.model().selectedTags(), (QSet<QString> { "t1", "t2" }));
    EXPECT_FALSE(view.model().flavoursOpen());
    // Reopening reuses the list.
    view.tagBanner()->flavoursButton()->click();
    EXPECT_TRUE(view.model().flavoursOpen());
    // The count would be 2 if unfolding again had sent a new request.
    EXPECT_EQ(s.count("GET /groups/g1/tagFlavours"), 1);
}

TEST(TagBanner, ACombinationsUseCountIsLookedUpInTheStringTable)
{
    struct Case {
        std::optional<QString> entry; ///< the table's text for the key, or no table
        QString shown;
    };
    const Case cases[] = {
        { std::nullopt, QString::fromUtf8("×3") },
        { QStringLiteral("%1 uses"), QStringLiteral("3 uses") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        // Lives for one pass of the loop and is declared before the view, so the table is there
        // while the view builds its texts and is gone before the next case.
        std::optional<StringTable> table;
        // The key is the banner's context with the source text "×%1". With the entry "%1 uses" a
        // count of 3 reads "3 uses"; without a table the source text itself gives "×3".
        if (c.entry)
            table.emplace(QHash<StringTable::Key, QString> {
                { { "pennafor::TagCombinationsBanner", QString::fromUtf8("×%1") }, *c.entry } });
        SignedInService s;
        combinationsOn(s);
        s.routes.insert(
            "GET /groups/g1/tagFlavours", json(200, R"([{"tagIds":["t1"],"usageCount":3,"lastUsedOn":"2026-03-01"}])"));
        offer(s, R"([{"subject":"Coffee","tagIds":["t1"]}])");
        EventEditorView view(*s.session, EventEditorTarget::create("g1", "a1"), [](const EventDTO&) {});
        ASSERT_TRUE(unfoldCombinations(view, "Coffee"));
        ASSERT_EQ(view.tagBanner()->flavourRows().size(), 1);
        QStringList texts;
        // The row may hold other labels as well, so the test gathers their texts and looks for the
        // count among them.
        for (const TokenLabel* label : view.tagBanner()->flavourRows().first()->findChildren<TokenLabel*>())
            texts << label->text();
        EXPECT_TRUE(texts.contains(c.shown)) << texts.join(" | ").toStdString();
    }
}

TEST(TagBanner, AFailureReadsAsNoneAndAnotherSubjectAsksAfresh)
{
    SignedInService s;
    combinationsOn(s);
    s.routes.insert("GET /groups/g1/tagFlavours", json(500, R"({"error":"x","message":"down"})"));
    offer(s, R"([{"subject":"Coffee","tagIds":["t1"]},{"subject":"Tea","tagIds":["t2"]}])");
    EventEditorView view(*s.session, EventEditorTarget::create("g1", "a1"), [](const EventDTO&) {});
    view.show();
    EventEditorModel& model = view.model();
    ASSERT_TRUE(test::waitUntil([&] { return model.suggestions().size() == 2; }));
    model.setSubject("Coffee");
    model.toggleFlavours();
    // The failed request still ends with a value, an empty list, so this wait finishes and the
    // banner shows its "none recorded" text.
    ASSERT_TRUE(test::waitUntil([&] { return model.flavours().has_value(); }));
    EXPECT_TRUE(model.flavours()->isEmpty());
    EXPECT_EQ(view.tagBanner()->statusLabel()->text(), "No tag combinations recorded for this subject yet.");
    // A new subject folds the list and clears it back to "not loaded", which is why the next
    // unfold asks again instead of showing the result for "Coffee".
    model.setSubject("Tea");
    EXPECT_FALSE(model.flavoursOpen());
    EXPECT_FALSE(model.flavours().has_value());
    s.routes.insert("GET /groups/g1/tagFlavours", json(200, "[]"));
    model.toggleFlavours();
    ASSERT_TRUE(test::waitUntil([&] { return model.flavours().has_value(); }));
    EXPECT_EQ(s.last("GET /groups/g1/tagFlavours")->target, "/groups/g1/tagFlavours?subject=Tea");
}

TEST(TagBanner, ALateReplyForAnotherSubjectIsDroppedAndReopeningSendsNothingNew)
{
    SignedInService s;
    combinationsOn(s);
    auto slow = json(200, R"([{"tagIds":["t1"],"usageCount":3,"lastUsedOn":"2026-03-01"}])");
    // Long enough to fold, reload and unfold while the first request is still out.
    slow.delayMs = 200;
    s.routes.insert("GET /groups/g1/tagFlavours", slow);
    auto model = editor(s);
    model->setSubject("Coffee");
    model->toggleFlavours();
    EXPECT_TRUE(model->flavoursLoading());
    model->toggleFlavours(); // fold
    // Asks for the same subject while the first request runs; the call has to join or skip it, not
    // send a second one.
    auto again = model->loadFlavours();
    model->toggleFlavours(); // unfold while the first still runs
    test::awaitVoid(std::move(again));
    // Gives a stray second request 100 ms to appear. Running out of time is the expected result,
    // so the return value is ignored and the count is checked next.
    test::waitUntil([&] { return s.count("GET /groups/g1/tagFlavours") > 1; }, 100);
    EXPECT_EQ(s.count("GET /groups/g1/tagFlavours"), 1);
    model->setSubject("Tea");
    // The condition can't come true, so this just runs the event loop for 400 ms, twice the
    // reply's delay. The reply for "Coffee" has then arrived and must not have filled the list for
    // "Tea".
    test::waitUntil([] { return false; }, 400);
    EXPECT_FALSE(model->flavours().has_value());
    EXPECT_FALSE(model->flavoursLoading());
}
