/*
 * Checks the path reader by turning what it parsed back into text: describe gives one string for
 * each drawn element, and the parameterised test compares that list with the one its case expects.
 * The table covers how numbers are split, relative and repeated commands, mirrored control points,
 * and what becomes of incomplete or unsupported input. A last test looks at where the pen stands
 * after a close.
 */
#include "design/symbols/SVGPath.h"

#include <gtest/gtest.h>

using namespace pennafor;

namespace {

// One element of a path as text: "M x y", "L x y", "C x1 y1 x2 y2 x y".
QStringList describe(const QPainterPath& path)
{
    QStringList out;
    // Six significant digits, the form the expected strings are written in: two thirds reads
    // 0.666667 and 1e-5 reads 1e-05.
    auto num = [](qreal v) { return QString::number(v, 'g', 6); };
    for (int i = 0; i < path.elementCount(); ++i) {
        const auto e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            out << u"M " + num(e.x) + u' ' + num(e.y);
            break;
        case QPainterPath::LineToElement:
            out << u"L " + num(e.x) + u' ' + num(e.y);
            break;
        case QPainterPath::CurveToElement: {
            // QPainterPath keeps a cubic curve as three elements in a row: the first control
            // point, then the second control point and the end point as data elements.
            const auto c2 = path.elementAt(i + 1);
            const auto end = path.elementAt(i + 2);
            out << u"C " + num(e.x) + u' ' + num(e.y) + u' ' + num(c2.x) + u' ' + num(c2.y) + u' ' + num(end.x) + u' '
                    + num(end.y);
            // Steps over the two data elements just read; the loop's own increment then moves past
            // the curve's first one.
            i += 2;
            break;
        }
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    return out;
}

struct Case {
    const char* name;
    const char16_t* data;
    QStringList elements;
};

// Holds no state of its own; it gives the table a suite to run under.
class SVGPathTable : public ::testing::TestWithParam<Case> { };

TEST_P(SVGPathTable, ReadsAsExpected)
{
    const Case& c = GetParam();
    // The message is built only when the comparison fails, so the second parse does not run in a
    // passing case.
    EXPECT_EQ(describe(SVGPath::parse(QStringView(c.data))), c.elements)
        << c.name << ": " << describe(SVGPath::parse(QStringView(c.data))).join(u" | ").toStdString();
}

// Some expected numbers are worked out. S mirrors the last control point in the current point: 2 2
// seen from 3 3 becomes 4 4. A quadratic turns into a cubic whose controls lie two thirds of the
// way from each end to its own control: from 0 to 1 gives 0.666667, from 3 to 1 gives 1.66667. A
// dropped number closes the gap, so in the overflow case 2 becomes the y of the first point and 3
// is left as a lone x.
INSTANTIATE_TEST_SUITE_P(Table, SVGPathTable,
    ::testing::Values(Case { "sign starts a number", u"M10-20L30,40", { "M 10 -20", "L 30 40" } },
        Case { "implicit lineto after moveto", u"M0 0 10 10", { "M 0 0", "L 10 10" } },
        Case { "relative run and close", u"m5 5 l10 0 0 10z", { "M 5 5", "L 15 5", "L 15 15", "L 5 5" } },
        Case { "exponent keeps its sign", u"M1e-5 2L3 4", { "M 1e-05 2", "L 3 4" } },
        Case { "dangling exponent dropped", u"M1e 7 8", { "M 7 8" } },
        Case { "second point starts a number", u"M1.5.5L.27-3.14", { "M 1.5 0.5", "L 0.27 -3.14" } },
        Case { "lone last x takes y zero", u"M1 2L5", { "M 1 2", "L 5 0" } },
        Case { "H and V", u"M1 1H5V7h-2v-1", { "M 1 1", "L 5 1", "L 5 7", "L 3 7", "L 3 6" } },
        Case { "S after C mirrors its control", u"M0 0C1 1 2 2 3 3S5 5 6 6",
            { "M 0 0", "C 1 1 2 2 3 3", "C 4 4 5 5 6 6" } },
        Case { "S after L starts at the current point", u"M0 0L3 3S5 5 6 6", { "M 0 0", "L 3 3", "C 3 3 5 5 6 6" } },
        Case { "S after Q starts at the current point", u"M0 0Q1 1 3 3S5 5 6 6",
            { "M 0 0", "C 0.666667 0.666667 1.66667 1.66667 3 3", "C 3 3 5 5 6 6" } },
        Case { "relative s", u"M0 0c1 1 2 2 3 3s2 2 3 3", { "M 0 0", "C 1 1 2 2 3 3", "C 4 4 5 5 6 6" } },
        Case { "incomplete C group dropped", u"M0 0C1 1 2 2 3 3 9 9L1 1", { "M 0 0", "C 1 1 2 2 3 3", "L 1 1" } },
        Case { "too few C numbers draw nothing", u"M0 0C1 1 2L1 1", { "M 0 0", "L 1 1" } },
        Case { "arc and smooth quadratic ignored", u"M1 1A5 5 0 0 1 9 9T4 4L2 2", { "M 1 1", "L 2 2" } },
        Case { "S after an arc still mirrors the C", u"M0 0C1 1 2 2 3 3A1 1 0 0 0 8 8S5 5 6 6",
            { "M 0 0", "C 1 1 2 2 3 3", "C 4 4 5 5 6 6" } },
        Case { "numbers before a command are a moveto", u"3 4L5 6", { "M 3 4", "L 5 6" } },
        Case { "line after close continues from the start", u"M1 1L4 1L4 4Zl1 0",
            { "M 1 1", "L 4 1", "L 4 4", "L 1 1", "M 1 1", "L 2 1" } },
        Case { "lone sign and point dropped", u"M- . 1 2", { "M 1 2" } },
        Case { "plus sign read, overflow dropped", u"M+1 1e400 2 3", { "M 1 2", "L 3 0" } },
        Case { "empty text", u"", {} }));

} // namespace

TEST(SVGPath, CloseReturnsToTheSubpathStart)
{
    const QPainterPath path = SVGPath::parse(u"m5 5 l10 0 0 10z");
    // The relative line after a close in the table starts from this same point.
    EXPECT_EQ(path.currentPosition(), QPointF(5, 5));
}
