/*
 * Maps a content type to its save dialog filter and extension, and a locale to the language code
 * for report requests.
 */
#include "features/Reports/ExportedFile.h"

#include <QCoreApplication>

namespace pennafor {

QString ExportedFile::nameFilter(ContentType type)
{
    switch (type) {
    case ContentType::Pdf:
        return QCoreApplication::translate("ExportedFile", "PDF document (*.pdf)");
    case ContentType::Zip:
        return QCoreApplication::translate("ExportedFile", "ZIP archive (*.zip)");
    case ContentType::Kvpk:
        return QCoreApplication::translate("ExportedFile", "Pennafor² package (*.kvpk)");
    // Generic data leaves the switch for the catch-all filter below.
    case ContentType::Data:
        break;
    }
    return QCoreApplication::translate("ExportedFile", "All files (*)");
}

QString ExportedFile::suffix(ContentType type)
{
    switch (type) {
    case ContentType::Pdf:
        return QStringLiteral("pdf");
    case ContentType::Zip:
        return QStringLiteral("zip");
    case ContentType::Kvpk:
        return QStringLiteral("kvpk");
    case ContentType::Data:
        break;
    }
    return {};
}

QString reportLocale(const QLocale& locale)
{
    // The C locale's code would be "C", which names no language, so it is caught before the
    // lookup.
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage)
        return QStringLiteral("en");
    // Only the language counts: Austrian German gives "de".
    const QString code = QLocale::languageToCode(locale.language());
    return code.isEmpty() ? QStringLiteral("en") : code;
}

} // namespace pennafor
