/*
 * Pins down how a notification's action code and JSON payload become the sentence, symbol, tint
 * and destination shown to a member. Most tests walk a table of payloads, build a notification
 * through withPayload or sentenceOf, and compare the result of NotificationText with text written
 * by hand. In those texts {{…}} marks a part a member typed, which isolating() turns into the form
 * describe() gives. The later tests take the finished sentence on into the row delegate and a
 * TokenLabel, to check its reading order, its height and its line breaks.
 */
#include "features/Notifications/NotificationText.h"
#include "NotificationFakes.h"
#include "design/kit/TokenLabel.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "features/Notifications/NotificationRowDelegate.h"
#include "support/DrawnOrder.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardItemModel>

#include <gtest/gtest.h>

using namespace pennafor;
using namespace pennafor::testing;
using Kind = NotificationDestination::Kind;

namespace {

// The subject entity travels beside the payload, not inside it. Left out, it stays nullopt, which
// is how the tests below ask for a notification that points at no entity.
NotificationDTO withPayload(qint64 action, const char* payload, std::optional<QString> subject = std::nullopt)
{
    NotificationDTO n = notice(QStringLiteral("n1"), action, {}, QString::fromUtf8(payload));
    n.subjectEntityId = std::move(subject);
    return n;
}

// One expected outcome per action code. The tint is held as a pointer to the colour the Theme
// accessor returns, so it can be resolved later against a palette. A destination of nullopt means
// that opening the notification leads nowhere.
struct CodeRow {
    qint64 code;
    const char* payload;
    const char* sentence;
    const char* symbol;
    const ThemeColor* tint;
    std::optional<NotificationDestination> destination;
};

// Returns the optional and not the bare destination, so a table row compares directly with what
// NotificationText::destination gives, whether or not there is one.
std::optional<NotificationDestination> to(
    Kind kind, std::optional<QString> id = std::nullopt, std::optional<QString> day = std::nullopt)
{
    return NotificationDestination { kind, std::move(id), std::move(day) };
}

TEST(NotificationText, CodeTableGivesSentenceSymbolTintAndDestination)
{
    const QString s = QStringLiteral("s1");
    const QString day = QStringLiteral("2025-03-01");
    const std::vector<CodeRow> rows = {
        { 100, R"({"actorName":"Ann","subject":"Bread","amount":-20,"currency":"EUR","forDate":"2025-03-01"})",
            "{{Ann}} added event “{{Bread}}” 20 EUR", "plus.circle", &Theme::accent(), to(Kind::Event, s, day) },
        { 101, R"({"actorName":"Ann","subject":"Bread","forDate":"2025-03-01"})", "{{Ann}} edited event “{{Bread}}”",
            "pencil.circle", &Theme::accent(), to(Kind::Event, s, day) },
        { 101, R"({"actorName":"Ann","subject":"Lone \ud800","forDate":"2025-03-01"})",
            "{{Ann}} edited event “{{Lone \xEF\xBF\xBD}}”", "pencil.circle", &Theme::accent(),
            to(Kind::Event, s, day) },
        { 102, R"({"actorName":"Ann","subject":"Bread","amount":-3,"dailyTotal":5})",
            "{{Ann}} deleted event “{{Bread}}”", "trash", &Theme::accent(), to(Kind::EventsFeed) },
        { 103, R"({"actorName":"Ann","count":4})", "{{Ann}} deleted 4 events", "trash", &Theme::accent(),
            to(Kind::EventsFeed) },
        { 104, R"({"actorName":"Ann","count":1})", "{{Ann}} moved an event to another account",
            "arrow.left.arrow.right.circle", &Theme::accent(), to(Kind::EventsFeed) },
        { 200, R"({"actorName":"Ann","tagName":"Food"})", "{{Ann}} created tag “{{Food}}”", "tag",
            &Theme::secondaryLabel(), to(Kind::InventoryTag, s) },
        { 201, R"({"actorName":"Ann","tagName":"Food"})", "{{Ann}} renamed tag to “{{Food}}”", "pencil.circle",
            &Theme::secondaryLabel(), to(Kind::InventoryTag, s) },
        { 202, R"({"actorName":"Ann","tagName":"Food"})", "{{Ann}} deleted tag “{{Food}}”", "trash",
            &Theme::secondaryLabel(), to(Kind::InventoryTag) },
        { 300, R"({"actorName":"Ann","accountName":"Cash"})", "{{Ann}} created account “{{Cash}}”", "creditcard",
            &Theme::secondaryLabel(), to(Kind::InventoryAccount, s) },
        { 301, R"({"actorName":"Ann","accountName":"Cash"})", "{{Ann}} updated account “{{Cash}}”", "pencil.circle",
            &Theme::secondaryLabel(), to(Kind::InventoryAccount, s) },
        { 302, R"({"actorName":"Ann","accountName":"Cash"})", "{{Ann}} deleted account “{{Cash}}”", "trash",
            &Theme::secondaryLabel(), to(Kind::InventoryAccount) },
        { 400, R"({"actorName":"Ann","groupName":"Home","role":"contributor"})",
            "{{Ann}} invited you to “{{Home}}” as contributor. Would you like to join?", "envelope",
            &Theme::brandBlue(), to(Kind::Notifications) },
        { 401, R"({"actorName":"Ann"})", "{{Ann}} accepted your invitation", "person.crop.circle.badge.checkmark",
            &Theme::brandBlue(), to(Kind::Groups) },
        { 402, R"({"actorName":"Ann"})", "{{Ann}} declined your invitation", "person.crop.circle.badge.xmark",
            &Theme::brandBlue(), to(Kind::Groups) },
        { 403, R"({"actorName":"Ann"})", "{{Ann}} declined your invitation", "person.crop.circle.badge.xmark",
            &Theme::brandBlue(), to(Kind::Groups) },
        { 404, R"({"actorName":"Ann","groupName":"Home","role":"observer"})", "{{Ann}} joined “{{Home}}” as observer",
            "person.badge.plus", &Theme::brandBlue(), to(Kind::Groups) },
        { 405, R"({"actorName":"Ann","groupName":"Home","oldRole":"observer","newRole":"admin"})",
            "Your role in “{{Home}}” was changed from observer to admin", "shield", &Theme::brandBlue(),
            to(Kind::Groups) },
        { 406, R"({"actorName":"Ann","oldName":"A","newName":"B"})",
            "{{Ann}} renamed the group from “{{A}}” to “{{B}}”", "pencil.circle", &Theme::brandBlue(),
            to(Kind::Groups) },
        { 407, R"({"actorName":"Ann","groupName":"Home"})", "{{Ann}} removed you from “{{Home}}”", "person.badge.minus",
            &Theme::brandBlue(), to(Kind::Groups) },
        { 408, R"({"actorName":"Ann","groupName":"Home"})", "{{Ann}} left “{{Home}}”",
            "rectangle.portrait.and.arrow.right", &Theme::brandBlue(), to(Kind::Groups) },
        { 500, R"({"limitName":"Food","percentage":80,"currentSpending":800,"amountLimit":1000,"currency":"EUR"})",
            "Budget “{{Food}}” is at 80% (800 EUR of 1000 EUR)", "exclamationmark.circle", &Theme::amountNegative(),
            to(Kind::Budget, s) },
        { 501, R"({"limitName":"Food","currentSpending":1000.5,"amountLimit":1000})",
            "Budget “{{Food}}” has been reached (1000.50 of 1000)", "exclamationmark.octagon", &Theme::amountNegative(),
            to(Kind::Budget, s) },
        { 502, R"({"actorName":"Ann","limitName":"Food"})", "{{Ann}} created budget “{{Food}}”", "target",
            &Theme::warning(), to(Kind::Budget, s) },
        { 503, R"({"actorName":"Ann","limitName":"Food"})", "{{Ann}} updated budget “{{Food}}”", "pencil.circle",
            &Theme::warning(), to(Kind::Budget, s) },
        { 504, R"({"actorName":"Ann","limitName":"Food"})", "{{Ann}} deleted budget “{{Food}}”", "trash",
            &Theme::warning(), to(Kind::Budget, s) },
        { 505, R"({"limitName":"Food","currentSpending":90,"amountLimit":100,"currency":"USD"})",
            "Budget “{{Food}}”: 90 USD of 100 USD spent last period", "arrow.clockwise", &Theme::warning(),
            to(Kind::Budget, s) },
        { 105, R"({"actorName":"Ann"})", "Notification", "bell", &Theme::accent(), std::nullopt },
        { 203, "{}", "Notification", "bell", &Theme::secondaryLabel(), std::nullopt },
        { 303, "{}", "Notification", "bell", &Theme::secondaryLabel(), std::nullopt },
        { 409, "{}", "Notification", "bell", &Theme::brandBlue(), std::nullopt },
        { 506, "{}", "Notification", "bell", &Theme::warning(), std::nullopt },
        { 602, "{}", "Notification", "bell", &Theme::secondaryLabel(), std::nullopt },
        { -1, "{}", "Notification", "bell", &Theme::secondaryLabel(), std::nullopt },
    };
    // A theme colour has a value only for a given palette, so both sides are resolved against the
    // same light one before they are compared.
    const QPalette light = Theme::palette(Appearance::Light);
    for (const CodeRow& row : rows) {
        SCOPED_TRACE(row.code);
        // The same subject id goes into every row, even those whose destination has none. A row
        // such as 202 therefore shows that the id is left out because of the code, not because it
        // was missing.
        const NotificationDTO n = withPayload(row.code, row.payload, s);
        EXPECT_EQ(NotificationText::describe(n), isolating(QString::fromUtf8(row.sentence)));
        EXPECT_EQ(NotificationText::systemImage(row.code), QString::fromUtf8(row.symbol));
        EXPECT_EQ(NotificationText::tint(row.code).resolve(light), row.tint->resolve(light));
        EXPECT_EQ(NotificationText::destination(n), row.destination);
    }
}

TEST(NotificationText, EventsWithoutSubjectOpenTheFeed)
{
    // The payload has a day here, but a day alone cannot open an event: without a subject the
    // destination is the plain feed, with neither id nor day.
    EXPECT_EQ(NotificationText::destination(withPayload(100, R"({"forDate":"2025-03-01"})")), to(Kind::EventsFeed));
    // The overload that takes the parts directly treats a null string as no subject, the same as
    // nullopt above.
    EXPECT_EQ(NotificationText::destination(101, QString(), QStringLiteral("2025-03-01")), to(Kind::EventsFeed));
    // An empty day counts as a missing one, so callers need to test only for nullopt.
    EXPECT_EQ(NotificationText::forDate(withPayload(100, R"({"forDate":""})")), std::nullopt);
    EXPECT_EQ(NotificationText::forDate(withPayload(100, R"({"forDate":"2025-03-01"})")), QStringLiteral("2025-03-01"));
}

TEST(NotificationText, MoneyReadsNumbersTextsAndExtremes)
{
    struct Row {
        const char* payload;
        const char* money;
    };
    // Numbers lose their sign, and a fraction is shown with two digits: 0.333 gives 0.33 and -12.5
    // gives 12.50, while 1e3 stays 1000. Text is passed on as it stands and without the currency,
    // so "12,50" does not become "12,50 EUR". 18446744073709551615 is the largest unsigned 64-bit
    // value and would be rounded if read as a double; -9223372036854775808 has a magnitude that
    // does not fit a signed 64-bit integer. A boolean, a missing amount or a payload that does not
    // parse, as with the bare NaN, gives an empty string.
    const std::vector<Row> rows = {
        { R"({"a":0.333,"c":"EUR"})", "0.33 EUR" },
        { R"({"a":1e3})", "1000" },
        { R"({"a":-12.5,"c":"EUR"})", "12.50 EUR" },
        { R"({"a":"12,50","c":"EUR"})", "12,50" },
        { R"({"a":12})", "12" },
        { R"({"c":"EUR"})", "" },
        { R"({"a":1e30,"c":"USD"})", "1000000000000000000000000000000 USD" },
        { R"({"a":18446744073709551615})", "18446744073709551615" },
        { R"({"a":-9223372036854775808})", "9223372036854775808" },
        { R"({"a":true})", "" },
        { R"({"a":NaN,"c":"EUR"})", "" },
        { "not json", "" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.payload);
        EXPECT_EQ(NotificationText::money(QString::fromUtf8(row.payload), "a", "c"), QString::fromUtf8(row.money));
    }
}

TEST(NotificationText, NonFiniteAmountReadsAsItsText)
{
    // 1e400 does not fit a double: it must neither crash nor print "inf".
    const QString text = NotificationText::money(QStringLiteral(R"({"a":1e400,"c":"EUR"})"), "a", "c");
    EXPECT_FALSE(text.contains(QStringLiteral("inf")));
    // The same number is tried inside a whole sentence, with a day total beside it, since
    // describe() looks at the amount both to print it and to decide on the total.
    const NotificationDTO n = withPayload(100, R"({"actorName":"Ann","subject":"X","amount":1e400,"dailyTotal":1})");
    EXPECT_FALSE(NotificationText::describe(n).contains(QStringLiteral("inf")));
}

TEST(NotificationText, DayTotalSuffixOnlyForSpendingWithATotal)
{
    struct Row {
        qint64 code;
        const char* payload;
        const char* sentence;
    };
    // The suffix needs a negative amount and a total. With -20 and 45.5 the sentence ends in
    // "spent today 45.50 EUR", but 20 leaves it out, and so does the text "20". The total takes
    // its currency from dailyTotalCurrency, not from the amount's own currency. An edit (101)
    // prints no amount, yet the amount's sign still decides whether the total follows. A total
    // given as text is shown as it is, hence "lots".
    const std::vector<Row> rows = {
        { 100,
            R"({"actorName":"Ann","subject":"Bread","amount":-20,"currency":"EUR","dailyTotal":45.5,"dailyTotalCurrency":"EUR"})",
            "{{Ann}} added event “{{Bread}}” 20 EUR, spent today 45.50 EUR" },
        { 100, R"({"actorName":"Ann","subject":"Bread","amount":20,"currency":"EUR","dailyTotal":45.5})",
            "{{Ann}} added event “{{Bread}}” 20 EUR" },
        { 100, R"({"actorName":"Ann","subject":"Bread","amount":"20","currency":"EUR","dailyTotal":45.5})",
            "{{Ann}} added event “{{Bread}}” 20" },
        { 101, R"({"actorName":"Ann","subject":"Bread","amount":-3,"dailyTotal":12})",
            "{{Ann}} edited event “{{Bread}}”, spent today 12" },
        { 101, R"({"actorName":"Ann","subject":"Bread","amount":-3})", "{{Ann}} edited event “{{Bread}}”" },
        { 101, R"({"actorName":"Ann","subject":"Bread","amount":-3,"dailyTotal":"lots"})",
            "{{Ann}} edited event “{{Bread}}”, spent today lots" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.payload);
        EXPECT_EQ(
            NotificationText::describe(withPayload(row.code, row.payload)), isolating(QString::fromUtf8(row.sentence)));
    }
}

TEST(NotificationText, CountsActorsAndBrokenPayloads)
{
    struct Row {
        qint64 code;
        const char* payload;
        const char* sentence;
    };
    // A count of 1 picks the singular sentence, 0 the plural; 2.9 is cut to 2, and the text "3" is
    // not a number and counts as 0. A missing actor becomes "Someone" without isolation, as no
    // member typed it, while the number 42 is accepted as a name. A payload that is an array or
    // does not parse behaves like one with no fields, which leaves empty quotes and a trailing
    // space for code 100. The name "%2 and %1" has to survive whole: filling placeholders one
    // after another would replace those inside it.
    const std::vector<Row> rows = {
        { 103, R"({"actorName":"Ann","count":1})", "{{Ann}} deleted an event" },
        { 103, R"({"actorName":"Ann","count":0})", "{{Ann}} deleted 0 events" },
        { 103, R"({"actorName":"Ann","count":2.9})", "{{Ann}} deleted 2 events" },
        { 104, R"({"actorName":"Ann","count":"3"})", "{{Ann}} moved 0 events to another account" },
        { 104, R"({"actorName":"Ann","count":1e30})",
            "{{Ann}} moved 1000000000000000000000000000000 events to another account" },
        { 103, R"({"count":2})", "Someone deleted 2 events" },
        { 102, R"({"actorName":42,"subject":"X"})", "{{42}} deleted event “{{X}}”" },
        { 100, "[1,2]", "Someone added event “{{}}” " },
        { 103, "{broken", "Someone deleted 0 events" },
        { 102, R"({"actorName":"%2 and %1","subject":"A"})", "{{%2 and %1}} deleted event “{{A}}”" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.payload);
        EXPECT_EQ(
            NotificationText::describe(withPayload(row.code, row.payload)), isolating(QString::fromUtf8(row.sentence)));
    }
}

/// The sentence of a notification whose payload holds `fields`.
QString sentenceOf(qint64 action, const QJsonObject& fields)
{
    // Writing the payload through QJsonDocument escapes quotes, control characters and line breaks
    // in the fields, so a member's text reaches describe() unchanged whatever it contains.
    const QString payload = QString::fromUtf8(QJsonDocument(fields).toJson(QJsonDocument::Compact));
    return NotificationText::describe(notice(QStringLiteral("n1"), action, {}, payload));
}

TEST(NotificationText, AMembersTextCannotTurnTheSentenceAround)
{
    for (const NamedText& member : kDirectionalTexts) {
        SCOPED_TRACE(member.what);
        // Digits have only weak direction in the Unicode bidirectional algorithm, so the amount
        // that follows the name is the part a right-to-left subject could pull out of place.
        const QString added = sentenceOf(
            100, { { "actorName", "Ann" }, { "subject", member.text }, { "amount", -3.75 }, { "currency", "EUR" } });
        // The expected text is joined from parts, so the member's text goes through
        // TextRules::isolated by itself and is not searched for {{ and }}.
        EXPECT_EQ(added,
            isolating(QStringLiteral("{{Ann}} added event “")) + TextRules::isolated(member.text)
                + QStringLiteral("” 3.75 EUR"));
        expectKeepsItsOrder(added, member.text, "subject");

        // Here the member's text opens the sentence, where it could set the direction of the whole
        // line if that were taken from the first strong character.
        const QString byMember = sentenceOf(
            100, { { "actorName", member.text }, { "subject", "Bread" }, { "amount", -3.75 }, { "currency", "EUR" } });
        expectKeepsItsOrder(byMember, member.text, "actor");

        // A budget sentence puts a percentage, brackets and two amounts after the name, which
        // gives more neutral and weak characters that could change places.
        const QString budget = sentenceOf(500,
            { { "limitName", member.text }, { "percentage", 80 }, { "currentSpending", 8 }, { "amountLimit", 10 },
                { "currency", "EUR" } });
        expectKeepsItsOrder(budget, member.text, "budget");
    }
}

TEST(NotificationText, ALineBreakInAMembersTextShowsAsASpaceAndTheRowKeepsItsHeight)
{
    NotificationRowDelegate delegate;
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 480, 40);
    QStandardItemModel model;
    // Clears the model before adding the sentence, so index (0, 0) is the row being measured. The
    // option's rectangle stays 480 wide throughout, which leaves the sentence as the one thing
    // that can change the height.
    const auto rowHeight = [&](const QString& sentence) {
        model.clear();
        model.appendRow(new QStandardItem(sentence));
        return delegate.sizeHint(option, model.index(0, 0)).height();
    };
    // The baseline has plain spaces where the later sentences have a line break, and it carries no
    // isolation marks. Equal heights thus also show that the marks add nothing.
    const int oneLine = rowHeight(QStringLiteral("Ann added event “line one line two” 3 EUR"));
    for (const NamedText& lineBreak : kLineBreaks) {
        SCOPED_TRACE(lineBreak.what);
        const QString sentence = sentenceOf(100,
            { { "actorName", "Ann" }, { "subject", QString(QStringLiteral("line one") + lineBreak.text + "line two") },
                { "amount", -3 }, { "currency", "EUR" } });
        // One expected sentence serves all entries, so a break has to become exactly one space,
        // however many characters it is made of.
        EXPECT_EQ(sentence, isolating(QStringLiteral("{{Ann}} added event “{{line one line two}}” 3 EUR")));
        EXPECT_EQ(rowHeight(sentence), oneLine);
    }
}

