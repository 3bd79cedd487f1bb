/*
 * Checks the full transaction answer, whose user, group, accounts and tags are nested objects, and
 * its flattening into an EventDTO that refers to them by id. Every test starts from the complete
 * answer in kFull and changes one key through readWith, so a difference in the result can be
 * traced to that key.
 */
#include "TestSupport.h"

#include "core/models/TransactionFullDTO.h"

using namespace pennafor;
using namespace pennafor::test;

namespace {

// Tag t1 appears twice and carries a color key, so the base also covers repeated tags.
const char* const kFull = R"({"id":"e1","user":{"id":"u"},"group":{"id":"g"},"transactionAccount":{"id":"a"},
    "forDate":"2026-03-01","createdOn":"2026-03-01T09:00:00Z","subject":"Bread","amount":-2.5,"notes":"n",
    "tags":[{"id":"t1","name":"Food","color":"#fff"},{"id":"t2","name":"Shop"},{"id":"t1","name":"Food"}],
    "isHidden":false})";

/// The full answer with `key` replaced by `value` (JSON text), or removed when `value` is null.
TransactionFullDTO readWith(const char* key, const char* value)
{
    Json json = parseJson(kFull);
    if (value)
        json[key] = parseJson(value);
    else
        json.erase(key);
    return TransactionFullDTO::fromJson(json);
}

} // namespace

// Unlike the lenient records, this one requires notes and a name for each tag. A null value in a
// row removes the key.
TEST(TransactionFullDTO, FailuresAreStrict)
{
    const struct {
        const char* key;
        const char* value;
        const char* message;
    } cases[] = {
        { "user", nullptr, "user: key missing" },
        { "user", R"("u")", "user: expected an object, found text" },
        { "notes", nullptr, "notes: key missing" },
        { "transferFromAccount", "{}", "transferFromAccount.id: key missing" },
        { "tags", R"([{"id":"t"}])", "tags[0].name: key missing" },
        { "measures", R"("2 kg")", "measures: expected an object, found text" },
        { "location", R"({"latitude":"north"})", "location.latitude: expected a number, found text" },
        { "discountPercent", R"("10%")", "discountPercent: expected a number, found text" },
    };
    for (const auto& c : cases) {
        try {
            readWith(c.key, c.value);
            // Non-fatal, so the remaining rows still run.
            ADD_FAILURE() << c.key << " read without failure";
        } catch (const DecodeError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

TEST(TransactionFullDTO, FlattensReferencesToIds)
{
    const EventDTO e = readWith("transferFromAccount", "null").flattened();
    EXPECT_EQ(e.id, "e1");
    EXPECT_EQ(e.userId, "u");
    EXPECT_EQ(e.groupId, "g");
    EXPECT_EQ(e.transactionAccountId, "a");
    // Flattening keeps order and repeats: t1, t2, t1 stays three entries.
    EXPECT_EQ(e.tags, (QStringList { "t1", "t2", "t1" }));
    EXPECT_EQ(e.amount, -2.5);
    EXPECT_FALSE(e.transferFromAccountId);
    EXPECT_FALSE(e.transferToAccountId);
    EXPECT_FALSE(e.attachments);
    EXPECT_FALSE(e.location);
    EXPECT_FALSE(e.isTransfer());
}

// Empty and absent must not be confused: an empty attachments list stays a present, empty list,
// whereas the previous test sees none at all. An empty location object becomes the point 0, 0.
TEST(TransactionFullDTO, CarriesOptionalsOver)
{
    EXPECT_TRUE(readWith("tags", "[]").flattened().tags.isEmpty());
    EXPECT_EQ(readWith("transferToAccount", R"({"id":"b"})").flattened().transferToAccountId, "b");
    EXPECT_EQ(readWith("location", "{}").flattened().location, (GeoPointDTO { 0, 0 }));
    EXPECT_EQ(readWith("attachments", "[]").flattened().attachments, QList<AttachmentDTO> {});
    EXPECT_EQ(readWith("attachments", R"([{"id":"p","url":"/p"}])").flattened().attachments,
        (QList<AttachmentDTO> { { "p", "/p" } }));
    const EventDTO e = readWith("measures", R"({"quantity":3})").flattened();
    ASSERT_TRUE(e.measures);
    EXPECT_EQ(e.measures->quantity, 3);
}
