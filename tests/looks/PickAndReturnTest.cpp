// The app's one file dialog, opened from the keyboard over the event editor,
// a receipt scan and an export, a file picked by typing its path and Return,
// also while the dialog's completion list is up: named for what it does while
// it shows, it leaves no window of its own behind, and the keyboard comes back
// once, to a named control of the window it opened over.

#include "design/keyboard/Announcement.h"
#include "design/kit/KeptFileDialog.h"
#include "design/records/PhotoDisclaimer.h"
#include "features/EventEditor/EventEditorModel.h"
#include "features/EventEditor/EventEditorView.h"
#include "features/EventEditor/EventPhotosRow.h"
#include "features/ReceiptScan/ReceiptPhotosStep.h"
#include "features/ReceiptScan/ReceiptScanFlow.h"
#include "features/ReceiptScan/ReceiptScanSheet.h"
#include "features/Reports/ReportExport.h"
#include "features/Reports/ReportExportSheet.h"
#include "features/Reports/SaveLocation.h"
#include "looks/HeldWork.h"
#include "support/AwaitTask.h"
#include "support/FeatureEnv.h"
#include "support/ReleasedLastToFirst.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCompleter>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

/// A window with a control that opens the file dialog, and what picking
/// `typed` there leads to.
struct PickScene {
    QWidget* window = nullptr;
    std::function<QWidget*()> opener;
    /// What the dialog is called while it shows.
    QString title;
    /// The path typed into the dialog's name field.
    QString typed;
    /// The pick has had its effect.
    std::function<bool()> done;
    /// The object name of the control the keyboard comes back to.
    QString landsOn;
    /// What that control says beside its name, where the pick failed.
    QString describedAs;
    ReleasedLastToFirst keep; ///< released last to first, before the members above
};

struct PickCase {
    const char* name;
    std::function<void(FeatureEnv&, PickScene&)> open;
};

template <typename T>
T* kept(PickScene& scene, T* object)
{
    scene.keep.emplace_back(std::shared_ptr<T>(object));
    return object;
}

/// A photo in `dir`, beside a few others whose names start the same, so
/// that typing its path brings up the dialog's completion list.
QString photosIn(const QTemporaryDir& dir)
{
    QImage photo(300, 500, QImage::Format_RGB32);
    photo.fill(Qt::white);
    for (const char* name : { "receipt-1.jpg", "receipt-2.jpg", "receipt-3.jpg" })
        photo.save(dir.filePath(QString::fromLatin1(name)), "JPEG");
    return dir.filePath(QStringLiteral("receipt-2.jpg"));
}

/// The photo disclaimer answered as understood while the scene lasts.
void photoDisclaimerUnderstood(PickScene& scene)
{
    PhotoDisclaimer::setAsk([](QWidget*, std::function<void(bool)> answer) { answer(true); });
    scene.keep.emplace_back(static_cast<void*>(nullptr), [](void*) { PhotoDisclaimer::setAsk({}); });
}

void photoPickedInTheEditor(FeatureEnv& env, PickScene& scene)
{
    photoDisclaimerUnderstood(scene);
    auto* dir = kept(scene, new QTemporaryDir);
    scene.typed = photosIn(*dir);
    auto* editor = kept(scene,
        new EventEditorView(env.session(), EventEditorTarget::create(QStringLiteral("g1"), QStringLiteral("a1")), {}));
    scene.window = editor;
    scene.opener = [editor]() -> QWidget* { return editor->photosRow()->addButton(); };
    scene.title = QFileDialog::tr("Open");
    scene.done = [editor] { return editor->photosRow()->thumbs().size() == 1; };
    scene.landsOn = QStringLiteral("addPhoto");
}

void photoPickedInAReceiptScan(FeatureEnv& env, PickScene& scene)
{
    photoDisclaimerUnderstood(scene);
    auto* dir = kept(scene, new QTemporaryDir);
    scene.typed = photosIn(*dir);
    auto* sheet = kept(scene,
        new ReceiptScanSheet(
            env.session(), ReceiptScanMode::scan(QStringLiteral("g1")), [](const ReceiptSaveOutcome&) {}));
    scene.window = sheet;
    scene.opener = [sheet]() -> QWidget* { return sheet->photosStep()->addButton(); };
    scene.title = QStringLiteral("Choose from photos");
    scene.done = [sheet] { return sheet->photosStep()->thumbCount() == 1; };
    scene.landsOn = QStringLiteral("receipt-add-photos");
}

/// The save dialog, whose disk refuses every file.
class FullDisk : public FileDialogSaveLocation {
public:
    std::optional<QString> store(const QString&, const QByteArray&) override
    {
        return QStringLiteral("The disk is full.");
    }
};

