// A long account or tag name (60 letters, no space to break at) chosen in
// every sheet's pop-up picker of names: the sheet keeps its width and scrolls
// no way but down, the picker stays inside it showing the name cut with "…",
// and its list and a reader have the whole name. Each sheet is saved light
// and dark under <build>/tests/screenshots.

#include "core/api/APIClient.h"
#include "core/session/Session.h"
#include "design/kit/NamePicker.h"
#include "features/EventEditor/EventEditorView.h"
#include "features/EventEditor/TransferEditorView.h"
#include "features/Inventory/DeleteFlows.h"
#include "features/ReceiptScan/ReceiptReviewForm.h"
#include "features/Reports/ReportExport.h"
#include "features/Reports/ReportExportSheet.h"
#include "support/AwaitTask.h"
#include "support/FeatureEnv.h"
#include "support/Screenshots.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

// Builds sheets over a fake service, gets a long name chosen in each one's picker, then measures
// the picker, its list and its accessible text. A table of cases pairs a name and an expected
// width with a builder; the one test runs the builders in turn. Most builders go through a shared
// helper that loads the session, makes and shows the sheet, and only then finds the picker, since
// choosing needs live widgets. The word has 36 letters, so two of them make 72 and the cut leaves
// one whole word and the first 24 letters of the next.
const QString kLongNameInSheets = QStringLiteral("Sharedhouseholdgroceriesandutilities").repeated(2).left(60);

/// A sheet built over a session whose second account and second tag have the long name.
struct LongNameScene {
    // Declared before the window because members are destroyed last to first: the sheet holds on
    // to this environment's session and has to go before it.
    std::shared_ptr<FeatureEnv> env;
    std::shared_ptr<void> keep; ///< what else the sheet needs, past the sheet
    std::unique_ptr<QWidget> window;
    // Not owned: it is a child of the window. Null when the sheet has no such picker or one of
    // another class, which the test reports.
    NamePicker* picker = nullptr;
};

// The width is what the test expects to find, not something handed to the builder, so a sheet that
// changes its own width needs its number changed here.
struct LongNameCase {
    const char* name; ///< also the screenshots' name
    int width; ///< the sheet's width
    std::function<LongNameScene()> build;
};

/// Which of the group's names is the long one: its second account's or its second tag's.
enum class LongName { Account, Tag };

// Answers the group's accounts and tags with three of each and loads them into the session. The
// long name sits second, under the id aL or tL, so the first entry stays free to be what a sheet
// deletes or transfers from. The list not asked for gets a short name in that place, leaving one
// long name in the scene.
std::shared_ptr<FeatureEnv> longNamesEnv(LongName which)
{
    auto env = std::make_shared<FeatureEnv>();
    const QString account = which == LongName::Account ? kLongNameInSheets : QStringLiteral("Savings");
    const QString tag = which == LongName::Tag ? kLongNameInSheets : QStringLiteral("Home");
    env->service.routes["GET /groups/g1/transactionAccounts"] = json(200,
        QStringLiteral(R"([{"id":"a1","name":"Cash","currencyId":"c1"},{"id":"aL","name":"%1","currencyId":"c1"},)"
                       R"({"id":"a2","name":"Card","currencyId":"c1"}])")
            .arg(account)
            .toUtf8());
    env->service.routes["GET /groups/g1/tags"] = json(200,
        QStringLiteral(R"([{"id":"t1","name":"Food"},{"id":"tL","name":"%1"},{"id":"t2","name":"Travel"}])")
            .arg(tag)
            .toUtf8());
    // The routes have to be set before this load, which is what reads them.
    test::awaitVoid(env->session().loadGroupContext());
    // Non-fatal because gtest's ASSERT macros cannot be used in a function that returns a value.
    EXPECT_EQ(env->session().accounts().size(), 3);
    return env;
}

/// Chooses the item whose data is `id`, as a press in the list does.
void longNameChoose(QComboBox* picker, const QString& id)
{
    // Gives -1 when no item carries the id. The ASSERT then leaves only this helper, and the
    // caller carries on with the choice unmade.
    const int index = picker->findData(id);
    ASSERT_GE(index, 0) << id.toStdString();
    picker->setCurrentIndex(index);
    // Setting the index in code does not emit this signal, which Qt keeps for a user's choice, so
    // a sheet listening for it would miss the change.
    Q_EMIT picker->activated(index);
}

