#include "features/Reports/SaveLocation.h"

#include "design/keyboard/Announcement.h"
#include "design/keyboard/FocusKeeper.h"
#include "design/kit/KeptFileDialog.h"
#include "features/Reports/ExportRendering.h"

#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFutureWatcher>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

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

void SaveLocation::offer(
    QDialog* sheet, ExportRendering* model, const ExportedFile& file, const QString& proposedName, QWidget* startedBy)
{
    QPointer<QDialog> guard(sheet);
    QPointer<ExportRendering> rendering(model);
    QPointer<QWidget> starter(startedBy);
    // On the loop's next turn: the file has just arrived (a large report is a
    // pass's work of its own), and the panel, the first time, is another.
    // Until it shows, the work holds the keyboard, which goes from there
    // straight into the panel.
    QTimer::singleShot(0, sheet, [guard, rendering, starter, type = file.contentType, data = file.data, proposedName] {
        shared().choose(guard, type, proposedName, [guard, rendering, starter, data](std::optional<QString> path) {
            if (!guard || !path)
                return;
            SaveLocation& location = shared();
            // The file written closes the sheet: the keyboard, leaving the
            // panel, does not go back into the sheet on the way, which a
            // reader would hear from a window gone a moment later, but once,
            // to where it belongs once the sheet has gone. Only a failed write
            // gives it back to the sheet, which stays.
            auto comeback = std::make_shared<std::shared_ptr<void>>(FocusKeeper::holdComeback(guard));
            if (rendering)
                rendering->setSaving(true);
            // Gone with the sheet: a write that ends after it closed tells no one.
            auto* writing = new QFutureWatcher<std::optional<QString>>(guard);
            QObject::connect(
                writing, &QFutureWatcherBase::finished, guard, [guard, rendering, starter, writing, comeback] {
                    const std::optional<QString> reason = writing->result();
                    writing->deleteLater();
                    if (rendering) {
                        rendering->setSaving(false);
                        if (reason)
                            rendering->setError(*reason);
                    }
                    if (!reason) {
                        guard->accept();
                        comeback->reset();
                        return;
                    }
                    // Back into the sheet once the end of the work has set it up
                    // again: on the control that started the save, which says why
                    // it failed, wherever the keyboard was as the panel opened.
                    Announcement::afterPendingWork(guard, [starter, comeback] {
                        if (starter && starter->isEnabled() && starter->isVisible())
                            FocusKeeper::handTo(starter);
                        comeback->reset();
                    });
                });
            writing->setFuture(
                QtConcurrent::run([&location, path = *path, data] { return location.store(path, data); }));
        });
        if (rendering)
            rendering->setOffered();
    });
}

void FileDialogSaveLocation::choose(
    QWidget* parent, ExportedFile::ContentType type, const QString& proposedName, Answer answer)
{
    open(parent, type, proposedName, std::move(answer));
}

void FileDialogSaveLocation::open(
    QWidget* parent, ExportedFile::ContentType type, const QString& proposedName, Answer answer)
{
    KeptFileDialog::open(
        parent,
        [type, &proposedName](QFileDialog& dialog) {
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setFileMode(QFileDialog::AnyFile);
            dialog.setNameFilter(ExportedFile::nameFilter(type));
            dialog.setDefaultSuffix(ExportedFile::suffix(type));
            dialog.setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
            dialog.selectFile(proposedName);
        },
        [answer = std::move(answer)](const QStringList& files) {
            answer(files.isEmpty() ? std::nullopt : std::optional<QString>(files.first()));
        });
}

} // namespace pennafor
