/*
 * Drives the event inspector against canned service replies and checks what a user sees, hears
 * through a screen reader, or causes to be sent: the faces for a selection, one event's rows, its
 * subject's history, predictions, selection totals and attachments. A test builds an InspectorEnv,
 * registers replies under "METHOD /path", loads events, selects ids and then reads the panels.
 * Replies arrive asynchronously, so a test polls with test::waitUntil for the state it needs and
 * calls settle() before it looks at widgets or geometry. Process-wide state, such as the shared
 * attachment images, the converter handler and the default locale, is set up by the tests that
 * depend on it.
 */
#include "InspectorTestEnv.h"

#include "core/AppNotices.h"
#include "core/ColorContrast.h"
#include "core/ConverterHandoff.h"
#include "core/attachments/AttachmentImages.h"
#include "core/events/CalendarStore.h"
#include "design/keyboard/FocusKeeper.h"
#include "design/kit/AmountButton.h"
#include "design/kit/GroupedSection.h"
#include "design/kit/LinearProgress.h"
#include "design/kit/TokenLabel.h"
#include "design/records/PhotoDisclaimer.h"
#include "design/records/PhotoViewer.h"
#include "design/theme/FigureFit.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "features/Events/AttachmentRow.h"
#include "features/Events/CalendarSheet.h"
#include "features/Events/EventOverviewPanel.h"
#include "features/Events/PredictionsModel.h"
#include "features/Events/PredictionsPanel.h"
#include "features/Events/SelectionTotalPanel.h"
#include "support/BusySpinnerCheck.h"
#include "support/DrawnFigure.h"
#include "support/DrawnTexts.h"
#include "support/FakeClock.h"
#include "support/HostileText.h"
#include "support/ImageBytes.h"
#include "support/PendingReplies.h"
#include "support/PixelCounts.h"
#include "support/Screenshots.h"
#include "support/SmallControl.h"
#include "support/ToldToAReader.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

/// GET "/transactions/<id>" of an event in the account "Card" with one tag.
QByteArray fullEvent(const QByteArray& id, const QByteArray& subject, double amount, const QByteArray& tag)
{
    // The JSON is joined from raw pieces, so `id`, `subject` and `tag` must need no escaping: a
    // quote in one would end its string early. QByteArray::number writes six significant digits,
    // enough for -800 or -3 but not for a large amount with cents. The account is "a2" whatever
    // the caller passes, which PickingACardSeedsTheEditor relies on.
    return R"({"id":")" + id + R"(","user":{"id":"u1"},"group":{"id":"g1"},"transactionAccount":{"id":"a2"},)"
        + R"("forDate":"2026-03-01","createdOn":"x","subject":")" + subject + R"(","amount":)"
        + QByteArray::number(amount) + R"(,"notes":"","tags":[{"id":")" + tag + R"(","name":"Tag"}],"isHidden":false})";
}

/// A reply that never comes: the request stays in flight.
CannedReply stalled()
{
    // Takes an ordinary 200 and makes it stall before the first byte of its body, so whoever asked
    // stays in its loading state for as long as a test looks at it.
    CannedReply reply = json(200, "[]");
    reply.ending = CannedReply::Ending::StallMidBody;
    reply.sentBodyBytes = 0;
    return reply;
}

/// The first shown attachment row of the inspector, once there is one.
AttachmentRow* shownAttachmentRow(InspectorEnv& t)
{
    // Polls because rows are built and shown some time after the selection. isVisible() is true
    // only inside a shown window, so callers show the inspector first; it also passes over hidden
    // rows that are still children. When the wait runs out the result is null, which callers
    // assert against. The callers load an event with a single attachment.
    AttachmentRow* shown = nullptr;
    test::waitUntil([&] {
        for (AttachmentRow* row : t.inspector().findChildren<AttachmentRow*>())
            if (row->isVisible())
                shown = row;
        return shown != nullptr;
    });
    return shown;
}

} // namespace

// An id that is not loaded counts for nothing when it is alone: {"zz"} gives the same faces as an
// empty selection. Two ids bring the selection panel even if neither is loaded, and its count
// covers loaded events only, so {"e1", "zz"} reads 1 and {"yy", "zz"} reads 0.
TEST(EventInspector, FacesFollowTheSelection)
{
    InspectorEnv t;
    t.load({ homeEvent("e1", "Bread", -3), homeEvent("e2", "Milk", -2) });
    struct Case {
        const char* what;
        QSet<QString> selection;
        QStringList order;
        // The count the selection panel must show, or -1 where that panel is not among the faces
        // and nothing is compared.
        int total;
    };
    const Case cases[] = {
        { "nothing", {}, { "predictions", "hint" }, -1 },
        { "one not loaded", { "zz" }, { "predictions", "hint" }, -1 },
        { "one", { "e1" }, { "details", "predictions" }, -1 },
        { "two, one loaded", { "e1", "zz" }, { "selection", "predictions" }, 1 },
        { "two, none loaded", { "yy", "zz" }, { "selection", "predictions" }, 0 },
    };
    // One inspector runs through all the cases, so each also tests the change from the faces
    // before it, for instance from one event's details to the selection total.
    for (const Case& c : cases) {
        t.select(c.selection);
        EXPECT_EQ(t.inspector().order(), c.order) << c.what;
        if (c.total >= 0) {
            EXPECT_EQ(t.inspector().selectionPanel()->countText(), QString::number(c.total)) << c.what;
        }
    }
    // Clearing a selection of two must bring the hint back with its full text.
    t.select({});
    EXPECT_EQ(t.inspector().hint()->text(), "Select an event to see its details and its subject's history.");
}

/// The grouped section that holds `widget`, or null.
GroupedSection* sectionOf(QWidget* widget)
{
    // The walk starts at the widget itself, so a section passed in is its own answer; a null
    // widget skips the loop and gives null.
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* section = qobject_cast<GroupedSection*>(w))
            return section;
    }
    return nullptr;
}

