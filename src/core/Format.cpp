/*
 * Turns amounts, days and service timestamps into the texts the user sees, and reads the wire
 * forms behind them. Day labels go through the shared wire-day parser, and labels made from
 * timestamps go through one timestamp parser; a failed parse gives back the input or an empty
 * text, depending on the function. Locale, zone and current time arrive together in an
 * environment, so a label is worked out and printed in the same zone. The system zone, the
 * currency tables and the relative-time formatters are kept between calls, because long lists ask
 * for them again and again.
 */
#include "core/Format.h"

#include "core/DecimalText.h"
#include "core/IcuSupport.h"
#include "core/TextRules.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QPointer>
#include <QRegularExpression>
#include <QThread>

#include <unicode/datefmt.h>
#include <unicode/reldatefmt.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>

namespace pennafor::Format {

namespace {

struct CurrencySymbol {
    const char* code;
    const char* symbol;
};

// Codes are unique but symbols are not: JPY and CNY share one, as do SEK, NOK and DKK, so a symbol
// cannot be mapped back to its code.
constexpr CurrencySymbol currencyTable[] = {
    { "USD", "$" },
    { "EUR", "\u20AC" },
    { "GBP", "\u00A3" },
    { "JPY", "\u00A5" },
    { "CNY", "\u00A5" },
    { "KRW", "\u20A9" },
    { "INR", "\u20B9" },
    { "RUB", "\u20BD" },
    { "TRY", "\u20BA" },
    { "BRL", "R$" },
    { "ZAR", "R" },
    { "PLN", "z\u0142" },
    { "CZK", "K\u010D" },
    { "SEK", "kr" },
    { "NOK", "kr" },
    { "DKK", "kr" },
    { "CHF", "CHF" },
    { "HUF", "Ft" },
    { "RON", "lei" },
    { "BGN", "\u043B\u0432" },
    { "HRK", "kn" },
    { "THB", "\u0E3F" },
    { "PHP", "\u20B1" },
    { "MYR", "RM" },
    { "IDR", "Rp" },
    { "VND", "\u20AB" },
    { "UAH", "\u20B4" },
    { "ILS", "\u20AA" },
    { "AED", "\u062F.\u0625" },
    { "SAR", "\uFDFC" },
    { "EGP", "E\u00A3" },
    { "NGN", "\u20A6" },
    { "ARS", "AR$" },
    { "CLP", "CL$" },
    { "COP", "CO$" },
    { "PEN", "S/" },
    { "MXN", "MX$" },
    { "CAD", "CA$" },
    { "AUD", "A$" },
    { "NZD", "NZ$" },
    { "SGD", "S$" },
    { "HKD", "HK$" },
    { "TWD", "NT$" },
};

// The position gives the month number, and labels are compared with these exactly, case included.
constexpr const char* serviceMonths[]
    = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
// Monday must stay first: the position is added to the date of a known Monday.
constexpr const char* serviceWeekdays[] = { "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun" };

/// The prefix put before an amount's number: the symbol, followed by a blank
/// when it is longer than one character; an unknown code and a blank.
QString currencyPrefix(const std::optional<QString>& currency)
{
    if (!currency || currency->isEmpty())
        return {};
    // Built once from the symbol table, so an amount costs one lookup: "$" stays as it is, while
    // "CHF" is stored as "CHF ".
    static const QHash<QString, QString> prefixes = [] {
        QHash<QString, QString> table;
        const auto& symbols = currencySymbols();
        for (auto it = symbols.constBegin(); it != symbols.constEnd(); ++it)
            table.insert(
                it.key(), TextRules::characterCount(it.value()) > 1 ? it.value() + QLatin1Char(' ') : it.value());
        return table;
    }();
    const auto found = prefixes.constFind(*currency);
    return found == prefixes.constEnd() ? *currency + QLatin1Char(' ') : *found;
}

QString fixedTwoDigits(double value)
{
    // Large enough for the longest double: 309 integer digits, a sign, the point and two decimals.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

/// Components of a relative phrase: the largest unit with a non-zero count
/// between `from` and `to` (negative when `to` is earlier).
std::pair<double, URelativeDateTimeUnit> relativeOffset(const QDateTime& from, const QDateTime& to)
{
    const qint64 seconds = from.secsTo(to);
    const qint64 magnitude = seconds < 0 ? -seconds : seconds;
    const int sign = seconds < 0 ? -1 : 1;
    if (magnitude < 60)
        return { double(seconds), UDAT_REL_UNIT_SECOND };
    // Division drops the remainder, so 3599 seconds are 59 minutes; the sign is put back
    // afterwards.
    if (magnitude < 3600)
        return { double(sign * (magnitude / 60)), UDAT_REL_UNIT_MINUTE };
    if (magnitude < 86400)
        return { double(sign * (magnitude / 3600)), UDAT_REL_UNIT_HOUR };

    // Calendar steps from the earlier to the later time, in local time.
    const QDateTime start = seconds < 0 ? to : from;
    const QDateTime end = seconds < 0 ? from : to;
    // The difference in year numbers can be one too many. From 31 December 2024 to 1 January 2025
    // it is 1, but a year after the start lies past the end, so it drops to 0. Months and days are
    // corrected in the same way.
    int years = end.date().year() - start.date().year();
    if (start.addYears(years) > end)
        --years;
    const QDateTime afterYears = start.addYears(years);
    int months = (end.date().year() - afterYears.date().year()) * 12 + end.date().month() - afterYears.date().month();
    if (afterYears.addMonths(months) > end)
        --months;
    const QDateTime afterMonths = afterYears.addMonths(months);
    // Counts dates, then takes one off if the time of day is not reached: 8 March 20:00 to 10
    // March 08:00 is two dates apart but one full day.
    qint64 days = afterMonths.date().daysTo(end.date());
    if (afterMonths.addDays(days) > end)
        --days;
    if (years > 0)
        return { double(sign * years), UDAT_REL_UNIT_YEAR };
    if (months > 0)
        return { double(sign * months), UDAT_REL_UNIT_MONTH };
    if (days >= 7)
        return { double(sign * (days / 7)), UDAT_REL_UNIT_WEEK };
    if (days > 0)
        return { double(sign * days), UDAT_REL_UNIT_DAY };
    // Reached when 24 hours or more have passed without a full calendar day, as on a day
    // lengthened by a clock change: 00:00 to 23:30 can then be 24.5 hours, given as 24.
    return { double(sign * (magnitude / 3600)), UDAT_REL_UNIT_HOUR };
}

} // namespace

// ---------------------------------------------------------------------------

QTimeZone currentZone()
{
    QCoreApplication* app = QCoreApplication::instance();
    QAbstractEventDispatcher* dispatcher = app ? QAbstractEventDispatcher::instance() : nullptr;
    // The kept zone has no lock, so other threads, and a program without an application or event
    // loop, never touch it.
    if (!dispatcher || QThread::currentThread() != app->thread())
        return QTimeZone::systemTimeZone();
    // Kept until the loop next waits for events or wakes from a wait; only
    // this thread reads or forgets it.
    static std::optional<QTimeZone> kept;
    // A QPointer turns null when the dispatcher is destroyed, so a new one at the same address
    // still counts as new and gets its own connections.
    static QPointer<QAbstractEventDispatcher> watched;
    // Runs once per dispatcher; connecting at each call would pile up connections.
    if (watched != dispatcher) {
        watched = dispatcher;
        kept.reset();
        const auto forget = [] { kept.reset(); };
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, forget);
        QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, dispatcher, forget);
        QObject::connect(dispatcher, &QObject::destroyed, forget);
    }
    if (!kept)
        kept = QTimeZone::systemTimeZone();
    return *kept;
}

