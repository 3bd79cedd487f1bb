/*
 * Checks how tag, currency, account, group and member records are read from JSON and written back.
 * Direct tests read one literal through read<T> and inspect the fields. The two tables at the end
 * hold rows that pair a function pointer, made from failureOf<T> or rewritten<T>, with JSON text
 * and the expected result. Those rows feed the RecordFailure and RecordRewrite fixtures, whose
 * bodies live in RecordTables.cpp, so a new row needs no new test body.
 */
#include "TestSupport.h"

#include "core/models/CurrencyDTO.h"
#include "core/models/GroupDTO.h"
#include "core/models/TagDTO.h"
#include "core/models/TransactionAccountDTO.h"

using namespace pennafor;
using namespace pennafor::test;

// Missing text reads as empty and a missing flag as false, while createdByUserId and icon stay
// absent, which is why the rewrite table below sees the first two written and the last two left
// out.
TEST(TagDTO, OnlyIdReadsAsPlainCategory)
{
    const TagDTO t = read<TagDTO>(R"({"id":"t1"})");
    EXPECT_EQ(t.id, "t1");
    EXPECT_TRUE(t.name.isEmpty());
    EXPECT_TRUE(t.groupId.isEmpty());
    EXPECT_FALSE(t.createdByUserId);
    EXPECT_FALSE(t.icon);
    EXPECT_FALSE(t.isPriorityIcon);
    EXPECT_EQ(t.kind, TagKind::Category);
}

// An unknown kind must not cost the user the whole tag, so the match is exact (no case folding, no
// trimming) and everything else, even a number, null or an object, becomes Category.
TEST(TagDTO, KindMapsExactTextAndFallsBackToCategory)
{
    const struct {
        const char* kind;
        TagKind expected;
    } cases[] = {
        { R"("place")", TagKind::Place },
        { R"("shop")", TagKind::Shop },
        { R"("category")", TagKind::Category },
        { R"("Place")", TagKind::Category },
        { R"(" shop")", TagKind::Category },
        { "3", TagKind::Category },
        { "null", TagKind::Category },
        { "{}", TagKind::Category },
    };
    for (const auto& c : cases) {
        // The kind is spliced in as raw JSON, so rows meant as text carry their own quotes and the
        // others arrive as a number, null or object.
        const std::string json = std::string(R"({"id":"t","kind":)") + c.kind + "}";
        EXPECT_EQ(read<TagDTO>(json.c_str()).kind, c.expected) << c.kind;
    }
}

// The number drops the icon alone and the name still reads. createdByUserId is stricter: a number
// there fails the whole record, as the failure table shows.
TEST(TagDTO, MalformedIconOnlyGoesAbsent)
{
    const TagDTO t = read<TagDTO>(R"({"id":"t","name":"Food","icon":12})");
    EXPECT_FALSE(t.icon);
    EXPECT_EQ(t.name, "Food");
}

TEST(TagDTO, SameIdDifferentNameIsNotEqual)
{
    const TagDTO a = read<TagDTO>(R"({"id":"t","name":"A"})");
    const TagDTO b = read<TagDTO>(R"({"id":"t","name":"B"})");
    EXPECT_NE(a, b);
    EXPECT_EQ(a, read<TagDTO>(R"({"id":"t","name":"A"})"));
    // The unknown kind "x" falls back to Category, the same value a missing kind gets, so the two
    // records are equal and must hash alike.
    EXPECT_EQ(std::hash<TagDTO> {}(a), std::hash<TagDTO> {}(read<TagDTO>(R"({"id":"t","name":"A","kind":"x"})")));
}

TEST(TagKind, CasesRawTextAndTitles)
{
    EXPECT_EQ(enumCases<TagKind>(), (QList<TagKind> { TagKind::Category, TagKind::Shop, TagKind::Place }));
    EXPECT_EQ(enumFromRaw<TagKind>(QStringLiteral("shop")), TagKind::Shop);
    // The lookup itself is strict and returns nothing for "Shop"; the fallback to Category happens
    // only when a tag is read.
    EXPECT_FALSE(enumFromRaw<TagKind>(QStringLiteral("Shop")));
    EXPECT_EQ(enumRawText(TagKind::Place), "place");
    EXPECT_EQ(tagKindTitle(TagKind::Category), "Category");
    EXPECT_EQ(tagKindTitle(TagKind::Shop), "Shop");
    EXPECT_EQ(tagKindTitle(TagKind::Place), "Place");
}

// An unstated digit count must stay distinct from zero, which is a real value: the JPY row of the
// rewrite table keeps its 0.
TEST(CurrencyDTO, DigitsStayAbsent)
{
    EXPECT_FALSE(read<CurrencyDTO>(R"({"id":"c","code":"EUR","description":"Euro"})").decimalDigits);
    EXPECT_EQ(read<CurrencyDTO>(R"({"id":"c","code":"EUR","description":"Euro","decimalDigits":2})").decimalDigits, 2);
}

TEST(TransactionAccountDTO, OnlyIdReadsAsEmptyAccount)
{
    const TransactionAccountDTO a = read<TransactionAccountDTO>(R"({"id":"a"})");
    EXPECT_FALSE(a.currencyId);
    EXPECT_EQ(a.rating, 0);
    EXPECT_EQ(a.lifetimeBalance, 0);
    EXPECT_FALSE(a.archived);
}

