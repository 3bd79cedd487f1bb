// How sheets and prominent buttons look, read from their pixels and geometry:
// every divider a one-pixel line in the separator colour, repainted when the
// appearance switches while it is shown; the buttons of a sheet's row 8 apart;
// a prominent button's title readable on its fill, and a disabled one without
// its tint. Each case starts in light and in dark and is checked again after a
// live switch to the other; pictures go under <build>/tests/screenshots.

#include "core/events/CalendarStore.h"
#include "core/models/reports/CurrencyTotalsReportDTO.h"
#include "design/kit/Popover.h"
#include "design/kit/ProminentButton.h"
#include "design/kit/SectionCard.h"
#include "design/records/PhotoViewer.h"
#include "design/theme/Theme.h"
#include "features/Budgets/LimitEditor.h"
#include "features/Charts/ChartsView.h"
#include "features/Charts/LowerSections.h"
#include "features/EventEditor/EventEditorView.h"
#include "features/Events/CalendarSheet.h"
#include "features/Events/FilterMenu.h"
#include "features/Groups/GroupSheets.h"
#include "features/Groups/InviteSheet.h"
#include "features/Inventory/AccountEditor.h"
#include "features/Inventory/DeleteFlows.h"
#include "features/Inventory/TagEditor.h"
#include "features/Inventory/TagIconPicker.h"
#include "features/ReceiptScan/ReceiptPhotoPane.h"
#include "features/ReceiptScan/ReceiptScanBottomBar.h"
#include "features/ReceiptScan/ReceiptScanTermsSheet.h"
#include "features/Reports/DataExportSheet.h"
#include "features/Reports/ReportExportSheet.h"
#include "features/Settings/SupportSheet.h"
#include "shell/LoginView.h"
#include "support/AwaitTask.h"
#include "support/FeatureEnv.h"
#include "support/PendingReplies.h"
#include "support/PixelCounts.h"
#include "support/Screenshots.h"
#include "support/StubShellSession.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

// Applying this twice gives the first appearance again, so starting once in each appearance covers
// both switches: light to dark and dark to light.
Appearance sheetLooksOther(Appearance appearance)
{
    return appearance == Appearance::Light ? Appearance::Dark : Appearance::Light;
}

// The word for an appearance in the failure traces and in the names of the sheets' pictures, so
// changing it renames those files.
QString sheetLooksName(Appearance appearance)
{
    return appearance == Appearance::Light ? QStringLiteral("light") : QStringLiteral("dark");
}

// Handling one event may post another, such as a layout request followed by a repaint, so a single
// pass could leave a widget half updated. The passes are a fixed number and wait for no reply;
// anything that arrives later needs test::waitUntil.
void sheetLooksSettle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// The largest difference over red, green and blue, with alpha left out: (200, 200, 200) and (198,
// 201, 200) are 2 apart. The tolerances in sheetLooksExpectDivider are in this unit.
int sheetLooksApart(const QColor& a, const QColor& b)
{
    return std::max({ std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue()) });
}

// `part` must lie inside `face`, as mapTo() works only up to an ancestor. The result indexes
// straight into a grab of `face`, which holds as long as the grab has one pixel for each unit of
// widget geometry.
QRect sheetLooksArea(const QWidget* part, const QWidget* face)
{
    return QRect(part->mapTo(face, QPoint(0, 0)), part->size());
}

/// A column of pixels, in the face's coordinates, that crosses one divider.
struct SheetLooksProbe {
    int x = 0;
    int from = 0; ///< first row read
    int to = 0; ///< last row read; above or below `from`
};

/// Up from the top of a sheet's button row, down the sheet's left margin.
SheetLooksProbe sheetLooksAboveRow(const QWidget* button, const QWidget* face)
{
    const int top = sheetLooksArea(button, face).top();
    // A button whose top is at 300 gives rows 299 up to 276, 24 in all, at x 10. The divider has
    // to reach that far left, and nothing else may be drawn on that stretch, or the count of lines
    // is no longer one.
    return { 10, top - 1, top - 24 };
}

/// Straight above `part`, `reach` rows up, just inside its leading edge.
SheetLooksProbe sheetLooksAbove(const QWidget* part, const QWidget* face, int reach)
{
    const QRect area = sheetLooksArea(part, face);
    // The part's own top row is left out: with its top at 100 and a reach of 12, rows 99 up to 88
    // are read.
    return { area.left() + 2, area.top() - 1, area.top() - reach };
}

