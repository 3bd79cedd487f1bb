/*
 * Drives the date field with keys, clicks and focus events and checks the day it ends up holding.
 * The bounds come from two sides: setLatestDay() sets the upper one, and the minimum date
 * inherited from QDateEdit the lower one. Further tests cover a year left half typed, the absence
 * of a popup, and the look of the field beside a QLineEdit. Display formats are set explicitly
 * where text is typed section by section, since the sections follow from the format.
 */
#include "design/kit/DayEdit.h"

#include "support/DayTyping.h"
#include "support/Screenshots.h"
#include "support/WaitLimit.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStyleOption>
#include <QTest>

#include <gtest/gtest.h>

using namespace pennafor;
using pennafor::testing::typeDay;

namespace { } // namespace

TEST(DayEdit, HasNoLatestDayUntilOneIsSetThenTodayOrALaterDayTheRecordHolds)
{
    EXPECT_EQ(DayEdit().maximumDate(), QDateEdit().maximumDate()) << "a field is bounded by the form that holds it";

    const QDate today = QDate::currentDate();
    struct Case {
        QDate kept;
        QDate latest;
    };
    // The limit is the later of today and the day passed in. No day or one three days ago gives
    // today, while tomorrow gives tomorrow.
    for (const Case& c :
        { Case { QDate(), today }, Case { today.addDays(-3), today }, Case { today.addDays(1), today.addDays(1) } }) {
        SCOPED_TRACE(c.kept.toString(Qt::ISODate).toStdString());
        DayEdit field;
        field.setLatestDay(c.kept);
        EXPECT_EQ(field.maximumDate(), c.latest);
        // Five days past the limit: with tomorrow as the limit this asks for six days from now and
        // gets tomorrow.
        field.setDate(c.latest.addDays(5));
        EXPECT_EQ(field.date(), c.latest) << "a later day cannot be set";
    }
}

TEST(DayEdit, ADayTypedOrSteppedPastABoundIsHeldAtIt)
{
    const QDate today = QDate::currentDate();
    // Names of months, two digits of a year, and digits only.
    for (const char* format : { "d MMM yyyy", "M/d/yy", "dd/MM/yyyy" }) {
        SCOPED_TRACE(format);
        // A new field for each format and each bound, so neither a limit nor typed text carries
        // over.
        DayEdit latest;
        latest.setDisplayFormat(QString::fromLatin1(format));
        // Without an argument the limit is today.
        latest.setLatestDay();
        // Starts inside the bound, so that being held at today is a change and not the starting
        // state.
        latest.setDate(today.addDays(-3));
        latest.show();
        pennafor::testing::expectHeldAtTheLatestDay(latest, today);

        DayEdit earliest;
        earliest.setDisplayFormat(QString::fromLatin1(format));
        earliest.setMinimumDate(QDate(2026, 3, 15));
        earliest.setDate(QDate(2026, 3, 20));
        earliest.show();
        pennafor::testing::expectHeldAtTheEarliestDay(earliest, QDate(2026, 3, 15));
    }
}

TEST(DayEdit, ADayLeftHalfTypedGoesBackToTheDayItHeld)
{
    DayEdit field;
    field.setDisplayFormat(QStringLiteral("d MMM yyyy"));
    field.setDate(QDate(2026, 3, 20));
    field.show();
    // Made after setDate(), so it counts only what the typing and the loss of focus bring about.
    QSignalSpy changed(&field, &QDateEdit::dateChanged);
    // With the year selected, the typed "20" replaces it and leaves two of the four digits that
    // yyyy wants.
    field.setSelectedSection(QDateTimeEdit::YearSection);
    QTest::keyClicks(&field, QStringLiteral("20"));
    // Sent to the field directly, so the test needs neither a second widget nor an active window.
    QFocusEvent leaving(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&field, &leaving);
    EXPECT_EQ(field.date(), QDate(2026, 3, 20));
    EXPECT_EQ(field.text(), QStringLiteral("20 Mar 2026"));
    EXPECT_EQ(changed.count(), 0);
}

