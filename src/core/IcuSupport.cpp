#include "core/IcuSupport.h"

#include <QCache>
#include <QHash>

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
    if (!known || *known == icu::TimeZone::getUnknown())
        return nullptr;
    return known;
}

/// A formatter for one locale, zone and skeleton. A zone ICU does not know is
/// a fixed offset, so that offset goes with it.
struct DateFormatter {
    std::unique_ptr<icu::SimpleDateFormat> format;
    bool fixedOffset = false;
    int offsetSeconds = 0;
};

/// Building a formatter loads locale data and compiles its pattern (tens of
/// microseconds), so day labels down a long list reuse them. The locale and
/// the zone are part of the key: both can change while the app runs.
/// Per thread: a formatter keeps a calendar it works in.
icu::SimpleDateFormat* dateFormatter(
    const QDateTime& instant, const QString& skeleton, const QLocale& locale, const QTimeZone& zone)
{
    thread_local QCache<QString, DateFormatter> cache(64);
    const QChar bar = QLatin1Char('|');
    const QString key = locale.name() + bar + locale.bcp47Name() + bar + skeleton + bar
        + (zone.isValid() ? QString::fromLatin1(zone.id()) : QStringLiteral("default"));
    if (DateFormatter* found = cache.object(key)) {
        if (found->fixedOffset && zone.offsetFromUtc(instant) != found->offsetSeconds) {
            found->offsetSeconds = zone.offsetFromUtc(instant);
            found->format->adoptTimeZone(timeZone(zone, instant).release());
        }
        return found->format.get();
    }
    UErrorCode status = U_ZERO_ERROR;
    auto format
        = std::make_unique<icu::SimpleDateFormat>(bestPattern(locale, skeleton), IcuSupport::locale(locale), status);
    if (U_FAILURE(status))
        return nullptr;
    auto* entry = new DateFormatter;
    entry->fixedOffset = zone.isValid() && !knownZone(zone);
    entry->offsetSeconds = zone.isValid() ? zone.offsetFromUtc(instant) : 0;
    format->adoptTimeZone(timeZone(zone, instant).release());
    entry->format = std::move(format);
    icu::SimpleDateFormat* out = entry->format.get();
    cache.insert(key, entry);
    return out;
}

} // namespace

std::unique_ptr<icu::TimeZone> timeZone(const QTimeZone& zone, const QDateTime& at)
{
    if (!zone.isValid())
        return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createDefault());
    if (auto known = knownZone(zone))
        return known;
    return std::make_unique<icu::SimpleTimeZone>(zone.offsetFromUtc(at) * 1000, icu::UnicodeString(u"custom"));
}

QString toQString(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

icu::UnicodeString toIcu(const QString& text)
{
    return icu::UnicodeString(reinterpret_cast<const char16_t*>(text.utf16()), int32_t(text.size()));
}

icu::UnicodeString bestPattern(const QLocale& locale, const QString& skeleton)
{
    // Building a pattern generator loads locale data; keep what it gave.
    thread_local QHash<QString, QString> cache;
    const QString key = locale.name() + QLatin1Char('|') + locale.bcp47Name() + QLatin1Char('|') + skeleton;
    if (auto found = cache.constFind(key); found != cache.constEnd())
        return toIcu(*found);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(IcuSupport::locale(locale), status));
    icu::UnicodeString pattern;
    if (U_SUCCESS(status))
        pattern = generator->getBestPattern(toIcu(skeleton), status);
    if (U_FAILURE(status) || pattern.isEmpty())
        pattern = toIcu(skeleton);
    cache.insert(key, toQString(pattern));
    return pattern;
}

QString formatSkeleton(const QDateTime& instant, const QString& skeleton, const QLocale& locale, const QTimeZone& zone)
{
    icu::SimpleDateFormat* formatter = dateFormatter(instant, skeleton, locale, zone);
    if (!formatter)
        return {};
    icu::UnicodeString out;
    formatter->format(UDate(instant.toMSecsSinceEpoch()), out);
    return toQString(out);
}

} // namespace pennafor::IcuSupport
