// The app and the service count a member's text alike: the same characters,
// cut at the same places, and the same bound of characters held or broken.
// The service's own counter (devserver/src/check.js) runs in the Node the
// project installs, over every text of the table at once.

#include "support/CountedTexts.h"
#include "support/WaitLimit.h"
#include "support/e2e/StandInService.h"

#include "core/TextRules.h"

#include <QDir>
#include <QProcess>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <random>
#include <variant>

namespace pennafor {
namespace {

/// What the service makes of one text.
struct ServiceCount {
    qsizetype characters = 0;
    std::vector<qsizetype> lengths; // each character's UTF-16 units
    bool withinWeight = false; // within a bound of the app's weighted count
    bool withinOneLess = false; // within a bound one less
};

// Texts travel as lists of UTF-16 units, so that lone surrogates arrive as they are.
constexpr const char* kCounterScript = R"(
import { characters, clusters, withinCharacters } from './devserver/src/check.js';
let input = '';
for await (const piece of process.stdin) input += piece;
const counted = JSON.parse(input).map(([units, weight]) => {
  let text = '';
  for (let i = 0; i < units.length; i += 4096) text += String.fromCharCode(...units.slice(i, i + 4096));
  return [characters(text), Array.from(clusters(text), (cluster) => cluster.length),
    withinCharacters(text, weight), withinCharacters(text, weight - 1)];
});
process.stdout.write(JSON.stringify(counted));
)";

qsizetype weightOf(const QString& text)
{
    qsizetype weight = 0;
    for (const QStringView character : TextRules::characters(text))
        weight += TextRules::characterWeight(character);
    return weight;
}

/// The service's counts of `texts`, or a failure to show.
std::variant<std::vector<ServiceCount>, QString> countedByTheService(const QList<QString>& texts)
{
    const auto node = e2e::StandInService::node();
    if (!node)
        return QStringLiteral("node is not installed");
    nlohmann::json input = nlohmann::json::array();
    for (const QString& text : texts) {
        nlohmann::json units = nlohmann::json::array();
        for (const QChar c : text)
            units.push_back(c.unicode());
        input.push_back({ units, weightOf(text) });
    }
    QProcess process;
    process.setWorkingDirectory(QStringLiteral(PENNAFOR_SOURCE_DIR));
    process.start(
        *node, { QStringLiteral("--input-type=module"), QStringLiteral("-e"), QString::fromUtf8(kCounterScript) });
    if (!process.waitForStarted(test::kWaitLimitMs))
        return QStringLiteral("node did not start: ") + process.errorString();
    process.write(QByteArray::fromStdString(input.dump()));
    process.closeWriteChannel();
    if (!process.waitForFinished(test::kWaitLimitMs) || process.exitCode() != 0)
        return QStringLiteral("the counter failed: ") + QString::fromUtf8(process.readAllStandardError());
    const auto output = nlohmann::json::parse(process.readAllStandardOutput().toStdString());
    std::vector<ServiceCount> counts;
    for (const auto& row : output)
        counts.push_back(
            { row[0].get<qsizetype>(), row[1].get<std::vector<qsizetype>>(), row[2].get<bool>(), row[3].get<bool>() });
    return counts;
}

std::vector<qsizetype> lengthsInTheApp(const QString& text)
{
    std::vector<qsizetype> lengths;
    for (const QStringView character : TextRules::characters(text))
        lengths.push_back(character.size());
    return lengths;
}

/// Compares each text's count in the app with the service's; the number of texts that differ.
int differences(const QList<QString>& texts, const std::vector<ServiceCount>& counts)
{
    EXPECT_EQ(counts.size(), std::size_t(texts.size()));
    int differing = 0;
    for (qsizetype i = 0; i < texts.size() && std::size_t(i) < counts.size(); ++i) {
        const QString& text = texts[i];
        const ServiceCount& service = counts[std::size_t(i)];
        const bool same = TextRules::characterCount(text) == service.characters
            && lengthsInTheApp(text) == service.lengths && service.withinWeight && !service.withinOneLess;
        if (!same && ++differing <= 20) {
            QStringList codePoints;
            for (const QChar c : text.left(40))
                codePoints << QString::number(c.unicode(), 16);
            if (text.size() > 40)
                codePoints.back() += QStringLiteral(" … (%1 units)").arg(text.size());
            ADD_FAILURE() << "U+" << codePoints.join(QStringLiteral(" U+")).toStdString() << ": the app counts "
                          << TextRules::characterCount(text) << " (weighing " << weightOf(text) << "), the service "
                          << service.characters << (service.withinWeight ? "" : ", weighing more")
                          << (service.withinOneLess ? ", weighing less" : "");
        }
    }
    return differing;
}

TEST(CharacterCountEndToEnd, TheTableIsCountedAlikeByTheAppAndTheService)
{
    QList<QString> texts;
    for (const auto& row : pennafor::testing::kCountedTexts)
        texts << row.text;
    const auto counts = countedByTheService(texts);
    if (const auto* failure = std::get_if<QString>(&counts))
        FAIL() << failure->toStdString();
    const auto& service = std::get<std::vector<ServiceCount>>(counts);
    ASSERT_EQ(differences(texts, service), 0);
    for (std::size_t i = 0; i < pennafor::testing::kCountedTexts.size(); ++i)
        EXPECT_EQ(service[i].characters, pennafor::testing::kCountedTexts[i].characters)
            << pennafor::testing::kCountedTexts[i].what;
}

// One code point of each kind the rules tell apart: controls, marks, joiners,
// regional indicators, prepended and spacing marks, Hangul jamo and syllables,
// the consonants, viramas and nuktas of conjuncts, emoji and their modifiers,
// keycaps and tags, lone surrogates, and a mark above U+FFFF.
const char32_t kKinds[] = { U'a', U'\r', U'\n', 0x01, 0xAD, 0xA9, 0x0301, 0x200D, 0x200C, 0x1F1EB, 0x1F1F7, 0x0600,
    0x0903, 0x093F, 0x1100, 0x1161, 0x11A8, 0xAC00, 0xAC01, 0x0915, 0x094D, 0x093C, 0x1780, 0x17D2, 0x1000, 0x1039,
    0x1A20, 0x1A60, 0x1F600, 0x1F3FD, 0x270C, 0xFE0F, 0x20E3, 0xE0067, 0xD83D, 0xDC00, 0x1D167, 0x0E33 };

QString fromKinds(std::initializer_list<std::size_t> picks)
{
    QString text;
    for (const std::size_t pick : picks) {
        const char32_t c = kKinds[pick];
        if (c >= 0xD800 && c <= 0xDFFF)
            text += QChar(char16_t(c));
        else
            text += QString::fromUcs4(&c, 1);
    }
    return text;
}

// Every text of three code points of those kinds, and longer ones drawn at
// random (the same each run), up to tens of thousands of units, are cut alike.
TEST(CharacterCountEndToEnd, EveryRunOfThreeKindsAndLongerTextsAreCutAlike)
{
    constexpr std::size_t kinds = std::size(kKinds);
    QList<QString> texts;
    for (std::size_t a = 0; a < kinds; ++a) {
        for (std::size_t b = 0; b < kinds; ++b) {
            for (std::size_t c = 0; c < kinds; ++c)
                texts << fromKinds({ a, b, c });
        }
    }
    std::mt19937 random(20261218);
    std::uniform_int_distribution<std::size_t> kind(0, kinds - 1);
    const auto addRandomTexts = [&](int count, int shortest, int longest) {
        std::uniform_int_distribution<int> length(shortest, longest);
        for (int i = 0; i < count; ++i) {
            QString text;
            for (int n = length(random); n > 0; --n)
                text += fromKinds({ kind(random) });
            texts << text;
        }
    };
    addRandomTexts(5000, 4, 40);
    // Long ones too, which the service walks a part at a time.
    addRandomTexts(20, 1000, 20000);
    const auto counts = countedByTheService(texts);
    if (const auto* failure = std::get_if<QString>(&counts))
        FAIL() << failure->toStdString();
    EXPECT_EQ(differences(texts, std::get<std::vector<ServiceCount>>(counts)), 0);
}

// A character longer than 16 UTF-16 units weighs as much against a bound in
// the app as in the service, on either side of each step.
TEST(CharacterCountEndToEnd, LongCharactersWeighAlike)
{
    QList<QString> texts;
    for (const QString& mark : { QStringLiteral("\u0301"), QStringLiteral("\U0001D167") }) {
        for (const int marks : { 0, 7, 8, 14, 15, 16, 17, 31, 32, 33, 250, 5000 }) {
            const QString character = QStringLiteral("a") + mark.repeated(marks);
            texts << character
                  << QStringLiteral("xy") + character + QStringLiteral("👩🏽‍❤️‍💋‍👨🏿")
                    + character;
        }
    }
    texts << QStringLiteral("👩🏽‍❤️‍💋‍👨🏿").repeated(10000);
    const auto counts = countedByTheService(texts);
    if (const auto* failure = std::get_if<QString>(&counts))
        FAIL() << failure->toStdString();
    EXPECT_EQ(differences(texts, std::get<std::vector<ServiceCount>>(counts)), 0);
}

} // namespace
} // namespace pennafor
