#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>

namespace pennafor {

/// A file the service rendered, with the type it is offered under. The bytes
/// are written exactly as received.
struct ExportedFile {
    enum class ContentType { Pdf, Zip, Kvpk, Data };

    QByteArray data;
    ContentType contentType = ContentType::Data;

    /// The save dialog's name filter: "PDF document (*.pdf)", "ZIP archive
    /// (*.zip)", "Pennafor² package (*.kvpk)", "All files (*)".
    static QString nameFilter(ContentType type);
    /// The filename extension without the dot; empty for generic data.
    static QString suffix(ContentType type);

    bool operator==(const ExportedFile&) const = default;
};

/// The language code report requests send ("en", "de"); "en" for a locale without one.
QString reportLocale(const QLocale& locale = QLocale());

} // namespace pennafor