/// Straight below `part`, `reach` rows down, `inset` in from its leading edge.
SheetLooksProbe sheetLooksBelow(const QWidget* part, const QWidget* face, int reach, int inset = 2)
{
    const QRect area = sheetLooksArea(part, face);
    // QRect::bottom() is the last row inside the rectangle, so the first row outside is one
    // further. A part of height 40 at the top of the face ends at 39, and a reach of 12 reads rows
    // 40 to 51.
    return { area.left() + inset, area.bottom() + 1, area.bottom() + reach };
}

/// What a case builds: the widget to read (`face`) with what must outlive it.
struct SheetLooksScene {
    // Must stay declared before `owner`: members are destroyed in reverse order, so the widget
    // goes while the session it was made from still lives.
    std::shared_ptr<void> keep; ///< the session and what else the face needs; goes last
    // Deletes the widget at the end of the scene, so a widget put here must not delete itself when
    // it closes.
    std::unique_ptr<QWidget> owner;
    QWidget* face = nullptr; ///< the owner, or a window the owner opened
    // A function and not a finished list, since it is asked anew after each change of appearance
    // and then reads the geometry the widgets have at that moment.
    std::function<std::vector<SheetLooksProbe>()> dividers;
    /// The trailing button of each row whose buttons must stand 8 apart.
    std::function<std::vector<QWidget*>()> rows;
};

// `build` runs once for each starting appearance and must make everything afresh. The names must
// differ from each other, as two equal ones would write to the same picture.
struct SheetLooksCase {
    const char* name; ///< also the screenshot's name
    std::function<SheetLooksScene()> build;
};

/// A dialog made for the scene's session, shown.
template <typename Sheet, typename Make>
SheetLooksScene sheetLooksSheet(Make make, std::function<std::vector<SheetLooksProbe>(Sheet&)> dividers,
    std::function<std::vector<QWidget*>(Sheet&)> rows, const QString& role = QStringLiteral("admin"))
{
    // The session comes first because the sheet is made from it. The scene holds it as a
    // shared_ptr<void>, which still destroys it as a FeatureEnv.
    auto env = std::make_shared<FeatureEnv>(role);
    Sheet* sheet = make(*env);
    SheetLooksScene scene { env, std::unique_ptr<QWidget>(sheet), sheet, {}, {} };
    // The functions passed in are copied into the lambdas, as the parameters end with this call.
    // The raw sheet pointer stays good while the scene lives: moving the scene moves the
    // unique_ptr, not the widget.
    scene.dividers = [sheet, dividers] { return dividers(*sheet); };
    scene.rows = [sheet, rows] { return rows(*sheet); };
    // Shown here so that the layout has placed the buttons by the time the probes are worked out;
    // the test lets the events run before it reads anything.
    sheet->show();
    return scene;
}

// For sheets whose divider stands above the button row. `button` may be any button of that row, as
// only its top edge is used.
template <typename Sheet>
std::vector<SheetLooksProbe> sheetLooksOverButton(Sheet& sheet, QWidget* button)
{
    return { sheetLooksAboveRow(button, &sheet) };
}

