#pragma once

#include "features/Reports/ExportedFile.h"

#include <QString>

#include <functional>
#include <optional>

class QDialog;
class QWidget;

namespace pennafor {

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

    /// Offers `file` through the shared location: a chosen path gets the bytes
    /// and closes `sheet` (accepted); a failed write reports its reason; a
    /// cancel changes nothing. An answer after `sheet` has gone is dropped.
    static void offer(QDialog* sheet, const ExportedFile& file, const QString& proposedName,
        std::function<void(const QString& reason)> writeFailed);
};

/// The save dialog: window-modal, opened without a nested event loop, with the
/// type's name filter and suffix and the proposed name.
class FileDialogSaveLocation : public SaveLocation {
public:
    void choose(QWidget* parent, ExportedFile::ContentType type, const QString& proposedName, Answer answer) override;
};

} // namespace pennafor
