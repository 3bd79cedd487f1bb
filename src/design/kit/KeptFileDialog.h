#pragma once

#include <QStringList>

#include <functional>

class QFileDialog;
class QWidget;

namespace pennafor {

/// The app's file dialog, made once and kept until the app quits. Made anew
/// for every save or pick, it would build its panel and file list again each
/// time, and Qt writes the dialog's state to disk, synced, whenever one is
/// deleted: on the GUI thread, in the middle of a save.
///
/// Each open sets it up afresh and opens it as a sheet over the parent's
/// window (lent to that window while it shows, never deleted with it); when it
/// closes, the control that had the keyboard there has it back.
class KeptFileDialog {
public:
    /// What was picked: the files, none when the dialog was cancelled.
    using Answer = std::function<void(const QStringList& files)>;
    using SetUp = std::function<void(QFileDialog& dialog)>;

    /// Opens the dialog over `parent`'s window after `setUp` (on a dialog
    /// whose title, name, filters, suffix and typed name an earlier open left
    /// cleared; titled for what it does, Qt's "Open" or "Save As", where
    /// `setUp` gives it no title); `answer` is called once it closes, also
    /// with none when the window goes while it shows. While it is open
    /// already, `answer` gets none at once and null is returned.
    static QFileDialog* open(QWidget* parent, const SetUp& setUp, Answer answer);
    /// The dialog while it is open; null otherwise.
    static QFileDialog* shown();
};

} // namespace pennafor
