// Bodies from a broken or hostile peer: every failure to read one is a
// DecodeError, and its message names only the kind of failure and the key
// path, never text or numbers taken from the body.

#include "TestSupport.h"
#include "core/auth/TokenResponse.h"
#include "core/models/EventDTO.h"

#include <gtest/gtest.h>

#include <exception>
#include <ostream>
#include <string>

using namespace pennafor;

namespace {

// A small enumeration that is read directly, with no record around it to supply a fallback, so
// unknown text has to fail.
enum class Shade { Light, Dark };

} // namespace

// Supplies the raw texts by which a Shade is recognised; the specialisation has to sit outside the
// unnamed namespace, hence the break in it.
template <>
struct pennafor::EnumText<Shade> {
    static constexpr std::array cases { EnumCase { Shade::Light, "light" }, EnumCase { Shade::Dark, "dark" } };
};

namespace {

using Reader = void (*)(const std::string&);

// Parsing and decoding run in one call, so a row can expect a failure from either stage. The value
// is dropped, which gives every T the same Reader signature.
template <class T>
void readAs(const std::string& text)
{
    fromJson<T>(parseJson(text));
}

struct HostileCase {
    const char* name;
    Reader reader;
    std::string body;
    const char* message;
    const char* secret; ///< body text that must not reach the message
    friend void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }
};

class HostileInput : public ::testing::TestWithParam<HostileCase> { };

// A failure must arrive as DecodeError; any other standard exception fails the row. FAIL() returns
// from the test, so the message checks below run only after a DecodeError was caught.
TEST_P(HostileInput, FailsAsDecodeErrorNamingOnlyTheKindAndPath)
{
    const HostileCase& c = GetParam();
    std::string message;
    try {
        c.reader(c.body);
        FAIL() << "read without failure";
    } catch (const DecodeError& error) {
        message = error.what();
    } catch (const std::exception& error) {
        FAIL() << "escaped as another exception: " << error.what();
    }
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(message.find(c.secret), std::string::npos) << message;
}

// Byte positions count from 1. In ControlCharacterInText the text's opening quote is byte 22 and
// SECRET fills 23 to 28, so the control character is byte 29. The number rows fail at different
// stages: 1e400 is beyond a double and already fails as JSON, 4e300 fits a double but not 64 bits,
// and 9876543210 fits 64 bits but not an int.
INSTANTIATE_TEST_SUITE_P(Cases, HostileInput,
    ::testing::Values(HostileCase { "NumberOverflow", readAs<EventDTO>, R"({"id":"e1","amount":1e400})",
                          "not valid JSON: a number out of range", "400" },
        HostileCase { "NegativeOverflowInList", readAs<QList<double>>, "[1,-7e999]",
            "not valid JSON: a number out of range", "999" },
        HostileCase { "OverflowInTokenReply", readAs<TokenResponse>, R"({"access_token":"t","expires_in":9e9999})",
            "not valid JSON: a number out of range", "9999" },
        HostileCase { "TokenCutShort", readAs<TokenResponse>, R"({"access_token":"eyJhbGciOiJSUzI1NiJ9.SECRET)",
            "not valid JSON: ends early", "SECRET" },
        HostileCase { "SyntaxErrorAfterToken", readAs<TokenResponse>, R"({"access_token":"SECRET" "x"})",
            "not valid JSON: syntax error at byte 28", "SECRET" },
        HostileCase { "ControlCharacterInText", readAs<EventDTO>, "{\"id\":\"e1\",\"subject\":\"SECRET\x01\"}",
            "not valid JSON: syntax error at byte 29", "SECRET" },
        HostileCase { "BrokenUtf8", readAs<EventDTO>, "{\"id\":\"e1\",\"subject\":\"SECRET\xff\"}",
            "not valid JSON: syntax error at byte 29", "SECRET" },
        HostileCase { "Empty", readAs<EventDTO>, "", "not valid JSON: empty", "{" },
        HostileCase { "UnrecognisedEnumeration", readAs<Shade>, R"("SECRET")", "unrecognised value", "SECRET" },
        HostileCase { "FractionForInteger", readAs<qint64>, "123.5", "expected an integer, found a fraction", "123" },
        HostileCase { "IntegerBeyond64Bits", readAs<qint64>, "4e300", "integer out of range", "300" },
        HostileCase { "IntegerBeyondInt", readAs<int>, "9876543210", "integer out of range", "9876543210" },
        HostileCase { "WrongTypeInList", readAs<EventDTO>, R"({"id":"e1","tags":["a",12345]})",
            "tags[1]: expected text, found a number", "12345" }));

} // namespace