QString WireDay::format(const QDateTime& instant, const QTimeZone& zone) const
{
    // The zone decides the day: 23:30 UTC on 9 March is already 10 March at +02:00.
    return format(instant.toTimeZone(zone).date());
}

QString WireDay::format(QDate day) const
{
    return QString::asprintf("%04d-%02d-%02d", day.year(), day.month(), day.day());
}

std::optional<QDate> WireDay::day(const QString& text) const
{
    static const QRegularExpression form(QStringLiteral("^([0-9]{4})-([0-9]{2})-([0-9]{2})$"));
    const auto match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate day(match.capturedView(1).toInt(), match.capturedView(2).toInt(), match.capturedView(3).toInt());
    // The pattern lets through days such as 2025-02-30, which are refused here.
    if (!day.isValid())
        return std::nullopt;
    return day;
}

std::optional<QDateTime> WireDay::parse(const QString& text, const QTimeZone& zone) const
{
    const auto parsed = day(text);
    if (!parsed)
        return std::nullopt;
    // The first moment of the day, which is later than 00:00 where a clock change skips midnight.
    return parsed->startOfDay(zone);
}

const WireDay& wireDay()
{
    static const WireDay formatter;
    return formatter;
}

const QHash<QString, QString>& currencySymbols()
{
    static const QHash<QString, QString> symbols = [] {
        QHash<QString, QString> table;
        // The symbols are UTF-8 because many of them lie outside Latin-1.
        for (const auto& entry : currencyTable)
            table.insert(QString::fromLatin1(entry.code), QString::fromUtf8(entry.symbol));
        return table;
    }();
    return symbols;
}

