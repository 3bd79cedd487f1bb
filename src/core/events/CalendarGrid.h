#pragma once

#include "core/events/CalendarScale.h"

#include <QDate>
#include <QList>
#include <QLocale>

#include <optional>

namespace pennafor::CalendarGrid {

/// One drawable cell of the calendar sheet.
struct Cell {
    QString key; ///< "yyyy-MM-dd" (month view) or "yyyy-MM" (year view)
    QString label;
    std::optional<CalendarScale::Fitted> amount;
    /// The balance the amount shows (as a magnitude), and whether it was converted.
    double balance = 0;
    bool converted = false;
    /// None: the plain content background with the label colour as ink.
    std::optional<CalendarScale::Shade> shade;
    int dots = 0;
    bool today = false;
    bool future = false;
    bool operator==(const Cell&) const = default;
};
using Row = QList<std::optional<Cell>>;

/// Blank slots before the 1st when weeks start on Monday.
int leadingBlanks(int year, int month);
/// Week rows of the month: 4 to 6.
int monthRows(int year, int month);
/// Cell width in the sheet's 536-point content: 73 (7 columns) or 176 (3).
int cellWidth(int columns);

/// The month grid: weeks of Monday to Sunday, blanks outside the month.
QList<Row> month(int year, int month, const std::optional<CalendarDTO>& answer,
    const CalendarScale::ScalePalette& palette, QDate today, const QLocale& locale);
/// Four rows of three months.
QList<Row> year(int year, const std::optional<CalendarDTO>& answer, const CalendarScale::ScalePalette& palette,
    QDate today, const QLocale& locale);

/// Monday first, upper-cased short stand-alone names.
QStringList weekdayLabels(const QLocale& locale);
/// The day handed back for a picked key: the day itself, or the month's 1st.
QString pickedDay(const QString& key);

} // namespace pennafor::CalendarGrid
