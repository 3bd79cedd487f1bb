// The forms drawn in the grouped style, read from their geometry: per section,
// top to bottom, its header and footer texts, the header above its card and
// the footer below it, and every card inside its sheet, clear of the sheet's
// edges, and inside the scroll area that holds the form (in view where the
// form fits). Each form is saved light and dark under <build>/tests/screenshots,
// a form that scrolls also scrolled to its end.

#include "core/api/APIClient.h"
#include "core/session/Session.h"
#include "design/kit/GroupedSection.h"
#include "design/kit/InlineFailure.h"
#include "design/kit/SectionCard.h"
#include "design/kit/TokenLabel.h"
#include "features/Budgets/LimitEditor.h"
#include "features/Converter/ConverterView.h"
#include "features/EventEditor/EventEditorView.h"
#include "features/EventEditor/TransferEditorView.h"
#include "features/Groups/GroupSheets.h"
#include "features/Groups/InviteSheet.h"
#include "features/Inventory/AccountEditor.h"
#include "features/Inventory/DeleteFlows.h"
#include "features/Inventory/TagEditor.h"
#include "features/Reports/DataExportSheet.h"
#include "features/Reports/ReportExportSheet.h"
#include "features/Settings/AccountPane.h"
#include "features/Settings/GeneralPane.h"
#include "features/Settings/NotificationsPane.h"
#include "features/Settings/SupportSheet.h"
#include "features/Setup/SetupView.h"
#include "shell/TermsView.h"
#include "support/AwaitTask.h"
#include "support/FeatureEnv.h"
#include "support/Screenshots.h"
#include "support/StubShellSession.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

/// A section as its form's Part words it.
struct Words {
    // An empty text expects nothing shown: shownText() gives an empty string for a missing or
    // hidden label, so `{}` in the case table means a section without a visible header or footer.
    QString header;
    QString footer;
};

/// What a case builds: the window to read, with what must outlive it.
struct FormScene {
    // Members are destroyed in reverse order, so the window, declared after this, goes while its
    // session is still alive. Keep the two in this order. The void pointer still runs the deleter
    // of the type it was made from, so it can hold a FeatureEnv as well as a StubShellSession.
    std::shared_ptr<void> keep; ///< the session and what else the window needs; goes last
    std::unique_ptr<QWidget> window;
    /// True once the form shows what the case looks at.
    std::function<bool()> ready = [] { return true; };
};

// One row of the table the test runs through. The form is built by a function rather than stored,
// so no window or session exists until the loop reaches its case.
struct FormCase {
    // Has to be unique, since a second case of the same name would overwrite the first one's
    // pictures.
    const char* name; ///< also the screenshots' name
    std::function<FormScene()> build;
    // Their number is checked as well as their words, so a section without texts still needs its
    // `{}` here, and a hidden one must be left out.
    std::vector<Words> sections; ///< the shown sections, top to bottom
};

/// A window made for the scene's session, shown.
FormScene formWindow(std::function<QWidget*(FeatureEnv&)> make, const QString& role = QStringLiteral("admin"))
{
    // Made before the window because `make` builds on it, then shared with the scene so that it
    // outlives this function.
    auto env = std::make_shared<FeatureEnv>(role);
    // The scene takes ownership of what `make` returns, so that has to be a new widget without a
    // parent that would delete it too.
    FormScene scene { env, std::unique_ptr<QWidget>(make(*env)) };
    scene.window->show();
    return scene;
}

/// A settings pane in its scroll area, as large as the settings window shows it.
FormScene formPane(std::function<GroupedForm*(FeatureEnv&)> make, std::function<bool(GroupedForm*)> ready)
{
    auto env = std::make_shared<FeatureEnv>();
    GroupedForm* pane = make(*env);
    // The scene's window is the scroll area, not the pane inside it, which is why
    // saveLightAndDark() also has to consider the window itself as a scroll area.
    FormScene scene { env, std::unique_ptr<QWidget>(pane->scrolling(nullptr)) };
    // Sized before it is shown, so the first layout already has the final size. Content taller
    // than the viewport this leaves scrolls and is checked against the scrolled widget instead of
    // the viewport.
    scene.window->resize(464, 340);
    scene.window->show();
    // Binds the pane to the case's own check, since `ready` takes no argument and the window alone
    // would only lead to the scroll area.
    scene.ready = [pane, ready] { return ready(pane); };
    return scene;
}