QString amount(double value, const std::optional<QString>& currency, const QLocale& locale)
{
    // The number is formatted without its sign so that the minus can stand before the symbol
    // instead of between symbol and digits.
    const double magnitude = std::abs(value);
    QString number;
    if (std::isfinite(magnitude)) {
        // Half to even on the decimal text, as the platform's number formatters do.
        number = locale.toString(DecimalText::round(magnitude, 2, DecimalText::Tie::toEven), 'f', 2);
    }
    // Infinities and NaN skip the locale and end up here as "inf" or "nan".
    if (number.isEmpty())
        number = fixedTwoDigits(magnitude);
    const QString sign = value < 0 ? QStringLiteral("\u2212") : QString();
    return sign + currencyPrefix(currency) + number;
}

QString dayLabel(const QString& wireDayText, const Environment& env)
{
    const auto day = wireDay().day(wireDayText);
    if (!day)
        return wireDayText;
    // Today is taken in the environment's zone: at 23:30 UTC on 9 March, a user at +02:00 sees
    // "2025-03-09" as yesterday.
    const QDate today = env.now.toTimeZone(env.zone).date();
    if (*day == today)
        return QCoreApplication::translate("Format", "Today");
    if (*day == today.addDays(-1))
        return QCoreApplication::translate("Format", "Yesterday");
    // The start of the day is built and printed in the same zone; mixing two zones could show the
    // day before or after.
    return IcuSupport::formatSkeleton(day->startOfDay(env.zone), QStringLiteral("EEEdMMMMy"), env.locale, env.zone);
}

QString eventDayLabel(const QString& wireDayText, const Environment& env)
{
    const auto day = wireDay().day(wireDayText);
    if (!day)
        return wireDayText;
    return IcuSupport::formatSkeleton(day->startOfDay(env.zone), QStringLiteral("EEEdMMMy"), env.locale, env.zone);
}

QString localDayLabel(const QString& iso, const Environment& env)
{
    const auto instant = date(iso);
    if (!instant)
        return {};
    // Shows the day in the user's zone, which can differ from the date written in the timestamp.
    return IcuSupport::formatSkeleton(*instant, QStringLiteral("dMMMyyyy"), env.locale, env.zone);
}

std::optional<QDateTime> date(const QString& iso)
{
    // The service writes UTC times without a zone; others carry "Z" or an
    // offset of either sign.
    static const QRegularExpression form(QStringLiteral("^([0-9]{4})-([0-9]{2})-([0-9]{2})T([0-9]{2}):([0-9]{2}):([0-9]"
                                                        "{2})(?:\\.([0-9]+))?(Z|([+-])([0-9]{2}):([0-9]{2}))?$"));
    const auto m = form.match(iso);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate day(m.capturedView(1).toInt(), m.capturedView(2).toInt(), m.capturedView(3).toInt());
    int milliseconds = 0;
    // Pads or cuts the fraction to three digits: "5" gives 500, "25" gives 250 and "123456" gives
    // 123.
    if (m.hasCaptured(7))
        milliseconds = QString(m.captured(7) + QStringLiteral("00")).left(3).toInt();
    const QTime time(m.capturedView(4).toInt(), m.capturedView(5).toInt(), m.capturedView(6).toInt(), milliseconds);
    if (!day.isValid() || !time.isValid())
        return std::nullopt;
    int offsetSeconds = 0;
    // Group 9 is the offset's sign, so it is absent both for "Z" and for no zone, and the offset
    // stays 0.
    if (m.hasCaptured(9)) {
        const int hours = m.capturedView(10).toInt();
        const int minutes = m.capturedView(11).toInt();
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        offsetSeconds = (hours * 3600 + minutes * 60) * (m.capturedView(9) == u"-" ? -1 : 1);
    }
    // The written time is local to its offset, so the offset is subtracted: 10:15 at +02:00 is
    // 08:15 UTC, and 10:15 at -05:00 is 15:15 UTC.
    return QDateTime(day, time, QTimeZone::utc()).addSecs(-offsetSeconds);
}

