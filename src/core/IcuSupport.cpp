/*
 * Formats instants, times of day and intervals through ICU for callers that hold Qt types, and
 * keeps the costly ICU objects between calls. The format functions get a formatter from
 * zonedFormatter, which looks it up by locale, skeleton or style, and zone id, and on a miss
 * builds one and gives it its zone. Kept formatters and patterns are thread_local, so threads
 * share none of them and need no lock. When a formatter cannot be built, the formatted text is
 * empty.
 */
#include "core/IcuSupport.h"

#include <QHash>

#include <unicode/dtitvfmt.h>
#include <unicode/dtptngen.h>
#include <unicode/simpletz.h>
#include <unicode/smpdtfmt.h>

namespace pennafor::IcuSupport {

icu::Locale locale(const QLocale& locale)
{
    if (locale.language() == QLocale::C)
        return icu::Locale("en_US_POSIX");
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale result = icu::Locale::forLanguageTag(locale.bcp47Name().toStdString(), status);
    // ICU may report a tag it cannot use through the status or as a bogus locale, so both are
    // checked before falling back to Qt's own name, such as "de_DE".
    if (U_FAILURE(status) || result.isBogus())
        return icu::Locale(locale.name().toLatin1().constData());
    return result;
}

namespace {

/// The ICU zone of `zone`'s id; none when `zone` is invalid or ICU does not know the id.
std::unique_ptr<icu::TimeZone> knownZone(const QTimeZone& zone)
{
    if (!zone.isValid())
        return nullptr;
    std::unique_ptr<icu::TimeZone> known(icu::TimeZone::createTimeZone(
        icu::UnicodeString::fromUTF8(icu::StringPiece(zone.id().constData(), int32_t(zone.id().size())))));
    // For an id it cannot resolve, createTimeZone returns its "unknown" zone, which behaves like
    // GMT, rather than null. Without the comparison such ids would be formatted in GMT.
    if (!known || *known == icu::TimeZone::getUnknown())
        return nullptr;
    return known;
}

/// A formatter kept for one zone. A zone ICU does not know is a fixed offset,
/// so that offset goes with it.
template <class Formatter>
struct Zoned {
    std::unique_ptr<Formatter> format;
    // True when the zone is valid but ICU does not know its id; only then does zonedFormatter
    // compare offsets.
    bool fixedOffset = false;
    // Seconds east of UTC, as last given to `format`: 19800 for UTC+5:30.
    int offsetSeconds = 0;
};

/// The formatter kept under `key` and `zone` (`make` builds it the first
/// time), working in `zone` as it is at `instant`. The locale and the zone are
/// part of the key: both can change while the app runs.
template <class Formatter, class Make>
Formatter* zonedFormatter(Kept<Zoned<Formatter>>& kept, const QString& key, const QDateTime& instant,
    const QTimeZone& zone, Make&& make)
{
    // The key ends in the zone id, as in "...|yMMMd|Europe/Berlin". An invalid zone has no usable
    // id and stands for ICU's default zone.
    const QString fullKey
        = key + QLatin1Char('|') + (zone.isValid() ? QString::fromLatin1(zone.id()) : QStringLiteral("default"));
    // The cache owns the entry. A later lookup that adds a key can evict it, so the returned
    // pointer is for immediate use and must not be stored.
    Zoned<Formatter>* entry = kept.get(fullKey, [&]() -> std::unique_ptr<Zoned<Formatter>> {
        std::unique_ptr<Formatter> format = make();
        if (!format)
            return nullptr;
        auto made = std::make_unique<Zoned<Formatter>>();
        made->fixedOffset = zone.isValid() && !knownZone(zone);
        made->offsetSeconds = zone.isValid() ? zone.offsetFromUtc(instant) : 0;
        // The formatter takes ownership of the zone, hence the release().
        format->adoptTimeZone(timeZone(zone, instant).release());
        made->format = std::move(format);
        return made;
    });
    if (!entry)
        return nullptr;
    if (entry->fixedOffset) {
        // A fixed offset zone has no daylight saving rules, so an instant in another season needs
        // a new zone: an entry made at 3600 seconds is switched when the instant's offset is 7200.
        // Zones ICU knows carry their own rules and skip this.
        if (const int offset = zone.offsetFromUtc(instant); offset != entry->offsetSeconds) {
            entry->offsetSeconds = offset;
            entry->format->adoptTimeZone(timeZone(zone, instant).release());
        }
    }
    return entry->format.get();
}

/// Day labels down a long list and the time in every painted row reuse their
/// formatters. Per thread: a formatter keeps a calendar it works in.
icu::DateFormat* dateFormatter(
    const QDateTime& instant, const QString& skeleton, const QLocale& locale, const QTimeZone& zone)
{
    thread_local Kept<Zoned<icu::DateFormat>> kept(64);
    return zonedFormatter(kept, localeKey(locale) + QLatin1Char('|') + skeleton, instant, zone,
        [&]() -> std::unique_ptr<icu::DateFormat> {
            UErrorCode status = U_ZERO_ERROR;
            auto format = std::make_unique<icu::SimpleDateFormat>(
                bestPattern(locale, skeleton), IcuSupport::locale(locale), status);
            // ICU reports a failed construction through the status, not by throwing. Returning
            // null keeps the unusable object out of the cache, and the next call tries again.
            return U_SUCCESS(status) ? std::move(format) : nullptr;
        });
}

icu::DateFormat* timeFormatter(
    const QDateTime& instant, icu::DateFormat::EStyle style, const QLocale& locale, const QTimeZone& zone)
{
    thread_local Kept<Zoned<icu::DateFormat>> kept(16);
    // The style's number takes the place the skeleton has in the other keys.
    return zonedFormatter(kept, localeKey(locale) + QLatin1Char('|') + QString::number(int(style)), instant, zone,
        [&] {
            // This factory has no status argument; a null result is caught by zonedFormatter.
            return std::unique_ptr<icu::DateFormat>(
                icu::DateFormat::createTimeInstance(style, IcuSupport::locale(locale)));
        });
}

} // namespace

std::unique_ptr<icu::TimeZone> timeZone(const QTimeZone& zone, const QDateTime& at)
{
    if (!zone.isValid())
        return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createDefault());
    if (auto known = knownZone(zone))
        return known;
    // Qt gives the offset in seconds and ICU wants milliseconds: 19800 becomes 19800000.
    return std::make_unique<icu::SimpleTimeZone>(zone.offsetFromUtc(at) * 1000, icu::UnicodeString(u"custom"));
}