TEST(EventInspector, EachFacesOwnSectionsAreHeadedAboveTheirCards)
{
    // The event's title row heads its section and the selection's total its
    // own, above their cards as any section's header stands; the hint is a
    // card of its own, without header or footer.
    InspectorEnv t;
    t.load({ homeEvent("e1", "Bread", -3), homeEvent("e2", "Milk", -2) });
    t.inspector().show();
    struct Case {
        const char* what;
        QSet<QString> selection;
        std::function<QWidget*()> header; ///< what heads the section, none for the hint
        std::function<QWidget*()> inCard; ///< a row on the section's card
    };
    // The lookups are functions because the widgets belong to a face: they are run after the
    // case's selection is made, when that face exists.
    const Case cases[] = {
        { "one event", { "e1" },
            [&] { return t.inspector().details()->findChild<QWidget*>(QStringLiteral("detailsTitle")); },
            [&] { return t.inspector().details()->findChild<QWidget*>(QStringLiteral("detailsAmount")); } },
        { "two events", { "e1", "e2" },
            [&] { return t.inspector().selectionPanel()->findChild<QWidget*>(QStringLiteral("selectionHeader")); },
            [&]() -> QWidget* {
                // Found by its text among the panel's labels. If no label reads "In" the null
                // result stops the test at the assertion on `row`.
                for (QLabel* label : t.inspector().selectionPanel()->findChildren<QLabel*>()) {
                    if (label->text() == QStringLiteral("In"))
                        return label;
                }
                return nullptr;
            } },
        { "nothing", {}, [] { return nullptr; }, [&] { return t.inspector().hint(); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        t.select(c.selection);
        // Positions are compared below, so the new face has to be laid out first.
        t.settle();
        QWidget* row = c.inCard();
        ASSERT_TRUE(row);
        GroupedSection* section = sectionOf(row);
        ASSERT_TRUE(section);
        // The row must lie on the card itself, not merely somewhere in the section, since the
        // header is in the same section too.
        EXPECT_TRUE(section->card()->isAncestorOf(row));
        EXPECT_TRUE(section->footer()->isHidden());
        QWidget* header = c.header();
        if (!header) {
            // Either way of having no header will do: no widget at all, or one that is hidden and
            // takes no room, which the card's top at 0 confirms.
            EXPECT_TRUE(!section->headerWidget() || section->headerWidget()->isHidden());
            EXPECT_EQ(section->card()->geometry().top(), 0) << "nothing stands above the hint's card";
            continue;
        }
        EXPECT_EQ(section->headerWidget(), header);
        EXPECT_FALSE(section->card()->isAncestorOf(header));
        EXPECT_TRUE(header->isVisible());
        // Both positions are in the section's coordinates. y = height() is the first line below
        // the header, so the strict comparison asks for at least one pixel between header and
        // card.
        EXPECT_LT(header->mapTo(section, QPoint(0, header->height())).y(), section->card()->geometry().top())
            << "the header stands above the card";
    }
    // The selection's count is in its header, beside the title.
    t.select({ "e1", "e2" });
    QWidget* header = t.inspector().selectionPanel()->findChild<QWidget*>(QStringLiteral("selectionHeader"));
    ASSERT_TRUE(header);
    // The count's pill has to be a descendant of the header, so that it moves with the title and
    // not with the card's rows.
    EXPECT_TRUE(header->isAncestorOf(t.inspector().selectionPanel()->countPill()));
}

// Checks the rows for an ordinary event, the two ways a transfer can be recorded, and an event
// with nothing but edge values. In this data "a1" is Cash, "a2" is Card, "u1" is Ada and "u2" is
// Ann.
TEST(EventInspector, DetailsRowsByCase)
{
    InspectorEnv t;
    EventDTO plain = homeEvent("plain", "Bread", -12.5);
    EventDTO leg = homeEvent("leg", "Transfer", -50, "a1");
    leg.transferFromAccountId = "a1";
    leg.transferToAccountId = "a2";
    // Only the source account is given here. The event itself sits in "a2", and that account has
    // to fill the "To" row, so the rows still read From: Cash, To: Card.
    EventDTO half = homeEvent("half", "Transfer", 50, "a2");
    half.transferFromAccountId = "a1";
    // Gathers the edge values in one event: an amount of zero, which takes no sign, the hidden
    // flag, notes of a single space and a tag id that matches no tag.
    EventDTO zero = homeEvent("zero", "Nothing", 0, "a2", "u2");
    zero.isHidden = true;
    zero.notes = " ";
    zero.tags = { "nope" };
    t.load({ plain, leg, half, zero });
    struct Case {
        QString id;
        QStringList rows;
    };
    const Case cases[] = {
        { "plain", { "Amount: −€12.50", "Date: 10 March 2026", "Account: Cash", "By: Ada" } },
        { "leg", { "Amount: −€50.00", "Date: 10 March 2026", "From: Cash", "To: Card", "By: Ada" } },
        { "half", { "Amount: €50.00", "Date: 10 March 2026", "From: Cash", "To: Card", "By: Ada" } },
        { "zero", { "Amount: €0.00", "Date: 10 March 2026", "Account: Card", "By: Ann" } },
    };
    for (const Case& c : cases) {
        // The rows are compared as a whole list, so their order and the absence of extra rows are
        // checked along with the texts.
        t.select({ c.id });
        SingleEventDetails* details = t.inspector().details();
        ASSERT_TRUE(details);
        QStringList rows = details->rowTexts();
        // The day label depends on today; compare the rest.
        for (QString& r : rows)
            if (r.startsWith("Date: "))
                r = "Date: 10 March 2026";
        EXPECT_EQ(rows, c.rows) << c.id.toStdString();
    }
    // The loop ends on "zero", so its details are the ones looked at here; that case has to stay
    // last. A note of one space still gets its section, and an unknown tag id keeps the tags
    // section but yields no button in it.
    SingleEventDetails* details = t.inspector().details();
    EXPECT_TRUE(details->findChild<QLabel*>("hiddenNote"));
    EXPECT_TRUE(details->findChild<QWidget*>("notesSection"));
    ASSERT_TRUE(details->findChild<QWidget*>("tagsSection"));
    EXPECT_FALSE(details->findChild<QWidget*>("tagButton"));
}

// The signed-in user is "u1": a contributor may edit an event of "u1" but not one of "u2", an
// admin may edit another's, and an observer may not edit even one of their own. A disabled button
// has to say why in its tooltip, and an enabled one has none.
TEST(EventInspector, EditFollowsTheRole)
{
    struct Case {
        QString role;
        QString owner;
        bool enabled;
        QString help;
    };
    const Case cases[] = {
        { "admin", "u2", true, "" },
        { "contributor", "u1", true, "" },
        { "contributor", "u2", false, "Only its creator or a group admin can change this." },
        { "observer", "u1", false,
            "You're an observer in this group — viewing only. Ask a group admin to raise your role." },
    };
    for (const Case& c : cases) {
        // The role goes in with the constructor, so each case needs an environment of its own.
        InspectorEnv t(c.role);
        t.load({ homeEvent("e1", "Bread", -3, "a1", c.owner) });
        t.select({ "e1" });
        QPushButton* edit = t.inspector().details()->editButton();
        EXPECT_EQ(edit->isEnabled(), c.enabled) << c.role.toStdString();
        EXPECT_EQ(edit->toolTip(), c.help) << c.role.toStdString();
        // A click is tried only where it is allowed; it must report exactly this event's id, once.
        if (c.enabled) {
            edit->click();
            EXPECT_EQ(t.edited, QStringList { "e1" });
        }
    }
}

// Follows one history from the request to the four figures, the chart's axis and the reuse of the
// answer for another event of the same subject.
TEST(EventInspector, SubjectHistoryShowsMetricsAndChart)
{
    InspectorEnv t;
    // Stored before the selection, because selecting the event is what starts the request for the
    // chosen range.
    QSettings().setValue("pennafor2.overviewRange.mode", "month");
    // The items come newest first and `amountBase` carries no sign, so the direction has to be
    // read from `amount`. Added up by date they run 100, then 60; added up in the order received
    // they would start at -40 and the axis would need a tick below 0.
    t.env.service.routes.insert("GET /groups/g1/reporting/events/grouped/items",
        json(200,
            R"([{"id":"h2","forDate":"2026-03-02","amount":-40,"amountBase":40},)"
            R"({"id":"h1","forDate":"2026-03-01","amount":100,"amountBase":100}])"));
    t.load({ homeEvent("e1", "Tea & cake", -3) });
    t.select({ "e1" });
    EventOverviewPanel* overview = t.inspector().details()->overview();
    // Waits for the model to hold both items, not just for a request to go out. On a timeout the
    // message lists the requests sent, which shows a wrong path at once.
    ASSERT_TRUE(test::waitUntil([&] { return overview->model().items().size() == 2; }))
        << t.env.service.sent().join(" | ").toStdString();
    t.settle();
    // The balance is 100 - 40 = 60, and the outgoing sum keeps its minus sign.
    EXPECT_EQ(overview->metricTexts(), (QStringList { "EVENTS: 2", "IN: €100.00", "OUT: −€40.00", "BALANCE: €60.00" }));
    EXPECT_TRUE(overview->chartShown());
    // The running balance, 100 then 60, on a value axis of round ticks: their
    // texts right-aligned in a band left of the plot, 0 at the foot.
    auto* chart = overview->findChild<QWidget*>("cumulativeChart");
    ASSERT_TRUE(chart);
    // Renders the chart through a painter that records texts, so the labels are checked as drawn
    // and not as some model states them. They are recorded in drawing order, lowest tick first.
    const QList<DrawnText> drawn = drawnTexts(chart->size(), [chart](QPainter& p) { chart->render(&p); });
    QStringList ticks;
    for (const DrawnText& text : drawn)
        ticks << text.text;
    EXPECT_EQ(ticks, (QStringList { "0", "50", "100" }));
    // y grows downwards in a widget, so a smaller y than the tick before means the labels climb.
    // Their right ends may differ by half a pixel, as text widths are fractional.
    for (qsizetype i = 1; i < drawn.size(); ++i) {
        EXPECT_LT(drawn[i].baselineStart.y(), drawn[i - 1].baselineStart.y()) << "upwards";
        EXPECT_NEAR(drawn[i].right(), drawn[0].right(), 0.5) << "right-aligned";
    }
    EXPECT_TRUE(isSmallControl(overview->findChild<IconSegmentedPicker*>("overviewModes"))) << "range picker";
    const auto sent = t.env.service.last("GET /groups/g1/reporting/events/grouped/items");
    ASSERT_TRUE(sent);
    // The ampersand has to travel as %26: left bare it would end the subject parameter after "Tea
    // " and the service would look for another subject.
    EXPECT_TRUE(sent->target.contains("subject=Tea%20%26%20cake")) << sent->target.toStdString();
    // Another event with the same subject asks nothing new.
    const int asked = t.env.service.count("GET /groups/g1/reporting/events/grouped/items");
    // Added after the count was taken, so a request caused by the new event itself would be
    // noticed as well as one caused by selecting it.
    t.store->upsert(homeEvent("e2", "Tea & cake", -4));
    t.select({ "e2" });
    EXPECT_EQ(t.env.service.count("GET /groups/g1/reporting/events/grouped/items"), asked);
}

TEST(EventInspector, TheHistorysFiguresKeepTheBaseCurrencyTheyWereConvertedInto)
{
    // The service converts the figures into the base currency of the request:
    // a base currency chosen later relabels nothing until figures in it come.
    InspectorEnv t;
    QSettings().setValue("pennafor2.overviewRange.mode", "month");
    // The same numbers answer every request in this test, before and after the change of currency.
    // Only the base currency in force when a request was made can therefore account for a € or a $
    // in the figures.
    t.env.service.routes.insert("GET /groups/g1/reporting/events/grouped/items",
        json(200, R"([{"id":"h1","forDate":"2026-03-01","amount":-40,"amountBase":40}])"));
    t.load({ homeEvent("e1", "Tea", -3), homeEvent("e2", "Tea", -4), homeEvent("e3", "Bread", -2) });
    t.select({ "e1" });
    EventOverviewPanel* overview = t.inspector().details()->overview();
    ASSERT_TRUE(test::waitUntil([&] { return overview->model().items().size() == 1; }));
    const QStringList inEuros { "EVENTS: 1", "IN: €0.00", "OUT: −€40.00", "BALANCE: −€40.00" };
    EXPECT_EQ(overview->metricTexts(), inEuros);

    t.env.service.routes.insert("PUT /users/u1/preferences", json(200, ""));
    // The change is saved through the service, which needs the PUT reply registered above; waiting
    // until no save is pending makes sure the new currency is settled before the next selection.
    t.env.session().savePreferences([](UserPreferencesDTO& p) { p.baseCurrency = QStringLiteral("USD"); });
    ASSERT_TRUE(test::waitUntil([&] { return !t.env.session().hasPendingPreferenceSaves(); }));
    // The same subject's figures, shown again for another of its events.
    t.select({ "e2" });
    // "e2" has the subject "Tea" as well, so the figures fetched in euros are shown again and must
    // keep their sign even though the preference now says dollars.
    EXPECT_EQ(overview->metricTexts(), inEuros);
    // Another subject's figures are asked for, and come, in dollars.
    t.select({ "e3" });
    // Both conditions are needed: a model that is not loading could still be holding the finished
    // figures of "Tea".
    ASSERT_TRUE(
        test::waitUntil([&] { return !overview->model().loading() && overview->model().subject() == "Bread"; }));
    EXPECT_EQ(overview->metricTexts(), (QStringList { "EVENTS: 1", "IN: $0.00", "OUT: −$40.00", "BALANCE: −$40.00" }));
}

// Tells apart two states that both have no items: after a refusal the figures are unknown and read
// "—", while an event without a subject has a known, empty history and reads 0 and €0.00.
TEST(EventInspector, AFailedHistoryShowsItsFiguresAsUnknown)
{
    InspectorEnv t;
    QSettings().setValue("pennafor2.overviewRange.mode", "all");
    t.env.service.routes.insert("GET /groups/g1/reporting/events/grouped/items",
        json(400, R"([{"errorCode":"invalid_to","errorMessage":"A report covers at most ten years."}])"));
    // The second event has an empty subject, which is used at the end to leave the failed state
    // without another answer from the service.
    t.load({ homeEvent("e1", "Bread", -3), homeEvent("e2", "", -4) });
    t.select({ "e1" });
    EventOverviewPanel* overview = t.inspector().details()->overview();
    ASSERT_TRUE(test::waitUntil([&] { return overview->model().failed(); }))
        << overview->model().loading() << overview->model().items().size() << " "
        << t.env.service.sent().join(" | ").toStdString();
    t.settle();
    EXPECT_EQ(overview->metricTexts(), (QStringList { "EVENTS: —", "IN: —", "OUT: —", "BALANCE: —" }));
    // isVisibleTo() asks whether the button would show along with the overview. isVisible() would
    // also be false merely because the window is not open, and then the check would prove nothing.
    for (const AmountButton* button : overview->findChildren<AmountButton*>())
        EXPECT_FALSE(button->isVisibleTo(overview)) << "an unknown figure opens no converter";
    EXPECT_FALSE(overview->chartShown());
    const auto sent = t.env.service.last("GET /groups/g1/reporting/events/grouped/items");
    ASSERT_TRUE(sent);
    // The range "all" is sent with a fixed first day. The "&" in the expected text makes sure that
    // the date ends there and that another parameter follows.
    EXPECT_TRUE(sent->target.contains("from=2000-01-01&")) << sent->target.toStdString();

    // An event without a subject asks nothing: the figures of a range without events.
    t.select({ "e2" });
    // Selecting the event without a subject has to clear the failure as well, or the dashes of the
    // history before would stay.
    ASSERT_TRUE(test::waitUntil([&] { return !overview->model().failed(); }));
    t.settle();
    EXPECT_EQ(overview->metricTexts(), (QStringList { "EVENTS: 0", "IN: €0.00", "OUT: €0.00", "BALANCE: €0.00" }));
}

TEST(EventInspector, TheHistorysFiguresShrinkInTheNarrowestColumnAndAreCutBeyond)
{
    // The inspector at its least width (240) and short enough to scroll: every
    // value stays inside its cell, no smaller than 70 % of its 13 points, and a
    // value too long even then is cut rather than widening the card.
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    QList<ConverterHandoff::Seed> seeds;
    // The handler is process-wide and writes into the list above, a local of this test, so it is
    // taken off again at the end.
    ConverterHandoff::setHandler([&seeds](const ConverterHandoff::Seed& seed) { seeds.append(seed); });
    struct Case {
        const char* what;
        double out; ///< the outgoing total
        double in; ///< the incoming total
        QStringList cut; ///< the values cut even at their least size
    };
    // In the first case the values fit once they shrink. In the second IN and OUT are too long
    // even at their least size, but BALANCE is their sum, €0.00, and EVENTS is 2, so those two
    // stay whole.
    const Case cases[] = {
        { "a long history", -103020.95, 98765.43, {} },
        { "totals near the service's bound", -999999999999999.88, 999999999999999.88, { "IN", "OUT" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InspectorEnv t;
        QSettings().setValue("pennafor2.overviewRange.mode", "all");
        // Fixed notation with two decimals keeps all the digits; the default format would turn
        // 999999999999999.88 into 1e+15. Each arg() fills the lowest marker left, so the third
        // call fills both places of %3.
        t.env.service.routes.insert("GET /groups/g1/reporting/events/grouped/items",
            json(200,
                QStringLiteral(R"([{"id":"h1","forDate":"2026-03-01","amount":%1,"amountBase":%2},)"
                               R"({"id":"h2","forDate":"2026-03-02","amount":%3,"amountBase":%3}])")
                    .arg(c.out, 0, 'f', 2)
                    .arg(-c.out, 0, 'f', 2)
                    .arg(c.in, 0, 'f', 2)
                    .toUtf8()));
        t.load({ homeEvent("e1", "Groceries", -3) });
        t.select({ "e1" });
        EventInspector& inspector = t.inspector();
        // The height is as important as the width: at 360 the content overflows, and the vertical
        // scroll bar that appears can take room from a column that is already at its narrowest.
        inspector.resize(240, 360);
        inspector.show();
        EventOverviewPanel* overview = inspector.details()->overview();
        ASSERT_TRUE(test::waitUntil([&] { return overview->model().items().size() == 2; }));
        ASSERT_TRUE(test::waitUntil([&] { return inspector.verticalScrollBar()->isVisible(); }))
            << "the column scrolls";
        t.settle();
        QWidget* viewport = inspector.viewport();
        QList<QLabel*> cells;
        for (QLabel* name : overview->findChildren<QLabel*>(QStringLiteral("metricLabel")))
            if (name->isVisibleTo(overview)) // earlier faces may still wait for deletion
                cells << name;
        // One cell each for EVENTS, IN, OUT and BALANCE; a fifth would mean that the cells of an
        // earlier face are still being counted.
        ASSERT_EQ(cells.size(), 4);
        bool shrunk = false;
        for (QLabel* name : cells) {
            QWidget* cell = name->parentWidget();
            SCOPED_TRACE(name->text().toStdString());
            const QRect inViewport(cell->mapTo(viewport, QPoint(0, 0)), cell->size());
            // QRect::right() is left + width - 1, so the last column inside the viewport is
            // width() - 1.
            EXPECT_LE(inViewport.right(), viewport->width() - 1) << "the card runs past the column";
            QWidget* value = nullptr;
            // The value is taken to be whichever direct child of the cell is not its label, since
            // it need not be the same kind of widget in every cell.
            for (QWidget* child : cell->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (child != name)
                    value = child;
            ASSERT_NE(value, nullptr);
            const auto drawn = pennafor::testing::drawnFigure(value);
            ASSERT_TRUE(drawn);
            // Three things about the value as it is painted: its whole text, the text actually
            // drawn, which is shorter when cut, and the font used.
            const auto& [whole, shown, font] = *drawn;
            EXPECT_TRUE(cell->rect().contains(value->geometry())) << "the value runs past its cell";
            // Measures the drawn text as well as the widget around it: a widget can lie inside its
            // cell while its text is too wide for it.
            EXPECT_LE(FigureFit::width(shown, font), value->width()) << shown.toStdString();
            // 70 % of 13 is 9.1; the 0.01 allows for rounding in the font's size.
            EXPECT_GE(Typography::pixelSize(font), 13 * 0.7 - 0.01);
            // Gathers over the four cells whether any value went below its full 13, so the test
            // cannot pass in a column that had room for everything.
            shrunk = shrunk || Typography::pixelSize(font) < 13 - 0.01;
            // The two sides must agree both ways: a value listed in `cut` has to be cut, and one
            // that is not listed has to be whole.
            EXPECT_EQ(shown != whole, c.cut.contains(name->text())) << shown.toStdString();
            if (shown != whole) {
                // Shrinking comes before cutting, so a value may lose characters only when its
                // font is already at about 9.1.
                EXPECT_NEAR(Typography::pixelSize(font), 13 * 0.7, 0.01) << "cut before it shrank to its least";
            }
        }
        EXPECT_TRUE(shrunk) << "the column left room for every figure at its size: nothing was tried";
        for (Appearance appearance : kLightAndDark) {
            const QString suffix = Screenshots::use(appearance);
            t.settle();
            EXPECT_TRUE(overview->grab().save(shots.dir().filePath(
                QStringLiteral("inspector-history-240-%1-%2.png").arg(c.cut.isEmpty() ? "long" : "huge", suffix))));
        }
        // Puts the light appearance back, so that the click below and the next case do not run in
        // the dark one used for the last picture.
        Screenshots::use(Appearance::Light);

        // Shrunk or cut, the amount opens the converter with the whole figure.
        AmountButton* out = nullptr;
        // Comparing doubles exactly works because two decimals are enough to bring the same double
        // back from the JSON. Near 1e15 doubles lie 0.125 apart, so .88 is held as .875 here and
        // in the panel alike.
        for (AmountButton* button : overview->findChildren<AmountButton*>())
            if (button->isVisibleTo(overview) && button->amount() < 0 && button->amount() == c.out)
                out = button;
        ASSERT_NE(out, nullptr);
        // Only the seed of this click should be in the list when its size is checked.
        seeds.clear();
        out->click();
        ASSERT_EQ(seeds.size(), 1);
        // The seed carries the number itself and not the drawn text, so neither the smaller font
        // nor the "…" loses any digits on the way to the converter.
        EXPECT_EQ(seeds.first(), (ConverterHandoff::Seed { c.out, QStringLiteral("EUR") }));
    }
    // An empty handler lets go of the reference to `seeds` before that list goes out of scope.
    ConverterHandoff::setHandler({});
}

TEST(EventInspector, ALiveChangeReloadsTheHistoryKeepingItsFiguresMeanwhile)
{
    InspectorEnv t;
    QSettings().setValue("pennafor2.overviewRange.mode", "month");
    const QByteArray route = "GET /groups/g1/reporting/events/grouped/items";
    t.env.service.routes.insert(
        route, json(200, R"([{"id":"e1","forDate":"2026-03-10","amount":-2.5,"amountBase":2.5}])"));
    t.load({ homeEvent("e1", "Bread", -2.5) });
    t.select({ "e1" });
    EventOverviewPanel* overview = t.inspector().details()->overview();
    // Besides the item it waits for the end of loading, because the cases below take a true
    // loading() as the sign that their own notice began a reload.
    ASSERT_TRUE(test::waitUntil([&] { return overview->model().items().size() == 1 && !overview->model().loading(); }));
    t.settle();
    const QStringList before { "EVENTS: 1", "IN: €0.00", "OUT: −€2.50", "BALANCE: −€2.50" };
    ASSERT_EQ(overview->metricTexts(), before);

    struct Case {
        const char* what;
        DomainBroadcast notice;
        bool reloads;
        double amount; ///< what the service answers meanwhile
    };
    // A change to an event of this group and a resync ask for the history again, whoever made the
    // change. An event in "g2" and a change to a tag of "g1" do not.
    const Case cases[] = {
        { "edited here", DomainBroadcast::changedHere(DomainEventType::EventUpdated, "g1"), true, -3.1 },
        { "another member's new event",
            DomainBroadcast {
                DomainEventType::EventCreated, QString("g1"), QString("e7"), QString("u2"), std::nullopt },
            true, -4.2 },
        { "a resync", DomainBroadcast::resync(), true, -5.3 },
        { "another group", DomainBroadcast::changedHere(DomainEventType::EventDeleted, "g2"), false, -6.4 },
        { "a tag", DomainBroadcast { DomainEventType::TagChanged, QString("g1"), {}, {}, {} }, false, -6.4 },
    };
    // The amount the panel should be showing now. It moves on only when a case reloads, so the
    // last two cases still expect the -5.3 of the resync.
    double shown = -2.5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The new answer is in place even for the cases that must not reload. A request made by
        // mistake would bring in 6.40 where 5.30 is expected, besides raising the count.
        t.env.service.routes.insert(route,
            json(200,
                QStringLiteral(R"([{"id":"e1","forDate":"2026-03-10","amount":%1,"amountBase":%2}])")
                    .arg(c.amount)
                    .arg(-c.amount)
                    .toUtf8()));
        const int asked = t.env.service.count(route);
        const QStringList shownBefore = overview->metricTexts();
        AppNotices::instance().postDomain(c.notice);
        // Read straight after the post, with no wait: the model must already be loading when
        // postDomain() returns.
        EXPECT_EQ(overview->model().loading(), c.reloads);
        EXPECT_EQ(overview->metricTexts(), shownBefore) << "the figures stay until the answer";
        for (const QWidget* row : overview->findChildren<QWidget*>("overviewLoading"))
            EXPECT_FALSE(row->isVisibleTo(overview)) << "no \"Loading…\" row meanwhile";
        if (c.reloads) {
            // The figures are known to be the new ones only once loading has ended; until then the
            // check above expects the old ones.
            ASSERT_TRUE(test::waitUntil([&] { return !overview->model().loading(); }));
            shown = c.amount;
        }
        t.settle();
        EXPECT_EQ(t.env.service.count(route), asked + (c.reloads ? 1 : 0));
        // Index 2 is the OUT figure. `shown` is negative and the text puts its own "−" before the
        // currency sign, hence the negation; -3.1 becomes "OUT: −€3.10".
        EXPECT_EQ(overview->metricTexts().at(2), QStringLiteral("OUT: −€%1").arg(-shown, 0, 'f', 2));
    }
}

/// A reload of the subject's history (another member's events under it, one
/// or a burst) changes its figures in place: the keyboard on one stays on that
/// very figure, no move told, its name following the new value.
TEST(EventInspector, TheKeyboardOnAHistoryFigureStaysOnItAcrossAReloadItsNameFollowingTheFigure)
{
    // Runs the same check for one notice and for thirty in a row, since a burst could rebuild the
    // panel where a single change does not.
    InspectorEnv t;
    QSettings().setValue("pennafor2.overviewRange.mode", "month");
    const QByteArray route = "GET /groups/g1/reporting/events/grouped/items";
    // Registering under the same route again replaces the reply there, so the next request gets
    // the new amount.
    const auto answer = [&](double amount) {
        t.env.service.routes.insert(route,
            json(200,
                QStringLiteral(R"([{"id":"e1","forDate":"2026-03-10","amount":%1,"amountBase":%2}])")
                    .arg(amount)
                    .arg(-amount)
                    .toUtf8()));
    };
    answer(-2.5);
    t.load({ homeEvent("e1", "Bread", -2.5) });
    t.select({ "e1" });
    EventInspector& inspector = t.inspector();
    inspector.show();
    inspector.activateWindow();
    // A widget holds the application's keyboard focus only in the active window, so the test waits
    // for activation before it sets the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&inspector, test::kWaitLimitMs));
    EventOverviewPanel* overview = inspector.details()->overview();
    ASSERT_TRUE(test::waitUntil([&] { return overview->model().items().size() == 1 && !overview->model().loading(); }));
    t.settle();
    // A QPointer turns null if the button is deleted, so a rebuilt figure cannot pass for the one
    // that had the keyboard.
    const QPointer<AmountButton> balance = overview->findChild<AmountButton*>(QStringLiteral("historyBalance"));
    ASSERT_TRUE(balance);
    balance->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), balance.data());
    // Kept through both rounds below, so the name is read from the very element a screen reader
    // was on before the reloads.
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(balance);
    EXPECT_EQ(read->text(QAccessible::Name), QStringLiteral("Balance: −€2.50"));

    // Each widget the keyboard lands on is heard by a screen reader.
    QStringList landed;
    const auto watch = QObject::connect(qApp, &QApplication::focusChanged,
        [&](QWidget*, QWidget* now) { landed << (now ? now->objectName() : QStringLiteral("nothing")); });
    for (const int burst : { 1, 30 }) {
        SCOPED_TRACE(burst);
        // The amount differs between the rounds: -4.2 for one notice, -126 for thirty, read as
        // "Balance: −€126.00". The second round can therefore not pass on the figure left by the
        // first.
        const double amount = -4.2 * burst;
        answer(amount);
        for (int i = 0; i < burst; ++i) {
            // The events carry -1.7 each, which does not add up to the service's answer, so the
            // expected figure can only come from a reload and not from sums made out of the
            // notices.
            EventDTO bread = homeEvent(QStringLiteral("b%1").arg(i), "Bread", -1.7);
            AppNotices::instance().postDomain(
                DomainBroadcast { DomainEventType::EventCreated, QString("g1"), bread.id, QString("u2"), bread });
        }
        // The end of loading is not enough by itself; the button must also have taken the new
        // amount before its name is compared.
        ASSERT_TRUE(test::waitUntil([&] { return !overview->model().loading() && balance->amount() == amount; }));
        t.settle();
        // Even a brief trip away and back would have put names in this list, which the check of
        // the focus widget alone would miss.
        EXPECT_TRUE(landed.isEmpty()) << landed.join(QStringLiteral(", ")).toStdString();
        EXPECT_EQ(QApplication::focusWidget(), balance.data());
        EXPECT_EQ(read->text(QAccessible::Name), QStringLiteral("Balance: −€%1").arg(-amount, 0, 'f', 2));
    }
    // The connection is to the application, which lives on, while its lambda writes to a local
    // list; it has to end before the test does.
    QObject::disconnect(watch);
}

// Checks the count's look from its pixels in both appearances: the accent at 15 % over whatever
// lies behind the capsule, digits in the full accent, and a width that follows the text.
TEST(EventInspector, TheSelectionCountIsASoftAccentCapsule)
{
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    for (Appearance appearance : kLightAndDark) {
        SCOPED_TRACE(Screenshots::use(appearance).toStdString());
        // Built after the appearance is chosen, so the widgets are created under the colours being
        // checked.
        InspectorEnv t;
        t.load({ homeEvent("e1", "Bread", -3), homeEvent("e2", "Milk", -2), homeEvent("e3", "Tea", -1) });
        t.select({ "e1", "e2", "e3" });
        t.inspector().show();
        t.settle();
        SelectionTotalPanel* panel = t.inspector().selectionPanel();
        ASSERT_TRUE(panel);
        QWidget* pill = panel->countPill();
        EXPECT_EQ(panel->countText(), "3");
        // RGB32 has no transparency, so pixels can be compared channel by channel. Positions in
        // the widget are used as positions in the image, which holds at a device pixel ratio of 1.
        const QImage shot = panel->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect box(pill->mapTo(panel, QPoint(0, 0)), pill->size());
        // Inside the capsule's straight middle, clear of its round ends and edges.
        const QRect inside = box.adjusted(box.height() / 2, 1, -box.height() / 2, -1);
        ASSERT_FALSE(inside.isEmpty());
        const QColor accent = Theme::accent().resolve(pill);
        // What the header, and so the capsule, stands on: just before the capsule.
        const QColor paper(shot.pixel(box.left() - 3, box.center().y()));
        // Works out one channel of the expected fill as 15 % accent and 85 % background, rounded.
        // An accent channel of 0 over a background of 255 gives 216.75, so 217.
        const auto mix = [&](auto channel) { return int(std::lround(channel(accent) * 0.15 + channel(paper) * 0.85)); };
        const QColor soft(mix([](const QColor& c) { return c.red(); }), mix([](const QColor& c) { return c.green(); }),
            mix([](const QColor& c) { return c.blue(); }));
        // The digits cover less of the area than the fill does, so the commonest colour inside is
        // the fill and not some smoothed edge of a digit.
        const QColor fill = QColor::fromRgb(test::mostCommon(test::pixelCounts(shot, inside)));
        // The distance of two colours is their largest difference in any one channel, so a clear
        // error in one channel is not averaged away by the other two.
        const auto distance = [](const QColor& a, const QColor& b) {
            return std::max(
                { std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue()) });
        };
        // Three steps per channel allow for rounding when the colours are blended.
        EXPECT_LE(distance(fill, soft), 3)
            << "fill " << fill.name().toStdString() << ", wanted " << soft.name().toStdString();
        // The digits: the pixel that stands out most from the fill is in the accent.
        QColor text = fill;
        // Looks for the pixel furthest from the fill, which is the core of a stroke; the pixels
        // around it are blends of the two colours.
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                if (distance(QColor(shot.pixel(x, y)), fill) > distance(text, fill))
                    text = QColor(shot.pixel(x, y));
        // Wider than the tolerance for the fill, because the strokes of a digit 10 pixels high may
        // have no pixel in the pure text colour.
        EXPECT_LE(distance(text, accent), 48)
            << "text " << text.name().toStdString() << ", accent " << accent.name().toStdString();
        // System font 10, padded 6 on each side.
        QFont font = pill->font();
        EXPECT_EQ(font.pixelSize(), 10);
        // The advance of "3" plus 6 on each side makes the 12; rounding up keeps a fractional
        // advance from being clipped.
        EXPECT_EQ(pill->width(), int(std::ceil(QFontMetricsF(font).horizontalAdvance("3") + 12)));
    }
}

// Walks through the panel's states and finds each by the object name of the widget that belongs to
// it.
TEST(EventInspector, PredictionFaces)
{
    struct Case {
        const char* what;
        bool enabled;
        QByteArray answer;
        const char* shown;
        // The value expected of the progress bar, or -1 where the face has no bar at all.
        int progress;
        QString caption;
        const char* smallButton = nullptr; ///< the face's button, at the small control size
    };
    // The bar stops at its total while the caption does not: 80 events give a full bar of 50 and
    // still read "80 / 50 events". A reason other than "needs_events" shows the collecting face
    // without bar or caption.
    const Case cases[] = {
        { "off", false, "{}", "enablePredictions", -1, "", "enablePredictions" },
        { "needs events at 12", true,
            R"({"eligibility":{"eligible":false,"reason":"needs_events","totalEvents":12},"predictions":[]})",
            "predictionsCollecting", 12, "12 / 50 events" },
        { "needs events at 80", true,
            R"({"eligibility":{"eligible":false,"reason":"needs_events","totalEvents":80},"predictions":[]})",
            "predictionsCollecting", 50, "80 / 50 events" },
        { "other reason", true,
            R"({"eligibility":{"eligible":false,"reason":"later","totalEvents":3},"predictions":[]})",
            "predictionsCollecting", -1, "" },
        { "caught up", true, R"({"eligibility":{"eligible":true,"totalEvents":90},"predictions":[]})",
            "predictionsCaughtUp", -1, "" },
        { "failed", true, "", "predictionsFailed", -1, "", "predictionsRetry" },
    };
    for (const Case& c : cases) {
        InspectorEnv t;

        // An empty `answer` in the table stands for a service that fails with a 500, which leads
        // to the face with the retry button.
        t.env.service.routes.insert("GET /groups/g1/transactions/predictions/today",
            c.answer.isEmpty() ? json(500, R"({"error":"x","message":"Broken"})") : json(200, c.answer));
        if (c.enabled)
            t.enablePredictions();
        // No events and no selection: the predictions head the inspector in that state, so the
        // panel is there to be looked at.
        t.load({});
        t.select({});
        PredictionsPanel* panel = t.inspector().predictions();
        // Waits for the face's own widget. The number of the face and the requests sent are
        // printed on a timeout, as they tell a wrong state from an answer that never came.
        ASSERT_TRUE(test::waitUntil([&] { return panel->findChild<QWidget*>(c.shown) != nullptr; }))
            << c.what << int(panel->model().face()) << t.env.service.sent().join(" | ").toStdString();
        auto* bar = panel->findChild<LinearProgress*>("predictionsProgress");
        // Turns a missing bar into -1, and below a missing caption into an empty string, so that
        // absence is compared like any other value.
        EXPECT_EQ(bar ? bar->value() : -1, c.progress) << c.what;
        if (bar) {
            EXPECT_EQ(bar->total(), 50) << c.what;
        }
        auto* caption = panel->findChild<QLabel*>("predictionsCaption");
        EXPECT_EQ(caption ? caption->text() : QString(), c.caption) << c.what;
        if (c.smallButton) {
            EXPECT_TRUE(isSmallControl(panel->findChild<QPushButton*>(c.smallButton))) << c.what;
        }
    }
}

// A picked card fills the editor from two sources: the prediction itself and its sample event,
// which is fetched for the tags and, when the prediction names no account, for the account as
// well.
TEST(EventInspector, PickingACardSeedsTheEditor)
{
    InspectorEnv t;
    // "Rent" names the account "a1" while "Coffee" names none. Both sample events lie in "a2", so
    // the results show which source wins.
    t.env.service.routes.insert("GET /groups/g1/transactions/predictions/today",
        json(200,
            R"({"eligibility":{"eligible":true,"totalEvents":90},"predictions":[)"
            R"({"subject":"Rent","expectedAmount":-800,"patternType":"monthly","accountId":"a1","currencyCode":"EUR","sampleEventId":"s1"},)"
            R"({"subject":"Coffee","expectedAmount":-3,"patternType":"daily","sampleEventId":"s2"}]})"));
    t.env.service.routes.insert("GET /transactions/s1", json(200, fullEvent("s1", "Rent", -800, "t1")));
    t.env.service.routes.insert("GET /transactions/s2", json(200, fullEvent("s2", "Coffee", -3, "t2")));
    t.enablePredictions();
    t.load({});
    t.select({});
    PredictionsPanel* panel = t.inspector().predictions();
    ASSERT_TRUE(test::waitUntil([&] { return panel->findChildren<QWidget*>("predictionCard").size() == 2; }));
    // A card is one button: the keyboard reaches it, it reads what it shows, Space picks it.
    auto* card = qobject_cast<QAbstractButton*>(panel->findChildren<QWidget*>("predictionCard").first());
    ASSERT_TRUE(card);
    // The policy is a set of flags, so it is masked before comparing: other ways to focus are
    // allowed as long as Tab is among them.
    EXPECT_EQ(card->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
    const QString spoken = card->accessibleName();
    EXPECT_TRUE(spoken.startsWith(QStringLiteral("Rent, ")) && spoken.contains(QStringLiteral("800.00")))
        << spoken.toStdString();
    // Picks the first card by the keyboard; the second is picked through the panel's own pick() by
    // its index, so both ways are covered.
    QTest::keyClick(card, Qt::Key_Space);
    // The seed comes only after the sample event has been fetched, so it cannot be read right
    // after the key.
    ASSERT_TRUE(test::waitUntil([&] { return t.created.size() == 1; }));
    panel->pick(1);
    ASSERT_TRUE(test::waitUntil([&] { return t.created.size() == 2; }));
    // "Rent" keeps its own "a1" over the "a2" of its sample, while "Coffee" below falls back to
    // "a2". Each gets the tag of its own sample event.
    EXPECT_EQ(t.created[0], (EventEditorSeed { "Rent", -800, QString("a1"), std::nullopt, { "t1" } }));
    EXPECT_EQ(t.created[1], (EventEditorSeed { "Coffee", -3, QString("a2"), std::nullopt, { "t2" } }));
    // Picking removed nothing: both cards are still there, and dismissing one leaves the other.
    panel->model().dismiss(panel->model().visible().first());
    EXPECT_EQ(panel->model().visible().size(), 1);
}

// A transfer is counted among the selected events but stays out of the money: three events, In 10,
// Out 3 and a balance of 7, with the -5 of the transfer left out.
TEST(EventInspector, SelectionTotalShowsItsRows)
{
    InspectorEnv t;
    EventDTO leg = homeEvent("leg", "Transfer", -5);
    // The target account alone is enough to make the event a transfer for the total.
    leg.transferToAccountId = "a2";
    t.load({ homeEvent("e1", "Bread", -3), homeEvent("e2", "Pay", 10, "a2"), leg });
    t.select({ "e1", "e2", "leg" });
    SelectionTotalPanel* panel = t.inspector().selectionPanel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->countText(), "3");
    EXPECT_EQ(panel->rowTexts(), (QStringList { "In: €10.00", "Out: −€3.00", "Balance: €7.00" }));
}

// The total has to be kept up to date from the store while the selection itself stays as it is.
TEST(EventInspector, TheSelectionTotalFollowsItsEventsAcrossOtherChanges)
{
    InspectorEnv t;
    t.load({ homeEvent("e1", "Bread", -3), homeEvent("e2", "Milk", -2) });
    // "e3" is selected before it is loaded, so it adds nothing yet and the count is 2 of 3.
    t.select({ "e1", "e2", "e3" });
    SelectionTotalPanel* panel = t.inspector().selectionPanel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->countText(), "2");

    // An event outside the selection arrives (as a page or a live change does).
    t.store->upsert(homeEvent("e9", "Tea", -4));
    t.settle();
    EXPECT_EQ(panel->countText(), "2");
    EXPECT_EQ(panel->rowTexts(), (QStringList { "In: €0.00", "Out: −€5.00", "Balance: −€5.00" }));

    struct Case {
        const char* what;
        std::function<void()> change;
        const char* count;
        const char* out;
    };
    // The cases build on each other, so their order matters: -30 and -2 give 32, the arriving -1
    // makes it 33, and without "e2" it is 31, with "e1" and "e3" left to count.
    const Case cases[] = {
        { "a selected event changes", [&] { t.store->upsert(homeEvent("e1", "Bread", -30)); }, "2", "Out: −€32.00" },
        { "a selected id arrives", [&] { t.store->upsert(homeEvent("e3", "Jam", -1)); }, "3", "Out: −€33.00" },
        { "a selected event leaves", [&] { t.store->remove({ "e2" }); }, "2", "Out: −€31.00" },
    };
    for (const Case& c : cases) {
        c.change();
        t.settle();
        EXPECT_EQ(panel->countText(), c.count) << c.what;
        // Index 1 is the Out row. value() gives an empty string if that row is missing, so the
        // check fails instead of reading past the list.
        EXPECT_EQ(panel->rowTexts().value(1), c.out) << c.what;
    }
}

