/*
 * Checks the info sheet for an account or an event, and the spend chart it uses, against stubbed
 * report, count and paging routes. A test may swap a route, opens a sheet from a hand-built
 * target, waits for the sheet's store to fill, and then inspects the facts, the event list, the
 * navigator or the painted pixels. Routes have to be in place before the request they answer.
 * Expected figures come from the JSON builders at the top, so changing a number there changes what
 * many tests expect. Some tests also save screenshots in light and dark.
 */
#include "features/Info/ItemInfoSheet.h"

#include "core/info/ItemInfoStore.h"
#include "design/kit/AmountButton.h"
#include "design/kit/IconSegmentedPicker.h"
#include "design/records/TagChips.h"
#include "design/records/TagView.h"
#include "features/Info/InfoEventList.h"
#include "features/Info/InfoFacts.h"
#include "features/Info/InfoSpendChart.h"
#include "support/BusySpinnerCheck.h"
#include "support/FeatureEnv.h"
#include "support/FocusOrder.h"
#include "support/HostileText.h"
#include "support/MemberTexts.h"
#include "support/PixelCounts.h"
#include "support/Screenshots.h"
#include "support/TestPhotos.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace pennafor;
using namespace pennafor::testing;
using pennafor::test::waitUntil;

namespace {

// Builds a JSON array of events numbered from "from" on, three to a day, each costing one more
// than the last. Event 29 falls on day 10 + 29/3 = 19 and costs 3.5 + 29 = 32.5, sent as a
// negative amount. With the default template the numbers must stay below 63, where the day would
// become 31 November. A count of zero gives "[]".
QByteArray eventsJson(int from, int count, const QString& day = QStringLiteral("2026-11-%1"))
{
    QByteArray out = "[";
    for (int i = from; i < from + count; ++i) {
        out += (i > from ? "," : "")
            + QStringLiteral(R"({"id":"e%1","userId":"u1","groupId":"g1","transactionAccountId":"a1",)"
                             R"("forDate":"%2","subject":"Corner Bakery %1","amount":-%3,"tags":["t1"]})")
                  .arg(i)
                  .arg(day.arg(10 + i / 3, 2, 10, QChar(u'0')))
                  .arg(3.5 + i)
                  .toUtf8();
    }
    return out + "]";
}

// A report whose totals are told apart by their values: the tests look for -12.5 as the balance,
// -2480.4 as the lifetime total and 23 as the period's count.
QByteArray infoJson()
{
    QByteArray days;
    // Spend for thirty days: every fourth day is empty and the others vary by weekday step. Day 4
    // gives 0, day 5 gives 12 + 5 * 3 = 27 and day 7 gives 12 + 0 = 12.
    for (int d = 1; d <= 30; ++d)
        days += (d > 1 ? "," : "")
            + QStringLiteral(R"({"date":"2026-11-%1","amount":%2})")
                  .arg(d, 2, 10, QChar(u'0'))
                  .arg(d % 4 ? 12 + d % 7 * 3 : 0)
                  .toUtf8();
    return R"({"kind":"account","title":"Cash","lifetimeBalance":-12.5,"lifetimeBalanceCurrencyCode":"EUR",)"
           R"("lifetimeTotal":-2480.4,"lifetimeTotalBase":-2480.4,"lifetimeEventCount":151,"periodTotalBase":-320.75,)"
           R"("periodEventCount":23,"baseCurrencyCode":"EUR","measure":"outgo","dailySpend":[)"
        + days + "]}";
}

// The id has to match the "a1" in the stubbed report route, and the user id is what the caption
// turns into Ada's name.
InfoTarget accountTarget()
{
    InfoTarget t;
    t.kind = InfoTarget::Kind::Account;
    t.id = "a1";
    t.title = "Cash";
    t.createdOn = "2025-03-03T09:00:00Z";
    t.createdByUserID = "u1";
    return t;
}

// An event target with its optional parts filled in, so that each of them gives the sheet
// something to show. Tests that need a part missing or different change their own copy.
InfoTarget subjectTarget()
{
    InfoTarget t;
    t.kind = InfoTarget::Kind::Event;
    // An event is looked up by its subject, so the id and the title are the same text.
    t.id = t.title = "Corner Bakery";
    t.createdOn = "2026-11-20T08:30:00Z";
    t.createdByUserID = "u2";
    t.tagNames = { "Food", "Travel" };
    t.quantity = 3;
    t.amount = -14.8;
    t.currencyCode = "EUR";
    // Together with canEditBatch below, this gives the sheet the link that hands the receipt's
    // batch to the feed.
    t.receiptScanId = "scan1";
    t.canEditBatch = true;
    t.groupID = "g1";
    t.notes = "\n  Sourdough and two croissants \n";
    t.measures = EventMeasuresDTO { 3, 850, std::nullopt };
    t.location = GeoPointDTO { 52.52, 13.405 };
    t.discountPercent = 10;
    return t;
}

// The fixture is built anew for each test, so a route replaced in one test does not reach the
// next. Within one test a replaced route stays until it is set again.
class ItemInfoSheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto& routes = f.service.routes;
        routes.insert("GET /groups/g1/reporting/accounts/a1/info", json(200, infoJson()));
        routes.insert("GET /groups/g1/reporting/tags/t1/info", json(200, infoJson()));
        routes.insert("GET /groups/g1/reporting/events/info", json(200, infoJson()));
        // The count reply is a bare number, not an object. It equals the number of events in the
        // page below, so the list has nothing more to load.
        routes.insert("GET /groups/g1/transactions/count", json(200, "30"));
        routes.insert("GET /groups/g1/transactions/paged",
            json(200, R"({"page":0,"size":50,"items":)" + eventsJson(0, 30) + "}"));
    }
    // Returns while the requests may still be under way; the caller waits on the sheet's store
    // before reading loaded figures.
    std::unique_ptr<ItemInfoSheet> open(const InfoTarget& target)
    {
        auto sheet = std::make_unique<ItemInfoSheet>(target, f.env());
        sheet->show();
        return sheet;
    }
    FeatureEnv f;
};