// Runs `make` once the session is loaded and `picker` once the window is shown, so the second may
// wait for widgets, choose items and switch the sheet's state. The scene takes ownership of the
// widget `make` returns.
LongNameScene longNameSheet(std::function<QWidget*(FeatureEnv&)> make, std::function<NamePicker*(QWidget*)> picker,
    LongName which = LongName::Account)
{
    LongNameScene scene { longNamesEnv(which), nullptr, nullptr, nullptr };
    scene.window.reset(make(*scene.env));
    scene.window->show();
    scene.picker = picker(scene.window.get());
    return scene;
}

// Searches the whole tree below the window by object name and gives null when nothing of that name
// is a NamePicker.
NamePicker* longNamePicker(QWidget* window, const char* name)
{
    return window->findChild<NamePicker*>(QString::fromLatin1(name));
}

// Opens the delete flow of the group's first account or tag and picks the long-named second one as
// the target. The answer to the pre-check is routed before the flow is made, so it is there
// whenever the flow asks.
LongNameScene longNameDelete(bool account)
{
    // The return type is spelled out because the two branches return different classes, which a
    // lambda cannot deduce to one type.
    return longNameSheet(
        [account](FeatureEnv& f) -> QWidget* {
            if (account) {
                f.service.routes["GET /groups/g1/transactionAccounts/a1/deletePreCheck"] = json(200,
                    R"({"eventCount":12,"foreignEventCount":3,"requiresAdmin":false,)"
                    R"("hasEvents":true,"isLastActiveAccount":false})");
                return new AccountDeleteFlow(f.session().accounts().first(), &f.session());
            }
            f.service.routes["GET /groups/g1/tags/t1/deletePreCheck"]
                = json(200, R"({"orphanedEventCount":4,"hasOrphanedEvents":true})");
            return new TagDeleteFlow(f.session().tags().first(), &f.session());
        },
        [account](QWidget* window) {
            auto* sheet = static_cast<DeleteFlowSheet*>(window);
            // The target picker is waited for, not assumed to show with the sheet. If it stays
            // hidden this fails without stopping, and the choice below is still tried.
            EXPECT_TRUE(test::waitUntil([sheet] { return sheet->targetPicker()->isVisible(); }));
            auto* picker = qobject_cast<NamePicker*>(sheet->targetPicker());
            if (picker)
                longNameChoose(picker, account ? QStringLiteral("aL") : QStringLiteral("tL"));
            return picker;
        },
        account ? LongName::Account : LongName::Tag);
}

/// The receipt's review form at the width its sheet gives it, the long account chosen.
LongNameScene longNameReceipt()
{
    LongNameScene scene { longNamesEnv(LongName::Account), nullptr, nullptr, nullptr };
    auto draft = std::make_shared<ReceiptDraft>();
    draft->scanId = QStringLiteral("s1");
    draft->groupId = QStringLiteral("g1");
    // The long account is chosen through the draft itself, so this case needs no press in the
    // list.
    draft->accountId = QStringLiteral("aL");
    draft->receiptCurrency = QStringLiteral("EUR");
    draft->date = QStringLiteral("2026-03-04");
    draft->receiptTotal = -5;
    DraftEvent milk;
    milk.id = milk.candidateId = QStringLiteral("e1");
    milk.subject = QStringLiteral("Milk");
    milk.amountText = QStringLiteral("5");
    milk.tagIds = { QStringLiteral("t1") };
    milk.date = draft->date;
    draft->events = { milk };
    scene.keep = draft;
    // The form reads a copy of the draft and writes back a whole new one through these two
    // callbacks, both sharing the one object that the scene keeps.
    auto* form = new ReceiptReviewForm(scene.env->session(),
        ReceiptReviewForm::Binding { [draft] { return *draft; }, [draft](const ReceiptDraft& d) { *draft = d; } },
        ReceiptReviewForm::Inputs {});
    // The single receipt's sheet, 960 wide, less its photo pane.
    form->resize(960 - 403, 660);
    form->show();
    scene.window.reset(form);
    scene.picker = longNamePicker(form, "receipt-edit-account");
    return scene;
}

