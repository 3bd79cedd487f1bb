// Every date field of the app as a user meets it: a text field that opens
// nothing, takes a typed day, and holds its form's bounds (and no others)
// against a day typed or stepped past them.

#include "design/kit/DayEdit.h"
#include "features/Budgets/LimitEditor.h"
#include "features/Charts/ChartsCommandBar.h"
#include "features/Charts/ChartsView.h"
#include "features/Charts/InsightCommandBar.h"
#include "features/Charts/TagInsightsPage.h"
#include "features/EventEditor/EventEditorView.h"
#include "features/EventEditor/TransferEditorView.h"
#include "features/Events/EventOverviewPanel.h"
#include "features/ReceiptScan/ReceiptReviewForm.h"
#include "features/Reports/ReportExportSheet.h"
#include "support/DayTyping.h"
#include "support/FeatureEnv.h"
#include "support/ReleasedLastToFirst.h"
#include "support/Screenshots.h"
#include "support/WaitLimit.h"

#include <QApplication>
#include <QComboBox>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

/// What one case built: the field, the field whose day bounds it (if any), and what must outlive them.
struct DayScene {
    QDateEdit* field = nullptr;
    QDateEdit* other = nullptr;
    ReleasedLastToFirst keep;
};

template <typename T>
T* kept(DayScene& scene, T* object)
{
    scene.keep.emplace_back(std::shared_ptr<T>(object));
    return object;
}

/// Where a bound of a field lies.
enum class Bound {
    None, ///< no bound on that side
    Today, ///< today: no future day
    Other, ///< the day of the other field of its range
};

struct DayFieldCase {
    const char* field;
    std::function<void(FeatureEnv&, DayScene&)> build; ///< builds and shows the host, sets the fields
    Bound earliest;
    Bound latest;
};

/// The day a bound stands at now; invalid for none.
QDate boundDay(Bound bound, const DayScene& scene)
{
    switch (bound) {
    case Bound::None:
        return {};
    case Bound::Today:
        return QDate::currentDate();
    case Bound::Other:
        return scene.other->date();
    }
    return {};
}

/// A range's two fields set to days inside one month each, clear of month ends.
void setRange(QDateEdit* from, QDateEdit* to)
{
    from->setDate(QDate(2026, 3, 15));
    to->setDate(QDate(2026, 4, 20));
}

void showEventEditor(FeatureEnv& env, DayScene& scene)
{
    auto* editor = kept(scene,
        new EventEditorView(env.session(), EventEditorTarget::create(QStringLiteral("g1"), QStringLiteral("a1")), {}));
    editor->show();
    scene.field = editor->dateField();
}

void showTransferEditor(FeatureEnv& env, DayScene& scene)
{
    auto* editor = kept(scene,
        new TransferEditorView(env.session(), TransferEditorTarget::create(QStringLiteral("g1")), std::nullopt, [] {}));
    editor->show();
    scene.field = editor->dateField();
}

/// The history panel on its custom range; `to` picks its To field, else its From.
std::function<void(FeatureEnv&, DayScene&)> overview(bool to)
{
    return [to](FeatureEnv& env, DayScene& scene) {
        QSettings().setValue(QStringLiteral("pennafor2.overviewRange.mode"), QStringLiteral("custom"));
        auto* panel = kept(scene, new EventOverviewPanel(env.session()));
        panel->model().setCustomRange(QDate(2026, 3, 15), QDate(2026, 4, 20));
        panel->resize(320, 420);
        panel->show();
        const QList<QDateEdit*> fields = panel->findChildren<QDateEdit*>();
        ASSERT_EQ(fields.size(), 2);
        scene.field = fields.at(to ? 1 : 0);
        scene.other = fields.at(to ? 0 : 1);
    };
}

