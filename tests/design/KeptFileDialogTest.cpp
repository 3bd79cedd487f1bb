#include "design/kit/KeptFileDialog.h"

#include "support/AwaitTask.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace pennafor;

namespace {

/// A sheet with a named button that has the keyboard.
struct Sheet {
    Sheet()
    {
        dialog = std::make_unique<QDialog>();
        auto* column = new QVBoxLayout(dialog.get());
        button = new QPushButton(QStringLiteral("Export…"), dialog.get());
        button->setObjectName(QStringLiteral("export"));
        column->addWidget(button);
        dialog->show();
        dialog->activateWindow();
        button->setFocus(Qt::TabFocusReason);
    }
    std::unique_ptr<QDialog> dialog;
    QPushButton* button = nullptr;
};

/// What an open answered: not yet, or the files (none for a cancel).
struct Answered {
    std::optional<QStringList> files;
    KeptFileDialog::Answer answer()
    {
        return [this](const QStringList& picked) { files = picked; };
    }
};

QString settingsFile()
{
    return QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName();
}

TEST(KeptFileDialog, OneDialogServesEveryOpenSetUpAfreshAndOutlivesTheSheetsItOpenedOver)
{
    QTemporaryDir dir;
    const QFileInfo settingsBefore(settingsFile());
    QPointer<QFileDialog> first;
    {
        Sheet sheet;
        ASSERT_TRUE(test::waitUntil([&] { return sheet.button->hasFocus(); }));
        Answered answered;
        first = KeptFileDialog::open(
            sheet.dialog.get(),
            [&dir](QFileDialog& dialog) {
                dialog.setWindowTitle(QStringLiteral("Export"));
                dialog.setObjectName(QStringLiteral("exportChooser"));
                dialog.setAcceptMode(QFileDialog::AcceptSave);
                dialog.setDefaultSuffix(QStringLiteral("csv"));
                dialog.setDirectory(dir.path());
            },
            answered.answer());
        ASSERT_TRUE(first);
        EXPECT_EQ(KeptFileDialog::shown(), first);
        EXPECT_TRUE(first->isVisible());
        EXPECT_EQ(first->parentWidget(), sheet.dialog.get()) << "over the sheet, modal to it";
        EXPECT_EQ(first->windowModality(), Qt::WindowModal);

        // Asked for again while it shows: that open is answered with none at once.
        Answered again;
        EXPECT_EQ(KeptFileDialog::open(
                      sheet.dialog.get(), [](QFileDialog&) {}, again.answer()),
            nullptr);
        ASSERT_TRUE(again.files);
        EXPECT_TRUE(again.files->isEmpty());

        auto* typed = first->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(typed);
        typed->setText(QStringLiteral("draft"));
        first->reject();
        ASSERT_TRUE(answered.files);
        EXPECT_TRUE(answered.files->isEmpty()) << "a cancel picks nothing";
        EXPECT_FALSE(KeptFileDialog::shown());
        // The keyboard comes back to the control it left.
        EXPECT_TRUE(test::waitUntil([&] { return sheet.button->hasFocus(); }));
    }
    // The sheet is gone; the dialog stays for the next open.
    ASSERT_TRUE(first);

    Sheet sheet;
    Answered answered;
    QFileDialog* second = KeptFileDialog::open(
        sheet.dialog.get(),
        [&dir](QFileDialog& dialog) {
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setDirectory(dir.path());
        },
        answered.answer());
    EXPECT_EQ(second, first.data()) << "the same dialog, not one built anew";
    // Nothing the first open set carries over: named for what it does now,
    // the name typed before gone.
    EXPECT_EQ(second->windowTitle(), QFileDialog::tr("Save As"));
    EXPECT_TRUE(second->objectName().isEmpty());
    EXPECT_TRUE(second->defaultSuffix().isEmpty());
    auto* name = second->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(name);
    EXPECT_TRUE(name->text().isEmpty() || name->selectedText() == name->text()) << name->text().toStdString();
    name->setText(dir.filePath(QStringLiteral("picked.csv")));
    QTest::keyClick(name, Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return answered.files.has_value(); }));
    EXPECT_EQ(*answered.files, QStringList { dir.filePath(QStringLiteral("picked.csv")) });
    EXPECT_TRUE(test::waitUntil([&] { return sheet.button->hasFocus(); }));

    // Opening and closing wrote nothing of the dialog's to disk.
    const QFileInfo settingsAfter(settingsFile());
    EXPECT_EQ(settingsAfter.exists(), settingsBefore.exists());
    if (settingsBefore.exists()) {
        EXPECT_EQ(settingsAfter.lastModified(), settingsBefore.lastModified());
    }
}

// A window going while the dialog shows over it: the dialog is taken back,
// not deleted with it, and the open is answered, with nothing picked.
TEST(KeptFileDialog, AWindowGoingWhileTheDialogShowsOverItIsAnsweredAndKeepsTheDialog)
{
    QTemporaryDir dir;
    auto sheet = std::make_unique<Sheet>();
    Answered answered;
    const QPointer<QFileDialog> dialog = KeptFileDialog::open(
        sheet->dialog.get(),
        [&dir](QFileDialog& dialog) {
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setDirectory(dir.path());
        },
        answered.answer());
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), QFileDialog::tr("Open"));

    sheet.reset();
    ASSERT_TRUE(dialog) << "deleted with the window it showed over";
    ASSERT_TRUE(answered.files);
    EXPECT_TRUE(answered.files->isEmpty());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(KeptFileDialog::shown());

    // It serves the next open.
    Sheet next;
    Answered again;
    EXPECT_EQ(KeptFileDialog::open(
                  next.dialog.get(), [](QFileDialog&) {}, again.answer()),
        dialog.data());
    dialog->reject();
    ASSERT_TRUE(again.files);
    EXPECT_TRUE(test::waitUntil([&] { return next.button->hasFocus(); }));
}

} // namespace