// Watches whether the details are rebuilt: a change to another event must leave the widgets alone,
// while a change to the shown one must appear.
TEST(EventInspector, TheShownEventsDetailsStayAsTheyAreWhileOtherRowsChange)
{
    InspectorEnv t;
    t.load({ homeEvent("e1", "Bread", -3), homeEvent("e2", "Milk", -2) });
    t.select({ "e1" });
    // Looks the button up anew at each call, since a change to the shown event may replace it. A
    // missing button gives 0, which matches neither -3 nor -30.
    const auto amountShown = [&] {
        auto* amount = t.inspector().findChild<AmountButton*>(QStringLiteral("detailsAmount"));
        return amount ? amount->amount() : 0.0;
    };
    // Set to null by Qt when the title is deleted, which is how the rebuild would be noticed
    // below.
    QPointer<QWidget> title = t.inspector().findChild<QWidget*>(QStringLiteral("detailsTitle"));
    ASSERT_TRUE(title);

    // Another member's events arrive, one changes and one leaves: the details
    // keep their widgets (a rebuild would let go of the keyboard's place).
    t.store->upsert(homeEvent("e9", "Tea", -4));
    // Settling after each change has the inspector handle them one at a time, so a rebuild caused
    // by any one of them would have happened by the check.
    t.settle();
    t.store->upsert(homeEvent("e2", "Milk", -2.5));
    t.settle();
    t.store->remove({ "e9" });
    t.settle();
    EXPECT_TRUE(title) << "the details were built again for an unchanged event";
    EXPECT_DOUBLE_EQ(amountShown(), -3);

    // The shown event itself changes: the details show it.
    t.store->upsert(homeEvent("e1", "Bread", -30));
    t.settle();
    EXPECT_DOUBLE_EQ(amountShown(), -30);
}

