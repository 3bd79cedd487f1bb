// Where a text's UTF-16 units are not what the user sees: how many
// characters it has (a lone emoji, a letter with its mark) and where it sorts
// (code points above U+FFFF against those just below, a composed letter
// against its decomposed form). The item information search, the editor's
// subject suggestions and its subject's capital count characters; the Charts
// tag lists and the day header's member line sort in plain code-point order.

#include "core/TextRules.h"
#include "core/events/DayTotals.h"
#include "core/info/ItemInfoStore.h"
#include "features/Charts/ChartsFixtures.h"
#include "features/Charts/ChartsView.h"
#include "features/EventEditor/EventEditorModel.h"
#include "support/AwaitTask.h"
#include "support/FeatureEnv.h"

#include <QApplication>
#include <QMenu>
#include <QToolButton>

#include <gtest/gtest.h>

namespace pennafor::plaintextrules {
namespace {

using testing::FeatureEnv;
using testing::json;

/// Texts, the characters a reader counts in them, and the text as the
/// subject field shows it once typed at its start.
struct Count {
    const char* name;
    QString text;
    int characters;
    QString capital;
};

const Count kCounts[] {
    { "a lone emoji", QStringLiteral("\U0001F600"), 1, QStringLiteral("\U0001F600") },
    { "a decomposed é", QStringLiteral("e\u0301"), 1, QStringLiteral("E\u0301") },
    { "a flag", QStringLiteral("\U0001F1EB\U0001F1F7"), 1, QStringLiteral("\U0001F1EB\U0001F1F7") },
    // Deseret: a small letter outside the Basic Multilingual Plane.
    { "a small letter above U+FFFF", QStringLiteral("\U00010428"), 1, QStringLiteral("\U00010400") },
    { "two emoji", QStringLiteral("\U0001F600\U0001F600"), 2, QStringLiteral("\U0001F600\U0001F600") },
    { "a decomposed é and a letter", QStringLiteral("e\u0301t"), 2, QStringLiteral("E\u0301t") },
    { "two letters", QStringLiteral("ab"), 2, QStringLiteral("Ab") },
};

/// Two names, `first` before `second` in plain order (and the other way
/// round in UTF-16 units, or by case, or by locale).
struct Order {
    const char* name;
    QString first;
    QString second;
};

const Order kOrders[] {
    // U+FF21 (fullwidth A) before U+1D49C (script A), whose UTF-16 form
    // starts with the surrogate U+D835.
    { "a name in U+E000–U+FFFF before one above U+FFFF", QStringLiteral("\uFF21lpha"),
        QStringLiteral("\U0001D49Cbeta") },
    // é (U+00E9 once composed) after f, though "e" + U+0301 would come first.
    { "a decomposed é after f", QStringLiteral("fig"), QStringLiteral("e\u0301clair") },
    { "capitals before small letters", QStringLiteral("Zoo"), QStringLiteral("apple") },
};

TEST(PlainTextRules, FewerThanTwoCharactersSendNoItemSearchAndOpenNoSuggestions)
{
    for (const Count& c : kCounts) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(TextRules::characterCount(c.text), c.characters);
        const bool enough = c.characters >= 2;
        FeatureEnv f;
        f.service.routes["GET /groups/g1/transactions/search"] = json(200, "[]");

        // The item information sheet's search.
        InfoTarget target;
        target.kind = InfoTarget::Kind::Account;
        target.id = QStringLiteral("a1");
        target.title = QStringLiteral("Cash");
        ItemInfoStore store(APIClient::shared(), target, [] { return std::optional<QString>(QStringLiteral("g1")); });
        std::vector<std::function<void()>> pending;
        store.setDelay([&pending](std::chrono::milliseconds, QObject*, std::function<void()> action) {
            pending.push_back(action);
        });
        store.setQuery(c.text);
        EXPECT_EQ(pending.size(), enough ? 1u : 0u) << "a search is on its way";
        for (const auto& action : pending)
            action();
        if (enough) {
            EXPECT_TRUE(test::waitUntil([&] { return f.service.count("GET /groups/g1/transactions/search") == 1; }));
            EXPECT_TRUE(store.searching());
        } else {
            EXPECT_FALSE(store.searching());
        }

        // The editor's subject suggestions, one of which begins with the text.
        EventEditorModel editor(f.session(), EventEditorTarget::create("g1", "a1"));
        editor.seed();
        editor.setSuggestions({ { c.text + QStringLiteral(" and more"), -3, "a1", {}, 1 } });
        editor.setSubject(c.text);
        ASSERT_EQ(editor.visibleSuggestions().size(), 1);
        EXPECT_EQ(editor.suggestionsShown(true), enough);
    }
}

TEST(PlainTextRules, TheSubjectTakesItsCapitalOnlyWhenItGainsACharacter)
{
    const QString emoji = QStringLiteral("\U0001F600");
    for (const Count& c : kCounts) {
        SCOPED_TRACE(c.name);
        FeatureEnv f;
        EventEditorModel editor(f.session(), EventEditorTarget::create("g1", "a1"));
        editor.seed();
        // Typed into the empty field.
        editor.setSubject(c.text);
        EXPECT_EQ(editor.subject(), c.capital);
        // In place of as many characters, though in more UTF-16 units: a
        // first letter made small on purpose stays so.
        editor.setSubject(QString(c.characters, u'X'));
        editor.setSubject(c.text);
        EXPECT_EQ(editor.subject(), c.text);
        // An emoji in place of the last letter is one character for one.
        editor.setSubject(QString(c.characters + 1, u'X'));
        editor.setSubject(c.text + u'b');
        editor.setSubject(c.text + emoji);
        EXPECT_EQ(editor.subject(), c.text + emoji);
        // One character more.
        editor.setSubject(c.text + emoji + u'!');
        EXPECT_EQ(editor.subject(), c.capital + emoji + u'!');
    }
}

TEST(PlainTextRules, TagsAndMembersSortInCodePointOrder)
{
    for (const Order& c : kOrders) {
        SCOPED_TRACE(c.name);
        ASSERT_LT(TextRules::compareCodePoints(c.first, c.second), 0);

        // The day header's line of members, whatever order they logged in.
        EventDTO bySecond;
        bySecond.userId = QStringLiteral("u2");
        bySecond.amount = -5;
        EventDTO byFirst = bySecond;
        byFirst.userId = QStringLiteral("u1");
        const DayTotals totals = DayTotals::of(
            QList<EventDTO> { bySecond, byFirst }, QStringLiteral("EUR"),
            [](double amount, const QString&) { return std::optional<double>(amount); },
            [&c](const QString& user) { return user == QLatin1String("u1") ? c.first : c.second; });
        ASSERT_EQ(totals.partnerSummaries.size(), 2);
        EXPECT_TRUE(totals.partnerSummaries[0].contains(c.first));
        EXPECT_TRUE(totals.partnerSummaries[1].contains(c.second));

        // The Charts screen's tags ("Find tag" and the sections it feeds),
        // listed by the group in the other order.
        FeatureEnv f;
        f.service.routes["GET /groups/g1/tags"] = json(200,
            QStringLiteral(R"([{"id":"t2","name":"%1"},{"id":"t1","name":"%2"}])").arg(c.second, c.first).toUtf8());
        test::awaitVoid(f.session().loadGroupContext());
        for (const char* report :
            { "overview", "flow", "patterns", "partners", "income", "currencies", "tags", "events/grouped" })
            f.service.routes[QByteArray("GET /groups/g1/reporting/") + report]
                = json(200, testing::chartsFixture(QString::fromLatin1(report), 42));
        ChartsView charts(f.env());
        charts.resize(1100, 800);
        charts.show();
        QToolButton* find = nullptr;
        ASSERT_TRUE(test::waitUntil([&] {
            find = charts.findChild<QToolButton*>(QStringLiteral("findTag"));
            return find && find->menu() && find->menu()->actions().size() == 2;
        }));
        const QList<QAction*> tags = find->menu()->actions();
        EXPECT_EQ(tags[0]->text(), c.first);
        EXPECT_EQ(tags[1]->text(), c.second);
    }
}

} // namespace
} // namespace pennafor::plaintextrules
