/*
 * Checks how an HTTP status and a raw reply body become an APIError, and how a transport failure
 * is turned into the same type. One parameterised test runs over a table of bodies, so a new body
 * shape needs only a new row. A separate test covers the failure that has no HTTP reply behind it.
 */
#include "core/api/APIClient.h"

#include <gtest/gtest.h>

using namespace pennafor;

namespace {

struct ErrorCase {
    int status;
    const char* body;
    // Absent when the body gives no usable code; a JSON null counts as absent.
    std::optional<QString> code;
    QString message;
    // Filled from array bodies only: the rows with an object body expect it empty even when they
    // carry a message.
    QStringList validation;
};

class DecodeErrorTable : public ::testing::TestWithParam<ErrorCase> { };

} // namespace

TEST_P(DecodeErrorTable, ReadsTheServiceErrorBody)
{
    const ErrorCase c = GetParam();
    const APIError error = APIClient::decodeError(c.status, QByteArray(c.body));
    EXPECT_EQ(error.status(), c.status);
    EXPECT_EQ(error.code(), c.code);
    EXPECT_EQ(error.message(), c.message);
    EXPECT_EQ(error.validationErrors(), c.validation);
    EXPECT_EQ(QString::fromUtf8(error.what()), c.message);
}

// In an array the first entry supplies code and message, while the texts of all entries are
// collected: the third row gives code A, message "first" and the list "first", "second". One field
// of the wrong type discards the whole body, so "error":1 beside "message":"M" falls back to the
// HTTP 409 sentence.
INSTANTIATE_TEST_SUITE_P(Bodies, DecodeErrorTable,
    ::testing::Values(ErrorCase { 500, "", std::nullopt, "Request failed (HTTP 500).", {} },
        ErrorCase { 502, "<html><body>Bad gateway</body></html>", std::nullopt, "Request failed (HTTP 502).", {} },
        ErrorCase { 400, R"([{"errorCode":"A","errorMessage":"first"},{"errorMessage":"second"},{"errorCode":"B"}])",
            QStringLiteral("A"), "first", { "first", "second" } },
        ErrorCase { 400, "[{}]", std::nullopt, "The server rejected the request.", {} },
        ErrorCase { 400, "[]", std::nullopt, "Request failed (HTTP 400).", {} },
        ErrorCase { 400, R"([{"errorMessage":5}])", std::nullopt, "Request failed (HTTP 400).", {} },
        ErrorCase { 400, R"([{"errorCode":null,"errorMessage":"m"}])", std::nullopt, "m", { "m" } },
        ErrorCase { 409, R"({"error":"X"})", QStringLiteral("X"), "X", {} },
        ErrorCase { 409, R"({"message":"M"})", std::nullopt, "M", {} },
        ErrorCase { 409, R"({"error":"X","message":"M","other":1})", QStringLiteral("X"), "M", {} },
        ErrorCase { 409, R"({"message":"Tag \udc00 taken"})", std::nullopt, QStringLiteral("Tag \uFFFD taken"), {} },
        ErrorCase { 409, R"({"error":null,"message":null})", std::nullopt, "Request failed (HTTP 409).", {} },
        ErrorCase { 409, "{}", std::nullopt, "Request failed (HTTP 409).", {} },
        ErrorCase { 409, R"({"error":1,"message":"M"})", std::nullopt, "Request failed (HTTP 409).", {} },
        ErrorCase { 429, R"("slow down")", std::nullopt, "Request failed (HTTP 429).", {} },
        ErrorCase { 0, "", std::nullopt, "Request failed (HTTP 0).", {} }));

TEST(TransportErrorMapping, BecomesStatusZeroWithTheNumericCode)
{
    const APIError error = TransportError(1, QStringLiteral("Connection refused")).toAPIError();
    EXPECT_EQ(error, APIError(0, QStringLiteral("1"), QStringLiteral("Connection refused")));
}