// The rectangle of `part` in the coordinates of `face`, which must be one of its ancestors, as
// mapTo() requires. QRect counts its last pixel in: a part at x 20 that is 300 wide has right()
// 319, not 320.
QRect areaIn(const QWidget* part, const QWidget* face)
{
    return QRect(part->mapTo(face, QPoint(0, 0)), part->size());
}

/// The shown sections under `window`, top to bottom.
QList<GroupedSection*> shownSections(QWidget* window)
{
    QList<GroupedSection*> sections;
    for (GroupedSection* s : window->findChildren<GroupedSection*>()) {
        // isVisible() is also false when an ancestor is hidden, so a section inside a hidden group
        // drops out without being hidden itself.
        if (s->isVisible())
            sections.append(s);
    }
    // findChildren() follows the object tree, not the screen, so the order is made from positions.
    // They are mapped to the window because sections may have different parents, whose own y
    // values could not be compared.
    std::sort(sections.begin(), sections.end(), [window](GroupedSection* a, GroupedSection* b) {
        return a->mapTo(window, QPoint(0, 0)).y() < b->mapTo(window, QPoint(0, 0)).y();
    });
    return sections;
}

// Empty for a null or hidden label, so callers can compare texts without first asking whether the
// label is there.
QString shownText(const TokenLabel* label)
{
    return label && label->isVisible() ? label->text() : QString();
}

/// The nearest scroll area that holds `part`, if any.
QScrollArea* scrollAreaOf(QWidget* part)
{
    // Starts at the parent, so a part that is itself a scroll area is not its own answer, and goes
    // up to the top-level window, which is the scroll area for the settings panes.
    for (QWidget* w = part->parentWidget(); w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(w))
            return area;
    }
    return nullptr;
}

/// Where every section stands against its card, its form and its window.
void expectSectionsInPlace(QWidget* window, const std::vector<Words>& expected)
{
    // A wrong count ends this function at the next line, because `expected` is indexed by the
    // shown sections below. The caller goes on regardless and still saves the pictures.
    const QList<GroupedSection*> sections = shownSections(window);
    ASSERT_EQ(std::size_t(sections.size()), expected.size());
    for (qsizetype i = 0; i < sections.size(); ++i) {
        GroupedSection* section = sections[i];
        SCOPED_TRACE(QStringLiteral("section %1").arg(i + 1).toStdString());
        EXPECT_EQ(shownText(section->header()).toStdString(), expected[std::size_t(i)].header.toStdString());
        EXPECT_EQ(shownText(section->footer()).toStdString(), expected[std::size_t(i)].footer.toStdString());
        SectionCard* card = section->card();
        EXPECT_EQ(card->parentWidget(), section);
        const QRect cardArea = areaIn(card, window);
        if (QWidget* header = section->headerWidget(); header && header->isVisible()) {
            const QRect above = areaIn(header, window);
            // A header that ends right where the card begins passes with one pixel to spare: from
            // y 0 and 20 high its bottom() is 19 and the card's top() 20. The footer is compared
            // the same way from below.
            EXPECT_LE(above.bottom(), cardArea.top()) << "the header stands above its card";
            EXPECT_GE(above.left(), cardArea.left());
            EXPECT_LE(above.right(), cardArea.right());
        }
        if (section->footer()->isVisible()) {
            const QRect below = areaIn(section->footer(), window);
            EXPECT_GE(below.top(), cardArea.bottom()) << "the footer stands below its card";
            EXPECT_GE(below.left(), cardArea.left());
            EXPECT_LE(below.right(), cardArea.right());
        }
        // Clear of the window's edges, and of where its button row's dividers are probed.
        EXPECT_GT(cardArea.left(), 10);
        // In a window 464 wide the card may reach from x 11 to x 453 at most.
        EXPECT_LT(cardArea.right(), window->width() - 10);
        if (QScrollArea* area = scrollAreaOf(section)) {
            // Measured against the viewport, which leaves out the room a scroll bar takes, so a
            // card as wide as the whole scroll area fails here though it lies inside the window.
            // Scrolling down does not change these left and right values.
            const QRect inView = areaIn(card, area->viewport());
            EXPECT_GE(inView.left(), 0);
            EXPECT_LE(inView.right(), area->viewport()->width() - 1) << "the card runs under the scroll bar";
            // A maximum of 0 means there is nothing to scroll, so each card must be in view.
            // Otherwise cards may lie below the viewport, and they are held against the whole
            // scrolled widget instead.
            if (area->verticalScrollBar()->maximum() == 0)
                EXPECT_TRUE(area->viewport()->rect().contains(inView)) << "a form that fits shows every card whole";
            else
                EXPECT_TRUE(area->widget()->rect().contains(areaIn(card, area->widget())));
        } else {
            EXPECT_TRUE(window->rect().contains(cardArea)) << "the card stands inside its window";
        }
    }
}