TEST(EventInspector, TheSelectionCountIsWrittenInTheUsersLocale)
{
    InspectorEnv t;
    t.load({ homeEvent("e1", "Bread", -3), homeEvent("e2", "Milk", -2) });
    t.select({ "e1", "e2" });
    SelectionTotalPanel* panel = t.inspector().selectionPanel();
    ASSERT_TRUE(panel);
    // A default-constructed QLocale holds the default of this moment; it is put back at the end,
    // because the default is shared by the whole process.
    const QLocale before;
    const struct {
        QLocale locale;
        int count;
        QString shown;
    } cases[] = {
        { QLocale(QLocale::English, QLocale::UnitedStates), 1234, "1,234" },
        { QLocale(QLocale::German, QLocale::Germany), 1234, "1.234" },
        { QLocale(QLocale::English, QLocale::UnitedStates), 7, "7" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        QLocale::setDefault(c.locale);
        // Hands the panel its events directly instead of through the store, so a count above a
        // thousand needs no loading.
        QHash<QString, EventDTO> loaded;
        for (int i = 0; i < c.count; ++i)
            loaded.insert(QStringLiteral("n%1").arg(i), homeEvent(QStringLiteral("n%1").arg(i), "Bread", -3));
        const QList<QString> ids = loaded.keys();
        // The ids are the keys of `loaded`, so the lookup always finds its event. The pointers
        // refer to elements of the hash, which stays unchanged while the panel uses them here.
        panel->setSelection(QSet<QString>(ids.begin(), ids.end()),
            [&loaded](const QString& id) -> const EventDTO* { return &*loaded.constFind(id); });
        EXPECT_EQ(panel->countText(), c.shown);
        // The capsule grows with the text: the digits and their separator, padded 6 on each side.
        EXPECT_EQ(panel->countPill()->sizeHint().width(),
            int(std::ceil(QFontMetricsF(panel->countPill()->font()).horizontalAdvance(c.shown) + 12)));
    }
    QLocale::setDefault(before);
}

// Each entry brings one loading state about and hands the widget that should be a spinner to the
// shared check. A reply that stalls, or a fetch left unanswered, keeps the state from passing
// before it is looked at.
TEST(EventInspector, ProgressIndicatorsAreSmallSpinners)
{
    expectSpinners({
        { "predictions: \"Loading…\" before the preferences",
            [](const SpinnerCheck& check) {
                InspectorEnv t;
                AppNotices::instance().postSessionExpired(); // the preferences go with the sign-in
                // Built on its own and straight from the session, because the face wanted here is
                // the one before any preferences are known.
                PredictionsPanel panel(t.env.session(), {});
                panel.show();
                ASSERT_EQ(panel.model().face(), PredictionsModel::Face::PreferencesLoading);
                check(panel.findChild<QWidget*>(QStringLiteral("predictionsSpinner")));
            } },
        { "predictions: \"Analyzing…\"",
            [](const SpinnerCheck& check) {
                InspectorEnv t;
                // Has to be in place before predictions are enabled, so that the request they
                // cause meets the stalled reply and the face stays on "Analyzing…".
                t.env.service.routes.insert("GET /groups/g1/transactions/predictions/today", stalled());
                t.enablePredictions();
                t.load({});
                t.select({});
                t.inspector().show();
                PredictionsPanel* panel = t.inspector().predictions();
                ASSERT_TRUE(
                    test::waitUntil([&] { return panel->model().face() == PredictionsModel::Face::Analyzing; }));
                t.settle();
                check(shownChild(panel, QStringLiteral("predictionsSpinner")));
            } },
        { "subject history: \"Loading…\"",
            [](const SpinnerCheck& check) {
                InspectorEnv t;
                t.env.service.routes.insert("GET /groups/g1/reporting/events/grouped/items", stalled());
                t.load({ homeEvent("e1", "Bread", -3) });
                t.select({ "e1" });
                t.inspector().show();
                t.settle();
                check(shownChild(&t.inspector(), QStringLiteral("overviewLoadingSpinner")));
            } },
        { "attachment thumbnail: loading",
            [](const SpinnerCheck& check) {
                InspectorEnv t;
                // The images are shared by the whole process. One kept from an earlier test could
                // fill the thumbnail at once, and no spinner would be seen.
                AttachmentImages::shared().clear();
                t.env.service.routes.insert("GET /att/slow", stalled());
                EventDTO event = homeEvent("e1", "Bread", -3);
                event.attachments = QList<AttachmentDTO> { { "slow", "/att/slow" } };
                t.load({ event });
                t.select({ "e1" });
                t.inspector().show();
                AttachmentRow* row = shownAttachmentRow(t);
                ASSERT_NE(row, nullptr);
                check(row->findChild<QWidget*>(QStringLiteral("attachmentSpinner")));
            } },
        { "attachment thumbnail: failed to load",
            [](const SpinnerCheck& check) {
                InspectorEnv t;
                AttachmentImages::shared().clear();
                EventDTO event = homeEvent("e1", "Bread", -3);
                event.attachments = QList<AttachmentDTO> { { "gone", "/att/gone" } }; // answered 404
                t.load({ event });
                t.select({ "e1" });
                t.inspector().show();
                AttachmentRow* row = shownAttachmentRow(t);
                ASSERT_NE(row, nullptr);
                // Once the refusal is back, the row keeps its placeholder.
                EXPECT_TRUE(test::awaitTask(AttachmentImages::shared().image(row->attachment())).isNull());
                t.settle();
                EXPECT_FALSE(row->hasImage());
                // The placeholder of a failed load is the same widget as while loading, so it goes
                // through the same check.
                check(row->findChild<QWidget*>(QStringLiteral("attachmentSpinner")));
            } },
        { "calendar: the first load of a period",
            [](const SpinnerCheck& check) {
                PendingReplies<CalendarDTO> replies;
                FakeClock clock;
                // Today is fixed at 20 March 2024 and the sheet opens on a day of that month, so
                // the result does not depend on when the test runs. Nothing here answers the
                // fetch, so the first load stays under way.
                auto* store = new CalendarStore(QStringLiteral("g1"), QStringLiteral("2024-03-15"), replies.fetch(),
                    [] { return QDateTime(QDate(2024, 3, 20), QTime(12, 0)); });
                CalendarSheet sheet(
                    store, [](const QString&) {}, [] {}, nullptr, clock.delay());
                sheet.show();
                check(sheet.findChild<QWidget*>(QStringLiteral("calendarSpinner")));
            } },
    });
}

namespace {

/// Loads and selects one event whose one attachment is a 64×48 photo of
/// `colour`, served fresh (no photo kept from an earlier test).
void selectEventWithPhoto(InspectorEnv& t, const QColor& colour)
{
    // Every photo served by this helper has the same id and address, so without clearing, a second
    // call in one process could show the colour of the first.
    AttachmentImages::shared().clear();
    QImage photo(64, 48, QImage::Format_RGB32);
    photo.fill(colour);
    CannedReply picture = json(200, encodedImage(photo));
    // json() supplies the status and the body; only the content type has to be changed for a
    // picture. The caller shows the inspector itself and then waits for the row.
    picture.contentType = "image/png";
    t.env.service.routes.insert("GET /att/p1", picture);
    EventDTO event = homeEvent("e1", "Bread", -3);
    event.attachments = QList<AttachmentDTO> { { "p1", "/att/p1" } };
    t.load({ event });
    t.select({ "e1" });
}

} // namespace

TEST(EventInspector, APhotoThatArrivesTakesThePlaceOfItsSpinner)
{
    InspectorEnv t;
    selectEventWithPhoto(t, Qt::darkGreen);
    t.inspector().show();
    AttachmentRow* row = shownAttachmentRow(t);
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return row->hasImage(); }));
    // The spinner is hidden and not deleted when the photo comes, so it can still be found. It
    // must have stopped turning as well, or it would go on animating unseen.
    const auto* spinner = row->findChild<BusySpinner*>(QStringLiteral("attachmentSpinner"));
    ASSERT_NE(spinner, nullptr);
    EXPECT_FALSE(spinner->isVisible());
    EXPECT_FALSE(spinner->isSpinning());
}