// Built on the first call and kept. The list holds only functions, so no widget exists until a
// case's `build` is called.
const std::vector<SheetLooksCase>& sheetLooksCases()
{
    static const std::vector<SheetLooksCase> cases {
        { "event-editor",
            [] {
                // The row names just its trailing button, the one furthest right that is to be
                // measured; sheetLooksLeftNeighbour finds the button before it.
                return sheetLooksSheet<EventEditorView>(
                    [](FeatureEnv& f) {
                        return new EventEditorView(
                            f.session(), EventEditorTarget::create("g1", "a1"), [](const EventDTO&) {});
                    },
                    [](EventEditorView& s) { return sheetLooksOverButton(s, s.saveButton()); },
                    [](EventEditorView& s) { return std::vector<QWidget*> { s.saveButton() }; });
            } },
        { "create-group",
            [] {
                return sheetLooksSheet<CreateGroupSheet>(
                    [](FeatureEnv& f) { return new CreateGroupSheet(f.session()); },
                    [](CreateGroupSheet& s) { return sheetLooksOverButton(s, s.createButton()); },
                    [](CreateGroupSheet& s) { return std::vector<QWidget*> { s.createButton() }; });
            } },
        { "invite-form",
            [] {
                return sheetLooksSheet<InviteSheet>(
                    [](FeatureEnv& f) {
                        auto* sheet = new InviteSheet(f.session(), [] {});
                        sheet->emailField()->setText(QStringLiteral("dora@example.com"));
                        return sheet;
                    },
                    [](InviteSheet& s) { return sheetLooksOverButton(s, s.sendButton()); },
                    [](InviteSheet& s) { return std::vector<QWidget*> { s.sendButton() }; });
            } },
        { "invite-nudge",
            [] {
                SheetLooksScene scene = sheetLooksSheet<InviteSheet>(
                    [](FeatureEnv& f) {
                        // The reply has to be in place before the click further down sends the
                        // invitation.
                        f.service.routes["POST /groups/g1/invitations"]
                            = json(200, R"({"id":"i9","inviteeEmail":"dora@example.com","inviteeRegistered":false})");
                        auto* sheet = new InviteSheet(f.session(), [] {});
                        sheet->emailField()->setText(QStringLiteral("dora@example.com"));
                        return sheet;
                    },
                    [](InviteSheet& s) { return sheetLooksOverButton(s, s.doneButton()); },
                    [](InviteSheet&) { return std::vector<QWidget*> {}; });
                // `face` is the very sheet made just above, so the cast only gives it back its own
                // type.
                auto* sheet = static_cast<InviteSheet*>(scene.face);
                // click() does nothing on a disabled button, which is why the address is typed in
                // while the sheet is being made.
                sheet->sendButton()->click();
                // An EXPECT, since ASSERT returns without a value and this lambda must return a
                // scene. If the page never comes, the failure is recorded and the test goes on
                // with the page that shows.
                EXPECT_TRUE(test::waitUntil([sheet] { return sheet->page() == 1; }));
                return scene;
            } },
        { "budget-editor",
            [] {
                return sheetLooksSheet<LimitEditor>(
                    [](FeatureEnv& f) { return new LimitEditor(LimitEditor::Target::create(), f.session(), [] {}); },
                    [](LimitEditor& s) { return sheetLooksOverButton(s, s.primaryButton()); },
                    [](LimitEditor& s) { return std::vector<QWidget*> { s.primaryButton() }; });
            } },
        { "account-editor",
            [] {
                return sheetLooksSheet<AccountEditor>(
                    [](FeatureEnv& f) { return new AccountEditor(AccountEditorTarget::create(), &f.session()); },
                    [](AccountEditor& s) { return sheetLooksOverButton(s, s.saveButton()); },
                    [](AccountEditor& s) { return std::vector<QWidget*> { s.saveButton() }; });
            } },
        { "tag-editor",
            [] {
                return sheetLooksSheet<TagEditor>(
                    [](FeatureEnv& f) { return new TagEditor(TagEditorTarget::create(), &f.session()); },
                    [](TagEditor& s) { return sheetLooksOverButton(s, s.saveButton()); },
                    [](TagEditor& s) { return std::vector<QWidget*> { s.saveButton() }; });
            } },
        { "account-delete",
            [] {
                // Needs a session with at least one account, as first() may not be called on an
                // empty list.
                return sheetLooksSheet<AccountDeleteFlow>(
                    [](FeatureEnv& f) { return new AccountDeleteFlow(f.session().accounts().first(), &f.session()); },
                    [](AccountDeleteFlow& s) { return sheetLooksOverButton(s, s.deleteButton()); },
                    [](AccountDeleteFlow& s) { return std::vector<QWidget*> { s.deleteButton() }; });
            } },
        { "support",
            [] {
                return sheetLooksSheet<SupportSheet>(
                    [](FeatureEnv& f) { return new SupportSheet(&f.session(), APIClient::shared()); },
                    [](SupportSheet& s) { return sheetLooksOverButton(s, s.sendButton()); },
                    [](SupportSheet& s) { return std::vector<QWidget*> { s.sendButton() }; });
            } },
        { "data-export",
            [] {
                return sheetLooksSheet<DataExportSheet>(
                    [](FeatureEnv&) { return new DataExportSheet(APIClient::shared()); },
                    [](DataExportSheet& s) { return sheetLooksOverButton(s, s.exportButton()); },
                    [](DataExportSheet& s) { return std::vector<QWidget*> { s.exportButton() }; });
            } },
        { "report-export",
            [] {
                return sheetLooksSheet<ReportExportSheet>(
                    [](FeatureEnv& f) {
                        return new ReportExportSheet(Navigator::ExportSheet::of(Navigator::ExportSheet::Kind::Events),
                            &f.session(), APIClient::shared());
                    },
                    [](ReportExportSheet& s) {
                        // The lower border of the report's choice card, up from the range's header.
                        auto* header = s.findChild<QLabel*>(QStringLiteral("reportHeader"));
                        const QRect above = sheetLooksArea(header, &s);
                        QWidget* card = s.findChild<QWidget*>(QStringLiteral("reportPicker"));
                        while (card && !qobject_cast<SectionCard*>(card))
                            card = card->parentWidget();
                        // bottom() is the card's last row, so a border drawn there is still on the
                        // probe. With the header's top at 120 and the card ending at 105, the rows
                        // read are 119 up to 105. The picker therefore has to sit inside a
                        // SectionCard, which the loop above climbs to.
                        const QRect choice = sheetLooksArea(card, &s);
                        return std::vector<SheetLooksProbe> { { above.left() + 24, above.top() - 1, choice.bottom() },
                            sheetLooksAboveRow(s.exportButton(), &s) };
                    },
                    [](ReportExportSheet& s) { return std::vector<QWidget*> { s.exportButton() }; });
            } },
        { "receipt-terms",
            [] {
                return sheetLooksSheet<ReceiptScanTermsSheet>(
                    [](FeatureEnv& f) { return new ReceiptScanTermsSheet(f.session(), [] {}); },
                    [](ReceiptScanTermsSheet& s) { return sheetLooksOverButton(s, s.agreeButton()); },
                    [](ReceiptScanTermsSheet& s) { return std::vector<QWidget*> { s.agreeButton() }; });
            } },
        { "photo-viewer",
            [] {
                QImage photo(60, 40, QImage::Format_RGB32);
                photo.fill(Qt::gray);
                auto* preview = new PhotoViewer(photo, QStringLiteral("Receipt"));
                preview->resize(520, 360);
                preview->show();
                // Looks the button up by its object name at each call. Both the probe and the row
                // use it, so renaming the object in the viewer breaks both checks.
                auto zoomIn
                    = [preview] { return preview->findChild<QWidget*>(QStringLiteral("photo-viewer-zoom-in")); };
                return SheetLooksScene { nullptr, std::unique_ptr<QWidget>(preview), preview,
                    [preview, zoomIn] {
                        return std::vector<SheetLooksProbe> { sheetLooksAboveRow(zoomIn(), preview) };
                    },
                    [zoomIn] { return std::vector<QWidget*> { zoomIn() }; } };
            } },
        { "receipt-bottom-bar",
            [] {
                auto* bar = new ReceiptScanBottomBar([] { return false; }, nullptr, [] {});
                bar->resize(520, bar->sizeHint().height());
                bar->show();
                // No divider is checked here, but the function must still be there and return an
                // empty list: the test calls both functions in every scene, and calling an empty
                // std::function throws.
                return SheetLooksScene { nullptr, std::unique_ptr<QWidget>(bar), bar,
                    [] { return std::vector<SheetLooksProbe> {}; },
                    [bar] { return std::vector<QWidget*> { bar->defaultButton() }; } };
            } },
        // Dividers outside sheets drawn the same way.
        { "charts-command-bar",
            [] {
                auto env = std::make_shared<FeatureEnv>();
                auto* view = new ChartsView(env->env());
                view->resize(900, 500);
                view->show();
                return SheetLooksScene { env, std::unique_ptr<QWidget>(view), view,
                    [view] {
                        // Twelve rows directly under the bar, read 10 in from its leading edge
                        // instead of the usual 2.
                        return std::vector<SheetLooksProbe> { sheetLooksBelow(view->commandBar(), view, 12, 10) };
                    },
                    [] { return std::vector<QWidget*> {}; } };
            } },
        { "charts-currencies",
            [] {
                CurrencyTotalsReportDTO report;
                report.baseCurrencyCode = QStringLiteral("EUR");
                // Two currencies, so that the table has rows under its headings. The values are
                // set by position and must follow the order of the item's fields.
                report.items
                    = { { QStringLiteral("EUR"), 120, 80, 40, 3, 40 }, { QStringLiteral("USD"), 0, 25, -25, 1, -23 } };
                auto* section = new CurrenciesSection(report, false);
                section->resize(560, section->sizeHint().height());
                section->show();
                return SheetLooksScene { nullptr, std::unique_ptr<QWidget>(section), section,
                    [section] {
                        // Under the column headings, 6 above the first currency's row.
                        for (auto* label : section->findChildren<QLabel*>())
                            if (label->text() == QStringLiteral("EVENTS"))
                                return std::vector<SheetLooksProbe> { sheetLooksBelow(label, section, 12) };
                        // The heading is found by its exact text, so a change of wording ends up
                        // here. The failure is recorded and no probe returned, as an ASSERT cannot
                        // be used in a lambda that returns a value.
                        ADD_FAILURE() << "no EVENTS heading";
                        return std::vector<SheetLooksProbe> {};
                    },
                    [] { return std::vector<QWidget*> {}; } };
            } },
        { "events-filter-popup",
            [] {
                auto* menu = new FilterMenu(
                    QStringLiteral("Accounts"), QStringLiteral("creditcard"), [] { return QSet<QString> {}; },
                    [](const QSet<QString>&) {}, FilterMenu::Kind::Names);
                menu->setOptions({ { QStringLiteral("a1"), QStringLiteral("Cash") },
                    { QStringLiteral("a2"), QStringLiteral("Card") } });
                menu->show();
                // The popup is asked for only after it has been opened. It becomes the face while
                // the menu stays the owner, so the grab, the coordinates and the separator's
                // colour are all the popup's own.
                menu->openPopup();
                QWidget* popup = menu->popup();
                return SheetLooksScene { nullptr, std::unique_ptr<QWidget>(menu), popup,
                    [popup] {
                        // Between the title's row and the list.
                        const QRect title
                            = sheetLooksArea(popup->findChild<QWidget*>(QStringLiteral("filterTitle")), popup);
                        // The probe takes in every row between the two and none of theirs: with
                        // the title ending at 41 and the list starting at 50, it reads 42 to 49.
                        const QRect list = sheetLooksArea(popup->findChild<QScrollArea*>(), popup);
                        // 6 in from the panel's edge, past the popover's shadow.
                        return std::vector<SheetLooksProbe> { { Popover::kShadow + 6, title.bottom() + 1,
                            list.top() - 1 } };
                    },
                    [] { return std::vector<QWidget*> {}; } };
            } },
        { "tag-icon-picker",
            [] {
                auto* picker = new TagIconPicker(std::nullopt);
                // The scene's unique_ptr deletes the picker. Were it also to delete itself on
                // closing, it would be deleted twice.
                picker->setAttribute(Qt::WA_DeleteOnClose, false);
                picker->show();
                return SheetLooksScene { nullptr, std::unique_ptr<QWidget>(picker), picker,
                    [picker] {
                        // Between the search field's box and the list.
                        return std::vector<SheetLooksProbe> { sheetLooksAbove(picker->list(), picker, 12) };
                    },
                    [] { return std::vector<QWidget*> {}; } };
            } },
        { "calendar-sheet",
            [] {
                // The totals unanswered: the rows keep their dashes, the dividers frame them.
                auto replies = std::make_shared<PendingReplies<CalendarDTO>>();
                // The store's fetch comes from `replies`, which the scene keeps until after the
                // sheet has gone.
                auto* sheet = new CalendarSheet(
                    new CalendarStore(QStringLiteral("g1"), QStringLiteral("2024-03-15"), replies->fetch()),
                    [](const QString&) {}, [] {});
                sheet->show();
                return SheetLooksScene { replies, std::unique_ptr<QWidget>(sheet), sheet,
                    [sheet] {
                        auto* picker = sheet->findChild<QWidget*>(QStringLiteral("calendarView"));
                        return std::vector<SheetLooksProbe> { sheetLooksBelow(picker, sheet, 12) };
                    },
                    [] { return std::vector<QWidget*> {}; } };
            } },
    };
    return cases;
}

