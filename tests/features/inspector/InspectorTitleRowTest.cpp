/*
 * Checks that the details of a single selected event start with a title row drawn by EventRowView
 * in its Title flavor. Two events are selected in turn in the same inspector, and the laid-out
 * cell is searched for the expected text and for the hidden mark.
 */
#include "InspectorTestEnv.h"

#include "design/records/EventRowView.h"
#include "features/Events/SingleEventDetails.h"

#include <gtest/gtest.h>

using namespace pennafor;
using namespace pennafor::testing;

TEST(EventInspector, TheHeaderIsTheEventsTitleRow)
{
    InspectorEnv t;
    EventDTO plain = homeEvent("plain", "Bread", -12.5);
    EventDTO untitled = homeEvent("untitled", "", -3);
    // An empty subject and the hidden flag are tested together: the row should read "Untitled" and
    // carry the "eye.slash" symbol, which the plain event must lack.
    untitled.isHidden = true;
    t.load({ plain, untitled });
    t.inspector().show();
    struct Case {
        QString id;
        QString title;
        bool hiddenMark;
    };
    const Case cases[] = { { "plain", "Bread", false }, { "untitled", "Untitled", true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        t.select({ c.id });
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the previous event's rows
        SingleEventDetails* details = t.inspector().details();
        ASSERT_TRUE(details);
        auto* title = details->findChild<EventRowView*>("detailsTitle");
        ASSERT_TRUE(title);
        EXPECT_EQ(title->flavor().kind, EventRowPainter::ListFlavor::Kind::Title);
        const auto cell = title->layoutRow().cell;
        EXPECT_TRUE(cell.texts().contains(c.title)) << cell.texts().join(" | ").toStdString();
        EXPECT_EQ(cell.find(EventRowPainter::Piece::Kind::Symbol, "eye.slash") != nullptr, c.hiddenMark);
    }
}
