#pragma once

#include "features/Reports/ExportedFile.h"

#include <QString>

#include <functional>
#include <optional>

class QDialog;
class QWidget;

namespace pennafor {

class ExportRendering;

/// Where an exported file goes: asks the user for a path and answers later
/// (none when the user cancelled). Tests and end-to-end runs script the answer.
class SaveLocation {
public:
    using Answer = std::function<void(std::optional<QString> path)>;
    virtual ~SaveLocation() = default;
    virtual void choose(QWidget* parent, ExportedFile::ContentType type, const QString& proposedName, Answer answer)
        = 0;

    /// The app's location: a window-modal save dialog, unless one is installed.
    static SaveLocation& shared();
    /// Installs a location for this process (none restores the dialog).
    static void setShared(SaveLocation* location);

    /// Writes `data` to `path` whole or not at all; the reason of a failure.
    static std::optional<QString> write(const QString& path, const QByteArray& data);
    /// How a chosen file is written: `write` unless a test says otherwise.
    /// Runs on a worker thread.
    virtual std::optional<QString> store(const QString& path, const QByteArray& data) { return write(path, data); }

    /// Offers `file` through the shared location, on the event loop's next
    /// turn; `model` counts as offering until then. A chosen path gets the bytes,
    /// written on a worker thread (committing a file waits for the disk) while
    /// `model` counts as saving; once they are, `sheet` closes (accepted), and
    /// the keyboard goes from the panel straight to where it belongs once the
    /// sheet has gone, never back into the sheet meanwhile. A failed write
    /// becomes `model`'s error and the sheet, which stays open, gets the
    /// keyboard back on `startedBy`, the control that started the save (which
    /// says why it failed), whatever had the keyboard as the panel opened (a
    /// picker Return was pressed on); a cancel changes nothing. An answer
    /// after `sheet` has gone is dropped.
    static void offer(QDialog* sheet, ExportRendering* model, const ExportedFile& file, const QString& proposedName,
        QWidget* startedBy);
};

/// The save dialog (the app's kept file dialog): window-modal, opened without
/// a nested event loop, with the type's name filter and suffix and the
/// proposed name.
class FileDialogSaveLocation : public SaveLocation {
public:
    void choose(QWidget* parent, ExportedFile::ContentType type, const QString& proposedName, Answer answer) override;

private:
    static void open(QWidget* parent, ExportedFile::ContentType type, const QString& proposedName, Answer answer);
};

} // namespace pennafor
