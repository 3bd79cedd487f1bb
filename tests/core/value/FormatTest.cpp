/*
 * Checks how Format and IcuSupport turn amounts, days, instants and service timestamps into text,
 * and some of that text back into instants. Many calls are handed a locale, a zone and a current
 * time, in an Environment or as arguments, so that results do not hang on the machine or its
 * clock. A few tests instead change state the whole process shares, the default locale and the TZ
 * variable, and put it back at the end because it would outlast them. Table tests run their cases
 * through one loop and print the input of a failing case.
 */
#include "core/Format.h"
#include "core/IcuSupport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <thread>

using namespace pennafor;

namespace {

// Territories matter as much as languages here: the same English gives "3:05 PM" for the United
// States and "14:05" for the United Kingdom.
const QLocale english(QLocale::English, QLocale::UnitedStates);
const QLocale british(QLocale::English, QLocale::UnitedKingdom);
const QLocale french(QLocale::French, QLocale::France);
const QLocale german(QLocale::German, QLocale::Germany);

// Fixes the instant in UTC, so a test can state the same moment in several zones without the
// system zone taking part.
QDateTime utc(int y, int m, int d, int h, int min, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s), QTimeZone::utc());
}

/// Locale time formats may use a narrow no-break space before "PM".
QString plainSpaces(QString text)
{
    // The plain no-break space is replaced as well, so expected texts can be written with ordinary
    // spaces whichever of the two the locale data uses.
    return text.replace(QChar(0x202F), QLatin1Char(' ')).replace(QChar(0x00A0), QLatin1Char(' '));
}

