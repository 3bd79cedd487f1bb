#pragma once

#include <QCalendarWidget>
#include <QDateEdit>

namespace pennafor {

/// The calendar of a `DayEdit`: days outside the allowed range are drawn as
/// disabled, as they act (a click on one picks nothing). While its pop-up is
/// closed the day table follows the field's day without a word: a table tells
/// assistive technology of every new current day as if the keyboard were on
/// it, which from a hidden pop-up would pull a reader away from the form.
class DayCalendar : public QCalendarWidget {
    Q_OBJECT
public:
    explicit DayCalendar(QWidget* parent = nullptr);

protected:
    void paintCell(QPainter* painter, const QRect& rect, QDate date) const override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    /// Holds back (or lets through) what the day table hears of its current day.
    void setDaysQuiet(bool quiet);
};

/// A date field with a calendar pop-up for the day of an event: no day after
/// today can be picked, nor typed. The pop-up is built when it first opens: a
/// calendar announces its current day as it is made, which from a form just
/// opened would be a day in a pop-up nobody opened.
class DayEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit DayEdit(QWidget* parent = nullptr);

    /// The last day that can be picked: today, or `kept` when later (a day the
    /// edited record already holds). Run again at every sync, so a form left
    /// open past midnight allows the new day.
    void setLatestDay(QDate kept = {});

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    /// Whether a press at `at` opens the pop-up: it falls on the arrow.
    bool opensPopup(QPoint at) const;
};

} // namespace pennafor