/// One line across the probe, in the separator colour over what it is drawn on.
void sheetLooksExpectDivider(const QImage& shot, const SheetLooksProbe& probe, QWidget* face)
{
    // Probes run up or down, and both ends are read: from 299 to 276 the step is -1 and the column
    // 24 pixels high. A probe that starts and ends on the same row still reads one pixel.
    const int step = probe.to >= probe.from ? 1 : -1;
    QImage column(1, std::abs(probe.to - probe.from) + 1, QImage::Format_RGB32);
    for (int i = 0, y = probe.from; i < column.height(); ++i, y += step) {
        // Leaves only this helper, not the test, which goes on to the next probe. A pixel outside
        // the picture has no meaningful colour to compare.
        ASSERT_TRUE(shot.rect().contains(probe.x, y)) << probe.x << ", " << y;
        column.setPixel(0, i, shot.pixel(probe.x, y));
    }
    // What the line stands on: the commonest colour along the probe.
    const QColor ground = QColor::fromRgb(test::mostCommon(test::pixelCounts(column, column.rect())));
    // Resolved for the face at the time of the check, so after a switch it is the new appearance's
    // colour. A divider still painted in the old one then fails the comparison below.
    const QColor separator = Theme::separator().resolve(face);
    const double a = separator.alphaF();
    // The separator may be translucent, so the wanted colour is a blend with the ground. A black
    // line at alpha 0.2 over white gives 0 * 0.2 + 255 * 0.8 = 204 in each channel.
    const auto over = [a](int line, int under) { return int(std::lround(line * a + under * (1 - a))); };
    const QColor expected(over(separator.red(), ground.red()), over(separator.green(), ground.green()),
        over(separator.blue(), ground.blue()));
    int lines = 0;
    for (int i = 0; i < column.height(); ++i) {
        const QColor drawn = column.pixelColor(0, i);
        // A difference of 1 is taken for rounding and counts as ground.
        if (sheetLooksApart(drawn, ground) <= 1)
            continue;
        ++lines;
        // Whatever stands out from the ground must be the separator, so a piece of text or a
        // control's border on the probe fails here too.
        EXPECT_LE(sheetLooksApart(drawn, expected), 2)
            << "at " << probe.from + i * step << ": " << drawn.name().toStdString() << ", wanted "
            << expected.name().toStdString();
    }
    // None means that the divider is missing or cannot be told from the ground; two or more mean
    // that it is thicker than a pixel or that something else crosses the probe.
    EXPECT_EQ(lines, 1) << "at x " << probe.x << " from " << probe.from << " to " << probe.to;
}

