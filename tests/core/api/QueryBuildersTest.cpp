/*
 * Checks the text that the client puts into URLs, with no server or event loop involved. The first
 * test covers the encoding of single values. The others cover the query strings put together from
 * such values, where the separators, the order and the handling of empty input matter.
 */
#include "core/api/APIClient.h"
#include "core/api/PathEncoding.h"

#include <gtest/gtest.h>

using namespace pennafor;

TEST(PathEncoding, FreeTextAndIdsAreEncodedSoTheyCannotChangeThePath)
{
    struct Case {
        QString text;
        QString queryValue;
        QString pathSegment;
    };
    // The slash is where the two encodings differ: "x/y" stays as it is in a query value but
    // becomes "x%2Fy" in a path segment, where it would otherwise start a new segment. Non-ASCII
    // text is encoded as UTF-8 bytes, so "é" gives "%C3%A9".
    const Case cases[] = {
        { "Tea & cake", "Tea%20%26%20cake", "Tea%20%26%20cake" },
        { "a+b=c?d#e", "a%2Bb%3Dc%3Fd%23e", "a%2Bb%3Dc%3Fd%23e" },
        { "x/y", "x/y", "x%2Fy" },
        { "keep-._~!$'()*,;:@", "keep-._~!$'()*,;:@", "keep-._~!$'()*,;:@" },
        { "Café 100%", "Caf%C3%A9%20100%25", "Caf%C3%A9%20100%25" },
        { "3f0c8a52-1d7e-4b8a-9e2f-0123456789ab", "3f0c8a52-1d7e-4b8a-9e2f-0123456789ab",
            "3f0c8a52-1d7e-4b8a-9e2f-0123456789ab" },
        { "2026-11-30", "2026-11-30", "2026-11-30" },
        { "", "", "" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PathEncoding::queryValue(c.text), c.queryValue) << c.text.toStdString();
        EXPECT_EQ(PathEncoding::pathSegment(c.text), c.pathSegment) << c.text.toStdString();
    }
    EXPECT_EQ(PathEncoding::id(QStringLiteral("a/b?c")), QStringLiteral("a%2Fb%3Fc"));
    // An empty id would leave a hole in the path, so it throws. Status 0 marks an error raised
    // without any HTTP reply.
    try {
        PathEncoding::id(QString());
        FAIL() << "an empty id must fail";
    } catch (const APIError& error) {
        EXPECT_EQ(error.status(), 0);
        EXPECT_EQ(error.code(), QStringLiteral("badURL"));
    }
}

TEST(QueryBuilders, FilterQuery)
{
    struct Case {
        QStringList accounts, members, tags;
        QString prefix;
        QString expected;
    };
    // With no filters the prefix is dropped too, so no lone "?" or "&" is left. Lists become
    // repeated keys in the order accounts, members, tags, and duplicates are kept: "u1" twice is
    // sent twice.
    const Case cases[] = {
        { {}, {}, {}, "?", "" },
        { {}, {}, {}, "&", "" },
        { { "a1" }, {}, {}, "?", "?accountIds=a1" },
        { { "a1", "a2" }, { "u1" }, { "t1" }, "&", "&accountIds=a1&accountIds=a2&userIds=u1&tagIds=t1" },
        { {}, { "u1", "u1" }, {}, "?", "?userIds=u1&userIds=u1" },
        { { "a&b" }, {}, {}, "?", "?accountIds=a%26b" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(APIClient::filterQuery(c.accounts, c.members, c.tags, c.prefix), c.expected);
}

TEST(QueryBuilders, FilterTail)
{
    // The tail starts with "&" because it is added to a URL that already has a query.
    EXPECT_EQ(APIClient::filterTail({}, {}), QString());
    EXPECT_EQ(
        APIClient::filterTail({ "a1", "a2" }, { "u1" }), QStringLiteral("&accountIds=a1&accountIds=a2&userIds=u1"));
    EXPECT_EQ(APIClient::filterTail({}, { "u1" }), QStringLiteral("&userIds=u1"));
}

TEST(QueryBuilders, ReportTail)
{
    EXPECT_EQ(APIClient::reportTail("2026-01-01", "2026-01-31", std::nullopt, {}),
        QStringLiteral("?from=2026-01-01&to=2026-01-31"));
    EXPECT_EQ(APIClient::reportTail("2026-01-01", "2026-01-31", QStringLiteral("a1"), { "u1", "u2" }),
        QStringLiteral("?from=2026-01-01&to=2026-01-31&accountId=a1&userIds=u1&userIds=u2"));
    // Presence alone decides: an empty account id is sent as the empty value.
    EXPECT_EQ(APIClient::reportTail("2026-01-01", "2026-01-31", QString(), {}),
        QStringLiteral("?from=2026-01-01&to=2026-01-31&accountId="));
}