TEST(NotificationText, TheListBreaksASentenceAsTheProfilePopoverDoesIntoAtMostTwoLines)
{
    // The popover shows a sentence in a label of at most two lines; a row of
    // the list draws it in the lines its delegate gives, by the same rule.
    NotificationRowDelegate delegate;
    // The label is given this font and the width check below measures with it. The line-by-line
    // comparison can hold only as long as the delegate breaks its text in the same font.
    const QFont font = Typography::systemFont(12);
    const int width = 240;
    struct Sentence {
        const char* what;
        QString text;
        int lines;
    };
    // Three ways to fill 240 pixels: a sentence that fits, sixty W's that have no space to break
    // at and so must be split inside the word, and a subject long enough for a third line, which
    // has to be cut down to two.
    const Sentence sentences[] = {
        { "short",
            sentenceOf(
                100, { { "actorName", "Ann" }, { "subject", "Bread" }, { "amount", -3 }, { "currency", "EUR" } }),
            1 },
        { "a name without a break, longer than a line",
            sentenceOf(100,
                { { "actorName", QString(60, QLatin1Char('W')) }, { "subject", "Bread" }, { "amount", -3 },
                    { "currency", "EUR" } }),
            2 },
        { "three lines' worth",
            sentenceOf(100,
                { { "actorName", "Ann" },
                    { "subject", "the weekly shop for the whole household with everything the kids asked for" },
                    { "amount", -3 }, { "currency", "EUR" } }),
            2 },
    };
    for (const Sentence& sentence : sentences) {
        SCOPED_TRACE(sentence.what);
        TokenLabel popover(sentence.text, Theme::label(), font);
        popover.setMaximumLines(2);
        // The delegate is asked for its lines directly, without painting. They are compared with
        // the label's as text, so a break at another place fails even when the number of lines
        // agrees.
        const QStringList lines = delegate.linesOf(sentence.text, width);
        EXPECT_EQ(lines, popover.shownLines(width));
        EXPECT_EQ(lines.size(), sentence.lines) << lines.join(u'|').toStdString();
        for (const QString& line : lines)
            EXPECT_LE(QFontMetrics(font).horizontalAdvance(line), width) << line.toStdString();
    }
    // Cut with "…", before the marks that close what a member typed.
    QString last = delegate.linesOf(sentences[2].text, width).last();
    // endsWith looks at the very last character. The cut falls inside the isolated subject, so a
    // closing mark comes after the "…" and would hide it; the pattern covers the four isolate
    // characters U+2066 to U+2069.
    last.remove(QRegularExpression(QStringLiteral("[\\x{2066}-\\x{2069}]")));
    EXPECT_TRUE(last.endsWith(QChar(0x2026))) << last.toStdString();
}

} // namespace
