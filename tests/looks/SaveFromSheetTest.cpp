// An export's save panel, answered from the keyboard over the data export and
// the report export sheets, as a screen reader hears it: a file written closes
// the sheet, and the keyboard goes once, straight to the control of the window
// below that opened the sheet, with no word from the sheet on the way (a
// reader would look for a window already gone); a cancelled panel gives the
// keyboard back to the sheet, which stays, once, where it was; a refused write
// gives it back once on Export…, which says why it failed, also where Return
// pressed on another control (the report picker) started the save.
//
// A save the service refuses, over every editor sheet: the keyboard, which
// waited on the form meanwhile, comes back once, to the button that started
// the save, which says why; the failure stands in the sheet's view, and the
// keyboard's coming back does not scroll it away. Each refusal is saved
// light and dark under <build>/tests/screenshots.

#include "core/session/Session.h"
#include "design/keyboard/Announcement.h"
#include "design/keyboard/FocusKeeper.h"
#include "design/kit/GroupedSection.h"
#include "design/kit/InlineFailure.h"
#include "design/kit/KeptFileDialog.h"
#include "design/kit/OpenAsSheet.h"
#include "features/Budgets/LimitEditor.h"
#include "features/EventEditor/EventEditorView.h"
#include "features/EventEditor/TagField.h"
#include "features/EventEditor/TransferEditorView.h"
#include "features/Groups/GroupSheets.h"
#include "features/Groups/InviteSheet.h"
#include "features/Inventory/AccountEditor.h"
#include "features/Inventory/TagEditor.h"
#include "features/ReceiptScan/ReceiptScanTermsSheet.h"
#include "features/Reports/DataExport.h"
#include "features/Reports/DataExportSheet.h"
#include "features/Reports/ReportExport.h"
#include "features/Reports/ReportExportSheet.h"
#include "features/Reports/SaveLocation.h"
#include "features/Settings/SupportSheet.h"
#include "looks/HeldWork.h"
#include "support/AwaitTask.h"
#include "support/FeatureEnv.h"
#include "support/FocusOrder.h"
#include "support/PendingWork.h"
#include "support/Screenshots.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

/// What a reader hears while it lives of the keyboard moving and windows
/// coming: each control the keyboard comes to where the app lets that be
/// heard, and each window the window system's word activates, as the
/// desktop's bridge hears it (offscreen, Qt tells assistive technology
/// nothing itself), each with the object it is about, which may go later.
class HeardMoves : public QObject {
public:
    struct Heard {
        QPointer<QObject> about;
        QString what;
    };

    HeardMoves()
    {
        // Someone listens: the app tells what it tells a reader.
        Announcement::setListener([](QAccessibleEvent*) {});
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            if (now && Announcement::heardOn(now))
                m_focus.append({ now, nameOf(now) });
        });
        qApp->installEventFilter(this);
    }
    ~HeardMoves() override { Announcement::setListener(nullptr); }
    HeardMoves(const HeardMoves&) = delete;
    HeardMoves& operator=(const HeardMoves&) = delete;

    const QList<Heard>& focus() const { return m_focus; }
    const QList<Heard>& windows() const { return m_windows; }

    static QString nameOf(QObject* object)
    {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(object);
        return accessible ? accessible->text(QAccessible::Name) : QString();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowActivate && event->spontaneous() && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->isWindow())
            m_windows.append({ watched, static_cast<QWidget*>(watched)->windowTitle() });
        return false;
    }

private:
    QList<Heard> m_focus;
    QList<Heard> m_windows;
};

/// The save dialog, whose disk refuses every file.
class RefusingDisk : public FileDialogSaveLocation {
public:
    std::optional<QString> store(const QString&, const QByteArray&) override
    {
        return QStringLiteral("The disk is full.");
    }
};

enum class Answer { Written, Cancelled, Refused };

struct SaveCase {
    const char* name;
    std::function<QDialog*(FeatureEnv&, QWidget*)> sheet;
    QString opener;
    Answer answer;
    /// The window manager hands the sheet the keyboard as the panel goes,
    /// before the file is written, as a desktop's does.
    bool handedBack = false;
    /// Export… pressed by Return on the sheet's first control (the report
    /// picker), the keyboard staying there; by Space on Export… otherwise.
    bool byReturn = false;
};

QDialog* dataExport(FeatureEnv& env, QWidget* window)
{
    env.service.routes["GET /users/me/export/groups"]
        = json(200, R"([{"id":"g1","name":"Household","role":"admin","canExport":true,"events":12}])");
    env.service.routes["POST /users/me/export"] = CannedReply { 200, "PK archive", "application/zip", {} };
    return new DataExportSheet(APIClient::shared(), window);
}

