/*
 * Holds the shared test bodies that run the rows each record test adds to its tables.
 */
#include "TestSupport.h"

namespace pennafor::test {

TEST_P(RecordFailure, NamesTheKeyPath)
{
    EXPECT_EQ(GetParam().failure(GetParam().json), GetParam().message);
}

TEST_P(RecordRewrite, WritesKeysInOrder)
{
    const RewriteCase& c = GetParam();
    EXPECT_EQ(c.rewrite(c.json), c.written ? c.written : c.json);
}

} // namespace pennafor::test