TEST_F(ItemInfoSheetTest, SubjectTargetFromAnEvent)
{
    EventDTO e;
    e.subject = "  Tea & cake ";
    // The subject keeps its outer spaces in both the id and the title, as checked below.
    e.createdOn = "2026-01-02T03:04:05Z";
    e.userId = "u2";
    e.groupId = "g1";
    e.transactionAccountId = "a1";
    e.amount = -4.5;
    // Out of order and with one unknown id: "zz" is dropped and the remaining names are sorted.
    e.tags = { "t2", "zz", "t1" };
    e.measures = EventMeasuresDTO { std::nullopt, 200, std::nullopt };
    e.transferToAccountId = "a2";
    const InfoTarget t = InfoTarget::event(e, f.session(), true);
    EXPECT_EQ(t.kind, InfoTarget::Kind::Event);
    EXPECT_EQ(t.id, "  Tea & cake ");
    EXPECT_EQ(t.title, t.id);
    EXPECT_EQ(t.tagNames, QStringList({ "Food", "Travel" })); // sorted, unknown left out
    // The measures hold no count, so the target has no quantity although it does have measures.
    EXPECT_FALSE(t.quantity.has_value());
    EXPECT_TRUE(t.measures.has_value());
    EXPECT_TRUE(t.isTransfer);
    // The event names no currency of its own; the target fills it in.
    EXPECT_EQ(t.currencyCode, "EUR");
    EXPECT_TRUE(t.canEditBatch);
    EXPECT_EQ(t.groupID, "g1");

    // The same subject with another amount has the same id but must not compare equal, so equality
    // has to look past the id.
    EventDTO other = e;
    other.amount = -9;
    const InfoTarget u = InfoTarget::event(other, f.session(), true);
    EXPECT_EQ(u.id, t.id);
    EXPECT_NE(u, t);
}

