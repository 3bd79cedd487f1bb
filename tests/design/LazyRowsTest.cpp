#include "design/LazyRows.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

using namespace pennafor;

namespace {

/// A row of a set height that counts how often it is asked for it.
class MeasuredRow : public QWidget {
public:
    MeasuredRow(int height, int& asked, QWidget* parent)
        : QWidget(parent)
        , m_height(height)
        , m_asked(asked)
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override
    {
        ++looked;
        return true;
    }
    int heightForWidth(int) const override
    {
        ++m_asked;
        return m_height;
    }
    QSize sizeHint() const override
    {
        ++m_asked;
        return { 100, m_height };
    }
    void setRowHeight(int height)
    {
        m_height = height;
        updateGeometry();
    }

    /// How often any row was looked at for its height, asked again or not
    /// (a layout item answers from what it kept).
    static inline int looked = 0;

private:
    int m_height;
    int& m_asked;
};

constexpr qsizetype kLazyRowCount = 2000;

int lazyRowHeight(qsizetype index)
{
    return 20 + int(index % 3) * 10;
}

/// Rows in a list inside a scroll area 300 high, as the charts' opened groups are.
struct LazyRowsFixture {
    QScrollArea scroll;
    QWidget* content = new QWidget;
    LazyRows* rows = new LazyRows(0, &scroll, content);
    int asked = 0;

    LazyRowsFixture()
    {
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(rows);
        column->addStretch(1);
        scroll.setWidgetResizable(true);
        scroll.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        scroll.setWidget(content);
        scroll.resize(400, 300);
        scroll.show();
        QApplication::processEvents();
    }
    QScrollBar* bar() const { return scroll.verticalScrollBar(); }
    /// A size request travels up the widgets one posted event at a time.
    void settle()
    {
        for (int round = 0; round < 4; ++round)
            QApplication::processEvents();
    }
    qsizetype built() const { return rows->builtRows().size(); }
    /// The list holds `count` counting rows, built as the view comes near them.
    void fill(qsizetype count)
    {
        rows->reset(count, [this](qsizetype index, QWidget* parent) {
            return new MeasuredRow(lazyRowHeight(index), asked, parent);
        });
    }
    /// The middle built row grows by 15: it grows in place and the rows below
    /// it move down. Returns its index.
    qsizetype growMiddleRow()
    {
        const qsizetype changed = built() / 2;
        const int below = rows->rowRect(changed + 1).top();
        static_cast<MeasuredRow*>(rows->row(changed))->setRowHeight(lazyRowHeight(changed) + 15);
        settle();
        EXPECT_EQ(rows->rowRect(changed).height(), lazyRowHeight(changed) + 15);
        EXPECT_EQ(rows->rowRect(changed + 1).top(), below + 15);
        return changed;
    }
    /// Step by step, 300 at a time, as a user scrolls.
    void scrollToNearTheEnd()
    {
        while (bar()->value() < bar()->maximum() - 600) {
            bar()->setValue(bar()->value() + 300);
            settle();
        }
    }
};

struct LazyRowsCase {
    const char* what;
    /// Does it; gives how many askings it may cost at most.
    std::function<int(LazyRowsFixture&)> act;
};

} // namespace

// A list of 2,000 rows asks a row for its height when the row is new or has
// asked for a new size, never every row again: a scroll step near the end
// costs what one near the top does.
TEST(LazyRows, AsksARowItsHeightOnlyWhenNewOrChanged)
{
    LazyRowsFixture f;
    const QList<LazyRowsCase> cases {
        { "rows built",
            [](LazyRowsFixture& f) {
                f.fill(kLazyRowCount);
                f.settle();
                EXPECT_GT(f.built(), 5);
                EXPECT_LT(f.built(), 60);
                return int(2 * f.built());
            } },
        { "a scroll step near the top",
            [](LazyRowsFixture& f) {
                const qsizetype before = f.built();
                f.bar()->setValue(f.bar()->value() + 300);
                f.settle();
                EXPECT_GT(f.built(), before);
                return int(2 * (f.built() - before));
            } },
        { "scrolled to near the end, step by step",
            [](LazyRowsFixture& f) {
                f.scrollToNearTheEnd();
                EXPECT_GT(f.built(), 1900);
                return int(2 * f.built());
            } },
        { "a scroll step near the end",
            [](LazyRowsFixture& f) {
                const qsizetype before = f.built();
                f.bar()->setValue(f.bar()->value() + 300);
                f.settle();
                return int(2 * (f.built() - before));
            } },
        { "one row's layout request",
            [](LazyRowsFixture& f) {
                f.growMiddleRow();
                return 1;
            } },
    };
    for (const LazyRowsCase& c : cases) {
        SCOPED_TRACE(c.what);
        f.asked = 0;
        const int most = c.act(f);
        EXPECT_LE(f.asked, most);
    }

    // Every row built, the list is as tall as its rows, each where it belongs.
    for (qsizetype i = 0; i < kLazyRowCount; ++i)
        f.rows->row(i);
    f.settle();
    int top = 0;
    for (qsizetype i = 0; i < kLazyRowCount; ++i) {
        const QRect rect = f.rows->rowRect(i);
        ASSERT_EQ(rect.top(), top) << i;
        ASSERT_EQ(f.rows->row(i)->geometry(), rect) << i;
        top = rect.bottom() + 1;
    }
    EXPECT_EQ(f.rows->height(), top);
    EXPECT_EQ(f.rows->heightForWidth(f.rows->width()), top);
}