/// The custom range of a command bar `make` builds with its page; `to` picks To, else From.
template <typename Make>
std::function<void(FeatureEnv&, DayScene&)> customRange(Make make, bool to)
{
    return [make, to](FeatureEnv& env, DayScene& scene) {
        ChartsCommandBar* bar = make(env, scene);
        bar->openCustomRange();
        setRange(bar->fromField(), bar->toField());
        scene.field = to ? bar->toField() : bar->fromField();
        scene.other = to ? bar->fromField() : nullptr;
    };
}

ChartsCommandBar* chartsBar(FeatureEnv& env, DayScene& scene)
{
    auto* view = kept(scene, new ChartsView(env.env()));
    view->resize(1100, 760);
    view->show();
    return view->commandBar();
}

ChartsCommandBar* insightBar(FeatureEnv& env, DayScene& scene)
{
    auto* page = kept(scene, new TagInsightsPage(QStringLiteral("t1"), env.env()));
    page->resize(1100, 760);
    page->show();
    return page->commandBar();
}

/// The budget editor on a one-off budget; `end` picks its To, else its start.
std::function<void(FeatureEnv&, DayScene&)> budget(bool end)
{
    return [end](FeatureEnv& env, DayScene& scene) {
        auto* editor = kept(scene, new LimitEditor(LimitEditor::Target::create(), env.session(), [] {}));
        editor->show();
        auto* repeats = editor->findChildren<QComboBox*>().value(0);
        repeats->setCurrentIndex(repeats->findData(QStringLiteral("fixed")));
        setRange(editor->startField(), editor->endField());
        scene.field = end ? editor->endField() : editor->startField();
        scene.other = end ? editor->startField() : nullptr;
    };
}

/// The receipt review form; `name` picks the field.
std::function<void(FeatureEnv&, DayScene&)> receipt(const char* name)
{
    return [name](FeatureEnv& env, DayScene& scene) {
        DraftEvent event;
        event.id = event.candidateId = QStringLiteral("e1");
        event.subject = QStringLiteral("Milk");
        event.amountText = QStringLiteral("5");
        event.date = QStringLiteral("2026-03-04");
        auto draft = std::make_shared<ReceiptDraft>();
        draft->scanId = QStringLiteral("s1");
        draft->groupId = QStringLiteral("g1");
        draft->accountId = QStringLiteral("a1");
        draft->receiptCurrency = QStringLiteral("EUR");
        draft->date = QStringLiteral("2026-03-04");
        draft->events = { event };
        scene.keep.emplace_back(draft);
        auto form = std::make_shared<ReceiptReviewForm*>(nullptr);
        *form = kept(scene,
            new ReceiptReviewForm(env.session(),
                ReceiptReviewForm::Binding { [draft] { return *draft; },
                    [draft, form](const ReceiptDraft& d) {
                        *draft = d;
                        (*form)->refresh();
                    } },
                {}));
        (*form)->resize(600, 700);
        (*form)->show();
        scene.field = (*form)->findChild<QDateEdit*>(QString::fromLatin1(name));
    };
}

/// The report sheet on a custom range; `to` picks To, else From.
std::function<void(FeatureEnv&, DayScene&)> report(bool to)
{
    return [to](FeatureEnv& env, DayScene& scene) {
        auto* sheet = kept(scene,
            new ReportExportSheet(
                Navigator::ExportSheet::of(Navigator::ExportSheet::Kind::Events), &env.session(), APIClient::shared()));
        sheet->show();
        sheet->model()->choosePreset(ReportExport::RangePreset::Custom);
        auto* from = sheet->findChild<QDateEdit*>(QStringLiteral("from"));
        auto* until = sheet->findChild<QDateEdit*>(QStringLiteral("to"));
        setRange(from, until);
        scene.field = to ? until : from;
        scene.other = to ? from : nullptr;
    };
}

/// Clicks `widget` at `at` where the pointer would: on its child there, if any.
void clickAt(QWidget* widget, QPoint at)
{
    QWidget* under = widget->childAt(at);
    QWidget* target = under ? under : widget;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(widget, at));
}