TEST(EventInspector, AThumbnailsPhotoFillsItsSixtyFourByFortyEightFrameAndItsRingLiesOnItsEdgeReadablyOverIt)
{
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    // Photos of any colour: one as green as the accent, one dark, one pale.
    const QColor colours[] = { Theme::accent().resolve(), Qt::darkGreen, QColor(246, 243, 236) };
    for (const QColor& colour : colours) {
        SCOPED_TRACE(colour.name().toStdString());
        InspectorEnv t;
        selectEventWithPhoto(t, colour);
        EventInspector& inspector = t.inspector();
        inspector.show();
        inspector.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&inspector));
        AttachmentRow* row = shownAttachmentRow(t);
        ASSERT_NE(row, nullptr);
        ASSERT_TRUE(test::waitUntil([&] { return row->hasImage(); }));
        auto* thumb = row->findChild<QAbstractButton*>(QStringLiteral("attachment-p1"));
        ASSERT_NE(thumb, nullptr);
        // The frame has the same size as the photo served, so no scaling blurs the colours that
        // are compared below.
        EXPECT_EQ(thumb->size(), QSize(64, 48));
        // At rest comes first, since the focus is not taken away again within a photo.
        for (const bool keyboard : { false, true }) {
            SCOPED_TRACE(keyboard ? "the keyboard on it" : "at rest");
            if (keyboard) {
                // Qt sets this attribute on the window when the user moves the focus by keyboard.
                // setFocus() from code does not, so the test sets it to get the look that Tab
                // would give.
                inspector.setAttribute(Qt::WA_KeyboardFocusChange);
                thumb->setFocus(Qt::TabFocusReason);
                ASSERT_TRUE(thumb->hasFocus());
            }
            const QImage drawn = thumb->grab().toImage();
            const qreal scale = drawn.devicePixelRatio();
            // Takes a position in the widget and reads the matching pixel of the picture: at a
            // ratio of 2, (63, 24) is read at (126, 48).
            const auto at = [&](int x, int y) { return drawn.pixelColor(QPointF(x * scale, y * scale).toPoint()); };
            // The middle of each edge: the photo runs to it, or the ring lies on it.
            for (const QPoint& edge : { QPoint(0, 24), QPoint(63, 24), QPoint(32, 0), QPoint(32, 47) }) {
                SCOPED_TRACE(QStringLiteral("at %1,%2").arg(edge.x()).arg(edge.y()).toStdString());
                // At rest the photo's own colour has to reach the outermost pixel, exactly. With
                // the keyboard the ring covers it and must stand out from the photo by at least 3
                // to 1.
                if (keyboard)
                    EXPECT_GE(ColorContrast::ratio(at(edge.x(), edge.y()), colour), 3.0);
                else
                    EXPECT_EQ(at(edge.x(), edge.y()).name(), colour.name());
            }
            // Four pixels in from the left edge is photo again in both states, so the ring has to
            // be thinner than that and must not tint what it encloses.
            EXPECT_EQ(at(4, 24).name(), colour.name()) << "inside the ring";
        }
        for (Appearance appearance : kLightAndDark) {
            const QString suffix = Screenshots::use(appearance);
            t.settle();
            // QColor::name() starts with "#", which mid(1) drops for the file name: the pale photo
            // is saved under "f6f3ec".
            EXPECT_TRUE(row->grab().save(shots.dir().filePath(
                QStringLiteral("inspector-photo-ring-%1-%2.png").arg(colour.name().mid(1), suffix))));
        }
        Screenshots::use(Appearance::Light);
    }
}