// Building rows as the view comes near them shows them, which asks the list to
// lay out again; that must not look at every built row once more. A step near
// the end, with 2,000 rows built, looks at as many rows as one near the top.
TEST(LazyRows, AScrollStepLooksAtTheNewRowsOnly)
{
    LazyRowsFixture f;
    f.fill(kLazyRowCount);
    f.settle();
    const auto step = [&f] {
        const qsizetype before = f.built();
        MeasuredRow::looked = 0;
        f.bar()->setValue(f.bar()->value() + 300);
        f.settle();
        const qsizetype built = f.built() - before;
        EXPECT_GT(built, 0);
        return std::pair { MeasuredRow::looked, built };
    };
    const auto [lookedNearTop, builtNearTop] = step();
    EXPECT_LE(lookedNearTop, 4 * builtNearTop);

    f.scrollToNearTheEnd();
    ASSERT_GT(f.built(), 1900);
    const auto [lookedNearEnd, builtNearEnd] = step();
    EXPECT_LE(lookedNearEnd, 4 * builtNearEnd);

    // A row's own request is still heard, the rows below it moved.
    const qsizetype changed = f.growMiddleRow();
    EXPECT_EQ(f.rows->row(changed + 1)->geometry(), f.rows->rowRect(changed + 1));
}

// One pass of a card's nested layouts asks an opened group at several widths
// (the width placed, its size hint's, its minimum's, one off by rounding);
// pass after pass, each row is asked once per width, not again every pass.
TEST(LazyRows, KeepsTheHeightsOfEveryWidthOnePassAsksFor)
{
    LazyRowsFixture f;
    f.fill(kLazyRowCount);
    f.settle();
    f.scrollToNearTheEnd();
    const qsizetype built = f.built();
    ASSERT_GT(built, 1900);
    const int placed = f.rows->width();
    const QList<int> widths { placed + 1, placed - 30, placed - 82, placed };
    for (int width : widths)
        f.rows->heightForWidth(width);
    f.asked = 0;
    MeasuredRow::looked = 0;
    for (int pass = 0; pass < 5; ++pass) {
        for (int width : widths)
            f.rows->heightForWidth(width);
    }
    EXPECT_EQ(f.asked, 0);
    EXPECT_EQ(MeasuredRow::looked, 0);
}

// Layouts ask a list its height for no width while they work out their size
// hints: it answers with its height at the width it has, asking no row again.
TEST(LazyRows, AnswersForNoWidthWithoutForgettingItsHeights)
{
    LazyRowsFixture f;
    f.fill(30);
    f.settle();
    const int tall = f.rows->heightForWidth(f.rows->width());
    EXPECT_EQ(f.rows->heightForWidth(0), tall);
    EXPECT_EQ(f.rows->heightForWidth(-1), tall);
    f.asked = 0;
    EXPECT_EQ(f.rows->heightForWidth(f.rows->width()), tall);
    EXPECT_EQ(f.rows->sizeHint().height(), tall);
    EXPECT_EQ(f.asked, 0);

    // Never laid out, it is as tall as its rows would like to be.
    int asked = 0;
    LazyRows bare(0, nullptr);
    bare.resize(0, 0);
    bare.reset(
        3, [&asked](qsizetype index, QWidget* parent) { return new MeasuredRow(lazyRowHeight(index), asked, parent); });
    EXPECT_EQ(bare.heightForWidth(0), lazyRowHeight(0) + lazyRowHeight(1) + lazyRowHeight(2));
}
