#pragma once

// Reading a date field's calendar pop-up as a user sees it: open it, find a
// day's cell, tell what ink the day is drawn in, and click it.

#include "support/AwaitTask.h"
#include "support/PixelCounts.h"
#include "support/WaitLimit.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QTest>

#include <cmath>

namespace pennafor::testing {

/// The day table inside a calendar.
inline QTableView* dayTable(const QCalendarWidget& calendar)
{
    return calendar.findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
}

/// The cell of `date` on the calendar's shown page; invalid when the page does not show it.
inline QModelIndex dayIndex(const QCalendarWidget& calendar, QDate date)
{
    const QTableView* table = dayTable(calendar);
    if (!table)
        return {};
    const QAbstractItemModel* model = table->model();
    const int firstRow = calendar.horizontalHeaderFormat() == QCalendarWidget::NoHorizontalHeader ? 0 : 1;
    const int firstColumn = calendar.verticalHeaderFormat() == QCalendarWidget::NoVerticalHeader ? 0 : 1;
    // The first "1" of the day cells is the first of the shown month (the days
    // before it belong to the month before, which ends in its twenties or thirties).
    for (int row = firstRow; row < model->rowCount(); ++row) {
        for (int column = firstColumn; column < model->columnCount(); ++column) {
            if (model->index(row, column).data().toString() != QLatin1String("1"))
                continue;
            const QDate first(calendar.yearShown(), calendar.monthShown(), 1);
            const qint64 offset = first.daysTo(date) + (column - firstColumn);
            const int r = row + int(std::floor(double(offset) / 7));
            const int c = firstColumn + int(((offset % 7) + 7) % 7);
            if (r < firstRow || r >= model->rowCount())
                return {};
            return model->index(r, c);
        }
    }
    return {};
}

/// Where `field` shows the arrow that opens its pop-up.
inline QPoint calendarArrow(const QDateEdit& field)
{
    QStyleOptionComboBox option;
    option.initFrom(&field);
    option.editable = true;
    option.subControls = QStyle::SC_All;
    return field.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, &field).center();
}

/// Opens the pop-up of `field` on the month of `date`, the first time with a
/// press on its arrow as a user opens it; the calendar, or null.
inline QCalendarWidget* openCalendar(QDateEdit& field, QDate date)
{
    if (!field.findChild<QCalendarWidget*>()) {
        // Where it is laid out: a window just shown may not have placed it yet.
        if (!test::waitUntil([&field] { return field.height() > 0; }))
            return nullptr;
        QTest::mousePress(&field, Qt::LeftButton, {}, calendarArrow(field));
    }
    QCalendarWidget* calendar = field.calendarWidget();
    if (!calendar)
        return nullptr;
    calendar->setCurrentPage(date.year(), date.month());
    QWidget* popup = calendar->window();
    popup->show();
    if (!QTest::qWaitForWindowExposed(popup, test::kWaitLimitMs))
        return nullptr;
    return calendar;
}

/// The colour the day's number is drawn in: the pixel of its cell furthest from the cell's background.
inline QColor dayInk(const QCalendarWidget& calendar, QDate date)
{
    QTableView* table = dayTable(calendar);
    const QModelIndex index = dayIndex(calendar, date);
    if (!table || !index.isValid())
        return {};
    const QImage cell = table->viewport()->grab(table->visualRect(index)).toImage();
    const QColor background = QColor::fromRgb(test::mostCommon(test::pixelCounts(cell, cell.rect())));
    QColor ink = background;
    int furthest = -1;
    for (int y = 0; y < cell.height(); ++y) {
        for (int x = 0; x < cell.width(); ++x) {
            const QColor c = QColor::fromRgb(cell.pixel(x, y));
            const int distance = test::colourDistance(c, background);
            if (distance > furthest) {
                furthest = distance;
                ink = c;
            }
        }
    }
    return ink;
}

/// Whether the day is drawn in the calendar's disabled ink (not in the enabled
/// text colour, nor in a weekend's colour).
inline bool looksDisabled(const QCalendarWidget& calendar, QDate date)
{
    const QColor ink = dayInk(calendar, date);
    const QPalette& palette = calendar.palette();
    const int toDisabled = test::colourDistance(ink, palette.color(QPalette::Disabled, QPalette::Text));
    return ink.isValid() && toDisabled <= 60
        && toDisabled < test::colourDistance(ink, palette.color(QPalette::Active, QPalette::Text));
}

/// Clicks the day's cell.
inline void clickDay(const QCalendarWidget& calendar, QDate date)
{
    QTableView* table = dayTable(calendar);
    const QRect cell = table->visualRect(dayIndex(calendar, date));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
}

/// A limited field as a user meets it: with its limit at `latest`, the day
/// after it looks disabled and a click on it leaves the field's date alone,
/// while the limit itself looks like any day and can be picked.
inline void expectDaysAfterTheLimitDisabled(QDateEdit& field, QDate latest)
{
    const QDate before = field.date();
    QCalendarWidget* calendar = openCalendar(field, latest.addDays(1));
    ASSERT_NE(calendar, nullptr);
    const QPalette& palette = calendar->palette();
    ASSERT_GT(test::colourDistance(
                  palette.color(QPalette::Disabled, QPalette::Text), palette.color(QPalette::Active, QPalette::Text)),
        60)
        << "the style draws disabled text like enabled text";
    EXPECT_TRUE(looksDisabled(*calendar, latest.addDays(1))) << "the day after the limit looks pickable";
    EXPECT_TRUE(looksDisabled(*calendar, latest.addDays(2)));
    clickDay(*calendar, latest.addDays(1));
    EXPECT_EQ(field.date(), before);
    if (latest.month() == latest.addDays(1).month()) {
        EXPECT_FALSE(looksDisabled(*calendar, latest))
            << "the limit itself looks disabled: " << dayInk(*calendar, latest).name().toStdString() << " disabled "
            << calendar->palette().color(QPalette::Disabled, QPalette::Text).name().toStdString() << " enabled "
            << calendar->palette().color(QPalette::Active, QPalette::Text).name().toStdString();
    }
    calendar->window()->hide();
}

} // namespace pennafor::testing