TEST(GroupUserDTO, NestedUserReadsLeniently)
{
    const auto m = read<GroupUserDTO>(
        R"({"id":"m","userId":"u","groupId":"g","role":"admin","addedOn":"2026-01-01T00:00:00Z","user":{"id":"u"}})");
    EXPECT_EQ(m.user.id, "u");
    EXPECT_TRUE(m.user.email.isEmpty());
    EXPECT_TRUE(m.user.name.isEmpty());
    EXPECT_FALSE(m.addedByUserId);
}

// Lists are all or nothing: a single element that cannot be read throws for the whole list instead
// of being skipped. In the first case the group "g" is complete and only "h" lacks createdOn.
TEST(GroupRecords, OneBadElementFailsTheList)
{
    EXPECT_THROW(fromJsonList<GroupDTO>(parseJson(R"([{"id":"g","name":"A","createdOn":"x"},{"id":"h","name":"B"}])")),
        DecodeError);
    EXPECT_THROW(
        fromJsonList<CurrencyDTO>(parseJson(R"([{"id":"c","code":"EUR","description":"Euro","decimalDigits":2.5}])")),
        DecodeError);
    EXPECT_THROW(fromJsonList<GroupUserDTO>(
                     parseJson(R"([{"id":"m","userId":"u","groupId":"g","addedOn":"x","user":{"id":"u"}}])")),
        DecodeError);
}

// Messages start with the key path, dotted for nested objects, so a member whose user lacks an id
// reports "user.id" and not "id". An optional field may be missing, but once present it must have
// the right type, as createdByUserId shows.
INSTANTIATE_TEST_SUITE_P(Groups, RecordFailure,
    ::testing::Values(FailureCase { failureOf<GroupDTO>, R"({"id":"g","name":"A"})", "createdOn: key missing" },
        FailureCase { failureOf<UserDTO>, R"({"email":"a@b"})", "id: key missing" },
        FailureCase { failureOf<GroupUserDTO>,
            R"({"id":"m","userId":"u","groupId":"g","addedOn":"x","user":{"id":"u"}})", "role: key missing" },
        FailureCase { failureOf<GroupUserDTO>, R"({"id":"m","userId":"u","groupId":"g","role":"admin","addedOn":"x"})",
            "user: key missing" },
        FailureCase { failureOf<GroupUserDTO>,
            R"({"id":"m","userId":"u","groupId":"g","role":"admin","addedOn":"x","user":{"name":"N"}})",
            "user.id: key missing" },
        FailureCase {
            failureOf<TagDTO>, R"({"id":"t","createdByUserId":4})", "createdByUserId: expected text, found a number" },
        FailureCase { failureOf<CurrencyDTO>, R"({"id":"c","code":"EUR","description":"Euro","decimalDigits":2.5})",
            "decimalDigits: expected an integer, found a fraction" },
        FailureCase { failureOf<TransactionAccountDTO>, R"({"id":"a","rating":"high"})",
            "rating: expected an integer, found text" }));

// Keys come out in the record's own order, not the order read: the group row goes in as createdOn,
// name, id and comes out as id, name, createdOn. Absent optional fields are omitted, while plain
// fields are written with their defaults. Rows without a third value must already be in written
// form, since the output is then compared with the input itself.
INSTANTIATE_TEST_SUITE_P(Groups, RecordRewrite,
    ::testing::Values(RewriteCase { rewritten<GroupDTO>, R"({"createdOn":"x","name":"A","id":"g"})",
                          R"({"id":"g","name":"A","createdOn":"x"})" },
        RewriteCase { rewritten<UserDTO>, R"({"id":"u"})",
            R"({"id":"u","email":"","name":"","createdOn":"","storeReviewDone":false})" },
        RewriteCase { rewritten<GroupUserDTO>,
            R"({"id":"m","userId":"u","groupId":"g","addedByUserId":"o","role":"observer","addedOn":"x",)"
            R"("user":{"id":"u","email":"e","name":"n","createdOn":"c","storeReviewDone":true}})" },
        RewriteCase { rewritten<TagDTO>, R"({"id":"t","kind":"shop"})",
            R"({"id":"t","groupId":"","name":"","createdOn":"","isPriorityIcon":false,"kind":"shop"})" },
        RewriteCase { rewritten<TagDTO>,
            R"({"id":"t","groupId":"g","name":"N","createdOn":"c","createdByUserId":"u","icon":"cart",)"
            R"("isPriorityIcon":true,"kind":"place"})" },
        RewriteCase { rewritten<TransactionAccountDTO>, R"({"id":"a"})",
            R"({"id":"a","groupId":"","name":"","description":"","createdOn":"","rating":0,)"
            R"("lifetimeBalance":0,"archived":false})" },
        RewriteCase { rewritten<TransactionAccountDTO>,
            R"({"id":"a","groupId":"g","currencyId":"c","name":"N","description":"D","createdOn":"x",)"
            R"("createdByUserId":"u","rating":3,"lifetimeBalance":-12.5,"archived":true})" },
        RewriteCase { rewritten<CurrencyDTO>, R"({"id":"c","code":"JPY","description":"Yen","decimalDigits":0})" }));
