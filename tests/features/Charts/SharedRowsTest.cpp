// Every screen that lists events, tags or bars builds its rows from the shared
// pieces: the event row, the tag chips, the count pill and the amount button.

#include "core/models/reports/TopEventsDTO.h"
#include "design/kit/AmountButton.h"
#include "design/records/EventRowView.h"
#include "design/records/TagChips.h"
#include "features/Charts/TopEventGroupRow.h"
#include "features/Charts/TopEventsList.h"
#include "features/EventEditor/TagCombinationsBanner.h"
#include "features/Overview/TagsCard.h"
#include "support/FakeFeedSession.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

using Piece = EventRowPainter::Piece;

// Builds a hidden event with one tag, so a row made from it must show the hidden mark and a chip.
// The id doubles as the last digit of the date: "1" gives 2025-01-01, so ids have to be single
// digits from 1 to 9.
TopEventDTO hiddenTagged(const QString& id, const QString& subject, double amount)
{
    TopEventDTO e;
    e.id = id;
    e.subject = subject;
    e.amount = amount;
    e.baseAmount = amount;
    e.currencyCode = QStringLiteral("EUR");
    e.forDate = QStringLiteral("2025-01-0") + id;
    e.accountName = QStringLiteral("Wallet");
    e.isHidden = true;
    e.tagNames = { QStringLiteral("Banana") };
    return e;
}

// Searches the pieces the row lays out, not its child widgets; the lookup gives null when no piece
// has this kind and text.
bool hasPiece(const EventRowView& row, Piece::Kind kind, const QString& text)
{
    return row.layoutRow().cell.find(kind, text) != nullptr;
}

// The converter is an action attached to a piece, not a kind of piece, so the pieces are walked
// until one has it.
bool hasConverter(const EventRowView& row)
{
    for (const auto& piece : row.layoutRow().cell.pieces) {
        if (piece.action == Piece::Action::Converter)
            return true;
    }
    return false;
}

} // namespace

// Runs the same checks on each host, with and without a group, so that a host drawing its own
// variant of a row, chip or amount fails under its own name in the trace.
TEST(SharedRows, EveryHostDrawsTheSharedRows)
{
    FakeFeedSession session;
    session.fillDemo();
    const QList<TopEventDTO> single { hiddenTagged("1", "Rent", -900) };
    // The subjects differ in case and in a trailing blank, yet both events must land in one group:
    // two events, and -3 plus -4 gives the -7 expected below.
    const QList<TopEventDTO> pair { hiddenTagged("1", "Coffee", -3), hiddenTagged("2", "coffee ", -4) };

    struct Case {
        const char* host;
        std::function<QWidget*()> build;
        std::function<void(TopEventsList&)> prepare;
        EventRowPainter::ListFlavor::Kind rowKind;
        bool groupRow; ///< a top-events group: its own row with the count pill
    };
    const Case cases[] = {
        { "charts top events, one event",
            [&]() -> QWidget* { return new TopEventsList(single, "EUR", std::nullopt, {}, &session, {}); }, {},
            EventRowPainter::ListFlavor::Kind::Top, false },
        { "charts top events, an open group",
            [&]() -> QWidget* { return new TopEventsList(pair, "EUR", std::nullopt, {}, &session, {}); },
            [](TopEventsList& list) { list.toggle(list.groups().at(0).id); },
            EventRowPainter::ListFlavor::Kind::Dash, true },
        { "overview top events, one event",
            [&]() -> QWidget* { return new TopEventsCard(single, "EUR", {}, &session, {}); }, {},
            EventRowPainter::ListFlavor::Kind::Top, false },
        { "overview top events, an open group",
            [&]() -> QWidget* { return new TopEventsCard(pair, "EUR", {}, &session, {}); },
            [](TopEventsList& list) { list.toggle(list.groups().at(0).id); },
            EventRowPainter::ListFlavor::Kind::Dash, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        std::unique_ptr<QWidget> host(c.build());
        // The charts cases build the list itself, the overview cases a card that contains it.
        // findChild looks only at descendants, so the cast has to be tried first.
        auto* list = qobject_cast<TopEventsList*>(host.get());
        if (!list)
            list = host->findChild<TopEventsList*>();
        ASSERT_TRUE(list);
        if (c.prepare)
            c.prepare(*list);
        host->resize(520, 400);
        host->show();
        QApplication::processEvents();

        const auto rows = host->findChildren<EventRowView*>();
        // Without a row the loop below would check nothing and still pass.
        ASSERT_FALSE(rows.isEmpty());
        for (const auto* row : rows) {
            EXPECT_EQ(row->flavor().kind, c.rowKind);
            EXPECT_TRUE(hasPiece(*row, Piece::Kind::Symbol, "eye.slash")) << "hidden mark";
            EXPECT_TRUE(hasPiece(*row, Piece::Kind::Chip, "Banana")) << "tag chip";
            EXPECT_TRUE(hasConverter(*row)) << "amount opens the converter";
        }
        auto* group = host->findChild<TopEventGroupRow*>();
        // A single event must not get a group row, so its absence is checked as well as its
        // presence.
        EXPECT_EQ(group != nullptr, c.groupRow);
        if (group) {
            auto* pill = group->findChild<CountPill*>();
            ASSERT_TRUE(pill);
            EXPECT_EQ(pill->label(), "×2");
            EXPECT_TRUE(group->findChild<QWidget*>("hiddenMark")) << "lock.fill on an all-hidden group";
            auto* chips = group->findChild<TagChips*>();
            ASSERT_TRUE(chips);
            EXPECT_EQ(chips->shownNames(), QStringList { "Banana" });
            auto* amount = group->findChild<AmountButton*>();
            ASSERT_TRUE(amount);
            EXPECT_DOUBLE_EQ(amount->amount(), -7);
        }
    }
}

TEST(SharedRows, TheTagCombinationsBannerUsesTheTagChips)
{
    // Five tags with a limit of four leave a to d as chips and 5 - 4 = 1 tag for the "+1".
    std::unique_ptr<QWidget> row(tagChipRow({ "a", "b", "c", "d", "e" }, 4, nullptr));
    auto* chips = qobject_cast<TagChips*>(row.get());
    ASSERT_TRUE(chips);
    EXPECT_EQ(chips->shownNames(), (QStringList { "a", "b", "c", "d" }));
    EXPECT_EQ(chips->moreText(), "+1");
}