/// The nearest shown button before `button` on its row.
QWidget* sheetLooksLeftNeighbour(QWidget* button, QWidget* face)
{
    const QRect right = sheetLooksArea(button, face);
    QWidget* best = nullptr;
    for (auto* other : face->findChildren<QAbstractButton*>()) {
        if (other == button || !other->isVisible())
            continue;
        const QRect area = sheetLooksArea(other, face);
        // Buttons of one row share their vertical centre even where their heights differ. The
        // second condition drops whatever overlaps `button` or stands to its right.
        if (area.center().y() != right.center().y() || area.right() >= right.left())
            continue;
        // The right edge nearest to `button` wins: of two buttons ending at 200 and 310, with
        // `button` starting at 319, it is the one ending at 310.
        if (!best || area.right() > sheetLooksArea(best, face).right())
            best = other;
    }
    // Null where the row has no other shown button; the caller must check for it.
    return best;
}

} // namespace

// The same widgets are read as built and again after the switch, so a colour fixed at construction
// passes the first reading and fails the second.
TEST(SheetLooks, DividersFollowTheAppearanceAndButtonsStandApart)
{
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    for (const SheetLooksCase& c : sheetLooksCases()) {
        for (Appearance first : kLightAndDark) {
            // Set before the case is built, so that the widgets are constructed in this appearance
            // and do not switch to it later.
            Screenshots::use(first);
            SheetLooksScene scene = c.build();
            ASSERT_TRUE(scene.face) << c.name;
            sheetLooksSettle();
            for (Appearance shown : { first, sheetLooksOther(first) }) {
                SCOPED_TRACE(std::string(c.name) + ", made in " + sheetLooksName(first).toStdString() + ", shown in "
                    + sheetLooksName(shown).toStdString());
                Screenshots::use(shown);
                // The switch has to reach the widgets before the grab, or the picture could mix
                // the two appearances.
                sheetLooksSettle();
                // RGB32 has no alpha, so the probes compare opaque colours.
                const QImage shot = scene.face->grab().toImage().convertToFormat(QImage::Format_RGB32);
                // The picture after the live switch.
                if (shown != first) {
                    // The name carries the appearance shown, so the dark picture comes from the
                    // scene built in light and the light one from the scene built in dark. Neither
                    // overwrites the other.
                    EXPECT_TRUE(shot.save(shots.dir().filePath(
                        QStringLiteral("looks-sheet-%1-%2.png").arg(QLatin1String(c.name), sheetLooksName(shown)))));
                }
                // The probes are worked out after the grab with no events handled in between, so
                // the geometry still matches the picture.
                for (const SheetLooksProbe& probe : scene.dividers())
                    sheetLooksExpectDivider(shot, probe, scene.face);
            }
            // Measured once for each build, after the switch, as the distance does not need a
            // picture.
            for (QWidget* trailing : scene.rows()) {
                SCOPED_TRACE(c.name);
                // Some scenes find their button by name, which gives null if the name has changed.
                ASSERT_TRUE(trailing);
                QWidget* leading = sheetLooksLeftNeighbour(trailing, scene.face);
                ASSERT_TRUE(leading) << "a button before " << trailing->objectName().toStdString();
                const QRect left = sheetLooksArea(leading, scene.face);
                const QRect right = sheetLooksArea(trailing, scene.face);
                // QRect::right() is the last column inside, hence the further 1: a left button
                // ending at 310 and a right one starting at 319 leave columns 311 to 318 free,
                // which is 8.
                EXPECT_EQ(right.left() - left.right() - 1, 8);
            }
        }
    }
    // The appearance outlives this test, so it is put back for those that run after it in the same
    // process.
    Screenshots::use(Appearance::Light);
}

