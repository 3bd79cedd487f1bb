#include "design/kit/KeptFileDialog.h"

#include "design/keyboard/Announcement.h"
#include "design/keyboard/FocusKeeper.h"
#include "design/kit/OpenAsSheet.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCompleter>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>

#include <memory>
#include <utility>

namespace pennafor {

namespace {

/// The field the file's name is typed in.
QLineEdit* nameField(QFileDialog* dialog)
{
    return dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

/// The dialog leaving the screen takes nothing of it with it. Its name field
/// loses the keyboard, quietly, while it still has it, so its completer
/// starts afresh: otherwise the completer opens its list again over the
/// window below once a folder it waited for has loaded, and that list keeps
/// every key.
void putAway(QFileDialog* dialog)
{
    if (QWidget* focused = dialog->focusWidget())
        FocusKeeper::clearQuietly(focused);
    QLineEdit* name = nameField(dialog);
    QCompleter* completer = name ? name->completer() : nullptr;
    if (completer && completer->popup())
        completer->popup()->hide();
}

/// The dialog, putting away what it has open before it closes, however it closes.
class KeptDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

protected:
    void done(int result) override
    {
        putAway(this);
        QFileDialog::done(result);
    }
};

QPointer<QFileDialog>& kept()
{
    static QPointer<QFileDialog> dialog;
    return dialog;
}

QFileDialog* dialog()
{
    QPointer<QFileDialog>& dialog = kept();
    if (dialog)
        return dialog;
    dialog = new KeptDialog;
    // Qt writes what the dialog remembers as it is deleted: once, as the app quits.
    static const bool deletedOnQuit
        = QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [] { delete kept().data(); });
    Q_UNUSED(deletedOnQuit);
    return dialog;
}

/// Qt's own title for what the dialog is asked to do, where the caller gave none.
QString titleForMode(const QFileDialog& dialog)
{
    if (dialog.acceptMode() == QFileDialog::AcceptSave)
        return QFileDialog::tr("Save As");
    if (dialog.fileMode() == QFileDialog::Directory)
        return QFileDialog::tr("Find Directory");
    return QFileDialog::tr("Open");
}

/// The title assistive technology was last told the dialog has.
QString& toldTitle()
{
    static QString title;
    return title;
}

/// Tells assistive technology the dialog's title, now that it shows: one set
/// while it was out of sight is dropped, since lent to another window it is
/// made anew each time, and a reader would name it by an earlier open's.
void tellTitle(QFileDialog* dialog)
{
    if (toldTitle() == dialog->windowTitle())
        return;
    toldTitle() = dialog->windowTitle();
    QAccessibleEvent renamed(dialog, QAccessible::NameChanged);
    Announcement::announce(&renamed);
}

} // namespace

QFileDialog* KeptFileDialog::open(QWidget* parent, const SetUp& setUp, Answer answer)
{
    QFileDialog* dialog = pennafor::dialog();
    if (dialog->isVisible()) {
        answer({});
        return nullptr;
    }
    // Lent to the window it opens over while it shows, modal to it.
    QWidget* host = parent ? parent->window() : nullptr;
    if (dialog->parentWidget() != host)
        dialog->setParent(host, dialog->windowFlags());
    // Nothing an earlier open set carries over.
    dialog->setWindowTitle(QString());
    dialog->setObjectName(QString());
    dialog->setDefaultSuffix(QString());
    dialog->setNameFilter(QString());
    // The name typed last included. Emptied, the name selects the folder it
    // stands for in the file list, beside which a name typed next is picked.
    QLineEdit* name = nameField(dialog);
    if (name && !name->text().isEmpty()) {
        name->setText(QString());
        for (QAbstractItemView* files : dialog->findChildren<QAbstractItemView*>())
            files->clearSelection();
    }
    setUp(*dialog);
    if (dialog->windowTitle().isEmpty())
        dialog->setWindowTitle(titleForMode(*dialog));
    // A name proposed is taken whole by the first key typed; the keyboard
    // comes in there, not first on the places beside it.
    if (name) {
        name->selectAll();
        name->setFocus(Qt::OtherFocusReason);
    }
    openKeptAsSheet(dialog);
    tellTitle(dialog);

    // This open's answer, gone with it; after the sheet's own handling of its close.
    auto* opening = new QObject(dialog);
    auto once = std::make_shared<Answer>(std::move(answer));
    QObject::connect(dialog, &QFileDialog::filesSelected, opening, [once](const QStringList& files) {
        if (*once)
            std::exchange(*once, nullptr)(files);
    });
    QObject::connect(dialog, &QDialog::finished, opening, [dialog, opening, once] {
        QObject::disconnect(dialog, nullptr, opening, nullptr);
        opening->deleteLater();
        // Out of the window it was lent to, which may go now.
        dialog->setParent(nullptr, dialog->windowFlags());
        if (*once)
            std::exchange(*once, nullptr)({});
    });
    // A window going while the dialog shows over it would take the dialog
    // with it, and this open would never be answered: it is taken back first
    // and closes as cancelled.
    if (host) {
        QObject::connect(host, &QObject::destroyed, opening, [dialog] {
            putAway(dialog);
            dialog->setParent(nullptr, dialog->windowFlags());
            dialog->reject();
        });
    }
    return dialog;
}

QFileDialog* KeptFileDialog::shown()
{
    QFileDialog* dialog = kept();
    return dialog && dialog->isVisible() ? dialog : nullptr;
}

} // namespace pennafor