// These footers are compared whole with what the forms show, so a change of wording in a form has
// to be made here too.
const QString kRendered = QStringLiteral("Rendered on the server as a signed PDF, in the app's language.");
const QString kPackageGroups = QStringLiteral("A package holds one group — pick the one to export.");
const QString kPackageOptions
    = QStringLiteral("A Lumerant package: one group, every member's events, as a private device-only vault.");
const QString kBanner = QStringLiteral(
    "A desktop notification when someone in your group changes something while Pennafor² is in the background.");
const QString kShared = QStringLiteral(
    "Shared with your phone — a change here applies there too. The Notifications list in the app always shows "
    "everything.");
const QString kDeletes = QStringLiteral(
    "Deletes your account and your events everywhere. Groups you share survive for the other members.");

/// The data export with the package format chosen, once its groups are in.
FormScene packageExport()
{
    FormScene scene = formWindow([](FeatureEnv&) { return new DataExportSheet(APIClient::shared()); });
    auto* format = scene.window->findChild<QComboBox*>(QStringLiteral("format"));
    // QComboBox sends activated() only for a user's choice, not for an index set by code, so the
    // signal is sent by hand to reach the sheet as a pick would. Sending it does not move the
    // box's own current index.
    Q_EMIT format->activated(format->findData(QStringLiteral("kvpk")));
    QWidget* spinner = scene.window->findChild<QWidget*>(QStringLiteral("groupsSpinner"));
    // The window is already shown by now, so an invisible spinner means the sheet has hidden it,
    // not that the window has yet to appear.
    scene.ready = [spinner] { return !spinner->isVisible(); };
    return scene;
}

/// A delete sheet once its pre-check has answered.
FormScene checkedDelete(std::function<DeleteFlowSheet*(FeatureEnv&)> make)
{
    FormScene scene = formWindow([make](FeatureEnv& f) { return make(f); });
    // The cast holds because `make` returns a DeleteFlowSheet and formWindow() keeps that very
    // widget as the window.
    auto* sheet = static_cast<DeleteFlowSheet*>(scene.window.get());
    scene.ready = [sheet] { return !sheet->checkingRow()->isVisible(); };
    return scene;
}

/// The create-group sheet after the service refused the group.
FormScene refusedGroup()
{
    FormScene scene = formWindow([](FeatureEnv& env) {
        // The refusal is in place before the sheet exists, so the request that the press below
        // starts is answered with it.
        env.service.routes["POST /groups"] = json(500, R"({"message":"The group could not be created."})");
        auto* sheet = new CreateGroupSheet(env.session());
        sheet->nameField()->setText(QStringLiteral("Family budget"));
        return sheet;
    });
    auto* sheet = static_cast<CreateGroupSheet*>(scene.window.get());
    // click() does nothing on a disabled button, so the name is filled in before it. The answer
    // arrives through the event loop, which is why the scene is ready only once the failure shows.
    sheet->createButton()->click();
    scene.ready = [sheet] { return sheet->failure()->isVisible(); };
    return scene;
}