// A thumbnail opens its photo in the viewer window, with zoom and a Close in
// sight; another thumbnail shows its photo in that same window, and closing it
// gives the keyboard back to the thumbnail that opened the photo last.
TEST(EventInspector, ThumbnailsShowTheirPhotosInOneViewerWindow)
{
    InspectorEnv t;
    AttachmentImages::shared().clear();
    // The two sizes differ, so the size alone tells which photo the viewer is showing.
    const QSize sizes[] = { QSize(640, 480), QSize(300, 500) };
    EventDTO event = homeEvent("e1", "Bread", -3);
    // The attachments are optional, so an empty list is put in before the loop appends to it
    // through the arrow.
    event.attachments = QList<AttachmentDTO> {};
    for (int i = 0; i < 2; ++i) {
        QImage photo(sizes[i], QImage::Format_RGB32);
        photo.fill(i == 0 ? Qt::darkGreen : Qt::darkBlue);
        CannedReply picture = json(200, encodedImage(photo));
        picture.contentType = "image/png";
        const QString id = QStringLiteral("p%1").arg(i + 1);
        t.env.service.routes.insert(("GET /att/" + id).toUtf8(), picture);
        event.attachments->append({ id, "/att/" + id });
    }
    t.load({ event });
    t.select({ "e1" });
    EventInspector& inspector = t.inspector();
    inspector.show();
    inspector.activateWindow();
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == &inspector; }));
    // The thumbnails shown (rows let go of may not be deleted yet).
    QList<QAbstractButton*> thumbs;
    // The list is emptied at each attempt, so it never mixes thumbnails from two moments. A
    // thumbnail that is found but not visible leaves the count short, and the wait goes on.
    ASSERT_TRUE(test::waitUntil([&] {
        thumbs.clear();
        for (const char* id : { "p1", "p2" })
            if (auto* thumb = inspector.findChild<QAbstractButton*>(QStringLiteral("attachment-") + id);
                thumb && thumb->isVisible())
                thumbs << thumb;
        return thumbs.size() == 2;
    }));
    // Searches anew each time it is called, so a second viewer made by mistake would be counted.
    const auto viewers = [&] { return inspector.findChildren<PhotoViewer*>(); };

    QTest::mouseClick(thumbs[0], Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return viewers().size() == 1 && viewers().first()->isVisible(); }));
    QPointer<PhotoViewer> viewer = viewers().first();
    EXPECT_EQ(viewer->photo().size(), sizes[0]);
    EXPECT_EQ(viewer->windowModality(), Qt::NonModal) << "a window beside the inspector";
    EXPECT_FALSE(viewer->isFullScreen());
    EXPECT_TRUE(viewer->closeButton()->isVisible());
    // Leaves the fitted state on purpose: only then does the zoom of 0 after the second photo show
    // that the view was reset.
    viewer->actualSize();
    EXPECT_EQ(viewer->zoom(), 1);

    // The second thumbnail, clicked while the first photo shows: the same window shows it.
    inspector.activateWindow();
    // The viewer had become the active window, so the inspector has to be in front again before
    // the next click can count as one made from it.
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == &inspector; }));
    QTest::mouseClick(thumbs[1], Qt::LeftButton);
    // Checks the pointer first: had the first window been closed and replaced, `viewer` would be
    // null and the wait would fail.
    ASSERT_TRUE(test::waitUntil([&] { return viewer && viewer->photo().size() == sizes[1]; }));
    EXPECT_EQ(viewers().size(), 1);
    EXPECT_EQ(viewer->zoom(), 0) << "fitted again";
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == viewer; }));
    // The keyboard belongs to the photo area once the viewer is in front, which is also where the
    // Escape below is sent.
    EXPECT_EQ(QApplication::focusWidget(), viewer->photoArea());

    QTest::keyClick(viewer->photoArea(), Qt::Key_Escape);
    // Closing has to delete the viewer and not merely hide it, as the pointer turns null only
    // then.
    ASSERT_TRUE(test::waitUntil([&] { return !viewer; }));
    EXPECT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == thumbs[1]; }));
}