TEST(FormatAmount, SymbolSignAndTwoDigits)
{
    // The sign comes first, then the symbol, then the digits. Symbols such as $ touch the number,
    // while R$, kr and codes the table lacks are set off by a space. A code without a symbol is
    // shown as given, and an empty code counts as none. The sign follows the value and not the
    // rounded digits: -0.001 keeps its minus before 0.00, but negative zero has none. 2.675 is
    // held as a double slightly below that, yet gives 2.68, so rounding starts from the short
    // decimal form.
    const struct {
        double value;
        std::optional<QString> currency;
        const char* expected;
    } cases[] = {
        { -5, QStringLiteral("EUR"), "\u2212\u20AC5.00" },
        { 5, QStringLiteral("BRL"), "R$ 5.00" },
        { 5, QString(), "5.00" },
        { 5, std::nullopt, "5.00" },
        { 1234.5, QStringLiteral("usd"), "usd 1,234.50" }, // the lookup is exact
        { -1234.5, QStringLiteral("USD"), "\u2212$1,234.50" },
        { 12, QStringLiteral("CHF"), "CHF 12.00" },
        { -3.1, QStringLiteral("XYZ"), "\u2212XYZ 3.10" },
        { 1000, QStringLiteral("JPY"), "\u00A51,000.00" }, // two digits whatever the currency
        { 5, QStringLiteral("SAR"), "\uFDFC5.00" },
        { 5, QStringLiteral("AED"), "\u062F.\u0625 5.00" },
        { 5, QStringLiteral("SEK"), "kr 5.00" },
        { 0, QStringLiteral("USD"), "$0.00" },
        { -0.0, QStringLiteral("USD"), "$0.00" },
        { -0.001, QStringLiteral("USD"), "\u2212$0.00" },
        { 0.125, std::nullopt, "0.12" }, // half to even
        { 0.375, std::nullopt, "0.38" },
        { 2.675, std::nullopt, "2.68" },
        { 1234567.891, QStringLiteral("GBP"), "\u00A31,234,567.89" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format::amount(c.value, c.currency, english), QString::fromUtf8(c.expected)) << c.value;
}

TEST(FormatAmount, FollowsTheLocaleSeparators)
{
    // Only the separators follow the locale. The symbol stays in front of the number, although
    // German usage would put it behind.
    EXPECT_EQ(Format::amount(-1234.5, QStringLiteral("EUR"), german), QString::fromUtf8("\u2212\u20AC1.234,50"));
}

TEST(FormatAmount, CurrencyTableHasTheFullList)
{
    const auto& symbols = Format::currencySymbols();
    // The exact count makes a symbol added to or dropped from the table show up here, so it
    // changes together with the table.
    EXPECT_EQ(symbols.size(), 43);
    EXPECT_EQ(symbols.value(QStringLiteral("PLN")), QString::fromUtf8("z\u0142"));
    EXPECT_EQ(symbols.value(QStringLiteral("EGP")), QString::fromUtf8("E\u00A3"));
    EXPECT_EQ(symbols.value(QStringLiteral("TWD")), QStringLiteral("NT$"));
}

// The test library builds a new fixture for each test, so a test may change the zone or the time
// in env without touching the next one.
class FormatDays : public ::testing::Test {
protected:
    // 10:00 in London on Sunday 9 March 2025.
    Format::Environment env { british, QTimeZone("Europe/London"), utc(2025, 3, 9, 10, 0) };
};

TEST_F(FormatDays, DayLabelTodayYesterdayAndDates)
{
    // Only today and yesterday have names; tomorrow, the 10th, is already a full date. Text that
    // is no real day in the strict yyyy-MM-dd form comes back unchanged: month 13, 30 February,
    // and single digits as in 2025-3-9.
    const std::pair<const char*, const char*> cases[] = {
        { "2025-03-09", "Today" },
        { "2025-03-08", "Yesterday" },
        { "2025-03-07", "Fri, 7 March 2025" },
        { "2025-03-10", "Mon, 10 March 2025" },
        { "yesterday", "yesterday" },
        { "2025-13-01", "2025-13-01" },
        { "2025-02-30", "2025-02-30" },
        { "2025-3-9", "2025-3-9" },
        { "", "" },
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(Format::dayLabel(QLatin1String(input), env), QLatin1String(expected)) << input;
}

TEST_F(FormatDays, DayLabelFollowsTheTimeZone)
{
    // 23:30 UTC on 9 March is already 10 March in Berlin.
    env.now = utc(2025, 3, 9, 23, 30);
    // Berlin is one hour ahead of UTC on this date, so its clock reads 00:30 on the 10th and the
    // 9th has become yesterday.
    env.zone = QTimeZone("Europe/Berlin");
    EXPECT_EQ(Format::dayLabel(QStringLiteral("2025-03-10"), env), QStringLiteral("Today"));
    EXPECT_EQ(Format::dayLabel(QStringLiteral("2025-03-09"), env), QStringLiteral("Yesterday"));
    // New York is four hours behind, as its summer time began that morning: 19:30, still on the
    // 9th. The instant is the same, and only the zone moves the label.
    env.zone = QTimeZone("America/New_York");
    EXPECT_EQ(Format::dayLabel(QStringLiteral("2025-03-09"), env), QStringLiteral("Today"));
}

TEST_F(FormatDays, EventAndLocalDayLabels)
{
    // The two labels treat bad input differently. An event day that can't be read is returned as
    // it came, while a local day that can't be read gives an empty text.
    EXPECT_EQ(Format::eventDayLabel(QStringLiteral("2025-03-09"), env), QStringLiteral("Sun, 9 Mar 2025"));
    EXPECT_EQ(Format::eventDayLabel(QStringLiteral("not a day"), env), QStringLiteral("not a day"));
    // localDayLabel takes an instant and not a day, so the zone decides which day is shown.
    EXPECT_EQ(Format::localDayLabel(QStringLiteral("2025-03-09T10:15:00Z"), env), QStringLiteral("9 Mar 2025"));
    EXPECT_EQ(Format::localDayLabel(QStringLiteral("2025-03-09T23:30:00Z"), env), QStringLiteral("9 Mar 2025"));
    // Tokyo is nine hours ahead, which makes 23:30 UTC 08:30 on the next morning.
    env.zone = QTimeZone("Asia/Tokyo");
    EXPECT_EQ(Format::localDayLabel(QStringLiteral("2025-03-09T23:30:00Z"), env), QStringLiteral("10 Mar 2025"));
    EXPECT_EQ(Format::localDayLabel(QStringLiteral("garbage"), env), QString());
}

TEST(FormatSkeleton, KeptFormattersFollowTheLocaleAndZoneOfEachCall)
{
    // 23:30 UTC on Sunday 9 March 2025 is Monday the 10th east of Greenwich.
    const QDateTime instant = utc(2025, 3, 9, 23, 30);
    // A skeleton names the fields wanted and leaves their order and punctuation to the locale,
    // which is why German gets "So., 9. März 2025" from the same letters.
    const QString skeleton = QStringLiteral("EEEdMMMy");
    struct Case {
        QLocale locale;
        QTimeZone zone;
        const char* text;
    };
    // Neighbouring cases share a locale or a zone but not both, so a kept formatter picked by only
    // one of the two would give a wrong text. The bare offset of 5 * 3600 + 1800 seconds is
    // +05:30, which turns 23:30 into 05:00 on the 10th; five hours back gives 18:30 on the 9th.
    const Case cases[] = {
        { british, QTimeZone("Europe/London"), "Sun, 9 Mar 2025" },
        { british, QTimeZone("Asia/Tokyo"), "Mon, 10 Mar 2025" },
        { german, QTimeZone("Asia/Tokyo"), "Mo., 10. März 2025" },
        { german, QTimeZone("Europe/London"), "So., 9. März 2025" },
        { french, QTimeZone("Europe/London"), "dim. 9 mars 2025" },
        // Zones of a bare offset, which ICU knows by no id.
        { british, QTimeZone(5 * 3600 + 1800), "Mon, 10 Mar 2025" },
        { british, QTimeZone(-5 * 3600), "Sun, 9 Mar 2025" },
    };
    // Twice over: the second round takes the formatters the first one made.
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            EXPECT_EQ(IcuSupport::formatSkeleton(instant, skeleton, c.locale, c.zone), QString::fromUtf8(c.text))
                << c.locale.name().toStdString() << " " << c.zone.id().toStdString() << " round " << round;
        }
    }

    // The app's language changes while it runs: labels of the default locale follow.
    const QLocale before;
    for (const auto& [locale, text] : { std::pair { german, "So., 9. März 2025" }, { british, "Sun, 9 Mar 2025" } }) {
        // The default has to be set before the Environment is made, because the test sets only its
        // zone and leaves the locale as it was constructed.
        QLocale::setDefault(locale);
        Format::Environment env;
        env.zone = QTimeZone("Europe/London");
        EXPECT_EQ(Format::eventDayLabel(QStringLiteral("2025-03-09"), env), QString::fromUtf8(text));
    }
    QLocale::setDefault(before);
}

