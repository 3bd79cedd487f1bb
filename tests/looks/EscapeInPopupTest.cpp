// Escape while a pop-up of an editor is open (a picker's list, a popover)
// closes that pop-up and nothing else: the editor neither asks to discard its
// changes nor leaves. The editor's own Escape applies again once no pop-up is
// open. Keys are delivered as the desktop delivers them: to the window that
// has the keyboard, whose open pop-up takes them.

#include "design/kit/CurrencyPickerButton.h"
#include "features/EventEditor/EventEditorModel.h"
#include "features/EventEditor/EventEditorView.h"
#include "features/EventEditor/TagField.h"
#include "features/ReceiptScan/ReceiptReviewForm.h"
#include "features/ReceiptScan/ReceiptScanBottomBar.h"
#include "features/ReceiptScan/ReceiptScanFlow.h"
#include "features/ReceiptScan/ReceiptScanSheet.h"
#include "looks/HeldWork.h"
#include "support/AwaitTask.h"
#include "support/FeatureEnv.h"
#include "support/ReleasedLastToFirst.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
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

/// An editor with a pop-up opened from the keyboard.
struct PopupScene {
    QWidget* window = nullptr;
    /// The control the pop-up opens from, once it stands.
    std::function<QWidget*()> opener;
    /// Opens the pop-up from the keyboard on `opener`.
    std::function<void(QWidget* opener)> open;
    /// Whether the pop-up is open.
    std::function<bool()> popupOpen;
    /// A change to what the editor edits.
    std::function<void()> change;
    /// Whether the editor is where it was: shown, on the same step.
    std::function<bool()> editing;
    /// What the editor's own Escape does once no pop-up is open: it asks to
    /// discard the changes, or it leaves.
    bool escapeAsks = false;
    ReleasedLastToFirst keep; ///< released last to first, before the members above
};

struct PopupCase {
    const char* name;
    bool changed;
    std::function<void(FeatureEnv&, PopupScene&, bool changed)> open;
};

template <typename T>
T* kept(PopupScene& scene, T* object)
{
    scene.keep.emplace_back(std::shared_ptr<T>(object));
    return object;
}

/// The message box over `window`, if one shows.
QMessageBox* questionOver(QWidget* window)
{
    for (QMessageBox* box : window->findChildren<QMessageBox*>()) {
        if (box->isVisible())
            return box;
    }
    return nullptr;
}

/// Escape as the desktop delivers it: to the window with the keyboard, which
/// hands it to the pop-up open over it, if any.
void pressEscape(QWidget* window)
{
    QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
}

/// The event editor over a new event.
EventEditorView* eventEditor(FeatureEnv& env, PopupScene& scene, bool changed)
{
    auto* editor = kept(scene,
        new EventEditorView(env.session(), EventEditorTarget::create(QStringLiteral("g1"), QStringLiteral("a1")), {}));
    scene.window = editor;
    scene.change = [editor] { QTest::keyClicks(editor->subjectField(), QStringLiteral("Bakery")); };
    scene.editing = [editor] { return editor->isVisible(); };
    scene.escapeAsks = changed;
    return editor;
}

/// The event editor's account picker, its list opened with Alt+Down.
void accountPickerOpen(FeatureEnv& env, PopupScene& scene, bool changed)
{
    EventEditorView* editor = eventEditor(env, scene, changed);
    scene.opener = [editor]() -> QWidget* { return editor->accountPicker(); };
    scene.open = [](QWidget* picker) { QTest::keyClick(picker, Qt::Key_Down, Qt::AltModifier); };
    scene.popupOpen = [editor] { return editor->accountPicker()->view()->isVisible(); };
}

/// A receipt read as one event, on its review.
ReceiptScanSheet* receiptReview(FeatureEnv& env, PopupScene& scene, bool changed)
{
    env.service.routes["POST /receipt-scans"] = json(200,
        R"({"scanId":"s9","outcome":"ok","receipt":{"merchant":{"value":"Blue Bean Cafe","confidence":"high",)"
        R"("needsReview":false},"currency":{"code":"EUR","confidence":"high","needsReview":false}},"events":)"
        R"([{"candidateId":"c1","subject":{"text":"Flat white","isExisting":false,"confidence":"high",)"
        R"("needsReview":false},"tags":[],"amount":{"value":-4.5,"printed":-4.5,"confidence":"high",)"
        R"("needsReview":false}}],"warnings":[]})");
    auto* dir = kept(scene, new QTemporaryDir);
    QImage photo(300, 500, QImage::Format_RGB32);
    photo.fill(Qt::white);
    const QString path = dir->filePath(QStringLiteral("receipt.jpg"));
    photo.save(path, "JPEG");
    auto* sheet = kept(scene,
        new ReceiptScanSheet(
            env.session(), ReceiptScanMode::scan(QStringLiteral("g1")), [](const ReceiptSaveOutcome&) {}));
    sheet->flow()->addPhotos({ QUrl::fromLocalFile(path) });
    scene.window = sheet;
    scene.change = [sheet] {
        sheet->flow()->editDraft([](ReceiptDraft& d) { d.events[0].subject = QStringLiteral("Espresso"); });
    };
    scene.editing = [sheet] { return sheet->isVisible() && sheet->pageName() == QLatin1String("review"); };
    // A scan's review goes back to its summary, its edits kept: nothing to ask.
    scene.escapeAsks = false;
    Q_UNUSED(changed);
    return sheet;
}