QDialog* reportExport(FeatureEnv& env, QWidget* window)
{
    env.service.routes["GET /groups/g1/reporting/events/pdf"]
        = CannedReply { 200, "%PDF-1.4 x %%EOF", "application/pdf", {} };
    return new ReportExportSheet(
        Navigator::ExportSheet::of(Navigator::ExportSheet::Kind::Events), &env.session(), APIClient::shared(), window);
}

QAbstractButton* exportButtonOf(QDialog* sheet)
{
    if (auto* data = qobject_cast<DataExportSheet*>(sheet))
        return data->exportButton();
    if (auto* report = qobject_cast<ReportExportSheet*>(sheet))
        return report->exportButton();
    return nullptr;
}

ExportRendering* modelOf(QDialog* sheet)
{
    if (auto* data = qobject_cast<DataExportSheet*>(sheet))
        return data->model();
    if (auto* report = qobject_cast<ReportExportSheet*>(sheet))
        return report->model();
    return nullptr;
}

} // namespace

TEST(SaveFromSheet, AWrittenFileClosesTheSheetAndTheKeyboardMovesOnceToTheWindowBelow)
{
    const SaveCase cases[] {
        { "All Data…, written", dataExport, QStringLiteral("All Data…"), Answer::Written },
        { "All Data…, written, the sheet handed the keyboard meanwhile", dataExport, QStringLiteral("All Data…"),
            Answer::Written, true },
        { "All Data…, cancelled", dataExport, QStringLiteral("All Data…"), Answer::Cancelled },
        { "All Data…, refused", dataExport, QStringLiteral("All Data…"), Answer::Refused },
        { "All Data…, refused, the sheet handed the keyboard meanwhile", dataExport, QStringLiteral("All Data…"),
            Answer::Refused, true },
        { "Events Report (PDF)…, written", reportExport, QStringLiteral("Events Report (PDF)…"), Answer::Written },
        { "Events Report (PDF)…, written, the sheet handed the keyboard meanwhile", reportExport,
            QStringLiteral("Events Report (PDF)…"), Answer::Written, true },
        { "Events Report (PDF)…, cancelled", reportExport, QStringLiteral("Events Report (PDF)…"), Answer::Cancelled },
        { "Events Report (PDF)…, refused", reportExport, QStringLiteral("Events Report (PDF)…"), Answer::Refused },
        { "Events Report (PDF)…, Return on the report picker, refused", reportExport,
            QStringLiteral("Events Report (PDF)…"), Answer::Refused, false, true },
        { "Events Report (PDF)…, Return on the report picker, refused, the sheet handed the keyboard meanwhile",
            reportExport, QStringLiteral("Events Report (PDF)…"), Answer::Refused, true, true },
        { "Events Report (PDF)…, Return on the report picker, cancelled", reportExport,
            QStringLiteral("Events Report (PDF)…"), Answer::Cancelled, false, true },
    };
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        FeatureEnv env;
        RefusingDisk refusingDisk;
        SaveLocation::setShared(c.answer == Answer::Refused ? &refusingDisk : nullptr);
        const std::shared_ptr<void> restore(nullptr, [](void*) { SaveLocation::setShared(nullptr); });
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());

        // The window below, the keyboard on the control that opens the sheet.
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* opener = new QPushButton(c.opener, &window);
        opener->setObjectName(QStringLiteral("opener"));
        column->addWidget(opener);
        column->addWidget(new QPushButton(QStringLiteral("Refresh"), &window));
        window.resize(700, 560);
        ASSERT_TRUE(bringToFront(&window));
        window.setAttribute(Qt::WA_KeyboardFocusChange);
        ASSERT_TRUE(keyboardOn<QWidget>([opener]() -> QWidget* { return opener; }));

        QPointer<QDialog> sheet = c.sheet(env, &window);
        openAsSheet(sheet);
        ASSERT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == sheet; }));
        QAbstractButton* exportButton = exportButtonOf(sheet);
        // The sheet, and its model with it, goes once a file is written.
        QPointer<ExportRendering> model = modelOf(sheet);
        ASSERT_TRUE(exportButton && model);
        sheet->setAttribute(Qt::WA_KeyboardFocusChange);
        QWidget* start = c.byReturn ? FocusKeeper::firstControl(sheet) : exportButton;
        ASSERT_TRUE(start && (start != exportButton || !c.byReturn));
        ASSERT_TRUE(keyboardOn<QWidget>([start] { return start; }));
        QTest::keyClick(start, c.byReturn ? Qt::Key_Return : Qt::Key_Space);
        QFileDialog* dialog = nullptr;
        ASSERT_TRUE(test::waitUntil([&] { return (dialog = KeptFileDialog::shown()) != nullptr; }));
        ASSERT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == dialog; }));
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(name);

        // From the answer on.
        HeardMoves heard;
        const QString typed = dir.filePath(QStringLiteral("export"));
        if (c.answer == Answer::Cancelled) {
            QTest::keyClick(name, Qt::Key_Escape);
        } else {
            name->setText(typed);
            QTest::keyClick(name, Qt::Key_Return);
        }
        if (c.handedBack) {
            // The panel has gone; the file is still being written.
            ASSERT_TRUE(model->isSaving());
            QApplication::setActiveWindow(sheet);
        }
        QWidget* lands = c.answer == Answer::Written ? static_cast<QWidget*>(opener)
            : c.answer == Answer::Refused            ? exportButton
                                                     : start;
        ASSERT_TRUE(test::waitUntil([&] {
            return !KeptFileDialog::shown() && QApplication::focusWidget() == lands && (!model || !model->isBusy());
        })) << "the keyboard is on "
            << (QApplication::focusWidget() ? HeardMoves::nameOf(QApplication::focusWidget()).toStdString()
                                            : "nothing");
        ASSERT_TRUE(test::settledAfterPendingWork(&window));

        // One move, to a named control of a window that stays.
        QStringList names;
        for (const HeardMoves::Heard& h : heard.focus())
            names << h.what;
        ASSERT_EQ(heard.focus().size(), 1) << names.join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(heard.focus().first().about, lands);
        EXPECT_EQ(heard.focus().first().what, HeardMoves::nameOf(lands));
        EXPECT_FALSE(heard.focus().first().what.trimmed().isEmpty());
        // Nothing heard of an object gone since: the sheet, its controls, its window.
        EXPECT_TRUE(test::waitUntil([&] { return c.answer != Answer::Written || sheet.isNull(); }))
            << "the sheet stayed";
        for (const QList<HeardMoves::Heard>* moves : { &heard.focus(), &heard.windows() }) {
            for (const HeardMoves::Heard& h : *moves)
                EXPECT_TRUE(h.about) << h.what.toStdString() << " was heard, and has gone since";
        }

        if (c.answer == Answer::Written) {
            // Under the name typed, with the suffix of its type.
            const QStringList files = QDir(dir.path()).entryList({ QStringLiteral("export.*") }, QDir::Files);
            ASSERT_EQ(files.size(), 1) << files.join(' ').toStdString();
            QFile written(dir.filePath(files.first()));
            ASSERT_TRUE(written.open(QIODevice::ReadOnly));
            EXPECT_FALSE(written.readAll().isEmpty());
            continue;
        }
        // The sheet stays, with every choice, and Export… again.
        ASSERT_TRUE(sheet);
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_TRUE(exportButton->isEnabled());
        auto* failure = sheet->findChild<InlineFailure*>(QStringLiteral("exportFailure"));
        ASSERT_TRUE(failure);
        if (c.answer == Answer::Refused) {
            EXPECT_EQ(model->error(), QStringLiteral("The disk is full."));
            EXPECT_TRUE(failure->isVisible());
            EXPECT_EQ(failure->text(), QStringLiteral("The disk is full."));
            EXPECT_EQ(exportButton->accessibleDescription(), QStringLiteral("The disk is full."));
        } else {
            EXPECT_FALSE(model->error().has_value());
            EXPECT_FALSE(failure->isVisible());
        }
        sheet->reject();
        ASSERT_TRUE(test::waitUntil([&] { return sheet.isNull(); }));
    }
}

