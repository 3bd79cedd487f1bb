#include "core/IcuSupport.h"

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

std::unique_ptr<icu::TimeZone> timeZone(const QTimeZone& zone, const QDateTime& at)
{
    if (zone.isValid()) {
        std::unique_ptr<icu::TimeZone> known(icu::TimeZone::createTimeZone(
            icu::UnicodeString::fromUTF8(icu::StringPiece(zone.id().constData(), int32_t(zone.id().size())))));
        if (known && *known != icu::TimeZone::getUnknown())
            return known;
        return std::make_unique<icu::SimpleTimeZone>(zone.offsetFromUtc(at) * 1000, icu::UnicodeString(u"custom"));
    }
    return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createDefault());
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
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat formatter(bestPattern(locale, skeleton), IcuSupport::locale(locale), status);
    if (U_FAILURE(status))
        return {};
    formatter.adoptTimeZone(timeZone(zone, instant).release());
    icu::UnicodeString out;
    formatter.format(UDate(instant.toMSecsSinceEpoch()), out);
    return toQString(out);
}

} // namespace pennafor::IcuSupport