const std::vector<LongNameCase>& longNameCases()
{
    static const std::vector<LongNameCase> cases {
        { "event-editor-account", 460,
            [] {
                return longNameSheet(
                    [](FeatureEnv& f) {
                        // The target already names aL as its account, so the picker is expected to
                        // open on the long name without a choice being made.
                        return new EventEditorView(
                            f.session(), EventEditorTarget::create("g1", "aL"), [](const EventDTO&) {});
                    },
                    [](QWidget* window) {
                        return qobject_cast<NamePicker*>(static_cast<EventEditorView*>(window)->accountPicker());
                    });
            } },
        { "transfer-editor-from", 460,
            [] {
                return longNameSheet(
                    [](FeatureEnv& f) {
                        return new TransferEditorView(
                            f.session(), TransferEditorTarget::create(QStringLiteral("g1")), std::nullopt, {});
                    },
                    [](QWidget* window) {
                        auto* picker
                            = qobject_cast<NamePicker*>(static_cast<TransferEditorView*>(window)->sourcePicker());
                        if (picker)
                            longNameChoose(picker, QStringLiteral("aL"));
                        return picker;
                    });
            } },
        { "transfer-editor-to", 460,
            [] {
                return longNameSheet(
                    [](FeatureEnv& f) {
                        return new TransferEditorView(
                            f.session(), TransferEditorTarget::create(QStringLiteral("g1")), std::nullopt, {});
                    },
                    [](QWidget* window) {
                        auto* sheet = static_cast<TransferEditorView*>(window);
                        // The source is put on Cash first, so the long account is chosen on the
                        // destination's side alone.
                        longNameChoose(sheet->sourcePicker(), QStringLiteral("a1"));
                        auto* picker = qobject_cast<NamePicker*>(sheet->destinationPicker());
                        if (picker)
                            longNameChoose(picker, QStringLiteral("aL"));
                        return picker;
                    });
            } },
        { "report-export-tag", 460,
            [] {
                return longNameSheet(
                    [](FeatureEnv& f) {
                        return new ReportExportSheet(Navigator::ExportSheet::of(Navigator::ExportSheet::Kind::Events),
                            &f.session(), APIClient::shared());
                    },
                    [](QWidget* window) {
                        auto* sheet = static_cast<ReportExportSheet*>(window);
                        // The report type is set before the picker is looked up, as the lookup is
                        // for the picker this type of report uses.
                        sheet->model()->setReportType(ReportExport::ReportType::Tag);
                        auto* picker = longNamePicker(window, "tagPicker");
                        if (picker)
                            longNameChoose(picker, QStringLiteral("tL"));
                        return picker;
                    },
                    // The tag report's accounts are chips at their whole width, as their own Part has them.
                    LongName::Tag);
            } },
        { "report-export-account", 460,
            [] {
                return longNameSheet(
                    [](FeatureEnv& f) {
                        return new ReportExportSheet(Navigator::ExportSheet::of(Navigator::ExportSheet::Kind::Events),
                            &f.session(), APIClient::shared());
                    },
                    [](QWidget* window) {
                        auto* sheet = static_cast<ReportExportSheet*>(window);
                        sheet->model()->setReportType(ReportExport::ReportType::Insights);
                        auto* picker = longNamePicker(window, "accountPicker");
                        if (picker)
                            longNameChoose(picker, QStringLiteral("aL"));
                        return picker;
                    });
            } },
        { "account-delete-target", 420, [] { return longNameDelete(true); } },
        { "tag-delete-target", 420, [] { return longNameDelete(false); } },
        { "receipt-review-account", 960 - 403, longNameReceipt },
    };
    return cases;
}

/// The nearest scroll area holding `widget`.
QScrollArea* longNameScrollArea(QWidget* widget)
{
    // Starts at the parent, so a scroll area passed in is not its own answer; with nested areas
    // the innermost wins, and null means none was found up to the window.
    for (QWidget* w = widget->parentWidget(); w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(w))
            return area;
    }
    return nullptr;
}

} // namespace