/// The receipt review's currency picker, its popover opened with Space.
void currencyPickerOpen(FeatureEnv& env, PopupScene& scene, bool changed)
{
    ReceiptScanSheet* sheet = receiptReview(env, scene, changed);
    const auto picker = [sheet]() -> CurrencyPickerButton* {
        ReceiptReviewForm* form = sheet->reviewForm();
        auto* row = form ? form->findChild<QWidget*>(QStringLiteral("receipt-edit-currency")) : nullptr;
        return row ? row->findChild<CurrencyPickerButton*>() : nullptr;
    };
    scene.opener = [sheet, picker]() -> QWidget* {
        // Read, then on to the review.
        if (sheet->pageName() != QLatin1String("review")) {
            if (QPushButton* next = sheet->bottomBar()->defaultButton(); next && next->isEnabled())
                next->click();
            return nullptr;
        }
        CurrencyPickerButton* button = picker();
        return button && button->isVisible() ? button : nullptr;
    };
    scene.open = [](QWidget* button) { QTest::keyClick(button, Qt::Key_Space); };
    scene.popupOpen = [picker] { return picker() && picker()->isOpen(); };
}

/// The tag field's results, an overlay in the editor's own window rather than
/// a pop-up, shown by typing into its search.
void tagResultsShown(FeatureEnv& env, PopupScene& scene, bool changed)
{
    EventEditorView* editor = eventEditor(env, scene, changed);
    scene.opener = [editor]() -> QWidget* { return editor->tagField()->searchField(); };
    scene.open = [](QWidget* search) { QTest::keyClicks(search, QStringLiteral("Fo")); };
    scene.popupOpen = [editor] { return editor->tagField()->resultsShown(); };
}

const std::vector<PopupCase>& popupCases()
{
    static const std::vector<PopupCase> cases {
        { "event editor: the account picker's list, no changes", false, accountPickerOpen },
        { "event editor: the account picker's list, with changes", true, accountPickerOpen },
        { "receipt review: the currency popover, no changes", false, currencyPickerOpen },
        { "receipt review: the currency popover, with changes", true, currencyPickerOpen },
        { "event editor: the tag field's results, no changes", false, tagResultsShown },
        { "event editor: the tag field's results, with changes", true, tagResultsShown },
    };
    return cases;
}

} // namespace

TEST(EscapeInPopup, ClosesOnlyThePopupAndTheEditorsEscapeAppliesOnceNoneIsOpen)
{
    for (const PopupCase& c : popupCases()) {
        SCOPED_TRACE(c.name);
        FeatureEnv env;
        PopupScene scene;
        c.open(env, scene, c.changed);
        ASSERT_TRUE(scene.window);
        ASSERT_TRUE(bringToFront(scene.window));
        QWidget* opener = keyboardOn<QWidget>(scene.opener);
        ASSERT_TRUE(opener);
        if (c.changed) {
            scene.change();
            opener = keyboardOn<QWidget>(scene.opener);
            ASSERT_TRUE(opener);
        }
        scene.open(opener);
        ASSERT_TRUE(test::waitUntil(scene.popupOpen));

        pressEscape(scene.window);
        EXPECT_TRUE(test::waitUntil([&] { return !scene.popupOpen(); })) << "the pop-up is still open";
        for (int turn = 0; turn < 4; ++turn)
            QApplication::processEvents();
        EXPECT_FALSE(questionOver(scene.window)) << "asked to discard the changes";
        EXPECT_TRUE(scene.editing()) << "the editor left";
        EXPECT_FALSE(QApplication::activePopupWidget());

        // No pop-up open: Escape is the editor's again. The offscreen platform
        // keeps a closed pop-up as the active window; the desktop gives the
        // window its keyboard back.
        ASSERT_TRUE(bringToFront(scene.window));
        pressEscape(scene.window);
        if (scene.escapeAsks) {
            QMessageBox* box = nullptr;
            EXPECT_TRUE(test::waitUntil([&] { return (box = questionOver(scene.window)) != nullptr; }));
            if (box)
                box->reject();
            EXPECT_TRUE(test::waitUntil([&] { return !questionOver(scene.window); }));
        } else {
            EXPECT_TRUE(test::waitUntil([&] { return !scene.editing(); })) << "Escape left the editor where it was";
        }
        scene.window->hide();
    }
}
