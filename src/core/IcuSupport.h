#pragma once

// Bridges between Qt's locale, time zone and string types and ICU's, for the
// date and number formats that only ICU provides.

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <memory>

namespace pennafor::IcuSupport {

icu::Locale locale(const QLocale& locale);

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

} // namespace pennafor::IcuSupport
