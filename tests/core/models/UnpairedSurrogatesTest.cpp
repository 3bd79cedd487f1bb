// Text that another member's client stored with an unpaired UTF-16 surrogate
// escape ("\ud800" without its partner) reads with U+FFFD in its place; the
// rest of the body still reads.

#include "TestSupport.h"
#include "core/models/EventDTO.h"
#include "core/models/PageDTO.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace pennafor;

namespace {

struct SurrogateCase {
    const char* name;
    const char* json; ///< a JSON string, quotes included
    QString text; ///< what it reads as
    friend void PrintTo(const SurrogateCase& c, std::ostream* os) { *os << c.name; }
};

const QString kReplacement(QChar(0xFFFD));
const QString kGrinning = QString::fromUtf8("\xF0\x9F\x98\x80"); // U+1F600, "\ud83d\ude00"

class UnpairedSurrogates : public ::testing::TestWithParam<SurrogateCase> { };

TEST_P(UnpairedSurrogates, ReadAsReplacementCharacter)
{
    const SurrogateCase& c = GetParam();
    EXPECT_EQ(test::read<QString>(c.json), c.text);
    // The same inside a record's field and as an object key.
    const std::string record = std::string(R"({"id":"e1","subject":)") + c.json + "}";
    EXPECT_EQ(EventDTO::fromJson(parseJson(record)).subject, c.text);
    const Json keyed = parseJson(std::string("{") + c.json + ":1}");
    EXPECT_EQ(QString::fromStdString(keyed.begin().key()), c.text);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnpairedSurrogates,
    ::testing::Values(SurrogateCase { "LoneHigh", R"("Lone \ud800 surrogate")",
                          QStringLiteral("Lone ") + kReplacement + " surrogate" },
        SurrogateCase { "LoneLow", R"("Bad \udc00 tag")", QStringLiteral("Bad ") + kReplacement + " tag" },
        SurrogateCase { "UpperCaseHexLone", R"("\uDFFF!")", kReplacement + "!" },
        SurrogateCase { "UpperCaseHexPair", R"("\uD83D\uDE00")", kGrinning },
        SurrogateCase { "HighThenNonLowEscape", R"("\ud800\u0041")", kReplacement + "A" },
        SurrogateCase { "HighThenPlainText", R"("\udbffx")", kReplacement + "x" },
        SurrogateCase { "HighThenHighThenLow", R"("\ud800\ud83d\ude00")", kReplacement + kGrinning },
        SurrogateCase { "LowThenHigh", R"("\udc00\ud800")", kReplacement + kReplacement },
        SurrogateCase { "ValidPair", R"("a\ud83d\ude00b")", "a" + kGrinning + "b" },
        SurrogateCase { "EscapedBackslashThenLetters", R"("\\ud800")", QStringLiteral("\\ud800") },
        SurrogateCase { "EscapedBackslashThenLoneHigh", R"("\\\ud800")", QStringLiteral("\\") + kReplacement },
        SurrogateCase { "OtherEscapesAround", R"("\"\n\ud800\/\t")", QStringLiteral("\"\n") + kReplacement + "/\t" },
        SurrogateCase { "HighAtEndOfString", R"("end \udbff")", QStringLiteral("end ") + kReplacement }),
    [](const ::testing::TestParamInfo<SurrogateCase>& info) { return std::string(info.param.name); });

TEST(UnpairedSurrogates, BrokenEscapesStillFailWhereTheyAre)
{
    // Only well-formed surrogate escapes are mended; the failure of anything
    // else, and the byte it names, stay as they were.
    EXPECT_EQ(test::failureOf<QString>(R"("\ud80x")"), "not valid JSON: syntax error at byte 7");
    EXPECT_EQ(test::failureOf<QString>(R"(["\ud800\u12")"), "not valid JSON: syntax error at byte 13");
    EXPECT_EQ(test::failureOf<QString>(R"("\ud800)"), "not valid JSON: ends early");
    EXPECT_EQ(test::failureOf<QString>(R"(x"\ud800")"), "not valid JSON: syntax error at byte 1");
}

TEST(UnpairedSurrogates, APageWithOneSuchRecordReadsWhole)
{
    const auto page = fromJson<PageDTO<EventDTO>>(parseJson(R"({"items":[
        {"id":"e1","subject":"Lone \ud800 surrogate","tags":["Bad \udc00 tag","ok"]},
        {"id":"e2","subject":"Fine"}],"page":0,"size":50})"));
    ASSERT_EQ(page.items.size(), 2);
    EXPECT_EQ(page.items[0].subject, QStringLiteral("Lone ") + kReplacement + " surrogate");
    EXPECT_EQ(page.items[0].tags, QStringList({ QStringLiteral("Bad ") + kReplacement + " tag", "ok" }));
    EXPECT_EQ(page.items[1].subject, QStringLiteral("Fine"));
}

} // namespace