/// A report the service renders, saved where the disk is full: the sheet
/// stays, showing why.
void reportSavedOnAFullDisk(FeatureEnv& env, PickScene& scene)
{
    auto* dir = kept(scene, new QTemporaryDir);
    // Another report beside it, whose name the one typed starts; the dialog
    // adds the suffix.
    QFile earlier(dir->filePath(QStringLiteral("report-2025.pdf")));
    earlier.open(QIODevice::WriteOnly);
    earlier.close();
    scene.typed = dir->filePath(QStringLiteral("report"));
    CannedReply pdf { 200, "%PDF-1.4 x %%EOF", "application/pdf", {} };
    env.service.routes["GET /groups/g1/reporting/events/pdf"] = pdf;
    auto* disk = kept(scene, new FullDisk);
    SaveLocation::setShared(disk);
    scene.keep.emplace_back(static_cast<void*>(nullptr), [](void*) { SaveLocation::setShared(nullptr); });
    auto* sheet = kept(scene,
        new ReportExportSheet(
            Navigator::ExportSheet::of(Navigator::ExportSheet::Kind::Events), &env.session(), APIClient::shared()));
    scene.window = sheet;
    scene.opener = [sheet]() -> QWidget* { return sheet->exportButton(); };
    scene.title = QFileDialog::tr("Save As");
    scene.done = [sheet] { return sheet->model()->error().has_value() && !sheet->model()->isBusy(); };
    scene.landsOn = QStringLiteral("export");
    scene.describedAs = QStringLiteral("The disk is full.");
}

const std::vector<PickCase>& pickCases()
{
    static const std::vector<PickCase> cases {
        { "event editor: Add a photo", photoPickedInTheEditor },
        { "receipt scan: Choose from photos", photoPickedInAReceiptScan },
        { "report export: Export…, the file refused", reportSavedOnAFullDisk },
    };
    return cases;
}

/// The objects the app announced as renamed while it lives.
class HeardRenames {
public:
    HeardRenames()
    {
        Announcement::setListener([this](QAccessibleEvent* event) {
            if (event->type() == QAccessible::NameChanged && Announcement::tells(event))
                renamed << event->object();
        });
    }
    ~HeardRenames() { Announcement::setListener(nullptr); }
    HeardRenames(const HeardRenames&) = delete;
    HeardRenames& operator=(const HeardRenames&) = delete;
    QList<QPointer<QObject>> renamed;
};

QString accessibleName(QWidget* widget)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

/// Opens the kept file dialog once under a name no case gives it, and closes
/// it: the table's first open is then a rename, whatever an earlier test
/// last opened the dialog for.
void openUnderAnotherName()
{
    QWidget parent;
    parent.show();
    QFileDialog* dialog = KeptFileDialog::open(
        &parent, [](QFileDialog& d) { d.setWindowTitle(QStringLiteral("Before the table")); },
        [](const QStringList&) {});
    ASSERT_TRUE(dialog);
    dialog->reject();
    ASSERT_TRUE(test::waitUntil([] { return !KeptFileDialog::shown(); }));
}

} // namespace

