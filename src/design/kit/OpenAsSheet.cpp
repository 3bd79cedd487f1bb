/*
 * Opens dialogs window-modally without blocking the caller, arranging the focus's return first;
 * one variant also deletes them on close.
 */
#include "design/kit/OpenAsSheet.h"

#include "design/keyboard/FocusKeeper.h"

#include <QDialog>

namespace pennafor {

void openAsSheet(QDialog* sheet)
{
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    openKeptAsSheet(sheet);
}

void openKeptAsSheet(QDialog* sheet)
{
    sheet->setWindowModality(Qt::WindowModal);
    FocusKeeper::returnFocusAfter(sheet);
    sheet->open();
}

} // namespace pennafor
