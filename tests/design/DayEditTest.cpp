#include "design/DayEdit.h"

#include "support/CalendarCells.h"
#include "support/Screenshots.h"

#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace pennafor;

TEST(DayEdit, TheLatestDayIsTodayOrALaterDayTheRecordHolds)
{
    const QDate today = QDate::currentDate();
    struct Case {
        QDate kept;
        QDate latest;
    };
    for (const Case& c :
        { Case { QDate(), today }, Case { today.addDays(-3), today }, Case { today.addDays(1), today.addDays(1) } }) {
        SCOPED_TRACE(c.kept.toString(Qt::ISODate).toStdString());
        DayEdit field;
        field.setLatestDay(c.kept);
        EXPECT_EQ(field.maximumDate(), c.latest);
        EXPECT_TRUE(field.calendarPopup());
        field.setDate(c.latest.addDays(5));
        EXPECT_EQ(field.date(), c.latest) << "a later day cannot be set";
    }
}

TEST(DayEdit, DaysAfterTheLatestLookAndActDisabled)
{
    using pennafor::testing::Screenshots;
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    for (Appearance appearance : pennafor::testing::kLightAndDark) {
        const QString suffix = Screenshots::use(appearance);
        SCOPED_TRACE(suffix.toStdString());
        DayEdit field;
        field.setDate(QDate::currentDate().addDays(-1));
        field.show();
        pennafor::testing::expectDaysAfterTheLimitDisabled(field, QDate::currentDate());
        QCalendarWidget* calendar = pennafor::testing::openCalendar(field, QDate::currentDate());
        ASSERT_NE(calendar, nullptr);
        calendar->grab().save(shots.dir().filePath(QStringLiteral("day-picker-%1.png").arg(suffix)));
        calendar->window()->hide();
    }
}

TEST(DayEdit, TheClosedPopUpsDaysFollowTheFieldWithoutAWord)
{
    // A day table tells assistive technology of each new current day as if
    // the keyboard were on it; from a closed pop-up that would pull a reader
    // away from the form. The table hears of the day once it opens.
    const QDate today = QDate::currentDate();
    DayEdit field;
    field.show();
    QCalendarWidget* calendar = field.calendarWidget();
    ASSERT_NE(calendar, nullptr);
    QTableView* days = pennafor::testing::dayTable(*calendar);
    ASSERT_NE(days, nullptr);
    QSignalSpy heard(days->selectionModel(), &QItemSelectionModel::currentChanged);
    field.setDate(today.addDays(-3));
    field.setLatestDay(today.addDays(-1));
    field.setDate(today.addDays(-5));
    EXPECT_EQ(heard.count(), 0);

    ASSERT_NE(pennafor::testing::openCalendar(field, field.date()), nullptr);
    EXPECT_EQ(days->currentIndex(), pennafor::testing::dayIndex(*calendar, field.date()));
    QTest::keyClick(days, Qt::Key_Left);
    EXPECT_GT(heard.count(), 0) << "the open pop-up's table hears the keyboard again";
    calendar->window()->hide();
    const qsizetype before = heard.count();
    field.setDate(today.addDays(-8));
    EXPECT_EQ(heard.count(), before);
}
