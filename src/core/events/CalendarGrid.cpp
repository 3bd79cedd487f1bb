/*
 * Lays out a month or a year as rows of calendar cells, filled from an optional answer. Both grids
 * first index the answer by key and take its extremes once, then give each cell its key, label and
 * flags and hand it to a shared filler for shade, amount and dots. Keys are zero-padded date text,
 * so matching and ordering them as text matches and orders the dates.
 */
#include "core/events/CalendarGrid.h"

#include <QHash>

namespace pennafor::CalendarGrid {

namespace {

QString upperFirst(QString text)
{
    if (!text.isEmpty())
        text[0] = text.at(0).toUpper();
    return text;
}

struct Entries {
    QHash<QString, CalendarCellDTO> byKey;
    CalendarScale::Extremes extremes;
};

Entries entries(const std::optional<CalendarDTO>& answer)
{
    Entries e;
    // With no answer the grid is still laid out in full, its cells filled as if nothing was
    // recorded.
    if (!answer)
        return e;
    for (const auto& cell : answer->cells) {
        // A repeated key keeps its first entry.
        if (!e.byKey.contains(cell.key))
            e.byKey.insert(cell.key, cell);
    }
    // Taken over the whole list, so a repeated entry left out of the map still counts here.
    e.extremes = CalendarScale::extremes(answer->cells);
    return e;
}

void fill(Cell& cell, const Entries& e, const CalendarScale::ScalePalette& palette, const QList<double>& sizes,
    double width, const QLocale& locale)
{
    // The key must be set before this call. A key not found is shaded and dotted from a default
    // entry, but its amount stays unset.
    const auto found = e.byKey.constFind(cell.key);
    const CalendarCellDTO entry = found != e.byKey.constEnd() ? *found : CalendarCellDTO {};
    cell.shade = CalendarScale::shade(entry.balance, e.extremes, palette);
    if (found != e.byKey.constEnd() && entry.count >= 1) {
        cell.amount = CalendarScale::fit(entry.balance, entry.converted, sizes, width, locale);
        cell.balance = entry.balance;
        cell.converted = entry.converted;
    }
    cell.dots = CalendarScale::dots(entry.count, e.extremes);
}

QString two(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

int leadingBlanks(int year, int month)
{
    const QDate first(year, month, 1);
    if (!first.isValid())
        return 0;
    return first.dayOfWeek() - 1; // Monday 1 ... Sunday 7
}

int monthRows(int year, int month)
{
    const QDate first(year, month, 1);
    const int days = first.isValid() ? first.daysInMonth() : 30;
    // Adding 6 rounds up: 31 days after 6 blanks give 43 / 7 = 6 rows, 28 days after none give 34
    // / 7 = 4.
    return (leadingBlanks(year, month) + days + 6) / 7;
}

int cellWidth(int columns)
{
    // Whole units, remainder dropped: 7 columns give 512 / 7 = 73, 3 give 528 / 3 = 176. `columns`
    // must not be 0.
    return (536 - (columns - 1) * 4) / columns;
}

QList<Row> month(int year, int month, const std::optional<CalendarDTO>& answer,
    const CalendarScale::ScalePalette& palette, QDate today, const QLocale& locale)
{
    const Entries e = entries(answer);
    const QDate first(year, month, 1);
    const int days = first.isValid() ? first.daysInMonth() : 30;
    const int lead = leadingBlanks(year, month);
    const int rows = monthRows(year, month);
    const QString todayKey = today.toString(QStringLiteral("yyyy-MM-dd"));
    QList<Row> grid;
    // Starts below 1 to make the blanks: a lead of 3 starts at -2, so -2, -1 and 0 stay empty.
    int number = 1 - lead;
    for (int r = 0; r < rows; ++r) {
        Row row;
        for (int c = 0; c < 7; ++c, ++number) {
            if (number < 1 || number > days) {
                row.append(std::nullopt);
                continue;
            }
            Cell cell;
            cell.key = QString::number(year) + QLatin1Char('-') + two(month) + QLatin1Char('-') + two(number);
            cell.label = QString::number(number);
            cell.today = cell.key == todayKey;
            // An invalid `today` gives empty text, which sorts before each key, so every day
            // counts as future.
            cell.future = todayKey < cell.key;
            fill(cell, e, palette, { 12, 10 }, cellWidth(7) - 8, locale);
            row.append(cell);
        }
        grid.append(row);
    }
    return grid;
}

QList<Row> year(int year, const std::optional<CalendarDTO>& answer, const CalendarScale::ScalePalette& palette,
    QDate today, const QLocale& locale)
{
    const Entries e = entries(answer);
    const QString thisMonth = today.toString(QStringLiteral("yyyy-MM"));
    QList<Row> grid;
    for (int r = 0; r < 4; ++r) {
        Row row;
        for (int c = 0; c < 3; ++c) {
            // Counts from 0, so row 2, column 1 is 7, month 8, keyed with "-08".
            const int i = r * 3 + c;
            Cell cell;
            cell.key = QString::number(year) + QLatin1Char('-') + two(i + 1);
            QString name = locale.standaloneMonthName(i + 1, QLocale::ShortFormat);
            if (name.isEmpty())
                name = QLocale::c().monthName(i + 1, QLocale::ShortFormat);
            cell.label = upperFirst(name);
            cell.today = cell.key == thisMonth;
            cell.future = thisMonth < cell.key;
            fill(cell, e, palette, { 14, 12 }, cellWidth(3) - 8, locale);
            row.append(cell);
        }
        grid.append(row);
    }
    return grid;
}

QStringList weekdayLabels(const QLocale& locale)
{
    QStringList labels;
    for (int d = 1; d <= 7; ++d) {
        QString name = locale.standaloneDayName(d, QLocale::ShortFormat);
        if (name.isEmpty())
            name = QLocale::c().dayName(d, QLocale::ShortFormat);
        labels << locale.toUpper(name);
    }
    return labels;
}

QString pickedDay(const QString& key)
{
    // Seven characters is a month key: "2024-03" becomes "2024-03-01". Other lengths pass
    // unchanged.
    return key.size() == 7 ? key + QStringLiteral("-01") : key;
}

} // namespace pennafor::CalendarGrid