const DayFieldCase kCases[] = {
    { "the event editor's Date", showEventEditor, Bound::None, Bound::Today },
    { "the transfer editor's Date", showTransferEditor, Bound::None, Bound::Today },
    { "the history's From", overview(false), Bound::None, Bound::Other },
    { "the history's To", overview(true), Bound::Other, Bound::None },
    { "the Charts range's From", customRange(chartsBar, false), Bound::None, Bound::None },
    { "the Charts range's To", customRange(chartsBar, true), Bound::Other, Bound::None },
    { "an insight range's From", customRange(insightBar, false), Bound::None, Bound::None },
    { "an insight range's To", customRange(insightBar, true), Bound::Other, Bound::None },
    { "a budget's start day", budget(false), Bound::None, Bound::None },
    { "a budget's end day", budget(true), Bound::Other, Bound::None },
    { "the receipt's Date for all events", receipt("receipt-edit-date-all"), Bound::None, Bound::Today },
    { "a receipt event's Date", receipt("receipt-edit-date-1"), Bound::None, Bound::Today },
    { "the report's From", report(false), Bound::None, Bound::None },
    { "the report's To", report(true), Bound::Other, Bound::None },
};

} // namespace

TEST(DayFields, OpenNothingTakeATypedDayAndHoldTheirFormsBoundsAndNoOthers)
{
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    for (const DayFieldCase& c : kCases) {
        SCOPED_TRACE(c.field);
        FeatureEnv env;
        DayScene scene;
        c.build(env, scene);
        QDateEdit* field = scene.field;
        ASSERT_NE(field, nullptr);
        EXPECT_TRUE(qobject_cast<DayEdit*>(field)) << "not the kit's date field";
        ASSERT_TRUE(test::waitUntil([field] { return field->isVisible() && field->isEnabled(); }));

        // A click anywhere on it, or the keys that open a pop-up elsewhere, open nothing.
        const QDate start = field->date();
        const QWidgetList windows = pennafor::testing::shownWindows();
        QWidget* const popup = QApplication::activePopupWidget();
        for (const QPoint at : { QPoint(field->width() - 6, field->height() / 2), field->rect().center() })
            clickAt(field, at);
        QTest::keyClick(field, Qt::Key_Down, Qt::AltModifier);
        QTest::keyClick(field, Qt::Key_F4);
        EXPECT_EQ(pennafor::testing::shownWindows(), windows);
        EXPECT_EQ(QApplication::activePopupWidget(), popup);
        EXPECT_TRUE(field->isVisible()) << "a click on the field closed what holds it";
        field->setDate(start);

        const QDate earliest = boundDay(c.earliest, scene);
        const QDate latest = boundDay(c.latest, scene);
        const QDate typed = earliest.isValid() ? earliest.addYears(1)
            : latest.isValid()                 ? latest.addYears(-1)
                                               : start.addYears(1);
        typeDay(*field, typed);
        EXPECT_EQ(field->date(), typed) << "a typed day is not taken";

        if (latest.isValid()) {
            expectHeldAtTheLatestDay(*field, latest);
        } else {
            const QDate far = field->date().addYears(30);
            typeDay(*field, far);
            EXPECT_EQ(field->date(), far) << "a later day is refused";
        }
        if (earliest.isValid()) {
            expectHeldAtTheEarliestDay(*field, earliest);
        } else {
            const QDate far = field->date().addYears(-30);
            typeDay(*field, far);
            EXPECT_EQ(field->date(), far) << "an earlier day is refused";
        }

        // The field among the controls beside it, in both appearances.
        field->setDate(start);
        QString name = QString::fromLatin1(c.field).toLower();
        name.replace(QRegularExpression(QStringLiteral("[^a-z]+")), QStringLiteral("-"));
        for (Appearance appearance : kLightAndDark) {
            const QString suffix = Screenshots::use(appearance);
            Screenshots::settle();
            EXPECT_TRUE(field->parentWidget()->grab().save(
                shots.dir().filePath(QStringLiteral("day-field-%1-%2.png").arg(name, suffix))));
        }
    }
}