// Built once, on first use, and shared from then on. To add a form, give it a new name, a builder
// and its visible sections in the order they stand on the screen.
const std::vector<FormCase>& formCases()
{
    static const std::vector<FormCase> cases {
        { "event-editor",
            [] {
                // Six sections are expected, and only the second and the fourth carry a header.
                return formWindow([](FeatureEnv& f) {
                    return new EventEditorView(
                        f.session(), EventEditorTarget::create("g1", "a1"), [](const EventDTO&) {});
                });
            },
            { {}, { "Tags", {} }, {}, { "Photos (0/3)", {} }, {}, {} } },
        { "transfer-editor",
            [] {
                return formWindow([](FeatureEnv& f) {
                    return new TransferEditorView(
                        f.session(), TransferEditorTarget::create(QStringLiteral("g1")), std::nullopt, {});
                });
            },
            { {}, { "Tags", {} }, {} } },
        { "account-editor",
            [] {
                return formWindow(
                    [](FeatureEnv& f) { return new AccountEditor(AccountEditorTarget::create(), &f.session()); });
            },
            { {} } },
        { "tag-editor",
            [] {
                return formWindow([](FeatureEnv& f) { return new TagEditor(TagEditorTarget::create(), &f.session()); });
            },
            { {} } },
        { "budget-editor",
            [] {
                return formWindow(
                    [](FeatureEnv& f) { return new LimitEditor(LimitEditor::Target::create(), f.session(), [] {}); });
            },
            { {}, {}, { "Only count (optional)", {} } } },
        { "invite-form", [] { return formWindow([](FeatureEnv& f) { return new InviteSheet(f.session(), [] {}); }); },
            { {} } },
        { "rename-group", [] { return formWindow([](FeatureEnv& f) { return new RenameSheet(f.session()); }); },
            { {} } },
        { "create-group-refused", refusedGroup, { {}, {} } },
        { "converter",
            [] {
                // The order matters: the answers are set first, then currencies and rates are
                // loaded to the end, then the two preferred currencies are noted, and only then is
                // the view built, so it starts from a session that has them all.
                FormScene scene = formWindow([](FeatureEnv& f) {
                    f.answerEuroAndPound();
                    test::awaitVoid(f.session().loadCurrencies());
                    test::awaitVoid(f.session().loadRates());
                    f.session().notePreferencesStored([](UserPreferencesDTO& p) {
                        p.preferredCurrencies = { QStringLiteral("EUR"), QStringLiteral("GBP") };
                    });
                    return new ConverterView(f.env());
                });
                auto* view = static_cast<ConverterView*>(scene.window.get());
                // GBP is the second of the two preferred currencies; its field existing shows that
                // the view has made rows from the preferences.
                scene.ready = [view] { return view->field(QStringLiteral("GBP")) != nullptr; };
                return scene;
            },
            { { {}, "Type in any row to convert from it. Added currencies are remembered on every device." }, {} } },
        { "report-export",
            [] {
                return formWindow([](FeatureEnv& f) {
                    return new ReportExportSheet(Navigator::ExportSheet::of(Navigator::ExportSheet::Kind::Events),
                        &f.session(), APIClient::shared());
                });
            },
            { {}, { "Events report", kRendered } } },
        { "data-export",
            [] {
                // The same sheet as in packageExport(), but with its format left alone, so neither
                // section is expected to have a footer.
                FormScene scene = formWindow([](FeatureEnv&) { return new DataExportSheet(APIClient::shared()); });
                QWidget* spinner = scene.window->findChild<QWidget*>(QStringLiteral("groupsSpinner"));
                scene.ready = [spinner] { return !spinner->isVisible(); };
                return scene;
            },
            { { "Groups", {} }, { "Options", {} } } },
        { "data-export-package", packageExport, { { "Groups", kPackageGroups }, { "Options", kPackageOptions } } },
        { "setup-resume",
            [] {
                return formWindow([](FeatureEnv& f) {
                    // Set before the view is built, so that it starts from this progress rather
                    // than from the session's own.
                    f.session().setSetupProgress(InitialSetupProgressDTO { false, false, false });
                    return new SetupView(f.session(), APIClient::shared());
                });
            },
            { { "Base currency", {} }, { "Your tags", {} } } },
        { "terms",
            [] {
                // Runs on a StubShellSession instead of a FeatureEnv, so formWindow() cannot build
                // it and the scene is put together by hand, with the session again in the place
                // that outlives the window.
                auto session = std::make_shared<StubShellSession>();
                FormScene scene { session, std::make_unique<TermsView>(session.get()) };
                scene.window->show();
                return scene;
            },
            { {} } },
        { "settings-general",
            [] {
                return formPane([](FeatureEnv& f) { return new GeneralPane(f.session(), f.env()); },
                    [](GroupedForm* pane) {
                        // The pane can be up before its preference sections are, so the case waits
                        // for those; the cast holds because the builder above made a GeneralPane.
                        return static_cast<GeneralPane*>(pane)->preferenceSections()->isVisible();
                    });
            },
            { {}, {}, {}, {}, {}, { "Receipt scanning", {} } } },
        { "settings-notifications",
            [] {
                return formPane([](FeatureEnv& f) { return new NotificationsPane(f.session(), nullptr); },
                    [](GroupedForm* pane) {
                        return static_cast<NotificationsPane*>(pane)->switchesSection()->isVisible();
                    });
            },
            { { {}, kBanner }, { "Notify me about", kShared } } },
        { "settings-account",
            [] {
                return formPane([](FeatureEnv& f) { return new AccountPane(f.session(), APIClient::shared()); },
                    [](GroupedForm*) { return true; });
            },
            { { "Signed in", {} }, {}, { "About", {} }, { {}, kDeletes } } },
        { "support",
            [] {
                return formWindow([](FeatureEnv& f) { return new SupportSheet(&f.session(), APIClient::shared()); });
            },
            { { "Contact support", {} } } },
        { "account-delete",
            [] {
                return checkedDelete([](FeatureEnv& f) {
                    // The route names account a1 of group g1, so the session's first account,
                    // which the flow is opened for below, has to be that one for this answer to be
                    // used.
                    f.service.routes["GET /groups/g1/transactionAccounts/a1/deletePreCheck"] = json(200,
                        R"({"eventCount":12,"foreignEventCount":3,"requiresAdmin":false,)"
                        R"("hasEvents":true,"isLastActiveAccount":false})");
                    return new AccountDeleteFlow(f.session().accounts().first(), &f.session());
                });
            },
            { { "Delete account", {} } } },
        { "tag-delete",
            [] {
                return checkedDelete([](FeatureEnv& f) {
                    // As for the account, the path has to match the session's first tag, here t1.
                    f.service.routes["GET /groups/g1/tags/t1/deletePreCheck"]
                        = json(200, R"({"orphanedEventCount":4,"hasOrphanedEvents":true})");
                    return new TagDeleteFlow(f.session().tags().first(), &f.session());
                });
            },
            { { "Delete tag", {} } } },
    };
    return cases;
}