TEST(DayEdit, OpensNothingAndTheArrowKeysStepTheSectionTheyAreIn)
{
    DayEdit field;
    field.setDisplayFormat(QStringLiteral("d MMM yyyy"));
    field.setDate(QDate(2026, 3, 20));
    field.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&field));
    // Taken before the clicks and compared after them, so windows that were already open do not
    // count.
    const QWidgetList before = pennafor::testing::shownWindows();
    // Six pixels from the right edge is where a date edit with a calendar has its drop-down
    // button. The centre, Alt+Down and F4 then try the other usual ways to open one.
    QTest::mouseClick(&field, Qt::LeftButton, {}, QPoint(field.width() - 6, field.height() / 2));
    QTest::mouseClick(&field, Qt::LeftButton, {}, field.rect().center());
    QTest::keyClick(&field, Qt::Key_Down, Qt::AltModifier);
    QTest::keyClick(&field, Qt::Key_F4);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(pennafor::testing::shownWindows(), before);
    EXPECT_EQ(field.findChild<QCalendarWidget*>(), nullptr);

    struct Step {
        QDateTimeEdit::Section section;
        Qt::Key key;
        QDate day;
    };
    // Each key moves just the selected section of 20 March 2026: the day up to 21, the month down
    // to February, the year up to 2027.
    for (const Step& step : { Step { QDateTimeEdit::DaySection, Qt::Key_Up, QDate(2026, 3, 21) },
             Step { QDateTimeEdit::MonthSection, Qt::Key_Down, QDate(2026, 2, 20) },
             Step { QDateTimeEdit::YearSection, Qt::Key_Up, QDate(2027, 3, 20) } }) {
        // Back to the same day each time, or the steps would add up.
        field.setDate(QDate(2026, 3, 20));
        field.setSelectedSection(step.section);
        QTest::keyClick(&field, step.key);
        EXPECT_EQ(field.date(), step.day);
    }
    // No latest day was set on this field, so a date in 2031 is accepted.
    typeDay(field, QDate(2031, 7, 9));
    EXPECT_EQ(field.date(), QDate(2031, 7, 9));
}

TEST(DayEdit, LooksLikeTheTextFieldBesideIt)
{
    using pennafor::testing::Screenshots;
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    for (Appearance appearance : pennafor::testing::kLightAndDark) {
        // Applied before the widgets are made, so both fields are built and polished under the
        // same appearance.
        const QString suffix = Screenshots::use(appearance);
        SCOPED_TRACE(suffix.toStdString());
        QWidget row;
        auto* layout = new QHBoxLayout(&row);
        auto* text = new QLineEdit(QStringLiteral("Coffee"), &row);
        auto* day = new DayEdit(&row);
        day->setDate(QDate(2026, 3, 20));
        layout->addWidget(text);
        layout->addWidget(day);
        row.resize(360, 48);
        // Neither field has the keyboard, whose ring would tell them apart.
        row.setFocusPolicy(Qt::StrongFocus);
        row.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
        row.setFocus();
        // Showing the row may give the text field the focus; the picture has to wait until it has
        // lost it.
        ASSERT_TRUE(test::waitUntil([&] { return !text->hasFocus(); }));
        EXPECT_EQ(day->height(), text->height());
        // The same outline on both: their left edges match pixel for pixel.
        const QImage shown = row.grab().toImage();
        const QPoint t = text->geometry().topLeft();
        const QPoint d = day->geometry().topLeft();
        for (int y = 0; y < text->height(); ++y)
            EXPECT_EQ(shown.pixel(t.x(), t.y() + y), shown.pixel(d.x(), d.y() + y)) << y;
        // And the text in the same place inside it.
        QStyleOptionFrame frame;
        // Asks the style where a line edit of this size puts its contents. That rectangle and the
        // geometry of the day field's inner editor are each relative to their own field, so their
        // corners compare directly.
        frame.initFrom(text);
        frame.lineWidth = text->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, text);
        const QRect textPlace = text->style()->subElementRect(QStyle::SE_LineEditContents, &frame, text);
        EXPECT_EQ(day->findChild<QLineEdit*>()->geometry().topLeft(), textPlace.topLeft());
        shown.save(shots.dir().filePath(QStringLiteral("day-field-%1.png").arg(suffix)));
    }
}