TEST_F(ItemInfoSheetTest, AccountSheetLoadsTheMonthAndItsEvents)
{
    auto sheet = open(accountTarget());
    EXPECT_EQ(sheet->size(), QSize(860, 620));
    EXPECT_EQ(sheet->titleText(), "Cash");
    // The report and the events come from separate requests, so both are waited for.
    ASSERT_TRUE(waitUntil([&] { return sheet->store().info().has_value() && !sheet->store().events().isEmpty(); }));
    const auto info = f.service.last("GET /groups/g1/reporting/accounts/a1/info");
    ASSERT_TRUE(info.has_value());
    // Keeps what follows the question mark, so the parameters can be checked one by one whatever
    // their order.
    const QUrlQuery query(QString::fromUtf8(info->target.mid(info->target.indexOf('?') + 1)));
    const auto month = InfoPeriods::range(InfoPeriod::Month);
    EXPECT_EQ(query.queryItemValue("from"), month.from);
    EXPECT_EQ(query.queryItemValue("to"), month.to);
    EXPECT_EQ(query.queryItemValue("measure"), "outgo");
    // An exact match: the count is limited to the account and carries no dates, unlike the report.
    EXPECT_EQ(
        f.service.last("GET /groups/g1/transactions/count")->target, "/groups/g1/transactions/count?accountIds=a1");

    InfoEventList* list = sheet->list();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->body(), InfoEventList::Body::List);
    EXPECT_EQ(list->captionText(), "30 EVENTS");
    // Row 0 is a header, so the events start at row 1.
    EXPECT_EQ(list->model()->item(0)->data(InfoEventList::KindRole).toInt(), int(InfoEventList::RowKind::Header));
    EXPECT_EQ(list->model()->item(1)->data(Qt::DisplayRole).toString(), "Corner Bakery 29"); // newest first

    auto* caption = sheet->facts()->findChild<QLabel*>("info-created");
    ASSERT_NE(caption, nullptr);
    EXPECT_TRUE(caption->text().endsWith(isolating(QStringLiteral("by {{Ada}}"))));
    auto* amount = sheet->facts()->findChild<AmountButton*>("info-headline-amount");
    ASSERT_NE(amount, nullptr);
    // The amount keeps its sign, while the magnitude option is set for this measure. The balance
    // test below finds that option off.
    EXPECT_EQ(amount->amount(), -2480.4);
    EXPECT_TRUE(amount->options().magnitude);

    // The amount opens the converter with it; the sheet stays.
    const QSignalSpy closed(sheet.get(), &QDialog::finished);
    // The list paints its rows, so the parts of a row are reached by position: 20 pixels in from
    // the right is the amount, 40 from the left is the rest.
    const QRect row = list->view()->visualRect(list->model()->index(1, 0));
    QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {}, QPoint(row.right() - 20, row.center().y()));
    ASSERT_TRUE(f.navigator.converterSeed().has_value());
    // Event 29's amount, signed: -(3.5 + 29).
    EXPECT_EQ(f.navigator.converterSeed()->amount, -32.5);
    EXPECT_EQ(closed.count(), 0);

    // Clicking the rest of a row closes the sheet and shows the event in the feed.
    QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 40, row.center().y()));
    EXPECT_EQ(closed.count(), 1);
    ASSERT_TRUE(f.navigator.pendingFocus().has_value());
    EXPECT_EQ(f.navigator.pendingFocus()->eventID, "e29");
    EXPECT_EQ(f.navigator.section(), AppSection::Events);
}

TEST_F(ItemInfoSheetTest, ProgressIndicatorsAreSmallSpinners)
{
    // A reply that stops before its first body byte, so whatever asked for it goes on loading for
    // as long as the check needs.
    CannedReply never = json(200, "{}");
    never.ending = CannedReply::Ending::StallMidBody;
    never.sentBodyBytes = 0;
    // Each entry brings a sheet into one loading state and passes its spinner to the check while
    // the sheet is still alive.
    expectSpinners({
        { "header: the report loading",
            [&](const SpinnerCheck& check) {
                f.service.routes.insert("GET /groups/g1/reporting/accounts/a1/info", never);
                auto sheet = open(accountTarget());
                ASSERT_TRUE(sheet->showsProgress());
                check(sheet->findChild<QWidget*>(QStringLiteral("info-progress")));
                // The entries share one fixture, so the report is put back for those that follow.
                f.service.routes.insert("GET /groups/g1/reporting/accounts/a1/info", json(200, infoJson()));
            } },
        { "event list: the first page loading",
            [&](const SpinnerCheck& check) {
                f.service.routes.insert("GET /groups/g1/transactions/paged", never);
                auto sheet = open(accountTarget());
                ASSERT_EQ(sheet->list()->body(), InfoEventList::Body::Loading);
                check(shownChild(sheet->list(), QStringLiteral("info-spinner")));
            } },
        { "event list: the trailing row while more are to come",
            [&](const SpinnerCheck& check) {
                // A count of 200 against a page of 50 tells the list that more is to come.
                f.service.routes.insert("GET /groups/g1/transactions/count", json(200, "200"));
                f.service.routes.insert("GET /groups/g1/transactions/paged",
                    json(200, R"({"page":0,"size":50,"items":)" + eventsJson(0, 50) + "}"));
                auto sheet = open(accountTarget());
                ASSERT_TRUE(waitUntil([&] { return sheet->store().events().size() == 50; }));
                // Replaced only after the first page is in, so that just the next page stalls.
                f.service.routes.insert("GET /groups/g1/transactions/paged", never);
                QScrollBar* bar = sheet->list()->view()->verticalScrollBar();
                // Until the rows are laid out there is nothing to scroll, and scrolling to the
                // bottom would have no effect.
                ASSERT_TRUE(waitUntil([&] { return bar->maximum() > 0; }));
                sheet->list()->view()->scrollToBottom();
                ASSERT_TRUE(waitUntil([&] { return sheet->store().loadingMore(); }));
                QApplication::processEvents();
                // The trailing row can lengthen the list after the first scroll, so it goes to the
                // new end to bring the spinner into view.
                bar->setValue(bar->maximum());
                QApplication::processEvents();
                check(shownChild(sheet->list()->view(), QStringLiteral("info-spinner")));
            } },
    });
}