/// A few passes of the event loop: a switched palette repaints, a scrolled area lays out.
void settle()
{
    // One pass may post new events, such as a layout that leads to a repaint, which a later pass
    // then handles.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

/// Saves `window` light and dark as `name`; a form that scrolls, also at its end.
void saveLightAndDark(const Screenshots& shots, QWidget* window, const QString& name)
{
    QList<QScrollArea*> areas = window->findChildren<QScrollArea*>();
    // findChildren() leaves out the widget it is called on, and a settings pane's window is itself
    // the scroll area.
    if (auto* itself = qobject_cast<QScrollArea*>(window))
        areas.append(itself);
    // exchange() hands the full list to the loop and leaves `areas` empty, so the loop can refill
    // it with just the visible areas that have somewhere to scroll, without changing the list it
    // is walking.
    for (QScrollArea* area : std::exchange(areas, {})) {
        if (area->isVisible() && area->verticalScrollBar()->maximum() > 0)
            areas.append(area);
    }
    for (Appearance appearance : kLightAndDark) {
        // Switches the appearance and returns the part of the file name that tells the two
        // pictures apart.
        const QString suffix = Screenshots::use(appearance);
        settle();
        // For the case "support" this writes grouped-support- and the suffix; a form that scrolls
        // gets a second file with "-end-" in between.
        EXPECT_TRUE(window->grab().save(shots.dir().filePath(QStringLiteral("grouped-%1-%2.png").arg(name, suffix))));
        if (areas.isEmpty())
            continue;
        for (QScrollArea* area : areas)
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        // The scrolled content has to be laid out and painted at its new place before it is
        // grabbed.
        settle();
        EXPECT_TRUE(
            window->grab().save(shots.dir().filePath(QStringLiteral("grouped-%1-end-%2.png").arg(name, suffix))));
        // Back to the top, or the next appearance's first picture would show the end of the form.
        for (QScrollArea* area : areas)
            area->verticalScrollBar()->setValue(0);
    }
    // The next case is built and measured after this, so it starts in the light appearance that
    // the test set at its beginning.
    Screenshots::use(Appearance::Light);
}

} // namespace

TEST(GroupedForms, SectionsShowTheirHeadersAboveAndFootersBelowTheirCardsInsideTheForm)
{
    Screenshots shots;
    // Without a place for the pictures the test stops before any form is built.
    ASSERT_TRUE(shots.prepare());
    Screenshots::use(Appearance::Light);
    for (const FormCase& c : formCases()) {
        SCOPED_TRACE(c.name);
        // Lives for one turn of the loop, so each form is gone, window first and session after it,
        // before the next is built.
        FormScene scene = c.build();
        // A form that never gets ready ends the whole test, so the cases after it do not run.
        ASSERT_TRUE(test::waitUntil(scene.ready)) << "the form never showed what the case reads";
        // The sections lay out over a few passes of the event loop.
        (void)test::waitUntil([&] { return shownSections(scene.window.get()).size() == qsizetype(c.sections.size()); });
        QApplication::processEvents();
        // The wait above drops its result on purpose: a number of sections that never came right
        // is reported here, with both counts.
        expectSectionsInPlace(scene.window.get(), c.sections);
        saveLightAndDark(shots, scene.window.get(), QString::fromLatin1(c.name));
    }
}
