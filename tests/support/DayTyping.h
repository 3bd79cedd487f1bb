#pragma once

// Using a date field as a user does: typing a day into it section by section
// and leaving it, or stepping a section with the arrow keys.

#include <QApplication>
#include <QDateEdit>
#include <QFocusEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace pennafor::testing {

/// The shown windows of the application, pop-ups among them: a field typed
/// into opens none.
inline QWidgetList shownWindows()
{
    QWidgetList shown;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible())
            shown << window;
    return shown;
}

/// Types `day` into `field` in the order its sections show, each section
/// selected and typed over, then leaves the field, which takes what it holds.
inline void typeDay(QDateEdit& field, QDate day)
{
    // The text of each section for `day`, as the field writes it.
    QDateEdit written;
    written.setLocale(field.locale());
    written.setCalendar(field.calendar());
    written.setDisplayFormat(field.displayFormat());
    written.setDateRange(QDate(100, 1, 1), QDate(9999, 12, 31));
    written.setDate(day);
    for (int i = 0; i < field.sectionCount(); ++i) {
        const QDateTimeEdit::Section section = field.sectionAt(i);
        field.setSelectedSection(section);
        QTest::keyClicks(&field, written.sectionText(section));
    }
    QFocusEvent leaving(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&field, &leaving);
}

/// Steps every section of `field` once with `key` (Qt::Key_Up or Qt::Key_Down).
inline void stepEverySection(QDateEdit& field, Qt::Key key)
{
    for (int i = 0; i < field.sectionCount(); ++i) {
        field.setSelectedSection(field.sectionAt(i));
        QTest::keyClick(&field, key);
    }
}

/// A field bounded at `limit`, later days past it when `later`, earlier days
/// otherwise, as a user meets it: the limit itself can be typed, a day typed
/// past it from a day inside is held at it (a year on either side, so that
/// only digits change), and so is a step past it in any section.
inline void expectHeldAtTheLimit(QDateEdit& field, QDate limit, bool later)
{
    typeDay(field, limit);
    EXPECT_EQ(field.date(), limit) << "the limit itself cannot be typed";
    const QDate inside = limit.addYears(later ? -1 : 1);
    typeDay(field, inside);
    ASSERT_EQ(field.date(), inside);
    const QDate past = limit.addYears(later ? 1 : -1);
    typeDay(field, past);
    EXPECT_EQ(field.date(), limit) << "typed " << past.toString(Qt::ISODate).toStdString() << ", kept "
                                   << field.date().toString(Qt::ISODate).toStdString();
    stepEverySection(field, later ? Qt::Key_Up : Qt::Key_Down);
    EXPECT_EQ(field.date(), limit) << "stepped past, kept " << field.date().toString(Qt::ISODate).toStdString();
}

/// A field whose last day is `latest`: no later day can be typed or stepped to.
inline void expectHeldAtTheLatestDay(QDateEdit& field, QDate latest)
{
    expectHeldAtTheLimit(field, latest, true);
}

/// A field whose first day is `earliest`: no earlier day can be typed or stepped to.
inline void expectHeldAtTheEarliestDay(QDateEdit& field, QDate earliest)
{
    expectHeldAtTheLimit(field, earliest, false);
}

} // namespace pennafor::testing