TEST_F(ItemInfoSheetTest, BalanceShowsTheSignedCurrentBalanceAndAFailureOffersARetry)
{
    auto sheet = open(accountTarget());
    ASSERT_TRUE(waitUntil([&] { return sheet->store().info().has_value(); }));
    sheet->store().setMeasure(ReportMeasure::Balance);
    // Changing the measure starts a load at once, so progress shows before any event is processed.
    EXPECT_TRUE(sheet->showsProgress());
    ASSERT_TRUE(waitUntil([&] { return !sheet->store().loading(); }));
    auto* amount = sheet->facts()->findChild<AmountButton*>("info-headline-amount");
    // The report's lifetimeBalance, negative and shown with its sign, as the cleared magnitude
    // option below confirms.
    EXPECT_EQ(amount->amount(), -12.5);
    EXPECT_FALSE(amount->options().magnitude);
    EXPECT_EQ(sheet->facts()->findChild<QLabel*>("info-headline-caption")->text(), "CURRENT BALANCE");

    f.service.routes.insert("GET /groups/g1/reporting/accounts/a1/info", json(500, R"({"error":"x","message":"y"})"));
    // Changing the period asks for the report again, which now gets the error.
    sheet->store().setPeriod(InfoPeriod::Year);
    ASSERT_TRUE(waitUntil([&] { return sheet->store().loadFailed(); }));
    auto* failure = sheet->facts()->findChild<QWidget*>("info-failed");
    // Asked relative to the facts, so the answer does not depend on whether the window itself is
    // on screen.
    EXPECT_TRUE(failure->isVisibleTo(sheet->facts()));
    EXPECT_EQ(sheet->store().info()->periodEventCount, 23); // the old figures stay
    // Put back before the click, because the retry sends its request to the same route.
    f.service.routes.insert("GET /groups/g1/reporting/accounts/a1/info", json(200, infoJson()));
    sheet->facts()->findChild<QPushButton*>("info-retry")->click();
    // The failure goes away as soon as the retry starts, not when it succeeds.
    EXPECT_FALSE(failure->isVisibleTo(sheet->facts()));
    ASSERT_TRUE(waitUntil([&] { return !sheet->store().loading(); }));
    EXPECT_FALSE(sheet->store().loadFailed());
}

