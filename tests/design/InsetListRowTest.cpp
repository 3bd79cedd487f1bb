// A row of a list in the inset style: its separator runs from where its text starts to the trailing inset in the
// separator colour a divider widget shows, the pointer over it or pressing it changes nothing, and the ring shows
// only for the keyboard, at full strength on a faded row.

#include "design/kit/InsetListRow.h"
#include "design/kit/SeparatorLine.h"
#include "design/theme/Theme.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOptionViewItem>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace pennafor;

namespace {

// Compares pictures of rows pixel by pixel, without a list or a window on screen. Each test gives
// paintedRow() a lambda that calls InsetListRow::paintOver and gets back an image that started as
// a plain fill of ground(). It is then held against a second picture made the same way, against
// blankRow(), where nothing was painted, or pixel by pixel against a divider's colour. Size,
// palette and widget are the same for the rows, so what differs is the state, the opacity or the
// start of the separator.
constexpr QSize kRow(300, 40);

QColor ground()
{
    return Theme::contentBackground().resolve();
}

/// A row in `state`, painted by `paint` on the list's ground.
QImage paintedRow(
    QStyle::State state, const std::function<void(QPainter&, const QStyleOptionViewItem&)>& paint, qreal opacity = 1.0)
{
    // Made on the first call, since a QWidget needs the QApplication to exist; later calls share
    // it.
    static QWidget list;
    QImage image(kRow, QImage::Format_RGB32);
    image.fill(ground());
    QStyleOptionViewItem option;
    option.rect = image.rect();
    option.palette = QApplication::palette();
    option.widget = &list;
    option.state = QStyle::State_Enabled | state;
    QPainter painter(&image);
    // Set before `paint` runs, so the row painting inherits the fade, as it would from a list that
    // draws a faded row.
    painter.setOpacity(opacity);
    paint(painter, option);
    return image;
}

QImage blankRow()
{
    return paintedRow(QStyle::State_None, [](QPainter&, const QStyleOptionViewItem&) {});
}

} // namespace

TEST(InsetListRow, ARowUnderThePointerLooksAsOneWithout)
{
    const struct {
        const char* name;
        QStyle::State state;
        std::optional<int> separatorFrom;
    } cases[] = {
        { "a row with its separator", QStyle::State_None, 48 },
        { "a row without one", QStyle::State_None, std::nullopt },
        { "the row the keyboard is on", QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange, 48 },
        { "a selected row", QStyle::State_Selected, 48 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto over = [&c](QPainter& painter, const QStyleOptionViewItem& option) {
            InsetListRow::paintOver(painter, option, c.separatorFrom);
        };
        // The picture to match has the row's own state, so a selected or ringed row is compared
        // with itself and not with a plain one.
        const QImage away = paintedRow(c.state, over);
        EXPECT_EQ(paintedRow(c.state | QStyle::State_MouseOver, over), away) << "the pointer on the row";
        EXPECT_EQ(paintedRow(c.state | QStyle::State_MouseOver | QStyle::State_Sunken, over), away)
            << "the row pressed";
    }
}

TEST(InsetListRow, TheSeparatorRunsAlongTheFootFromTheTextToTheTrailingInsetAsADividerShowsIt)
{
    const int from = 48;
    const QImage row = paintedRow(QStyle::State_None, [from](QPainter& painter, const QStyleOptionViewItem& option) {
        InsetListRow::paintOver(painter, option, from);
    });
    // The divider widget on the same ground.
    SeparatorLine divider;
    divider.resize(10, 1);
    QImage line(divider.size(), QImage::Format_RGB32);
    line.fill(ground());
    // DrawChildren alone leaves out the widget's own background, so the line is painted straight
    // onto ground(), as in the row.
    divider.render(&line, QPoint(), QRegion(), QWidget::DrawChildren);
    const QRgb separator = line.pixel(5, 0);
    // If the divider left no mark, the checks below would also pass for a row without a separator.
    ASSERT_NE(QColor(separator), ground());

    const int foot = kRow.height() - 1;
    // Pixels count from 0: the 40 pixel row has its foot at y 39, and the last separator pixel
    // lies kInset to the left of x 299.
    const int trailing = kRow.width() - 1 - InsetListRow::kInset;
    EXPECT_EQ(row.pixel(from, foot), separator);
    EXPECT_EQ(row.pixel(trailing, foot), separator);
    EXPECT_EQ(QColor(row.pixel(from - 1, foot)), ground()) << "none before the text";
    EXPECT_EQ(QColor(row.pixel(trailing + 1, foot)), ground()) << "none in the trailing inset";
    EXPECT_EQ(QColor(row.pixel(from, foot - 1)), ground()) << "one pixel high";

    const QImage without = paintedRow(QStyle::State_None, [](QPainter& painter, const QStyleOptionViewItem& option) {
        InsetListRow::paintOver(painter, option, std::nullopt);
    });
    EXPECT_EQ(without, blankRow()) << "a row without a separator";
}

TEST(InsetListRow, TheRingShowsOnlyForTheKeyboardAtFullStrengthOnAFadedRow)
{
    const auto over = [](QPainter& painter, const QStyleOptionViewItem& option) {
        InsetListRow::paintOver(painter, option, std::nullopt);
    };
    EXPECT_EQ(paintedRow(QStyle::State_HasFocus, over), blankRow()) << "focus from a click";
    const QImage ringed = paintedRow(QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange, over);
    EXPECT_NE(ringed, blankRow()) << "focus from the keyboard";
    // Equal pictures at 0.45 and at 1.0 mean that paintOver does not let the painter's opacity
    // reach the ring.
    EXPECT_EQ(paintedRow(QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange, over, 0.45), ringed)
        << "a faded row's ring";
}
