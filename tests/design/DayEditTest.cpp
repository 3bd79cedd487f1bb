#include "design/kit/DayEdit.h"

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

TEST(DayEdit, ThePopUpIsBuiltWhenItOpensAndItsDaysFollowTheFieldWithoutAWordWhileClosed)
{
    // A calendar tells assistive technology of each new current day as if the
    // keyboard were on it, from the day it is made; from a closed pop-up that
    // would pull a reader away from the form.
    const QDate today = QDate::currentDate();
    DayEdit field;
    field.setDate(today.addDays(-3));
    field.show();
    EXPECT_EQ(field.findChild<QCalendarWidget*>(), nullptr) << "no calendar before the pop-up opens";

    QCalendarWidget* calendar = pennafor::testing::openCalendar(field, field.date());
    ASSERT_NE(calendar, nullptr);
    EXPECT_TRUE(qobject_cast<DayCalendar*>(calendar)) << "the pop-up holds the field's own calendar";
    QTableView* days = pennafor::testing::dayTable(*calendar);
    ASSERT_NE(days, nullptr);
    EXPECT_EQ(days->currentIndex(), pennafor::testing::dayIndex(*calendar, field.date()));
    QSignalSpy heard(days->selectionModel(), &QItemSelectionModel::currentChanged);
    QTest::keyClick(days, Qt::Key_Left);
    EXPECT_GT(heard.count(), 0) << "the open pop-up's table hears the keyboard";
    calendar->window()->hide();

    heard.clear();
    field.setDate(today.addDays(-5));
    field.setLatestDay(today.addDays(-1));
    field.setDate(today.addDays(-8));
    EXPECT_EQ(heard.count(), 0) << "the closed pop-up's table hears nothing";
    ASSERT_EQ(pennafor::testing::openCalendar(field, field.date()), calendar);
    EXPECT_EQ(days->currentIndex(), pennafor::testing::dayIndex(*calendar, field.date()));
    calendar->window()->hide();
}
