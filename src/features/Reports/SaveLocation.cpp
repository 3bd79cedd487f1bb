#include "features/Reports/SaveLocation.h"

#include "design/OpenAsSheet.h"

#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>

namespace pennafor {

namespace {
SaveLocation* installed = nullptr;
}

SaveLocation& SaveLocation::shared()
{
    static FileDialogSaveLocation dialog;
    return installed ? *installed : dialog;
}

void SaveLocation::setShared(SaveLocation* location)
{
    installed = location;
}

std::optional<QString> SaveLocation::write(const QString& path, const QByteArray& data)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(data) != data.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

void SaveLocation::offer(QDialog* sheet, const ExportedFile& file, const QString& proposedName,
    std::function<void(const QString& reason)> writeFailed)
{
    QPointer<QDialog> guard(sheet);
    shared().choose(sheet, file.contentType, proposedName,
        [guard, data = file.data, writeFailed = std::move(writeFailed)](std::optional<QString> path) {
            if (!guard || !path)
                return;
            if (const auto reason = write(*path, data)) {
                writeFailed(*reason);
                return;
            }
            guard->accept();
        });
}

void FileDialogSaveLocation::choose(
    QWidget* parent, ExportedFile::ContentType type, const QString& proposedName, Answer answer)
{
    auto* dialog = new QFileDialog(parent);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(ExportedFile::nameFilter(type));
    dialog->setDefaultSuffix(ExportedFile::suffix(type));
    dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    dialog->selectFile(proposedName);
    auto shared = std::make_shared<Answer>(std::move(answer));
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [shared](const QString& path) {
        if (*shared)
            std::exchange(*shared, nullptr)(path);
    });
    QObject::connect(dialog, &QDialog::rejected, dialog, [shared] {
        if (*shared)
            std::exchange(*shared, nullptr)(std::nullopt);
    });
    openAsSheet(dialog);
}

} // namespace pennafor