QString toQString(const icu::UnicodeString& text)
{
    // Both string types hold UTF-16, so the code units are copied unconverted. The length is
    // passed because ICU's buffer need not end in a null.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

icu::UnicodeString toIcu(const QString& text)
{
    return icu::UnicodeString(reinterpret_cast<const char16_t*>(text.utf16()), int32_t(text.size()));
}

QString localeKey(const QLocale& locale)
{
    return locale.name() + QLatin1Char('|') + locale.bcp47Name();
}

icu::UnicodeString bestPattern(const QLocale& locale, const QString& skeleton)
{
    // Building a pattern generator loads locale data; keep what it gave.
    thread_local QHash<QString, QString> cache;
    const QString key = localeKey(locale) + QLatin1Char('|') + skeleton;
    if (auto found = cache.constFind(key); found != cache.constEnd())
        return toIcu(*found);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(IcuSupport::locale(locale), status));
    icu::UnicodeString pattern;
    // The generator is only touched after a successful status, since it may be null otherwise.
    if (U_SUCCESS(status))
        pattern = generator->getBestPattern(toIcu(skeleton), status);
    // The skeleton then serves as the pattern: its fields still print, though in its own order and
    // without the locale's punctuation. This fallback is cached too, so a failure is not retried
    // on this thread.
    if (U_FAILURE(status) || pattern.isEmpty())
        pattern = toIcu(skeleton);
    cache.insert(key, toQString(pattern));
    return pattern;
}

QString formatSkeleton(const QDateTime& instant, const QString& skeleton, const QLocale& locale, const QTimeZone& zone)
{
    icu::DateFormat* formatter = dateFormatter(instant, skeleton, locale, zone);
    if (!formatter)
        return {};
    icu::UnicodeString out;
    // UDate counts milliseconds since the Unix epoch in UTC, as Qt does; the zone is applied by
    // the formatter.
    formatter->format(UDate(instant.toMSecsSinceEpoch()), out);
    return toQString(out);
}

QString formatTime(
    const QDateTime& instant, icu::DateFormat::EStyle style, const QLocale& locale, const QTimeZone& zone)
{
    icu::DateFormat* formatter = timeFormatter(instant, style, locale, zone);
    if (!formatter)
        return {};
    icu::UnicodeString out;
    formatter->format(UDate(instant.toMSecsSinceEpoch()), out);
    return toQString(out);
}

QString formatInterval(
    const QDateTime& from, const QDateTime& to, const QString& skeleton, const QLocale& locale, const QTimeZone& zone)
{
    thread_local Kept<Zoned<icu::DateIntervalFormat>> kept(8);
    // The start of the interval decides the offset of a zone ICU does not know, and both ends are
    // then formatted with it.
    icu::DateIntervalFormat* formatter = zonedFormatter(
        kept, localeKey(locale) + QLatin1Char('|') + skeleton, from, zone, [&] {
            UErrorCode status = U_ZERO_ERROR;
            std::unique_ptr<icu::DateIntervalFormat> format(
                icu::DateIntervalFormat::createInstance(toIcu(skeleton), IcuSupport::locale(locale), status));
            return U_SUCCESS(status) ? std::move(format) : nullptr;
        });
    if (!formatter)
        return {};
    UErrorCode status = U_ZERO_ERROR;
    icu::DateInterval interval(UDate(from.toMSecsSinceEpoch()), UDate(to.toMSecsSinceEpoch()));
    icu::UnicodeString out;
    icu::FieldPosition position;
    formatter->format(&interval, out, position, status);
    return U_SUCCESS(status) ? toQString(out) : QString();
}

} // namespace pennafor::IcuSupport
