#pragma once

// Bridges between Qt's locale, time zone and string types and ICU's, for the
// date and number formats that only ICU provides.

#include <QCache>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <memory>

namespace pennafor::IcuSupport {

icu::Locale locale(const QLocale& locale);

/// Names the locale in a cache key: its name and its BCP 47 tag, which
/// together tell apart what ICU formats differently.
QString localeKey(const QLocale& locale);

/// Building an ICU formatter or collator loads locale data (tens of
/// microseconds), so those a list asks for per row are built once per key and
/// kept, the last `capacity` keys. Keep one per thread: an ICU formatter is not
/// to be used by two threads at once.
template <class T>
class Kept {
public:
    explicit Kept(int capacity = 16)
        : m_cache(capacity)
    { }

    /// The object kept under `key`; the first time `make` builds it (a
    /// `std::unique_ptr<T>`, null when it cannot, which is not kept).
    template <class Make>
    T* get(const QString& key, Make&& make)
    {
        if (T* found = m_cache.object(key))
            return found;
        std::unique_ptr<T> made = make();
        if (!made)
            return nullptr;
        T* out = made.get();
        m_cache.insert(key, made.release()); // a cost of one always fits
        return out;
    }

private:
    QCache<QString, T> m_cache;
};

/// The ICU zone for `zone`; a zone ICU does not know by its id becomes a fixed
/// offset zone with the offset `zone` has at `at`.
std::unique_ptr<icu::TimeZone> timeZone(const QTimeZone& zone, const QDateTime& at);

QString toQString(const icu::UnicodeString& text);
icu::UnicodeString toIcu(const QString& text);

/// The locale's pattern for a skeleton ("EEEdMMMMy", "MMM"): the order of
/// fields, names and punctuation of that locale. Cached per locale and skeleton.
icu::UnicodeString bestPattern(const QLocale& locale, const QString& skeleton);

/// `instant` formatted with the locale's pattern for `skeleton`, in `zone`,
/// in the locale's calendar.
QString formatSkeleton(const QDateTime& instant, const QString& skeleton, const QLocale& locale, const QTimeZone& zone);

/// `instant`'s time of day in the locale's `style` ("14:05", "2:05 PM"), in `zone`.
QString formatTime(
    const QDateTime& instant, icu::DateFormat::EStyle style, const QLocale& locale, const QTimeZone& zone);

/// The days from `from` to `to` in the locale's interval form for `skeleton`
/// ("yMMMd": "Mar 1 – 31, 2025"), in `zone`.
QString formatInterval(
    const QDateTime& from, const QDateTime& to, const QString& skeleton, const QLocale& locale, const QTimeZone& zone);

} // namespace pennafor::IcuSupport
