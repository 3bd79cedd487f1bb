// A letter followed by a quarter of a million combining marks is one
// character, and another member can log an event that holds one. Laid out
// whole it keeps the app busy for seconds at every layout and paint, so the
// screens show each character kept to its first 16 UTF-16 units: no label or
// button holds a longer one and no painter is handed one, while the event
// still shows, its texts cut to what is left of them; its editor still gets
// them whole. Each case is saved in light and dark under
// <build>/tests/screenshots as long-characters-<name>-<appearance>.png.

#include "core/TextRules.h"
#include "core/events/EventsFeedModel.h"
#include "core/events/EventsStore.h"
#include "core/overview/DashboardStore.h"
#include "features/Events/EventsSheets.h"
#include "features/Events/EventsTable.h"
#include "features/Events/EventsView.h"
#include "features/Events/SingleEventDetails.h"
#include "features/Overview/OverviewView.h"
#include "features/overview/OverviewFixture.h"
#include "shell/AppSheets.h"
#include "support/AwaitTask.h"
#include "support/DrawnTexts.h"
#include "support/FeatureEnv.h"
#include "support/Screenshots.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSet>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

constexpr int kMarks = 250000;

/// One character: `letter` and its marks, as another member sent it.
QString longCharacter(char letter)
{
    return QChar(letter) + QString(kMarks, QChar(0x0301));
}

/// The same character as the app shows it: its first 16 units.
QString shownCharacter(char letter)
{
    return QChar(letter) + QString(TextRules::kLongestCharacterUnits - 1, QChar(0x0301));
}

/// The character as the service's JSON carries it.
std::string wire(char letter)
{
    return longCharacter(letter).toStdString();
}

// What the group's member texts start with.
constexpr char kSubject = 'a';
constexpr char kNotes = 'n';
constexpr char kTag = 't';
constexpr char kAccount = 'c';
constexpr char kMember = 'm';
constexpr char kBudget = 'b';

/// The group as the service sends it: another member's event of the long
/// subject and notes, in an account, with a tag and by a member whose names
/// are as long;
/// the dashboard shows it among the recent and the top events, the account
/// and the tag among their own, beside a budget of a name as long.
void answerLongTexts(FeatureEnv& env)
{
    auto& routes = env.service.routes;
    routes["GET /groups/g1/transactionAccounts"] = json(200,
        QByteArray::fromStdString(
            nlohmann::json::array({ { { "id", "a1" }, { "name", wire(kAccount) }, { "currencyId", "c1" } } }).dump()));
    routes["GET /groups/g1/tags"] = json(
        200, QByteArray::fromStdString(nlohmann::json::array({ { { "id", "t1" }, { "name", wire(kTag) } } }).dump()));
    routes["GET /groups/g1/users"] = json(200,
        QByteArray::fromStdString(nlohmann::json::array(
            { { { "id", "m1" }, { "userId", "u1" }, { "groupId", "g1" }, { "role", "admin" }, { "addedOn", "x" },
                  { "user", { { "id", "u1" }, { "name", "Ada" }, { "email", "ada@example.com" } } } },
                { { "id", "m2" }, { "userId", "u2" }, { "groupId", "g1" }, { "role", "contributor" },
                    { "addedOn", "x" },
                    { "user", { { "id", "u2" }, { "name", wire(kMember) }, { "email", "ann@example.com" } } } } })
                                      .dump()));
    const nlohmann::json event = { { "id", "e1" }, { "userId", "u2" }, { "groupId", "g1" },
        { "transactionAccountId", "a1" }, { "forDate", "2026-11-28" }, { "createdOn", "2026-11-28T09:30:00Z" },
        { "subject", wire(kSubject) }, { "notes", wire(kNotes) }, { "amount", -42.8 }, { "tags", { "t1" } } };
    routes["GET /groups/g1/transactions/count"] = json(200, "1");
    routes["GET /groups/g1/transactions/paged"] = json(200,
        QByteArray::fromStdString(nlohmann::json { { "page", 0 }, { "size", 50 }, { "items", { event } } }.dump()));

    auto dashboard = nlohmann::json::parse(kHomeDashboard.toStdString());
    auto& recent = dashboard["recentEvents"][0];
    recent["subject"] = wire(kSubject);
    recent["accountName"] = wire(kAccount);
    recent["tagNames"] = { wire(kTag) };
    auto& top = dashboard["topEvents"]["out"][0];
    top["subject"] = wire(kSubject);
    top["notes"] = wire(kNotes);
    top["accountName"] = wire(kAccount);
    top["tagNames"] = { wire(kTag) };
    top["partnerName"] = wire(kMember);
    dashboard["spendingByTags"][0]["tagName"] = wire(kTag);
    dashboard["accounts"][0]["name"] = wire(kAccount);
    dashboard["budgets"][0]["name"] = wire(kBudget);
    routes["GET /users/u1/dashboard"] = json(200, QByteArray::fromStdString(dashboard.dump()));
    test::awaitVoid(env.session().loadGroupContext());
}

/// A text the screen holds or draws, and where.
struct HeldText {
    QString where;
    QString text;
};