namespace {

/// The contrast ratio of two opaque colours, from 1 (the same) to 21 (black on white).
double prominentLooksContrast(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& c) {
        // Undoes the sRGB curve, as luminance is a weighted sum of linear light and not of the
        // stored values.
        const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. White on
    // black is (1 + 0.05) / (0 + 0.05) = 21, and two equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

/// A button's fill (its commonest colour inside the rounded corners) and its
/// title (the pixel that stands out most from the fill).
struct ProminentLooksFace {
    QColor fill;
    QColor title;
};

ProminentLooksFace prominentLooksFaceOf(QWidget& button)
{
    const QImage image = button.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Four pixels off each side keep the corners, where the background shows through, out of the
    // count. A grab of 120 by 36 leaves 112 by 28.
    const QRect inside = image.rect().adjusted(4, 4, -4, -4);
    const QColor fill = QColor::fromRgb(test::mostCommon(test::pixelCounts(image, inside)));
    // Starts out as the fill, whose contrast with itself is 1, so a button that shows no title
    // comes back with both colours equal and fails the readability checks.
    QColor title = fill;
    // Every pixel is tried, because the smoothed edges of the letters are mixtures of title and
    // fill; the strongest contrast is found in the full strokes.
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (prominentLooksContrast(image.pixelColor(x, y), fill) > prominentLooksContrast(title, fill))
                title = image.pixelColor(x, y);
    return { fill, title };
}

/// What a case builds: a host showing the same prominent button usable and not.
struct ProminentLooksScene {
    std::shared_ptr<void> keep; ///< goes after the host
    std::unique_ptr<QWidget> host;
    // Both buttons belong to the host's widget tree and are deleted with it; these pointers own
    // nothing.
    QWidget* enabled = nullptr;
    QWidget* disabled = nullptr;
};

// Answers the question whether a sign-in is running the same way for its whole life, so each login
// view is made in its state and never has to change into it.
class ProminentLooksSignIn : public StubShellSession {
public:
    explicit ProminentLooksSignIn(bool busy)
        : m_busy(busy)
    { }
    bool isAuthenticating() const override { return m_busy; }

private:
    bool m_busy;
};

const std::vector<std::pair<const char*, std::function<ProminentLooksScene()>>>& prominentLooksCases()
{
    static const std::vector<std::pair<const char*, std::function<ProminentLooksScene()>>> cases {
        { "prominent-button",
            [] {
                auto host = std::make_unique<QWidget>();
                auto* column = new QVBoxLayout(host.get());
                // In Qt's button text a doubled ampersand stands for one plain character, while a
                // single one would mark a shortcut letter. The two buttons share title and tint,
                // so being enabled is all that sets them apart.
                auto* enabled = new ProminentButton(QStringLiteral("Accept && Continue"), Theme::accent(), host.get());
                auto* disabled = new ProminentButton(QStringLiteral("Accept && Continue"), Theme::accent(), host.get());
                disabled->setEnabled(false);
                column->addWidget(enabled);
                column->addWidget(disabled);
                return ProminentLooksScene { nullptr, std::move(host), enabled, disabled };
            } },
        // The sign-in screen's own prominent button, idle and while a sign-in runs.
        { "login-apple-button",
            [] {
                // The order matters: `first` is the idle session and `second` the busy one. The
                // views get plain pointers into this pair, so it is handed to the scene, which
                // keeps it until the host has gone.
                auto sessions = std::make_shared<std::pair<ProminentLooksSignIn, ProminentLooksSignIn>>(false, true);
                auto host = std::make_unique<QWidget>();
                auto* row = new QHBoxLayout(host.get());
                auto* idle = new LoginView(&sessions->first, host.get());
                auto* busy = new LoginView(&sessions->second, host.get());
                row->addWidget(idle);
                row->addWidget(busy);
                // The busy view's button stands in as the disabled one, which counts on LoginView
                // disabling it while its session says a sign-in is running.
                return ProminentLooksScene { sessions, std::move(host), idle->appleButton(), busy->appleButton() };
            } },
    };
    return cases;
}

} // namespace

TEST(ProminentButton, TheTitleReadsOnTheTintAndADisabledButtonLosesTheTint)
{
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    for (const auto& [name, build] : prominentLooksCases()) {
        for (Appearance first : kLightAndDark) {
            Screenshots::use(first);
            ProminentLooksScene scene = build();
            scene.host->show();
            sheetLooksSettle();
            for (Appearance shown : { first, sheetLooksOther(first) }) {
                const QString suffix = Screenshots::use(shown);
                SCOPED_TRACE(std::string(name) + ", made in " + sheetLooksName(first).toStdString() + ", shown in "
                    + suffix.toStdString());
                sheetLooksSettle();
                // Saved as built, before the switch, unlike the sheets' pictures. One start in
                // each appearance still gives one light and one dark picture.
                if (shown == first) {
                    EXPECT_TRUE(scene.host->grab().save(
                        shots.dir().filePath(QStringLiteral("%1-%2.png").arg(QLatin1String(name), suffix))));
                }

                const ProminentLooksFace on = prominentLooksFaceOf(*scene.enabled);
                // Compared exactly, with no tolerance: the commonest colour inside the button has
                // to be the tint itself, as resolved for the appearance shown.
                EXPECT_EQ(on.fill.rgb(), Theme::accent().resolve(scene.enabled).rgb());
                // 4.5 is the usual minimum contrast for text of normal size.
                EXPECT_GE(prominentLooksContrast(on.title, on.fill), 4.5)
                    << on.title.name().toStdString() << " on " << on.fill.name().toStdString();

                // Disabled: a neutral fill, plainly apart from the tint, under a title dimmed yet readable.
                const ProminentLooksFace off = prominentLooksFaceOf(*scene.disabled);
                // Saturation is the spread of the channels over the largest: (200, 200, 210) gives
                // 10 / 210, about 0.05, and passes as neutral, while (180, 200, 220) gives 40 /
                // 220, about 0.18, and fails.
                EXPECT_LT(off.fill.hsvSaturationF(), 0.08) << off.fill.name().toStdString();
                const double againstWindow
                    = prominentLooksContrast(off.fill, scene.host->palette().color(QPalette::Window));
                // Together with the next line this keeps the fill in a narrow band. On a white
                // window a fill of luminance 0.7 gives 1.05 / 0.75 = 1.4, which is inside it.
                EXPECT_GT(againstWindow, 1.1) << "still the shape of a button";
                EXPECT_LT(againstWindow, 1.6) << "quieter than a tint";
                EXPECT_GE(prominentLooksContrast(off.title, off.fill), 3.0)
                    << off.title.name().toStdString() << " on " << off.fill.name().toStdString();
                // A floor alone would let a disabled title stand out as much as an enabled one, so
                // the two are also compared with each other.
                EXPECT_LT(prominentLooksContrast(off.title, off.fill), prominentLooksContrast(on.title, on.fill));
            }
        }
    }
    // Light is put back for the tests that follow, as the switch is not undone when the scene
    // goes.
    Screenshots::use(Appearance::Light);
}
