/*
 * Checks the small records around a user's state: hints, terms and setup progress, tag flavours,
 * subject suggestions and data export. Most tests read a sparse JSON object and look at the
 * defaults or at the identity string computed from it. The export request goes the other way: it
 * is filled in and then written as JSON or as debug output, with attention to what happens to its
 * password.
 */
#include "TestSupport.h"

#include "core/models/DataExportDTOs.h"
#include "core/models/HintDTOs.h"
#include "core/models/SubjectSuggestionDTO.h"

#include <QDebug>

using namespace pennafor;
using namespace pennafor::test;

TEST(HintDTOs, EmptyObjectsReadAsFalse)
{
    const auto hints = read<HintsResponseDTO>("{}");
    EXPECT_FALSE(hints.showHints);
    EXPECT_TRUE(hints.hints.isEmpty());
    const auto terms = read<TermsAcceptanceDTO>("{}");
    EXPECT_FALSE(terms.acceptedPrivacyPolicy || terms.acceptedTermsOfUse || terms.isAccepted);
    const auto setup = read<InitialSetupProgressDTO>("{}");
    EXPECT_FALSE(setup.currencyCompleted || setup.tagsCompleted || setup.isCompleted);
}

TEST(HintDTOs, OnlyIsAcceptedCounts)
{
    // isAccepted is read from its own key and not worked out from the two flags: with both of them
    // true and the key missing it stays false.
    EXPECT_FALSE(read<TermsAcceptanceDTO>(R"({"acceptedPrivacyPolicy":true,"acceptedTermsOfUse":true})").isAccepted);
    const auto setup = read<InitialSetupProgressDTO>(R"({"currencyCompleted":true})");
    EXPECT_TRUE(setup.currencyCompleted);
    EXPECT_FALSE(setup.tagsCompleted);
    // A hint needs nothing but its id; a missing priority reads as 0. The failure cases at the end
    // show the reverse, a hint without an id.
    EXPECT_EQ(read<HintsResponseDTO>(R"({"hints":[{"id":"h"}]})").hints.value(0).priority, 0);
}

// The key is the tag ids sorted and joined with "|", so b, a, c and c, a, b both give "a|b|c".
// Sorting is by character code, which puts "B" before "b", and a repeated id is not merged.
TEST(TagFlavourDTO, KeyIgnoresOrderAndKeepsDuplicates)
{
    const struct {
        const char* json;
        const char* key;
    } cases[] = {
        { R"({"tagIds":["b","a","c"]})", "a|b|c" },
        { R"({"tagIds":["c","a","b"]})", "a|b|c" },
        { R"({"tagIds":["a"]})", "a" },
        { R"({"tagIds":["a","a"]})", "a|a" },
        { R"({"tagIds":["b","B"]})", "B|b" },
        { "{}", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(read<TagFlavourDTO>(c.json).id(), c.key) << c.json;
}

TEST(SubjectSuggestionDTO, EmptyObjectHasEmptyIdentity)
{
    const auto s = read<SubjectSuggestionDTO>("{}");
    EXPECT_TRUE(s.id().isEmpty());
    EXPECT_EQ(s.amount, 0);
    EXPECT_TRUE(s.transactionAccountId.isEmpty());
    EXPECT_TRUE(s.tagIds.isEmpty());
    EXPECT_EQ(s.rating, 0);
    // The amount takes no part in the identity: Tea at 3 and Tea with no amount share one id.
    EXPECT_EQ(read<SubjectSuggestionDTO>(R"({"subject":"Tea","amount":3})").id(),
        read<SubjectSuggestionDTO>(R"({"subject":"Tea"})").id());
}

TEST(ExportableGroupDTO, OnlyIdCannotBeExported)
{
    const auto g = read<ExportableGroupDTO>(R"({"id":"g"})");
    EXPECT_TRUE(g.name.isEmpty());
    EXPECT_TRUE(g.role.isEmpty());
    EXPECT_FALSE(g.canExport);
    EXPECT_EQ(g.events, 0);
    // One element without an id fails the whole list; the good first element is not returned on
    // its own.
    EXPECT_THROW(fromJsonList<ExportableGroupDTO>(parseJson(R"([{"id":"g"},{"name":"x"}])")), DecodeError);
}

TEST(DataExportRequest, PasswordSentAsTypedOrNotAtAll)
{
    DataExportRequest r;
    r.groupIds = { "g" };
    r.format = "kvpk";
    // The key archivePassword is left out both for an absent password and for a null string. Three
    // spaces are a real password and are written untrimmed. Comparing the whole dump also fixes
    // the key order and the default of includeHidden, which is not set here.
    const struct {
        std::optional<QString> password;
        const char* written;
    } cases[] = {
        { std::nullopt, R"({"groupIds":["g"],"format":"kvpk","includeAttachments":true,"includeHidden":false})" },
        { QString(), R"({"groupIds":["g"],"format":"kvpk","includeAttachments":true,"includeHidden":false})" },
        { QStringLiteral("   "),
            R"({"groupIds":["g"],"format":"kvpk","includeAttachments":true,"includeHidden":false,"archivePassword":"   "})" },
        { QStringLiteral("s3cret!!"),
            R"({"groupIds":["g"],"format":"kvpk","includeAttachments":true,"includeHidden":false,)"
            R"("archivePassword":"s3cret!!"})" },
    };
    r.includeAttachments = true;
    for (const auto& c : cases) {
        r.archivePassword = c.password;
        EXPECT_EQ(r.toJson().dump(), c.written);
    }
}

TEST(DataExportRequest, DebugOutputHidesPassword)
{
    DataExportRequest r;
    r.groupIds = { "g" };
    r.format = "xlsx";
    r.archivePassword = QStringLiteral("hunter22");
    QString text;
    // The temporary stream is destroyed at the end of this statement, so all output has reached
    // the string before the checks read it.
    QDebug(&text) << r;
    EXPECT_FALSE(text.contains("hunter22")) << text.toStdString();
    EXPECT_TRUE(text.contains("<redacted>")) << text.toStdString();
}

// The index in hints[1].id points at the second hint, the one without an id. Text "true" is not
// accepted as a Boolean, and 4.5 is refused for an integer field instead of being cut to 4.
INSTANTIATE_TEST_SUITE_P(UserState, RecordFailure,
    ::testing::Values(FailureCase { failureOf<HintsResponseDTO>, R"({"hints":[{"id":"a"},{"priority":2}]})",
                          "hints[1].id: key missing" },
        FailureCase {
            failureOf<TermsAcceptanceDTO>, R"({"isAccepted":"true"})", "isAccepted: expected a Boolean, found text" },
        FailureCase { failureOf<SubjectSuggestionDTO>, R"({"subject":"Tea","rating":4.5})",
            "rating: expected an integer, found a fraction" }));
