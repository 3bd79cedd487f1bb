#pragma once

// The formatters the whole client shares: the wire form of event days,
// amounts with a currency symbol, day labels, timestamps from the service,
// the service's month and weekday labels, and the editable text of amounts.
//
// Members that depend on the locale, the time zone or the current time take
// them as a last argument that defaults to the current ones, so tests pin them.

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace pennafor::Format {

/// The system time zone. Looking it up reads the system's settings, too slow
/// for every row of a long list, and no event tells of a change: on the GUI
/// thread it is looked up once per pass of the event loop, so the texts of one
/// pass share it and a zone changed meanwhile shows from the next pass on.
/// Elsewhere it is looked up at each call.
QTimeZone currentZone();

/// Where and when a text is formatted. Defaults to the user's locale, the
/// system time zone and now.
struct Environment {
    QLocale locale = QLocale();
    QTimeZone zone = currentZone();
    QDateTime now = QDateTime::currentDateTimeUtc();
};

/// The wire form of an event day, "yyyy-MM-dd" in the Gregorian calendar with
/// ASCII digits. Days are taken in the time zone that is current at each call.
class WireDay {
public:
    /// The day `instant` falls on in `zone`: "2025-03-09".
    QString format(const QDateTime& instant, const QTimeZone& zone = currentZone()) const;
    /// A calendar day: "2025-03-09".
    QString format(QDate day) const;
    /// The start of that day in `zone`, or nothing when `text` is not a wire day.
    std::optional<QDateTime> parse(const QString& text, const QTimeZone& zone = currentZone()) const;
    /// The calendar day of a wire-day text, or nothing.
    std::optional<QDate> day(const QString& text) const;
};

/// The shared wire-day formatter.
const WireDay& wireDay();

/// Display symbols by upper-case ISO 4217 code ("USD" -> "$").
const QHash<QString, QString>& currencySymbols();

/// "−$1,234.50", "CHF 12.00", "−XYZ 3.10", "12.00": two fraction digits in
/// the locale's separators, the currency's symbol (or its code), and a true
/// minus sign for amounts below zero.
QString amount(double value, const std::optional<QString>& currency = std::nullopt, const QLocale& locale = QLocale());

/// "Today", "Yesterday", or the day as "EEE d MMMM y" in the user's locale;
/// a text that is not a wire day is given back unchanged.
QString dayLabel(const QString& wireDayText, const Environment& env = Environment());

/// The day as "EEE d MMM y"; a text that is not a wire day unchanged.
QString eventDayLabel(const QString& wireDayText, const Environment& env = Environment());

/// The day of a service timestamp as "d MMM yyyy"; empty when unreadable.
QString localDayLabel(const QString& iso, const Environment& env = Environment());

/// A service timestamp: "2025-03-09T10:15:00", with optional fractional
/// seconds and an optional zone ("Z", "+02:00", "-05:00"); no zone means UTC.
std::optional<QDateTime> date(const QString& iso);

/// "yesterday", "2 hours ago", "in 3 days"; empty when unreadable.
QString relative(const QString& iso, const Environment& env = Environment());

/// The time of day in the locale's short style ("14:05", "2:05 PM"); empty when unreadable.
QString time(const QString& iso, const Environment& env = Environment());

/// A report's month label ("Mar", "Mar 2025") with the month name of the
/// user's locale; anything else unchanged.
QString monthAbbrev(const QString& label, const Environment& env = Environment());

/// A report's weekday label ("Mon" .. "Sun") in the user's locale; anything else unchanged.
QString weekdayAbbrev(const QString& label, const Environment& env = Environment());

/// The text put into an amount field: the amount's shortest decimal text,
/// padded with zeros to `decimalDigits` fraction digits, never rounded:
/// "12.50", "-40.00", "12.345", "7".
QString editableAmount(double value, int decimalDigits);

} // namespace pennafor::Format
