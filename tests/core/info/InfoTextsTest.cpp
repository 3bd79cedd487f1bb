/*
 * Checks functions that turn daily amounts, an info target or a report into the points, rows,
 * lines and headline to display. They are called directly, with no server or event loop. The state
 * shared between tests is Qt's default locale: a test that changes it sets it back to C before it
 * ends, since later expectations may depend on it.
 */
#include "core/info/InfoTexts.h"
#include "core/info/InfoSeries.h"
#include "support/MemberTexts.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace pennafor;
using pennafor::testing::isolating;

namespace {

// Dates stay strings here, so that a case can pass a day that does not parse.
QList<DailySpendPoint> series(const QList<std::pair<QString, double>>& days)
{
    QList<DailySpendPoint> out;
    for (const auto& [date, amount] : days) {
        DailySpendPoint p;
        p.date = date;
        p.amount = amount;
        out.append(p);
    }
    return out;
}

TEST(InfoSeriesTest, FillsGapsLaterDuplicatesWinAndOrderFollowsTheDays)
{
    struct Case {
        const char* name;
        QList<std::pair<QString, double>> in;
        QList<SpendPoint> out;
    };
    // The second of two equal days replaces the first: 3 then 7 gives 7, not 10. One day that does
    // not parse turns off sorting, filling and merging for the whole series, so both entries for
    // 2024-03-02 survive.
    const QList<Case> cases {
        { "gap fill", { { "2024-03-01", -5 }, { "2024-03-04", -2 } },
            { { "2024-03-01", -5 }, { "2024-03-02", 0 }, { "2024-03-03", 0 }, { "2024-03-04", -2 } } },
        { "later duplicate wins", { { "2024-03-01", 3 }, { "2024-03-01", 7 } }, { { "2024-03-01", 7 } } },
        { "reversed", { { "2024-03-02", 2 }, { "2024-03-01", 1 } }, { { "2024-03-01", 1 }, { "2024-03-02", 2 } } },
        { "unparseable day: as delivered", { { "2024-03-02", 2 }, { "later", 1 }, { "2024-03-02", 4 } },
            { { "2024-03-02", 2 }, { "later", 1 }, { "2024-03-02", 4 } } },
        { "empty", {}, {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(InfoSeries::points(series(c.in)), c.out) << c.name;
}

TEST(InfoSeriesTest, FortyPointsDrawBarsAndTheWalkStopsAfterFourHundredAndOne)
{
    // Both ends count: 31 days of January and 9 of February make 40 points, exactly the bar limit.
    // One more day makes 41.
    EXPECT_EQ(InfoSeries::points(series({ { "2024-01-01", 1 }, { "2024-02-09", 1 } })).size(), 40);
    EXPECT_EQ(InfoSeries::points(series({ { "2024-01-01", 1 }, { "2024-02-10", 1 } })).size(), 41);
    EXPECT_EQ(InfoSeries::kBarLimit, 40);
    // These four years span 1462 days, but filling stops at 401 points, which bounds the work for
    // far-apart dates.
    EXPECT_EQ(InfoSeries::points(series({ { "2020-01-01", 1 }, { "2024-01-01", 1 } })).size(), 401);
    EXPECT_EQ(InfoSeries::shortDay("not a day"), "not a day");
}

InfoTarget eventTarget()
{
    InfoTarget t;
    t.kind = InfoTarget::Kind::Event;
    t.id = t.title = "Coffee";
    return t;
}

TEST(InfoTextsTest, DetailRowsInOrderWithCoordinatesInTheCLocale)
{
    // German writes a decimal comma, so the points in the location row prove that coordinates
    // ignore the default locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    InfoTarget t = eventTarget();
    // The third measure is absent and must produce no row.
    t.measures = EventMeasuresDTO { 3, 1500, std::nullopt };
    t.discountPercent = 12.5;
    t.location = GeoPointDTO { 52.52, 13.405 };
    const auto rows = InfoTexts::detailRows(t, MeasurementSystem::metric, QLocale());
    QStringList keys;
    for (const auto& r : rows)
        keys << r.key;
    EXPECT_EQ(keys, QStringList({ "quantity", "weight", "discount", "location" }));
    EXPECT_EQ(rows.last().value, "52.520000, 13.405000");
    // Restored before the ASSERT below, which would leave the test at once on failure.
    QLocale::setDefault(QLocale::c());

    // A discount of 0 counts as none. With the quantity and location gone too, the weight row
    // alone remains.
    t.discountPercent = 0;
    t.measures = EventMeasuresDTO { std::nullopt, 250, std::nullopt };
    t.location.reset();
    const auto weightOnly = InfoTexts::detailRows(t, MeasurementSystem::metric);
    ASSERT_EQ(weightOnly.size(), 1);
    EXPECT_EQ(weightOnly.first().key, "weight");
}

TEST(InfoTextsTest, NotesCreatedAndReceiptLines)
{
    struct Notes {
        std::optional<QString> in;
        std::optional<QString> out;
    };
    // Notes made only of whitespace count as missing. Otherwise the outer whitespace is cut and
    // the space between words is kept.
    for (const Notes& n : QList<Notes> {
             { std::nullopt, std::nullopt }, { " \n\t ", std::nullopt }, { "\n  fresh bread \n\n", "fresh bread" } }) {
        InfoTarget t = eventTarget();
        t.notes = n.in;
        EXPECT_EQ(InfoTexts::noteText(t), n.out);
    }

    // Fixes the order and language of the dates expected below, such as "3 March 2024".
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    InfoTarget t = eventTarget();
    // Stands in for a member lookup. An unknown id yields a dash, and the created line prints that
    // dash as the name.
    auto names = [](const QString& id) { return id == "u1" ? QStringLiteral("Ada") : QStringLiteral("—"); };
    EXPECT_FALSE(InfoTexts::createdLine(t, names));
    // A time that cannot be read is treated like a missing one.
    t.createdOn = "not a time";
    EXPECT_FALSE(InfoTexts::createdLine(t, names));
    t.receiptScanId = "scan1";
    EXPECT_FALSE(InfoTexts::scannedLine(t)); // no readable time, no receipt block
    // Noon UTC falls on 3 March at any offset under twelve hours, so the expected date does not
    // hang on the machine's time zone.
    t.createdOn = "2024-03-03T12:00:00Z";
    EXPECT_EQ(InfoTexts::createdLine(t, names), "Created 3 March 2024");
    t.createdByUserID = "u9";
    EXPECT_EQ(InfoTexts::createdLine(t, names), isolating(QStringLiteral("Created 3 March 2024 by {{—}}")));
    EXPECT_EQ(InfoTexts::scannedLine(t), "This event was created by scanning a receipt on 3 March 2024.");
    EXPECT_FALSE(InfoTexts::canEditBatch(t));
    // The flag alone is not enough: batch editing also needs a group id.
    t.canEditBatch = true;
    EXPECT_FALSE(InfoTexts::canEditBatch(t)); // no group
    t.groupID = "g1";
    EXPECT_TRUE(InfoTexts::canEditBatch(t));
    QLocale::setDefault(QLocale::c());

    EXPECT_EQ(InfoTexts::editBatch(), std::make_pair(QStringLiteral("You can "), QStringLiteral(".")));
    // Without a marker the whole text lands in the first part and the second is empty.
    EXPECT_EQ(InfoTexts::splitAtLink("no marker"), std::make_pair(QStringLiteral("no marker"), QString()));
    EXPECT_EQ(InfoTexts::splitAtLink(""), std::make_pair(QString(), QString()));
}

TEST(InfoTextsTest, HeadlineByKindAndMeasure)
{
    // Each figure is different, so a wrong amount shows which field was read: -12.5, -80 or -60
    // for the money headlines, and 4 or 9 for the counts.
    InfoReportDTO report;
    report.lifetimeBalance = -12.5;
    report.lifetimeTotal = -80;
    report.lifetimeTotalBase = -60;
    report.lifetimeEventCount = 9;
    report.periodEventCount = 4;
    report.baseCurrencyCode = "EUR";
    using K = InfoTarget::Kind;
    using M = ReportMeasure;
    using T = InfoTexts::Tone;
    struct Case {
        K kind;
        M measure;
        std::optional<InfoReportDTO> info;
        QString caption;
        double amount;
        std::optional<QString> currency;
        T tone;
        bool magnitude;
    };
    // Spent is negative and received positive whatever the sign, so received -80 still has a
    // positive tone. A balance follows its sign, and 0 is positive. Accounts read the lifetime
    // balance or total, while the tag balance reads the base total, -60. Without a report a tag
    // falls back to the CHF passed in, but an account has no currency.
    const QList<Case> cases {
        { K::Account, M::Balance, report, "Current balance", -12.5, "EUR", T::Negative, false },
        { K::Account, M::Outgo, report, "All-time spent", -80, "EUR", T::Negative, true },
        { K::Account, M::Income, report, "All-time received", -80, "EUR", T::Positive, true },
        { K::Tag, M::Outgo, std::nullopt, "All-time spent", 0, "CHF", T::Negative, true },
        { K::Tag, M::Balance, report, "All-time balance", -60, "EUR", T::Negative, false },
        { K::Tag, M::Balance, std::nullopt, "All-time balance", 0, "CHF", T::Positive, false },
        { K::Account, M::Balance, std::nullopt, "Current balance", 0, std::nullopt, T::Positive, false },
    };
    for (const Case& c : cases) {
        const auto h = InfoTexts::headline(c.kind, c.measure, c.info, QStringLiteral("CHF"));
        EXPECT_EQ(h.caption, c.caption);
        EXPECT_EQ(h.amount, c.amount) << c.caption.toStdString();
        EXPECT_EQ(h.currency, c.currency) << c.caption.toStdString();
        EXPECT_EQ(h.tone, c.tone) << c.caption.toStdString();
        EXPECT_EQ(h.magnitude, c.magnitude) << c.caption.toStdString();
        EXPECT_TRUE(h.eventsLine);
    }
    // An event target shows how often it occurred in the period, 4, and not the lifetime 9 or an
    // amount.
    const auto subject = InfoTexts::headline(K::Event, M::Income, report, std::nullopt);
    EXPECT_EQ(subject.caption, "Occurrences");
    EXPECT_TRUE(subject.isCount);
    EXPECT_EQ(subject.count, 4);
    EXPECT_FALSE(subject.eventsLine);
}

} // namespace