TEST(LongNamesInSheets, APickerOfNamesKeepsItsSheetsWidthCutsTheChoiceAndListsAndReadsItWhole)
{
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    Screenshots::use(Appearance::Light);
    for (const LongNameCase& c : longNameCases()) {
        SCOPED_TRACE(c.name);
        // Owned by this pass of the loop, so one sheet is destroyed before the next is built. A
        // failed ASSERT below ends the whole test, leaving later cases unrun, while a failed
        // EXPECT lets them go on.
        LongNameScene scene = c.build();
        QWidget* window = scene.window.get();
        NamePicker* picker = scene.picker;
        ASSERT_TRUE(picker) << "the sheet's picker of names is not the kit's";
        // Shown at its full height once any reveal of its row has run.
        ASSERT_TRUE(test::waitUntil([picker] {
            return picker->isVisible() && picker->visibleRegion().boundingRect().height() == picker->height();
        }));
        // Looks for the name within the text, so an item may show more than the name alone.
        ASSERT_TRUE(test::waitUntil([picker] { return picker->currentText().contains(kLongNameInSheets); }));
        // Lets layout work still queued by the choice run before anything is measured.
        QApplication::processEvents();

        // The sheet keeps its width; its form scrolls no way but down.
        EXPECT_EQ(window->width(), c.width);
        QScrollArea* area = longNameScrollArea(picker);
        ASSERT_TRUE(area);
        EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0);
        EXPECT_LE(area->widget()->width(), area->viewport()->width());
        const QRect inWindow(picker->mapTo(window, QPoint(0, 0)), picker->size());
        EXPECT_TRUE(window->rect().contains(inWindow)) << inWindow.x() << "+" << inWindow.width();
        // The same picker measured against the viewport: lying inside the window does not prove
        // that the scroll area leaves its sides uncut.
        const QRect inView(picker->mapTo(area->viewport(), QPoint(0, 0)), picker->size());
        EXPECT_GE(inView.left(), 0);
        // QRect's right() is the last column inside, not the one after it: a picker at 0 and 400
        // wide ends at 399, which just fits a viewport of 400.
        EXPECT_LE(inView.right(), area->viewport()->width() - 1);

        // Shown cut with "…" on one line, read whole.
        const QString shown = picker->shownChoice();
        EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
        // Measures the text already cut, in the picker's own font; an ellipsis alone would not
        // show that what is left fits.
        EXPECT_LT(picker->fontMetrics().horizontalAdvance(shown), picker->width());
        EXPECT_TRUE(picker->itemText(picker->currentIndex()).contains(kLongNameInSheets));
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(picker);
        ASSERT_TRUE(reader);
        EXPECT_TRUE(reader->text(QAccessible::Name).contains(kLongNameInSheets))
            << reader->text(QAccessible::Name).toStdString();

        // The list shows the name whole.
        picker->showPopup();
        QAbstractItemView* list = picker->view();
        ASSERT_TRUE(test::waitUntil([list] { return list->isVisible(); }));
        const QModelIndex item = list->model()->index(picker->currentIndex(), 0);
        EXPECT_TRUE(item.data(Qt::DisplayRole).toString().contains(kLongNameInSheets));
        // Compared while the list is open, when its viewport has the width the popup gave it. The
        // model's text being whole would not show whether the row has room to draw it.
        EXPECT_LE(list->sizeHintForIndex(item).width(), list->viewport()->width()) << "the list cuts the name";
        picker->hidePopup();
        ASSERT_TRUE(test::waitUntil([list] { return !list->isVisible(); }));

        for (Appearance appearance : kLightAndDark) {
            // Switches the whole app's appearance and returns the part of the file name that tells
            // the two pictures apart; the events run next let the widgets take it on before the
            // grab.
            const QString suffix = Screenshots::use(appearance);
            QApplication::processEvents();
            EXPECT_TRUE(window->grab().save(
                shots.dir().filePath(QStringLiteral("long-name-%1-%2.png").arg(QString::fromLatin1(c.name), suffix))));
        }
        // Put back so that the next case is built and measured in light, like the first.
        Screenshots::use(Appearance::Light);
    }
}