/// Every text a label or button under `root` holds, and every run of text
/// its painting hands the painter.
QList<HeldText> heldTexts(QWidget& root)
{
    QList<HeldText> held;
    for (const QLabel* label : root.findChildren<QLabel*>())
        held.append({ QStringLiteral("label ") + label->objectName(), label->text() });
    for (const QAbstractButton* button : root.findChildren<QAbstractButton*>())
        held.append({ QStringLiteral("button ") + button->objectName(), button->text() });
    for (const DrawnText& run : drawnTexts(root.size(), [&root](QPainter& p) { root.render(&p); }))
        held.append({ QStringLiteral("drawn"), run.text });
    return held;
}

struct LongCharactersCase {
    const char* name; ///< also the screenshot's
    /// The screen, shown and settled.
    std::function<std::unique_ptr<QWidget>(FeatureEnv&)> open;
    /// The member texts it shows, by their first letter.
    QList<char> shown;
};

std::unique_ptr<QWidget> overview(FeatureEnv& env)
{
    auto view = std::make_unique<OverviewView>(env.env());
    // Tall enough that every card shows whole.
    view->resize(1180, 1300);
    view->show();
    EXPECT_TRUE(test::waitUntil([&view] {
        return view->state() == OverviewView::State::Populated && !view->store().isLoading() && !view->isBuildingRest();
    }));
    return view;
}

/// The events screen once it lists the event; `selected`: with the event
/// selected, its details in the inspector.
std::unique_ptr<QWidget> events(FeatureEnv& env, bool selected)
{
    auto view = std::make_unique<EventsView>(env.env());
    view->resize(1300, 900);
    view->show();
    EventsTable* table = view->table();
    int row = -1;
    EXPECT_TRUE(test::waitUntil([&] {
        row = table->feedModel().store().tableRowIndex(QStringLiteral("e1")).value_or(-1);
        return row >= 0;
    }));
    if (selected && row >= 0) {
        table->selectRow(row);
        EXPECT_TRUE(test::waitUntil([&view] {
            const auto* details = view->findChild<SingleEventDetails*>();
            return details && details->isVisible();
        }));
    }
    return view;
}

const LongCharactersCase kLongCharactersCases[] {
    { "overview", overview, { kSubject, kTag, kAccount, kMember, kBudget } },
    { "events", [](FeatureEnv& env) { return events(env, false); }, { kSubject, kNotes, kAccount, kMember } },
    { "event-details", [](FeatureEnv& env) { return events(env, true); },
        { kSubject, kNotes, kTag, kAccount, kMember } },
};

} // namespace

TEST(ShownCharacters, NoLabelOrPainterIsHandedACharacterOfMoreThanSixteenUnits)
{
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    for (const LongCharactersCase& c : kLongCharactersCases) {
        for (Appearance appearance : kLightAndDark) {
            const QString suffix = Screenshots::use(appearance);
            SCOPED_TRACE(std::string(c.name) + ' ' + suffix.toStdString());
            FeatureEnv env;
            answerLongTexts(env);
            // The events screen's inspector column as the app has it.
            const EventsSheets original = EventsSheets::installed();
            const std::shared_ptr<void> restore(nullptr, [&original](void*) { EventsSheets::install(original); });
            installAppSheets(env.session(), {});
            const std::unique_ptr<QWidget> screen = c.open(env);
            Screenshots::settle();

            QSet<QString> seen;
            for (const HeldText& held : heldTexts(*screen)) {
                for (const QStringView character : TextRules::characters(held.text)) {
                    EXPECT_LE(character.size(), TextRules::kLongestCharacterUnits)
                        << held.where.toStdString() << " holds a character of " << character.size() << " units, "
                        << character.left(1).toString().toStdString() << " and its marks";
                    seen.insert(character.toString());
                }
            }
            for (const char letter : c.shown)
                EXPECT_TRUE(seen.contains(shownCharacter(letter)))
                    << "shows no " << letter << " cut to its first units";

            EXPECT_TRUE(screen->grab().toImage().save(shots.dir().filePath(
                QStringLiteral("long-characters-%1-%2.png").arg(QString::fromLatin1(c.name), suffix))));
        }
    }
}

TEST(ShownCharacters, TheEditorIsHandedTheEventsTextsWhole)
{
    FeatureEnv env;
    answerLongTexts(env);
    const EventsSheets original = EventsSheets::installed();
    const std::shared_ptr<void> restore(nullptr, [&original](void*) { EventsSheets::install(original); });
    installAppSheets(env.session(), {});
    // What the app hands its editor, kept instead of opened.
    std::optional<EventEditorTarget> handed;
    EventsSheets sheets = EventsSheets::installed();
    sheets.eventEditor
        = [&handed](const EventEditorTarget& target, std::function<void(const EventDTO&)>, QWidget* parent) {
              handed = target;
              return new QDialog(parent);
          };
    EventsSheets::install(sheets);

    const std::unique_ptr<QWidget> screen = events(env, true);
    auto* edit = screen->findChild<QPushButton*>(QStringLiteral("editEvent"));
    ASSERT_TRUE(edit);
    ASSERT_TRUE(edit->isEnabled());
    edit->click();
    ASSERT_TRUE(test::waitUntil([&handed] { return handed.has_value(); }));
    EXPECT_EQ(handed->kind, EventEditorTarget::Kind::Edit);
    // Saved again, the event keeps what its member wrote.
    EXPECT_EQ(handed->event.subject, longCharacter(kSubject));
    EXPECT_EQ(handed->event.notes, longCharacter(kNotes));
}
