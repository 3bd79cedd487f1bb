#include "design/KeptFileDialog.h"

#include "design/OpenAsSheet.h"

#include <QApplication>
#include <QFileDialog>
#include <QPointer>

#include <memory>
#include <utility>

namespace pennafor {

namespace {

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
    dialog = new QFileDialog;
    // Qt writes what the dialog remembers as it is deleted: once, as the app quits.
    static const bool deletedOnQuit
        = QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [] { delete kept().data(); });
    Q_UNUSED(deletedOnQuit);
    return dialog;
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
    dialog->selectFile(QString());
    setUp(*dialog);
    openKeptAsSheet(dialog);

    // This open's answer, gone with it; after the sheet's own handling of its close.
    auto* opening = new QObject(dialog);
    auto once = std::make_shared<Answer>(std::move(answer));
    QObject::connect(dialog, &QFileDialog::filesSelected, opening, [once](const QStringList& files) {
        if (*once)
            std::exchange(*once, nullptr)(files);
    });
    QObject::connect(dialog, &QDialog::finished, opening, [dialog, opening, once, host] {
        QObject::disconnect(dialog, nullptr, opening, nullptr);
        opening->deleteLater();
        // The keyboard's way back to `host` was for this open alone (it has
        // set off by now); the next open makes its own.
        if (host)
            QObject::disconnect(dialog, &QDialog::finished, host, nullptr);
        // Out of the window it was lent to, which may go now.
        dialog->setParent(nullptr, dialog->windowFlags());
        if (*once)
            std::exchange(*once, nullptr)({});
    });
    return dialog;
}

QFileDialog* KeptFileDialog::shown()
{
    QFileDialog* dialog = kept();
    return dialog && dialog->isVisible() ? dialog : nullptr;
}

} // namespace pennafor