// An upload belongs to the event it was started on, even if another is selected before the answer
// comes. A file that is no picture is refused before anything is sent.
TEST(EventInspector, PhotosGoToTheirOwnEvent)
{
    InspectorEnv t;
    // Only an upload for "e1" has a reply; the one for "e2" is counted at the end and must never
    // be asked for.
    t.env.service.routes.insert(
        "POST /groups/g1/transactions/e1/attachments", json(200, R"({"id":"p9","url":"/att/p9"})"));
    t.load({ homeEvent("e1", "Bread", -3), homeEvent("e2", "Milk", -2) });
    QTemporaryDir dir;
    const QString png = dir.filePath("photo.png");
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(png));
    const QString text = dir.filePath("notes.txt");
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();

    // The photo acknowledgement was never given: the inspector does not ask for it.
    PhotoDisclaimer::setAcknowledged(false);
    t.select({ "e1" });
    t.inspector().details()->addImage(png);
    // Read straight after addImage(), before the selection moves on, so the upload is known to be
    // under way when "e2" is selected.
    EXPECT_EQ(t.inspector().details()->addImageButton()->text(), "Uploading…");
    EXPECT_FALSE(PhotoDisclaimer::isAcknowledged());
    t.select({ "e2" });
    // The same inspector now shows "e2", whose button must be ready although the upload for "e1"
    // has not been waited for.
    EXPECT_EQ(t.inspector().details()->addImageButton()->text(), "Add Image…");
    EXPECT_TRUE(t.inspector().details()->addImageButton()->isEnabled());
    // The optional list is empty until the upload's answer is stored, so its having a value is the
    // sign that the photo has arrived.
    ASSERT_TRUE(test::waitUntil([&] { return t.store->event("e1")->attachments.has_value(); }));
    EXPECT_EQ(t.store->event("e1")->attachments->first().id, "p9");
    EXPECT_FALSE(t.store->event("e2")->attachments.has_value());

    // "e2" is selected at this point, so both the message and the count of requests are about that
    // event.
    t.inspector().details()->addImage(text);
    t.settle();
    EXPECT_EQ(t.inspector().details()->uploadErrorLabel()->text(), "That file couldn't be read as an image.");
    EXPECT_FALSE(t.inspector().details()->uploadErrorLabel()->isHidden());
    EXPECT_EQ(t.env.service.count("POST /groups/g1/transactions/e2/attachments"), 0);
}

/// While a photo uploads "Add Image…" is disabled: the keyboard waits on the
/// details, read as the upload, never on "Edit Event…", whether it was on the
/// button or comes back from the picker closing after the upload started; and
/// it is back on the button, ready for the next photo, once the upload ends.
TEST(EventInspector, KeyboardWaitsOnTheDetailsWhileAPhotoUploads)
{
    struct Case {
        const char* name;
        // True when a dialog has the keyboard as the upload starts and gives it back while the
        // button is already disabled.
        bool pickerOpen;
    };
    const Case cases[] = { { "keyboard on the button", false }, { "picker closing after the upload started", true } };
    QTemporaryDir dir;
    const QString png = dir.filePath("photo.png");
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(png));
    // Says beforehand that the notice about photos has been read, so that it cannot come between
    // the button and the upload.
    PhotoDisclaimer::setAcknowledged(true);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InspectorEnv t;
        // Holds the answer back until release(), so the state during the upload can be examined
        // for as long as needed. The pointer is shared with the reply.
        auto hold = std::make_shared<ReplyHold>();
        CannedReply uploaded = json(200, R"({"id":"p9","url":"/att/p9"})");
        uploaded.hold = hold;
        t.env.service.routes.insert("POST /groups/g1/transactions/e1/attachments", uploaded);
        t.load({ homeEvent("e1", "Bread", -3) });
        t.select({ "e1" });
        EventInspector& inspector = t.inspector();
        inspector.show();
        inspector.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&inspector, test::kWaitLimitMs));
        SingleEventDetails* details = inspector.details();
        QPushButton* button = details->addImageButton();
        button->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), button);

        // The dialog deletes itself on closing, so the QPointer also tells when it is gone.
        // FocusKeeper is told about it before open(), while the keyboard is still on the button.
        QPointer<QDialog> picker;
        if (c.pickerOpen) {
            picker = new QDialog(&inspector);
            picker->setAttribute(Qt::WA_DeleteOnClose);
            FocusKeeper::returnFocusAfter(picker);
            picker->open();
            ASSERT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() != button; }));
        }
        // Created after the dialog has opened, so the moves on the way into the picker are not
        // meant to be among those compared at the end.
        const ToldToAReader told;
        details->addImage(png);
        EXPECT_EQ(button->text(), "Uploading…");
        EXPECT_FALSE(button->isEnabled());
        // Read by what it does all along: no new name to tell as the keyboard comes back.
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(button);
        ASSERT_TRUE(read);
        // The visible text changes to "Uploading…" but the accessible name does not; a changed
        // name would be read out as news when the keyboard returns.
        EXPECT_EQ(read->text(QAccessible::Name), "Add Image…");
        if (picker) {
            picker->accept();
            // The keyboard can come back only after the dialog is gone and the inspector is active
            // again; settling then lets the move finish before the focus is checked.
            ASSERT_TRUE(test::waitUntil([&] { return !picker && QApplication::activeWindow() == &inspector; }));
            t.settle();
        }
        // The button is disabled and cannot hold the focus, so the details take it. Qt's usual
        // step to the next control could have ended on the edit button, where a key pressed too
        // late would open the editor.
        EXPECT_EQ(QApplication::focusWidget(), details);
        EXPECT_NE(QApplication::focusWidget(), details->editButton());
        EXPECT_EQ(details->accessibleName(), "Uploading the photo…");

        hold->release();
        // Needs both: the button enabled again and the keyboard on it, as the focus can follow
        // only after enabling.
        ASSERT_TRUE(test::waitUntil([&] { return button->isEnabled() && QApplication::focusWidget() == button; }));
        EXPECT_EQ(button->text(), "Add Image…");
        EXPECT_EQ(read->text(QAccessible::Name), "Add Image…");
        // The details take the words of the upload only while it lasts, so a later visit does not
        // read out work that is over.
        EXPECT_NE(details->accessibleName(), "Uploading the photo…");
        t.settle();
        // Pressed with the keyboard on it, the work's words, then the button
        // again; coming back from the picker to work under way, the button
        // alone once the work is done: one move for the one answer.
        const QStringList heard
            = c.pickerOpen ? QStringList { "Add Image…" } : QStringList { "Uploading the photo…", "Add Image…" };
        EXPECT_EQ(ToldToAReader::focus(), heard);
    }
}