namespace {

/// An editor sheet filled in to be saved: the sheet, its failure line and the
/// button that saves it.
struct EditorUnderSave {
    QDialog* sheet = nullptr;
    InlineFailure* failure = nullptr;
    QAbstractButton* save = nullptr;
};

struct RefusedSaveCase {
    const char* name; ///< also the screenshots' name
    std::function<EditorUnderSave(FeatureEnv&, QWidget*)> open;
    /// What its failure line says of the refusal: the service's words, or the sheet's own sentence.
    QString says = QStringLiteral("at most 100 characters");
};

/// The sheet's form-wide failure line: the one in a section of its own.
InlineFailure* formFailure(QWidget* sheet)
{
    for (InlineFailure* failure : sheet->findChildren<InlineFailure*>()) {
        QWidget* card = failure->parentWidget();
        if (card && qobject_cast<GroupedSection*>(card->parentWidget()))
            return failure;
    }
    return nullptr;
}

/// Types `text` into `field` as the user would, so that the editor's model hears it.
void typeInto(QWidget* field, const QString& text)
{
    QTest::keyClicks(field, text);
}

const std::vector<RefusedSaveCase>& refusedSaveCases()
{
    static const std::vector<RefusedSaveCase> cases {
        { "event-editor",
            [](FeatureEnv& env, QWidget* window) {
                EventEditorSeed seed;
                seed.subject = QStringLiteral("Groceries");
                seed.amount = 12.5;
                seed.tags = { QStringLiteral("t1") };
                auto* sheet = new EventEditorView(env.session(),
                    EventEditorTarget::create(QStringLiteral("g1"), QStringLiteral("a1"), seed), {}, window);
                return EditorUnderSave { sheet, formFailure(sheet), sheet->saveButton() };
            } },
        { "transfer-editor",
            [](FeatureEnv& env, QWidget* window) {
                auto* sheet = new TransferEditorView(
                    env.session(), TransferEditorTarget::create(QStringLiteral("g1")), std::nullopt, {}, window);
                typeInto(sheet->amountField(), QStringLiteral("20"));
                sheet->tagField()->setSelected({ QStringLiteral("t1") });
                return EditorUnderSave { sheet, sheet->errorLine(), sheet->saveButton() };
            } },
        { "budget-editor",
            [](FeatureEnv& env, QWidget* window) {
                auto* sheet = new LimitEditor(
                    LimitEditor::Target::create(), env.session(), [] {}, window);
                typeInto(sheet->nameField(), QStringLiteral("Groceries"));
                typeInto(sheet->amountField(), QStringLiteral("300"));
                return EditorUnderSave { sheet, sheet->errorLabel(), sheet->primaryButton() };
            } },
        { "tag-editor",
            [](FeatureEnv& env, QWidget* window) {
                auto* sheet = new TagEditor(TagEditorTarget::create(), &env.session(), window);
                typeInto(sheet->nameField(), QStringLiteral("Pets"));
                return EditorUnderSave { sheet, sheet->errorLabel(), sheet->saveButton() };
            } },
        { "account-editor",
            [](FeatureEnv& env, QWidget* window) {
                auto* sheet = new AccountEditor(
                    AccountEditorTarget::create(), &env.session(), QStringLiteral("c1"), {}, window);
                typeInto(sheet->nameField(), QStringLiteral("Savings"));
                return EditorUnderSave { sheet, sheet->errorLabel(), sheet->saveButton() };
            } },
        { "create-group",
            [](FeatureEnv& env, QWidget* window) {
                auto* sheet = new CreateGroupSheet(env.session(), window);
                typeInto(sheet->nameField(), QStringLiteral("Family budget"));
                return EditorUnderSave { sheet, sheet->failure(), sheet->createButton() };
            } },
        { "rename-group",
            [](FeatureEnv& env, QWidget* window) {
                auto* sheet = new RenameSheet(env.session(), window);
                typeInto(sheet->nameField(), QStringLiteral(" sweet home"));
                return EditorUnderSave { sheet, sheet->failure(), sheet->renameButton() };
            } },
        { "invite",
            [](FeatureEnv& env, QWidget* window) {
                auto* sheet = new InviteSheet(env.session(), {}, window);
                typeInto(sheet->emailField(), QStringLiteral("partner@example.com"));
                return EditorUnderSave { sheet, sheet->failure(), sheet->sendButton() };
            } },
        { "support",
            [](FeatureEnv& env, QWidget* window) {
                auto* sheet = new SupportSheet(&env.session(), APIClient::shared(), window);
                typeInto(sheet->findChild<QLineEdit*>(QStringLiteral("subject")), QStringLiteral("Export"));
                typeInto(sheet->findChild<QPlainTextEdit*>(QStringLiteral("message")),
                    QStringLiteral("The report of last month will not export."));
                return EditorUnderSave { sheet, formFailure(sheet), sheet->sendButton() };
            } },
        { "receipt-terms",
            [](FeatureEnv& env, QWidget* window) {
                auto* sheet = new ReceiptScanTermsSheet(
                    env.session(), [] {}, window);
                return EditorUnderSave { sheet, formFailure(sheet), sheet->agreeButton() };
            },
            QStringLiteral("Your agreement couldn't be saved. Try again.") },
    };
    return cases;
}

/// `part`'s rectangle inside the view of the scroll area that holds it; empty where none does.
bool inItsView(const QWidget* part)
{
    for (const QWidget* w = part->parentWidget(); w; w = w->parentWidget()) {
        if (const auto* area = qobject_cast<const QScrollArea*>(w)) {
            const QRect shown(part->mapTo(area->viewport(), QPoint(0, 0)), part->size());
            return area->viewport()->rect().contains(shown);
        }
    }
    return false;
}

} // namespace