QString relative(const QString& iso, const Environment& env)
{
    const auto instant = date(iso);
    if (!instant)
        return {};
    // Every notification row asks; the formatter is kept per locale.
    thread_local IcuSupport::Kept<icu::RelativeDateTimeFormatter> kept(4);
    const icu::RelativeDateTimeFormatter* formatter = kept.get(IcuSupport::localeKey(env.locale), [&env] {
        UErrorCode status = U_ZERO_ERROR;
        auto made = std::make_unique<icu::RelativeDateTimeFormatter>(
            IcuSupport::locale(env.locale), nullptr, UDAT_STYLE_LONG, UDISPCTX_CAPITALIZATION_NONE, status);
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    });
    if (!formatter)
        return {};
    // Measured from now to the instant, so the past is negative. Both are moved to the user's zone
    // first because days, months and years are counted on the local calendar.
    const auto [offset, unit] = relativeOffset(env.now.toTimeZone(env.zone), instant->toTimeZone(env.zone));
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString out;
    formatter->format(offset, unit, out, status);
    return U_SUCCESS(status) ? IcuSupport::toQString(out) : QString();
}

QString time(const QString& iso, const Environment& env)
{
    const auto instant = date(iso);
    if (!instant)
        return {};
    return IcuSupport::formatTime(*instant, icu::DateFormat::kShort, env.locale, env.zone);
}

QString monthAbbrev(const QString& label, const Environment& env)
{
    // At most two pieces: the month, and what follows the first blank.
    qsizetype start = 0;
    // Leading blanks are skipped to find the month; a label that is empty or all blanks goes back
    // as it came.
    while (start < label.size() && label[start] == QLatin1Char(' '))
        ++start;
    if (start == label.size())
        return label;
    // "Mar 2025" splits into "Mar" and "2025"; the second piece is put back untouched after the
    // translated name.
    const qsizetype blank = label.indexOf(QLatin1Char(' '), start);
    const QString first = blank < 0 ? label.mid(start) : label.mid(start, blank - start);
    const QString second = blank < 0 ? QString() : label.mid(blank + 1);
    int month = 0;
    for (int i = 0; i < 12; ++i) {
        if (first == QLatin1String(serviceMonths[i]))
            month = i + 1;
    }
    if (month == 0)
        return label;
    // The month alone is printed, so the year and the day merely complete a valid date.
    const QDate day(2026, month, 1);
    if (!day.isValid())
        return label;
    const QString name
        = IcuSupport::formatSkeleton(day.startOfDay(env.zone), QStringLiteral("MMM"), env.locale, env.zone);
    return second.isEmpty() ? name : name + QLatin1Char(' ') + second;
}

QString weekdayAbbrev(const QString& label, const Environment& env)
{
    for (int i = 0; i < 7; ++i) {
        // The whole label must match. "Wed" is at position 2 and gives 3 June 2026, a Wednesday.
        if (label == QLatin1String(serviceWeekdays[i])) {
            const QDate day(2026, 6, i + 1); // 1 June 2026 is a Monday
            return IcuSupport::formatSkeleton(day.startOfDay(env.zone), QStringLiteral("EEE"), env.locale, env.zone);
        }
    }
    return label;
}

QString editableAmount(double value, int decimalDigits)
{
    // The point is '.' in any locale. A value that is not finite has no text and leaves the field
    // empty.
    std::string text = DecimalText::shortest(value);
    if (text.empty())
        return {};
    // Currencies have a few digits; the cap only guards against a nonsense count.
    const std::size_t wanted = std::size_t(std::clamp(decimalDigits, 0, 100));
    std::size_t point = text.find('.');
    std::size_t fraction = point == std::string::npos ? 0 : text.size() - point - 1;
    // 12.5 with two digits gains one zero, and -40 gains a point and two. 12.345 already has more
    // and keeps them all; with zero digits 7 gets no point.
    if (fraction < wanted) {
        if (point == std::string::npos)
            text += '.';
        text.append(wanted - fraction, '0');
    }
    return QString::fromStdString(text);
}

} // namespace pennafor::Format