/// A photo takes the keyboard by its name and place; with the keyboard on it
/// its remove button shows, and Delete removes it: its row goes, and the
/// keyboard moves once, straight to the next photo, else to "Add Image…".
TEST(EventInspector, DeleteOnAPhotoRemovesItAndTheKeyboardGoesToTheNextElseToAddImage)
{
    struct Case {
        const char* name;
        int photos;
        int removed; ///< 1-based
        QString landsOn;
        QString read;
    };
    // The names are counted anew after the removal: without the second of three, "p3" is read as
    // "Photo 2 of 2". When the last photo goes there is no next one, and the keyboard goes to the
    // button.
    const Case cases[] = {
        { "the first of two", 2, 1, QStringLiteral("attachment-p2"), QStringLiteral("Photo 1 of 1") },
        { "the second of three", 3, 2, QStringLiteral("attachment-p3"), QStringLiteral("Photo 2 of 2") },
        { "the last of two", 2, 2, QStringLiteral("addImage"), QStringLiteral("Add Image…") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InspectorEnv t;
        AttachmentImages::shared().clear();
        EventDTO event = homeEvent("e1", "Bread", -3);
        QList<AttachmentDTO> photos;
        for (int i = 1; i <= c.photos; ++i)
            photos.append({ QStringLiteral("p%1").arg(i), QStringLiteral("/att/p%1").arg(i) });
        event.attachments = photos;
        const QByteArray removal
            = QStringLiteral("DELETE /groups/g1/transactions/e1/attachments/p%1").arg(c.removed).toUtf8();
        // The reply is for the removed photo alone, so the count further down also proves that the
        // right one was asked to go.
        t.env.service.routes.insert(removal, json(200, "{}"));
        t.load({ event });
        t.select({ "e1" });
        EventInspector& inspector = t.inspector();
        inspector.show();
        inspector.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&inspector, test::kWaitLimitMs));
        // Takes visible rows only, so a row that has been let go of but not yet deleted is not
        // counted as a photo.
        const auto shownRows = [&] {
            QList<AttachmentRow*> rows;
            for (AttachmentRow* row : inspector.findChildren<AttachmentRow*>())
                if (row->isVisible())
                    rows << row;
            return rows;
        };
        ASSERT_TRUE(test::waitUntil([&] { return shownRows().size() == c.photos; }));
        // `removed` starts at 1 and the list at 0; the rows are expected in the order of the
        // event's attachments, which the name checked below confirms.
        AttachmentRow* row = shownRows().at(c.removed - 1);
        inspector.setAttribute(Qt::WA_KeyboardFocusChange);
        row->thumb()->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(row->thumb()->hasFocus());
        EXPECT_EQ(row->thumb()->accessibleName(), QStringLiteral("Photo %1 of %2").arg(c.removed).arg(c.photos));
        EXPECT_TRUE(row->removeButton()->isVisible()) << "the remove button, with the keyboard on its photo";

        int moves = 0;
        QObject context;
        // Tied to `context`, a local of this round, so the connection ends with the round and the
        // counter is never written to afterwards.
        QObject::connect(qApp, &QApplication::focusChanged, &context, [&moves] { ++moves; });
        QTest::keyClick(row->thumb(), Qt::Key_Delete);
        // Row and keyboard are waited for together, because the removal is complete for the user
        // only when both have changed. On a timeout the message names the widget that has the
        // focus.
        EXPECT_TRUE(test::waitUntil([&] {
            QWidget* focus = QApplication::focusWidget();
            return shownRows().size() == c.photos - 1 && focus && focus->objectName() == c.landsOn;
        })) << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nowhere");
        t.settle();
        EXPECT_EQ(t.env.service.count(removal), 1);
        // A move through a widget in between, or through none at all, would raise the count to 2,
        // even if the keyboard ended in the right place.
        EXPECT_EQ(moves, 1) << "moves of the keyboard";
        QAccessibleInterface* focused = QAccessible::queryAccessibleInterface(QApplication::focusWidget());
        ASSERT_TRUE(focused);
        EXPECT_EQ(focused->text(QAccessible::Name), c.read);
    }
}

TEST(EventInspector, AtItsNarrowestALongAccountShowsWholeOrEndsInAnEllipsisAndALongTagsChipFitsItsCard)
{
    // Sixty characters each, without a space to wrap at.
    const QString account = QStringLiteral("Reisekasse").repeated(6);
    // Four times 17 letters are 68, cut to 60; the account's ten letters repeated six times come
    // to the same length. The two checks below keep both at sixty if the words are ever changed.
    const QString tagName = QStringLiteral("Lebensmittelmarkt").repeated(4).left(60);
    ASSERT_EQ(account.size(), 60);
    ASSERT_EQ(tagName.size(), 60);
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    InspectorEnv t;
    t.env.service.routes.insert("GET /groups/g1/transactionAccounts",
        json(200, QStringLiteral(R"([{"id":"a1","name":"%1","currencyId":"c1"}])").arg(account).toUtf8()));
    t.env.service.routes.insert(
        "GET /groups/g1/tags", json(200, QStringLiteral(R"([{"id":"t1","name":"%1"}])").arg(tagName).toUtf8()));
    // The accounts and tags are loaded again, so that the long names registered above are in the
    // session before the event that uses them.
    test::awaitVoid(t.env.session().loadGroupContext());
    ASSERT_TRUE(test::waitUntil([&] {
        // value(0) gives an empty entry while a list has nothing in it, so polling early is
        // harmless.
        return t.env.session().accounts().value(0).name == account && t.env.session().tags().value(0).name == tagName;
    }));
    EventDTO e = homeEvent("e1", "Groceries", -3);
    e.tags = { "t1" };
    t.load({ e });
    t.select({ "e1" });
    EventInspector& inspector = t.inspector();
    inspector.resize(240, 700);
    inspector.show();
    t.settle();
    // A null receiver stands for all objects: layouts that are still waiting are carried out now.
    // Without this, sizes from before the resize to 240 could be measured.
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    t.settle();
    QWidget* details = inspector.details();
    ASSERT_NE(details, nullptr);
    QWidget* viewport = inspector.viewport();
    const auto inViewport = [&](const QWidget* w) { return QRect(w->mapTo(viewport, QPoint(0, 0)), w->size()); };

    // The account's value: every line it lays out has room, and together they
    // are the whole name, or the last one ends in "…".
    TokenLabel* value = nullptr;
    for (TokenLabel* label : details->findChildren<TokenLabel*>())
        if (label->isVisibleTo(details) && label->text() == account)
            value = label;
    ASSERT_NE(value, nullptr);
    const QRect area = value->contentsRect();
    // Asks the label for the lines it would show at this width, cut or not, so the checks speak of
    // what is drawn and not of the full text behind it.
    const QStringList lines = value->shownLines(area.width());
    // For instance, three lines shown need three times the line spacing in height; with less, the
    // last one would be sliced.
    EXPECT_LE(lines.size() * value->fontMetrics().lineSpacing(), area.height())
        << lines.size() << " lines in " << area.height();
    // Joined with nothing in between: the name has no spaces, so a line break adds or drops no
    // character.
    const QString shown = lines.join(QString());
    // Taking the "…" off must leave a beginning of the real name, which shows that characters were
    // lost only at the end.
    EXPECT_TRUE(shown == account || (shown.endsWith(QChar(0x2026)) && account.startsWith(shown.chopped(1))))
        << shown.toStdString();
    for (const QString& line : lines)
        EXPECT_LE(value->fontMetrics().horizontalAdvance(line), area.width()) << line.toStdString();
    EXPECT_LE(inViewport(value).right(), viewport->width() - 1) << "the value runs past the column";
    // The row can be narrower than the column, so fitting inside the viewport does not prove this.
    EXPECT_TRUE(value->parentWidget()->rect().contains(value->geometry())) << "the value runs past its row";

    // The tag's chip: inside its card, its name cut with "…", read whole.
    auto* chip = details->findChild<QAbstractButton*>(QStringLiteral("tagButton"));
    ASSERT_NE(chip, nullptr);
    auto* tags = details->findChild<QWidget*>(QStringLiteral("tagsSection"));
    ASSERT_NE(tags, nullptr);
    const QRect card = inViewport(tags);
    EXPECT_TRUE(card.contains(inViewport(chip))) << "the chip runs past its card";
    EXPECT_LE(inViewport(chip).right(), viewport->width() - 1);
    // Reads the chip's text from its painting, since the shortened name appears only there. It can
    // be drawn in several pieces, so they are put together before comparing.
    const QList<DrawnText> runs = drawnTexts(chip->size(), [&](QPainter& painter) { chip->render(&painter); });
    QString chipText;
    for (const DrawnText& run : runs)
        chipText += run.text;
    EXPECT_TRUE(chipText.endsWith(QChar(0x2026)) && tagName.startsWith(chipText.chopped(1))) << chipText.toStdString();
    // Guards the call of last() below, which must not be made on an empty list.
    ASSERT_FALSE(runs.isEmpty());
    EXPECT_LE(runs.last().right(), chip->width()) << "the name runs past its chip";
    // The cut is for the eye only: a screen reader still gets all sixty characters.
    EXPECT_EQ(chip->accessibleName(), tagName);

    for (Appearance appearance : kLightAndDark) {
        const QString suffix = Screenshots::use(appearance);
        t.settle();
        EXPECT_TRUE(inspector.grab().save(shots.dir().filePath("inspector-long-names-240-" + suffix + ".png")));
    }
    Screenshots::use(Appearance::Light);
}

// Puts each hostile text in three places at once, the account's name, the subject and the notes,
// and expects it to appear in the details character for character.
TEST(EventInspector, HostileSubjectAndAccountNamesShowAsTyped)
{
    for (const QString& hostile : kHostileTexts) {
        InspectorEnv t;
        // dump() returns the text as a finished JSON string, escaped and with its quotes, which is
        // why no quotes stand around it where the reply is put together.
        const QByteArray name = QByteArray::fromStdString(nlohmann::json(hostile.toStdString()).dump());
        t.env.service.routes.insert("GET /groups/g1/transactionAccounts",
            json(200,
                R"([{"id":"a1","name":)" + name
                    + R"(,"currencyId":"c1"},{"id":"a2","name":"Card","currencyId":"c1"}])"));
        test::awaitVoid(t.env.session().loadGroupContext());
        // The comparison with the original text also proves that escaping and parsing brought it
        // back unchanged before its display is checked.
        ASSERT_TRUE(test::waitUntil([&] { return t.env.session().accounts().value(0).name == hostile; }));
        EventDTO e = homeEvent("e1", hostile, -3);
        e.notes = hostile;
        t.load({ e });
        t.select({ "e1" });
        ASSERT_NE(t.inspector().details(), nullptr);
        const QWidget& details = *t.inspector().details();
        expectShownAsTyped(details, hostile, "inspector");
        // A long text has to wrap or be cut: the width the details ask for stays under 1200
        // whatever the text is.
        EXPECT_LT(details.sizeHint().width(), 1200) << hostile.toStdString();
    }
}
