#include "design/KeptFileDialog.h"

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
    // Nothing the first open set carries over.
    EXPECT_TRUE(second->windowTitle().isEmpty());
    EXPECT_TRUE(second->objectName().isEmpty());
    EXPECT_TRUE(second->defaultSuffix().isEmpty());
    auto* name = second->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(name);
    name->setText(dir.filePath(QStringLiteral("picked.csv")));
    QTest::keyClick(name, Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return answered.files.has_value(); }));
    EXPECT_EQ(*answered.files, QStringList { dir.filePath(QStringLiteral("picked.csv")) });
    EXPECT_TRUE(test::waitUntil([&] { return sheet.button->hasFocus(); }));

    // Opening and closing wrote nothing of the dialog's to disk.
    const QFileInfo settingsAfter(settingsFile());
    EXPECT_EQ(settingsAfter.exists(), settingsBefore.exists());
    if (settingsBefore.exists())
        EXPECT_EQ(settingsAfter.lastModified(), settingsBefore.lastModified());
}

} // namespace
