/*
 * Asks for one image file and hands its path to a callback, either through an installed script or
 * through a file dialog limited to readable image types. The dialog's list of files is reduced to
 * one optional path.
 */
#include "design/records/PhotoPicker.h"

#include "design/kit/KeptFileDialog.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QImageReader>
#include <QStandardPaths>

namespace pennafor {

namespace {

PhotoPicker::Pick& scriptedPick()
{
    static PhotoPicker::Pick pick;
    return pick;
}

} // namespace

void PhotoPicker::setPick(Pick pick)
{
    scriptedPick() = std::move(pick);
}

// Formats png and jpeg, for example, give "Images (*.png *.jpeg *.heic *.heif)". Names are lowered
// first, so PNG and png fall together when duplicates go.
QString PhotoPicker::nameFilter()
{
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format).toLower();
    // HEIC and HEIF read through our own reader where Qt has none.
    for (const char* heif : { "heic", "heif" }) {
        const QString pattern = QStringLiteral("*.") + QString::fromLatin1(heif);
        if (!patterns.contains(pattern))
            patterns << pattern;
    }
    patterns.removeDuplicates();
    return QCoreApplication::translate("PhotoPicker", "Images") + QStringLiteral(" (") + patterns.join(QLatin1Char(' '))
        + QLatin1Char(')');
}

void PhotoPicker::pick(QWidget* parent, Answer answer)
{
    if (scriptedPick()) {
        scriptedPick()(parent, std::move(answer));
        return;
    }
    KeptFileDialog::open(
        parent,
        [](QFileDialog& dialog) {
            dialog.setObjectName(QStringLiteral("photoPicker"));
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setFileMode(QFileDialog::ExistingFile);
            dialog.setNameFilter(nameFilter());
            dialog.setDirectory(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
        },
        [answer = std::move(answer)](const QStringList& files) {
            // A cancelled dialog's empty list, or an empty first name, becomes no path. The answer
            // is called without a check, so callers must pass one that is not empty.
            answer(files.isEmpty() || files.first().isEmpty() ? std::nullopt : std::optional<QString>(files.first()));
        });
}

} // namespace pennafor