TEST_F(ItemInfoSheetTest, SubjectSheetShowsTheEventAndHasNoList)
{
    auto sheet = open(subjectTarget());
    EXPECT_EQ(sheet->size(), QSize(460, 620));
    EXPECT_EQ(sheet->list(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return sheet->store().info().has_value(); }));
    // Without a list there is nothing to count, so the request must not be sent at all.
    EXPECT_EQ(f.service.count("GET /groups/g1/transactions/count"), 0);
    // The space is percent-encoded, and the closing ampersand shows that the subject ends there
    // and further parameters follow.
    EXPECT_TRUE(f.service.last("GET /groups/g1/reporting/events/info")->target.contains("subject=Corner%20Bakery&"));
    auto* pieces = sheet->findChild<CountPill*>("info-pieces");
    ASSERT_NE(pieces, nullptr);
    EXPECT_EQ(pieces->label(), "3×");
    ASSERT_NE(sheet->findChild<CountPill*>("info-discounted"), nullptr);
    for (const char* id :
        { "info-event-amount", "info-event-details", "info-detail-notes", "info-detail-quantity", "info-detail-weight",
            "info-detail-discount", "info-detail-location", "info-location", "info-receipt-scan", "info-edit-batch" })
        EXPECT_NE(sheet->findChild<QWidget*>(id), nullptr) << id;
    EXPECT_EQ(sheet->findChild<QWidget*>("info-detail-location")->findChild<QLabel*>("value")->text(),
        "52.520000, 13.405000");
    // The period's event count from the report, not the lifetime's 151.
    EXPECT_EQ(sheet->findChild<QLabel*>("info-headline-count")->text(), "23");

    // The batch link hands the batch to the feed and closes the sheet.
    const QSignalSpy closed(sheet.get(), &QDialog::finished);
    sheet->findChild<QAbstractButton*>("info-edit-batch")->click();
    EXPECT_EQ(closed.count(), 1);
    ASSERT_TRUE(f.navigator.pendingReceiptBatch().has_value());
    EXPECT_EQ(f.navigator.pendingReceiptBatch()->scanID, "scan1");

    InfoTarget plain;
    plain.kind = InfoTarget::Kind::Event;
    plain.quantity = 1;
    plain.discountPercent = 0;
    auto bare = open(plain);
    EXPECT_EQ(bare->titleText(), "Untitled");
    EXPECT_EQ(bare->findChild<CountPill*>("info-pieces"), nullptr);
    EXPECT_EQ(bare->findChild<CountPill*>("info-discounted"), nullptr);
    EXPECT_EQ(bare->findChild<QWidget*>("info-event-details"), nullptr);
}

