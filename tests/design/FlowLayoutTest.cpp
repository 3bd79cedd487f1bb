/*
 * Checks where FlowLayout puts fixed-size children and how high it says they need. Each table row
 * builds a fresh Flow, asks heightForWidth first and then places the children at that same width,
 * so measuring and placing are held to one answer. The second test does the same with the last
 * item kept at the right edge and the rows centred.
 */
#include "design/layout/FlowLayout.h"

#include <QWidget>

#include <gtest/gtest.h>

using namespace pennafor;

namespace {

struct Flow {
    QWidget host;
    FlowLayout* layout = new FlowLayout(6, &host);
    QList<QWidget*> children;

    explicit Flow(const QList<QSize>& sizes)
    {
        for (const QSize& size : sizes) {
            auto* child = new QWidget(&host);
            child->setFixedSize(size);
            layout->addWidget(child);
            children << child;
        }
    }
    /// Lays out at `width`; the top-left corner of each child.
    QList<QPoint> place(int width)
    {
        // The height handed over is the layout's own answer for this width. Corners come back in
        // the order the children were added.
        layout->setGeometry(QRect(0, 0, width, layout->heightForWidth(width)));
        QList<QPoint> corners;
        for (QWidget* c : children)
            corners << c->geometry().topLeft();
        return corners;
    }
};

} // namespace

TEST(FlowLayout, PlacesRowsAsTheTwoPassesAgree)
{
    struct Row {
        const char* name;
        QList<QSize> sizes;
        int width;
        int height;
        QList<QPoint> corners;
    };
    // With gaps of 6, 47 + 6 + 47 fills 100 exactly and stays on one row, while 47 + 6 + 48 is 101
    // and breaks: the second row starts at 10 + 6 = 16.
    const Row rows[] = {
        { "no children", {}, 100, 0, {} },
        { "one row", { { 30, 10 }, { 30, 10 } }, 100, 10, { { 0, 0 }, { 36, 0 } } },
        { "exactly filling the width stays on one row", { { 47, 10 }, { 47, 10 } }, 100, 10, { { 0, 0 }, { 53, 0 } } },
        { "one point more breaks", { { 47, 10 }, { 48, 10 } }, 100, 26, { { 0, 0 }, { 0, 16 } } },
        { "a wide child gets its own row and the next starts anew", { { 20, 10 }, { 150, 12 }, { 20, 10 } }, 100,
            10 + 6 + 12 + 6 + 10, { { 0, 0 }, { 0, 16 }, { 0, 34 } } },
        { "the next row starts below the tallest", { { 40, 10 }, { 40, 30 }, { 40, 10 } }, 100, 30 + 6 + 10,
            { { 0, 0 }, { 46, 0 }, { 0, 36 } } },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Flow flow(r.sizes);
        EXPECT_EQ(flow.layout->heightForWidth(r.width), r.height);
        EXPECT_EQ(flow.place(r.width), r.corners);
        for (qsizetype i = 0; i < r.sizes.size(); ++i)
            EXPECT_EQ(flow.children[i]->size(), r.sizes[i]) << "never shrunk or stretched";
    }
}

TEST(FlowLayout, KeepsTheLastItemAtTheRightEdgeOnCentredRows)
{
    struct Row {
        const char* name;
        QList<QSize> sizes;
        int height;
        QList<QPoint> corners;
    };
    // Beside a last item 40 wide the others have 100 - 40 - 6 = 54. Two of 30 need 66, so they
    // stack 26 high and the last sits at (26 - 20) / 2 = 3. A child 70 wide does not fit in 54, so
    // the full width is used and the last item joins the final row if it has room.
    const Row rows[] = {
        { "alone", { { 30, 10 } }, 10, { { 70, 0 } } },
        { "in a column beside the others while they fit beside it", { { 30, 10 }, { 30, 10 }, { 40, 20 } }, 26,
            { { 0, 0 }, { 0, 16 }, { 60, 3 } } },
        { "a taller column centres the others' rows on it", { { 30, 10 }, { 40, 30 } }, 30, { { 0, 10 }, { 60, 0 } } },
        { "at the end of the others' last row once they need the width", { { 70, 10 }, { 40, 10 }, { 30, 20 } },
            10 + 6 + 20, { { 0, 0 }, { 0, 21 }, { 70, 16 } } },
        { "on a row of its own when the last row lacks room", { { 70, 10 }, { 60, 10 }, { 50, 20 } },
            10 + 6 + 10 + 6 + 20, { { 0, 0 }, { 0, 16 }, { 50, 32 } } },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Flow flow(r.sizes);
        flow.layout->setLastAtRightEdge(true);
        flow.layout->setRowsCentred(true);
        EXPECT_EQ(flow.layout->heightForWidth(100), r.height);
        EXPECT_EQ(flow.place(100), r.corners);
    }
}