TEST(FormatWireDay, FormatsAndParsesInTheGivenZone)
{
    const QDateTime late = utc(2025, 3, 9, 23, 30);
    // The day written is the one the given zone has at that instant: 00:30 on the 10th in Berlin,
    // 19:30 on the 9th in New York.
    EXPECT_EQ(Format::wireDay().format(late, QTimeZone("Europe/Berlin")), QStringLiteral("2025-03-10"));
    EXPECT_EQ(Format::wireDay().format(late, QTimeZone("America/New_York")), QStringLiteral("2025-03-09"));
    // The year is padded to four digits, so 987 becomes 0987. A plain date needs no zone.
    EXPECT_EQ(Format::wireDay().format(QDate(987, 1, 2)), QStringLiteral("0987-01-02"));

    // Parsing gives the start of the day in the zone, and midnight of the 9th in Berlin is 23:00
    // UTC on the 8th.
    const auto start = Format::wireDay().parse(QStringLiteral("2025-03-09"), QTimeZone("Europe/Berlin"));
    ASSERT_TRUE(start);
    EXPECT_EQ(start->toUTC(), utc(2025, 3, 8, 23, 0));
    // Refused are a day that 2025 lacks, as it is no leap year, text after the day, and digits
    // other than ASCII ones.
    EXPECT_FALSE(Format::wireDay().parse(QStringLiteral("2025-02-29")));
    EXPECT_FALSE(Format::wireDay().parse(QStringLiteral("2025-03-09T00:00:00")));
    EXPECT_FALSE(Format::wireDay().parse(QStringLiteral("\u0662\u0660\u0662\u0665-03-09")));
}