TEST_F(ItemInfoSheetTest, ALongTitleEndsInAnEllipsisBeforeTheControls)
{
    InfoTarget t = subjectTarget();
    t.id = t.title = "Weekly groceries from the farmers' market on the square, with the bakery's sourdough";
    auto sheet = open(t);
    // Lets the layout settle, as the checks below compare real widths and positions.
    QApplication::processEvents();
    auto* title = sheet->findChild<QLabel*>("info-title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(sheet->titleText(), t.title);
    EXPECT_LT(title->width(), title->sizeHint().width()); // the whole title would not fit
    // A label that may not shrink to its width would be clipped by the layout instead of
    // shortening its own text.
    EXPECT_LE(title->minimumSizeHint().width(), title->width()) << "the title is cut, not elided";
    const QWidget* discount = sheet->findChild<QWidget*>("info-discounted");
    ASSERT_NE(discount, nullptr);
    EXPECT_LT(title->geometry().right(), discount->geometry().left());
    // Drawn to its end: the ellipsis stands at the right edge, the text inside the label.
    const QImage shot = title->grab().toImage();
    // The corner pixel serves as the background. A pixel counts as ink when its grey differs by
    // more than 40, which passes over faint smoothing.
    const int paper = qGray(shot.pixel(0, 0));
    const auto inked = [&](int x) {
        for (int y = 0; y < shot.height(); ++y)
            if (std::abs(qGray(shot.pixel(x, y)) - paper) > 40)
                return true;
        return false;
    };
    // Walks in from the right edge to the last column with ink.
    int right = shot.width() - 1;
    while (right > 0 && !inked(right))
        --right;
    EXPECT_GT(right, shot.width() - 16) << "nothing drawn at the label's end";
    // The ellipsis: three dots apart, ending the line.
    int dots = 0;
    // Counts the changes from blank to inked in the last 13 columns, so three dots with gaps give
    // 3. The check is for at least 3 because the end of a letter before them can add one.
    for (int x = right - 12, before = false; x <= right; ++x) {
        const bool now = inked(x);
        dots += now && !before;
        before = now;
    }
    EXPECT_GE(dots, 3) << "no ellipsis at the end";
}

TEST_F(ItemInfoSheetTest, TheEventsTagsAreChipsUpToEightThenACount)
{
    struct Case {
        QStringList names;
        QStringList chips; ///< empty: as many as fit the column
        QString more;
    };
    // Twelve names short enough that only the limit of eight counts: 12 - 8 leaves "+4".
    const QStringList short12 { "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L" };
    // Seven names, below the limit of eight, so it is the column's width that cuts them off.
    const QStringList long7 { "Groceries and household", "Children's activities", "Holidays abroad", "Dining out",
        "Weekly shop", "Family", "Gifts" };
    for (const Case& c : { Case { { "Food", "Travel" }, { "Food", "Travel" }, "" },
             Case { short12, short12.mid(0, 8), "+4" }, Case { long7, {}, {} } }) {
        SCOPED_TRACE(c.names.join(',').toStdString());
        InfoTarget t = subjectTarget();
        t.tagNames = c.names;
        auto sheet = open(t);
        QApplication::processEvents();
        auto* chips = sheet->findChild<TagChips*>("info-tags");
        ASSERT_NE(chips, nullptr);
        if (!c.chips.isEmpty()) {
            EXPECT_EQ(chips->shownNames(), c.chips);
            EXPECT_EQ(chips->moreText(), c.more);
            continue;
        }
        // Too long for the sheet's column: the chips that would not show whole join the count.
        const QStringList shown = chips->shownNames();
        EXPECT_LT(shown.size(), c.names.size());
        // The chips shown are the first ones in their given order, with none skipped to fit a
        // shorter name further on.
        EXPECT_EQ(shown, c.names.mid(0, shown.size()));
        // Shown chips and the count add up to all seven: with three shown it reads "+4".
        EXPECT_EQ(chips->moreText(), QStringLiteral("+%1").arg(c.names.size() - shown.size()));
        for (TagView* chip : chips->findChildren<TagView*>()) {
            if (!chip->isVisible())
                continue;
            // A chip at its size hint has not been squeezed, so its name shows whole.
            EXPECT_EQ(chip->size(), chip->sizeHint()) << chip->name().toStdString();
            // QRect::right() is the last pixel inside, hence the 1 taken off the width.
            EXPECT_LE(chip->geometry().right(), chips->width() - 1) << chip->name().toStdString();
        }
    }
}

TEST_F(ItemInfoSheetTest, ARowsTextWithATowerOfMarksStaysInItsRow)
{
    // The middle of three events, listed with an ordinary subject and then
    // with one letter under 400 combining marks: outside that row the list
    // looks the same.
    auto painted = [this](const QString& subject, QRect* row) {
        // With events 0 to 2, only one subject contains "Corner Bakery 1". From ten events on,
        // "Corner Bakery 10" would match as well.
        f.service.routes.insert("GET /groups/g1/transactions/paged",
            json(200,
                R"({"page":0,"size":50,"items":)" + eventsJson(0, 3).replace("Corner Bakery 1", subject.toUtf8())
                    + "}"));
        auto sheet = open(accountTarget());
        EXPECT_TRUE(waitUntil([&] { return sheet->store().events().size() == 3; }));
        InfoEventList* list = sheet->list();
        QApplication::processEvents();
        // Row 0 is the header and the newest event comes first, so rows 1, 2 and 3 are events 2, 1
        // and 0, and the middle one is row 2.
        EXPECT_EQ(list->model()->item(2)->data(Qt::DisplayRole).toString(), subject);
        *row = list->view()->visualRect(list->model()->index(2, 0));
        return list->view()->viewport()->grab().toImage();
    };
    QRect row;
    const QImage ordinary = painted(QStringLiteral("Z"), &row);
    // U+0301 is the combining acute accent; the marks stack on the one letter and would paint far
    // above the row if not held in.
    const QImage towering = painted(QStringLiteral("Z") + QString(400, QChar(0x0301)), &row);
    // Pictures can be compared pixel by pixel only at the same size.
    ASSERT_EQ(ordinary.size(), towering.size());
    ASSERT_FALSE(row.isEmpty());
    // The row is in logical pixels but the grabbed image in physical ones, so the rectangle is
    // scaled first.
    const qreal ratio = towering.devicePixelRatio();
    const QRect physical(row.topLeft() * ratio, row.size() * ratio);
    const test::Differences changed = test::differences(ordinary, towering, physical);
    // The row itself has to differ, or the marks were not drawn and the check outside it would
    // prove nothing.
    EXPECT_TRUE(changed.inside);
    EXPECT_EQ(changed.outside, 0);
}

TEST_F(ItemInfoSheetTest, ScreenshotsInLightAndDark)
{
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    f.service.routes.insert("GET /groups/g1/transactions/count", json(200, "151"));
    // The newest event carries two photos: one that comes, one that does not
    // (its placeholder stays).
    TestPhotos photos;
    // Only p1 gets a picture. p2 is requested but stays without one.
    photos.add(QStringLiteral("p1"), QColor(0xe07e50));
    QByteArray events = eventsJson(0, 30);
    // Event 29 is the newest, so its row stands at the top of the list where the screenshot shows
    // it.
    events.replace(R"("subject":"Corner Bakery 29")",
        R"("subject":"Corner Bakery 29","attachments":[{"id":"p1","url":"/photos/p1"},{"id":"p2","url":"/photos/p2"}])");
    f.service.routes.insert(
        "GET /groups/g1/transactions/paged", json(200, R"({"page":3,"size":50,"items":)" + events + "}"));
    // Built by hand instead of through open(), because the list needs the test's photos before the
    // sheet is shown.
    auto account = std::make_unique<ItemInfoSheet>(accountTarget(), f.env());
    account->list()->setAttachmentImages(&photos.images);
    account->show();
    auto subject = open(subjectTarget());
    // Both photos must have been asked for and p1 received, or the picture could miss it.
    ASSERT_TRUE(waitUntil([&] {
        return account->store().info() && !account->store().events().isEmpty() && subject->store().info()
            && photos.requested.size() == 2 && photos.images.isCached(QStringLiteral("p1"));
    }));
    QApplication::processEvents();
    for (Appearance appearance : kLightAndDark) {
        const QString suffix = Screenshots::use(appearance);
        // The same two sheets are reused for both appearances, so they need a turn of the event
        // loop to repaint.
        QApplication::processEvents();
        EXPECT_TRUE(account->grab().save(shots.dir().filePath("info-account-" + suffix + ".png")));
        EXPECT_TRUE(subject->grab().save(shots.dir().filePath("info-event-" + suffix + ".png")));
    }
}

} // namespace