TEST(SaveFromSheet, ARefusedSaveIsHeardOnceOnTheButtonThatStartedItAndShowsItsFailureInView)
{
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    Screenshots::use(Appearance::Light);
    // As in the app's window: the view follows the keyboard.
    FocusOrder::install();
    for (const RefusedSaveCase& c : refusedSaveCases()) {
        SCOPED_TRACE(c.name);
        FeatureEnv env;
        // Every save the sheets send is held, then refused as the service refuses a name too long.
        auto hold = std::make_shared<ReplyHold>();
        QByteArrayList saves;
        env.service.server.setHandler([&env, &saves, hold](const RecordedRequest& r) {
            const QByteArray key = r.method + ' ' + r.path();
            if (env.service.routes.contains(key) || r.method == "GET")
                return env.service.routes.value(key, json(404, R"({"error":"not_found","message":"No route"})"));
            saves << key;
            CannedReply refused
                = json(400, R"({"error":"validation","message":"\"name\" must be text of at most 100 characters."})");
            refused.hold = hold;
            return refused;
        });

        // The window below, the sheet over it.
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        column->addWidget(new QPushButton(QStringLiteral("Refresh"), &window));
        window.resize(700, 620);
        ASSERT_TRUE(bringToFront(&window));
        const EditorUnderSave editor = c.open(env, &window);
        QPointer<QDialog> sheet = editor.sheet;
        ASSERT_TRUE(sheet && editor.failure && editor.save);
        openAsSheet(sheet);
        ASSERT_TRUE(test::waitUntil([&] { return QApplication::activeWindow() == sheet; }));
        sheet->setAttribute(Qt::WA_KeyboardFocusChange);
        QAbstractButton* save = editor.save;
        ASSERT_TRUE(keyboardOn<QWidget>([save]() -> QWidget* { return save; })) << "the sheet cannot be saved";

        // Pressed, the save waits on the service; the keyboard waits on the form.
        QTest::keyClick(save, Qt::Key_Space);
        ASSERT_TRUE(test::waitUntil([&] { return !saves.isEmpty() && !save->isEnabled(); }));
        ASSERT_TRUE(test::settledAfterPendingWork(&window));

        // From the answer on.
        HeardMoves heard;
        hold->release();
        ASSERT_TRUE(test::waitUntil([&] { return editor.failure->isVisible() && save->isEnabled(); }));
        EXPECT_TRUE(test::waitUntil([&] { return QApplication::focusWidget() == save; }))
            << "the keyboard is on "
            << (QApplication::focusWidget() ? HeardMoves::nameOf(QApplication::focusWidget()).toStdString()
                                            : "nothing");
        ASSERT_TRUE(test::settledAfterPendingWork(&window));

        EXPECT_EQ(saves.size(), 1) << saves.join(' ').toStdString();
        EXPECT_FALSE(editor.failure->text().isEmpty());
        EXPECT_TRUE(editor.failure->text().contains(c.says)) << editor.failure->text().toStdString();
        // The failure stays in view, the keyboard back on the button below the form.
        EXPECT_TRUE(test::waitUntil([&] { return inItsView(editor.failure); }))
            << "the failure is out of the sheet's view";
        ASSERT_TRUE(test::settledAfterPendingWork(&window));
        EXPECT_TRUE(inItsView(editor.failure)) << "the keyboard's coming back scrolled the failure away";
        // Heard once, on the button, with why.
        QStringList names;
        for (const HeardMoves::Heard& h : heard.focus())
            names << h.what;
        ASSERT_EQ(heard.focus().size(), 1) << names.join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(heard.focus().first().about, save);
        EXPECT_EQ(heard.focus().first().what, HeardMoves::nameOf(save));
        EXPECT_FALSE(heard.focus().first().what.trimmed().isEmpty());
        EXPECT_EQ(save->accessibleDescription(), editor.failure->text());
        EXPECT_TRUE(sheet && sheet->isVisible()) << "the sheet stays, with what was typed";

        for (Appearance appearance : kLightAndDark) {
            const QString suffix = Screenshots::use(appearance);
            ASSERT_TRUE(test::settledAfterPendingWork(&window));
            EXPECT_TRUE(
                sheet->grab().save(shots.dir().filePath(QStringLiteral("refused-save-%1-%2.png").arg(c.name, suffix))));
        }
        Screenshots::use(Appearance::Light);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->QDialog::reject();
        ASSERT_TRUE(test::waitUntil([&] { return sheet.isNull(); }));
    }
}