// The system zone is looked up once per pass of the event loop: the texts of
// one pass share one look-up, and a zone changed meanwhile shows from the next
// pass on.
TEST(FormatZone, TheSystemZoneIsLookedUpAgainOnTheNextPass)
{
    // A variable that isn't set gives a null array and one set to nothing an empty array; the end
    // of the test needs the difference to restore the right state.
    const QByteArray before = qgetenv("TZ");
    const QDateTime evening = utc(2025, 3, 9, 20, 0);
    qputenv("TZ", "Europe/Berlin");
    // Ends the pass, so that a zone looked up by an earlier test is not used for the next line.
    QCoreApplication::processEvents();
    EXPECT_EQ(Format::currentZone().id(), QByteArray("Europe/Berlin"));

    qputenv("TZ", "Asia/Tokyo");
    EXPECT_EQ(Format::Environment().zone.id(), QByteArray("Europe/Berlin")) << "the same pass";
    // 20:00 UTC is 21:00 on the 9th in Berlin but 05:00 on the 10th in Tokyo, so the day alone
    // tells which zone was used.
    EXPECT_EQ(Format::wireDay().format(evening), QStringLiteral("2025-03-09"));
    // A thread without the GUI's loop looks it up at each call.
    QByteArray elsewhere;
    // Joining before the comparison makes the thread's write to elsewhere complete and visible
    // here.
    std::thread([&elsewhere] { elsewhere = Format::currentZone().id(); }).join();
    EXPECT_EQ(elsewhere, QByteArray("Asia/Tokyo"));

    QCoreApplication::processEvents();
    EXPECT_EQ(Format::currentZone().id(), QByteArray("Asia/Tokyo"));
    EXPECT_EQ(Format::wireDay().format(evening), QStringLiteral("2025-03-10"));

    if (before.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", before);
    // One more pass, or the next test could still be given Tokyo although TZ has been restored.
    QCoreApplication::processEvents();
}

TEST(FormatDate, ReadsServiceTimestamps)
{
    // A timestamp without an offset is read as UTC. With one, the offset is taken away: 10:15 at
    // +02:00 is 08:15 UTC, and 10:15:00.5 at -05:30 is 15:45:00.5. Seven fraction digits come down
    // to 123 milliseconds. A day alone, hour 25, a space in place of the T and an offset followed
    // by Z give no value.
    const struct {
        const char* input;
        std::optional<QDateTime> expected;
    } cases[] = {
        { "2025-03-09T10:15:00", utc(2025, 3, 9, 10, 15) },
        { "2025-03-09T10:15:00.123", utc(2025, 3, 9, 10, 15).addMSecs(123) },
        { "2025-03-09T10:15:00.1234567", utc(2025, 3, 9, 10, 15).addMSecs(123) },
        { "2025-03-09T10:15:00Z", utc(2025, 3, 9, 10, 15) },
        { "2025-03-09T10:15:00+02:00", utc(2025, 3, 9, 8, 15) },
        { "2025-03-09T10:15:00-05:00", utc(2025, 3, 9, 15, 15) },
        { "2025-03-09T10:15:00.5-05:30", utc(2025, 3, 9, 15, 45).addMSecs(500) },
        { "2025-03-09", std::nullopt },
        { "", std::nullopt },
        { "2025-03-09T25:00:00Z", std::nullopt },
        { "2025-03-09 10:15:00Z", std::nullopt },
        { "2025-03-09T10:15:00+02:00Z", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format::date(QLatin1String(c.input)), c.expected) << c.input;
}

TEST(FormatRelative, NamedPhrasesRelativeToNow)
{
    Format::Environment env { english, QTimeZone("Europe/London"), utc(2025, 3, 9, 12, 0) };
    // The unit grows with the distance: 27 hours is "yesterday", 17 days is "2 weeks ago" and 98
    // days is "3 months ago". No distance at all gives "now", and unreadable input gives an empty
    // text.
    const std::pair<const char*, const char*> cases[] = {
        { "2025-03-09T10:00:00Z", "2 hours ago" },
        { "2025-03-09T11:55:00Z", "5 minutes ago" },
        { "2025-03-08T09:00:00Z", "yesterday" },
        { "2025-03-12T12:00:00Z", "in 3 days" },
        { "2025-02-20T12:00:00Z", "2 weeks ago" },
        { "2024-12-01T12:00:00Z", "3 months ago" },
        { "2023-01-01T12:00:00Z", "2 years ago" },
        { "2025-03-09T12:00:00Z", "now" },
        { "bad", "" },
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(Format::relative(QLatin1String(input), env), QLatin1String(expected)) << input;
}

TEST(FormatTime, ShortTimeInTheLocale)
{
    Format::Environment env { british, QTimeZone("Europe/London"), utc(2025, 3, 9, 12, 0) };
    EXPECT_EQ(Format::time(QStringLiteral("2025-03-09T14:05:00Z"), env), QStringLiteral("14:05"));
    env.locale = english;
    env.zone = QTimeZone("America/New_York");
    // New York has gone over to summer time by then, so 19:05 UTC is 15:05 there and not 14:05.
    EXPECT_EQ(plainSpaces(Format::time(QStringLiteral("2025-03-09T19:05:00Z"), env)), QStringLiteral("3:05 PM"));
    EXPECT_EQ(Format::time(QStringLiteral(""), env), QString());
}

TEST(FormatTime, KeptFormattersFollowTheLocaleAndZoneOfEachCall)
{
    // 23:30 UTC on Sunday 9 March 2025.
    const QString iso = QStringLiteral("2025-03-09T23:30:00Z");
    struct Case {
        QLocale locale;
        QTimeZone zone;
        const char* text;
    };
    // The same instant runs through 24-hour and 12-hour locales, and Tokyo and New York each come
    // up with two locales, so neither locale nor zone alone can select the right kept formatter.
    const Case cases[] = {
        { british, QTimeZone("Europe/London"), "23:30" },
        { british, QTimeZone("Asia/Tokyo"), "08:30" },
        { english, QTimeZone("Asia/Tokyo"), "8:30 AM" },
        { english, QTimeZone("America/New_York"), "7:30 PM" },
        { german, QTimeZone("America/New_York"), "19:30" },
        // Zones of a bare offset, which ICU knows by no id.
        { british, QTimeZone(5 * 3600 + 1800), "05:00" },
        { british, QTimeZone(-5 * 3600), "18:30" },
    };
    // Twice over: the second round takes the formatters the first one made.
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            const Format::Environment env { c.locale, c.zone, utc(2025, 3, 10, 12, 0) };
            EXPECT_EQ(plainSpaces(Format::time(iso, env)), QString::fromUtf8(c.text))
                << c.locale.name().toStdString() << " " << c.zone.id().toStdString() << " round " << round;
        }
    }

    // The app's language changes while it runs: times and relative phrases of
    // the default locale follow.
    const QLocale before;
    // English comes a second time after German, so a return to a language already used is covered
    // too. The phrase is "2 hours ago" because now is 01:30 on the 10th and the instant 23:30 on
    // the 9th.
    const struct {
        QLocale locale;
        const char* time;
        const char* relative;
    } languages[] = { { english, "11:30 PM", "2 hours ago" }, { german, "23:30", "vor 2 Stunden" },
        { english, "11:30 PM", "2 hours ago" } };
    for (const auto& language : languages) {
        QLocale::setDefault(language.locale);
        Format::Environment env;
        env.zone = QTimeZone("Europe/London");
        env.now = utc(2025, 3, 10, 1, 30);
        EXPECT_EQ(plainSpaces(Format::time(iso, env)), QString::fromUtf8(language.time));
        EXPECT_EQ(Format::relative(iso, env), QString::fromUtf8(language.relative));
    }
    QLocale::setDefault(before);
}

TEST(FormatLabels, MonthAndWeekdayNamesOfTheLocale)
{
    Format::Environment env { french, QTimeZone("Europe/Paris"), utc(2025, 3, 9, 12, 0) };
    // The input is an English short month with an optional year; the name is translated and the
    // year kept. "Sept" and "Monday" are not the three-letter forms, so they come back unchanged.
    EXPECT_EQ(Format::monthAbbrev(QStringLiteral("Mar 2025"), env), QStringLiteral("mars 2025"));
    EXPECT_EQ(Format::monthAbbrev(QStringLiteral("Sept"), env), QStringLiteral("Sept"));
    EXPECT_EQ(Format::monthAbbrev(QString(), env), QString());
    EXPECT_EQ(Format::weekdayAbbrev(QStringLiteral("Mon"), env), QStringLiteral("lun."));
    EXPECT_EQ(Format::weekdayAbbrev(QStringLiteral("Monday"), env), QStringLiteral("Monday"));
    env.locale = english;
    EXPECT_EQ(Format::monthAbbrev(QStringLiteral("Dec 2024"), env), QStringLiteral("Dec 2024"));
    EXPECT_EQ(Format::monthAbbrev(QStringLiteral("Jan"), env), QStringLiteral("Jan"));
    EXPECT_EQ(Format::weekdayAbbrev(QStringLiteral("Sun"), env), QStringLiteral("Sun"));
}

TEST(FormatEditableAmount, PadsButNeverRounds)
{
    // The digits are a minimum: 0.1 is padded to 0.10, but 12.345 keeps its third decimal. A
    // negative count works like zero, negative zero loses its sign, and neither very small nor
    // very large values switch to an exponent, which the amount 1e-7 shows as 0.0000001.
    const struct {
        double value;
        int digits;
        const char* expected;
    } cases[] = {
        { 0.1, 2, "0.10" },
        { -40, 2, "-40.00" },
        { 12.5, 2, "12.50" },
        { 12, 2, "12.00" },
        { 7, 0, "7" },
        { 12.345, 2, "12.345" },
        { 1e-7, 2, "0.0000001" },
        { -3, -1, "-3" },
        { -0.0, 2, "0.00" },
        { 1e20, 2, "100000000000000000000.00" },
        { 2.675, 3, "2.675" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format::editableAmount(c.value, c.digits), QLatin1String(c.expected)) << c.value;
}

} // namespace