// Puts each text into the title, the notes and the tag at once, and also checks that none of them
// changes the size of the sheet.
TEST_F(ItemInfoSheetTest, HostileSubjectNotesAndTagNamesShowAsTyped)
{
    for (const QString& hostile : kHostileTexts) {
        InfoTarget t = subjectTarget();
        t.id = t.title = hostile;
        t.notes = hostile;
        t.tagNames = { hostile };
        auto sheet = open(t);
        ASSERT_TRUE(waitUntil([&] { return sheet->store().info().has_value(); }));
        EXPECT_EQ(sheet->titleText(), hostile);
        expectShownAsTyped(*sheet->findChild<QWidget*>("info-detail-notes"), hostile, "info notes");
        expectShownAsTyped(*sheet, hostile, "info sheet");
        EXPECT_EQ(sheet->size(), QSize(460, 620));
    }
}

TEST(InfoSpendChartArea, TheAreaRunsFromZeroToTheLineOnDaysAboveAndBelowZero)
{
    // Runs of equal days, so that the curve lies level where the samples look.
    const auto runs = [](std::initializer_list<std::pair<int, double>> list) {
        QList<SpendPoint> points;
        for (const auto& [count, amount] : list) {
            // The date comes from the number of points so far, so days run on from one run to the
            // next: after 30 days from 1 January, the second run starts on 31 January.
            for (int i = 0; i < count; ++i)
                points.append({ QDate(2026, 1, 1).addDays(points.size()).toString(Qt::ISODate), amount });
        }
        return points;
    };
    // A place in the picture, as fractions of its size, and whether the area should tint it.
    struct Sample {
        double x; ///< across the chart, 0 to 1
        double y; ///< down the chart, 0 to 1
        bool tinted;
    };
    struct Case {
        const char* name;
        QList<SpendPoint> points;
        QList<Sample> samples;
    };
    // Samples lie well inside a region. In "across-zero" the scale runs from 10 to -5, so 0.35
    // down is about 10 - 0.35 * 15 = 4.75, between zero and the line only on the left, and 0.85
    // down is about -2.75, between them only on the right.
    const Case cases[] = {
        { "above-zero", runs({ { 60, 10 } }), { { 0.5, 0.5, true } } },
        // Zero at the top: the area hangs from it down to the line.
        { "below-zero", runs({ { 60, -5 } }), { { 0.5, 0.5, true } } },
        // Zero two thirds down: above it on the left, below it on the right.
        { "across-zero", runs({ { 30, 10 }, { 30, -5 } }),
            { { 0.25, 0.35, true }, { 0.25, 0.85, false }, { 0.75, 0.35, false }, { 0.75, 0.85, true } } },
        // Two days below zero around empty ones: the empty days lie on the
        // baseline and tint nothing under it.
        { "empty-days-between", runs({ { 1, -5 }, { 43, 0 }, { 1, -2 } }), { { 0.5, 0.5, false } } },
    };
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InfoSpendChart chart;
        chart.setPoints(c.points);
        // The samples expect a filled area, so any other mode would make them meaningless.
        ASSERT_EQ(chart.mode(), InfoSpendChart::Mode::Area);
        // Only the width is set; the chart keeps the height it chose.
        chart.resize(300, chart.height());
        for (Appearance appearance : kLightAndDark) {
            const QString suffix = Screenshots::use(appearance);
            SCOPED_TRACE(suffix.toStdString());
            Screenshots::settle();
            const QImage image = chart.grab().toImage();
            const QColor background = chart.palette().color(QPalette::Window);
            for (const Sample& sample : c.samples) {
                // Scaled by the size less one, so that a fraction of 1 still lands on the last
                // pixel.
                const QPoint at(int(sample.x * (image.width() - 1)), int(sample.y * (image.height() - 1)));
                const QColor shown = image.pixelColor(at);
                // The differences of the three channels are added up, so a faint tint counts in
                // either appearance; a sum up to 6 still passes as background.
                const int difference = std::abs(shown.red() - background.red())
                    + std::abs(shown.green() - background.green()) + std::abs(shown.blue() - background.blue());
                EXPECT_EQ(difference > 6, sample.tinted) << "at " << sample.x << ", " << sample.y;
            }
            EXPECT_TRUE(
                image.save(shots.dir().filePath(QStringLiteral("info-spend-area-%1-%2.png").arg(c.name, suffix))));
        }
    }
}