TEST(PickAndReturn, TheFileDialogLeavesNothingBehindAndTheKeyboardComesBackOnce)
{
    openUnderAnotherName();
    for (const bool completing : { false, true }) {
        for (const PickCase& c : pickCases()) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(completing ? "Return while the completion list is up" : "Return in the name field");
            FeatureEnv env;
            PickScene scene;
            c.open(env, scene);
            ASSERT_TRUE(scene.window);
            ASSERT_TRUE(bringToFront(scene.window));
            scene.window->setAttribute(Qt::WA_KeyboardFocusChange);
            QWidget* opener = keyboardOn<QWidget>(scene.opener);
            ASSERT_TRUE(opener);

            HeardRenames renames;
            QTest::keyClick(opener, Qt::Key_Space);
            QFileDialog* dialog = nullptr;
            ASSERT_TRUE(test::waitUntil([&] { return (dialog = KeptFileDialog::shown()) != nullptr; }));
            // Given the keyboard as it comes up.
            ASSERT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == dialog; }));
            // Named for what it does, and a reader told so once it shows: each
            // open of the table is named otherwise than the one before.
            EXPECT_EQ(accessibleName(dialog), scene.title);
            EXPECT_TRUE(renames.renamed.contains(dialog)) << "the new name went untold";
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_TRUE(name);
            EXPECT_TRUE(name->text().isEmpty() || name->selectedText() == name->text())
                << "typing would be added to " << name->text().toStdString();

            // What the keyboard reads at each move a reader hears into the window.
            QStringList heard;
            QObject context;
            QObject::connect(qApp, &QApplication::focusChanged, &context, [&](QWidget*, QWidget* now) {
                if (now && now->window() == scene.window && Announcement::heardOn(now))
                    heard << accessibleName(now);
            });
            QAbstractItemView* completions = name->completer() ? name->completer()->popup() : nullptr;
            if (completing) {
                name->selectAll();
                QTest::keyClicks(name, scene.typed);
                ASSERT_TRUE(test::waitUntil([&] { return completions && completions->isVisible(); }))
                    << "no completion list for " << scene.typed.toStdString();
                // An open list takes the keys.
                QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Return);
            } else {
                name->setText(scene.typed);
                QTest::keyClick(name, Qt::Key_Return);
            }
            ASSERT_TRUE(test::waitUntil(scene.done));
            EXPECT_TRUE(test::waitUntil([&] {
                QWidget* focus = QApplication::focusWidget();
                return focus && focus->window() == scene.window && focus->objectName() == scene.landsOn;
            })) << "the keyboard is on "
                << (QApplication::focusWidget() ? accessibleName(QApplication::focusWidget()).toStdString()
                                                : "nothing");
            for (int turn = 0; turn < 4; ++turn)
                QApplication::processEvents();

            // Nothing of the dialog stays on screen to take the keys.
            EXPECT_FALSE(dialog->isVisible());
            EXPECT_FALSE(completions && completions->isVisible()) << "the completion list stayed up";
            EXPECT_FALSE(QApplication::activePopupWidget());
            // One move, onto a named control the user sees, once the work it
            // set off has ended (the file refused): nothing is heard meanwhile.
            QWidget* focus = QApplication::focusWidget();
            ASSERT_TRUE(focus);
            QStringList moves { accessibleName(focus) };
            EXPECT_EQ(heard, moves) << "moves of the keyboard into the window";
            EXPECT_TRUE(focus->isVisible());
            EXPECT_FALSE(accessibleName(focus).trimmed().isEmpty());
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(focus);
            ASSERT_TRUE(accessible);
            if (!scene.describedAs.isEmpty()) {
                EXPECT_EQ(accessible->text(QAccessible::Description), scene.describedAs);
            }
            scene.window->hide();
        }
    }
}

TEST(PickAndReturn, UnderstoodThePhotoDisclaimerLeadsTheKeyboardStraightIntoTheFileDialog)
{
    // "I understand" closes the disclaimer and opens the file dialog: a
    // reader hears the keyboard come into the dialog, and nothing of the
    // editor on the way; once the dialog closes, it is back on "Add a photo",
    // once. (On a desktop the editor is handed the keyboard as the disclaimer
    // goes, a moment before the dialog comes up: held unheard meanwhile.)
    FeatureEnv env;
    PhotoDisclaimer::setAcknowledged(false);
    PhotoDisclaimer::setAsk({});
    const std::shared_ptr<void> forget(nullptr, [](void*) { PhotoDisclaimer::setAcknowledged(false); });
    EventEditorView editor(env.session(), EventEditorTarget::create(QStringLiteral("g1"), QStringLiteral("a1")), {});
    ASSERT_TRUE(bringToFront(&editor));
    editor.setAttribute(Qt::WA_KeyboardFocusChange);
    QWidget* add = keyboardOn<QWidget>([&editor]() -> QWidget* { return editor.photosRow()->addButton(); });
    ASSERT_TRUE(add);
    QTest::keyClick(add, Qt::Key_Space);
    QMessageBox* disclaimer = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        disclaimer = editor.findChild<QMessageBox*>(QStringLiteral("photoDisclaimer"));
        return disclaimer && QApplication::activeWindow() == disclaimer;
    }));
    QPushButton* understood = nullptr;
    for (QPushButton* button : disclaimer->findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("I understand"))
            understood = button;
    }
    ASSERT_TRUE(understood);
    understood->setFocus(Qt::TabFocusReason);

    QList<QPair<QPointer<QWidget>, QString>> heard;
    QObject context;
    QObject::connect(qApp, &QApplication::focusChanged, &context, [&](QWidget*, QWidget* now) {
        if (now && Announcement::heardOn(now))
            heard.append({ now->window(), accessibleName(now) });
    });
    Announcement::setListener([](QAccessibleEvent*) {});
    const std::shared_ptr<void> unlisten(nullptr, [](void*) { Announcement::setListener(nullptr); });
    QTest::keyClick(understood, Qt::Key_Space);
    QFileDialog* dialog = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (dialog = KeptFileDialog::shown()) != nullptr; }));
    ASSERT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == dialog; }));
    for (int turn = 0; turn < 4; ++turn)
        QApplication::processEvents();
    ASSERT_EQ(heard.size(), 1);
    EXPECT_EQ(heard.first().first, dialog);

    heard.clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return !KeptFileDialog::shown() && QApplication::focusWidget() == add; }));
    for (int turn = 0; turn < 4; ++turn)
        QApplication::processEvents();
    ASSERT_EQ(heard.size(), 1);
    EXPECT_EQ(heard.first().second, accessibleName(add));
    editor.hide();
}