TEST_F(ItemInfoSheetTest, TheEventsAmountIsOneGroupReadingItsCaptionAndAmount)
{
    auto sheet = open(subjectTarget());
    ASSERT_TRUE(waitUntil([&] { return sheet->store().info().has_value(); }));
    auto* card = sheet->findChild<QWidget*>("info-event-amount");
    ASSERT_TRUE(card);
    QAccessibleInterface* group = QAccessible::queryAccessibleInterface(card);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->role(), QAccessible::Grouping);
    EXPECT_EQ(group->text(QAccessible::Name), "Amount");
    // What a reader meets inside: the amount alone, its caption being the group's name.
    QStringList inside;
    for (int i = 0; i < group->childCount(); ++i) {
        QAccessibleInterface* child = group->child(i);
        // Invisible children are left out, as a screen reader would not come upon them.
        if (child && !child->state().invisible)
            inside << child->text(QAccessible::Name);
    }
    // The sign is the typographic minus, not a hyphen, so the text must match that character.
    EXPECT_EQ(inside, QStringList { "−€14.80" });
    // One Tab stop, the amount it converts.
    const auto* amount = card->findChild<AmountButton*>("info-event-amount-value");
    ASSERT_TRUE(amount);
    QList<QWidget*> stops;
    // Tab stops are collected for the whole sheet and then narrowed to those inside the card.
    for (QWidget* stop : FocusOrder::stops(sheet.get())) {
        if (card->isAncestorOf(stop))
            stops << stop;
    }
    // The cast only matches the list's element type; the button is not changed.
    EXPECT_EQ(stops, QList<QWidget*> { const_cast<AmountButton*>(amount) });
}

TEST_F(ItemInfoSheetTest, TabPassesTheScrolledFactsByAndThePageKeysScrollThem)
{
    auto sheet = open(subjectTarget());
    sheet->resize(460, 360); // shorter than the facts
    ASSERT_TRUE(waitUntil([&] { return sheet->store().info().has_value(); }));
    QApplication::processEvents();
    auto* scroll = sheet->findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    EXPECT_FALSE(FocusOrder::stops(sheet.get()).contains(scroll));
    // No focus by click either, so the page keys have to come through a control inside.
    EXPECT_EQ(scroll->focusPolicy(), Qt::NoFocus);

    // A control inside passes the page keys on to the facts it stands in.
    ASSERT_GT(scroll->verticalScrollBar()->maximum(), 0);
    auto* amount = sheet->findChild<AmountButton*>("info-event-amount-value");
    ASSERT_TRUE(amount);
    amount->setFocus(Qt::TabFocusReason);
    const int before = scroll->verticalScrollBar()->value();
    // Sent to the button, not to the scroll area, to show that the key travels up from the focused
    // control.
    QTest::keyClick(amount, Qt::Key_PageDown);
    EXPECT_GT(scroll->verticalScrollBar()->value(), before);
}
