#include "features/EventEditor/TagField.h"
#include "features/EventEditor/EventEditorModel.h"
#include "features/EventEditor/EventEditorView.h"
#include "features/Inventory/TagKindPicker.h"
#include "support/SignedInService.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

using namespace pennafor;
using pennafor::testing::json;
using pennafor::testing::SignedInService;

namespace {

QList<TagDTO> tagList(const QStringList& names)
{
    QList<TagDTO> tags;
    for (const QString& n : names) {
        TagDTO t;
        t.id = QStringLiteral("id-") + n;
        t.name = n;
        tags << t;
    }
    return tags;
}

QStringList names(const QList<TagDTO>& tags)
{
    QStringList out;
    for (const auto& t : tags)
        out << t.name;
    return out;
}

} // namespace

TEST(TagField, MatchesAreTheBestFiveByNameAndCodePointOrder)
{
    TagField field(
        tagList({ "Food 6", "Food 2", "Food 3", "Food 4", "Food 5", "Food 1", "apple", "Apple", "Bus" }), { "id-Bus" });
    EXPECT_EQ(names(field.matches("food")), (QStringList { "Food 1", "Food 2", "Food 3", "Food 4", "Food 5" }));
    EXPECT_EQ(names(field.matches("appl")), (QStringList { "Apple", "apple" }));
    EXPECT_TRUE(field.matches("   ").isEmpty());
    EXPECT_EQ(names(field.unselected()).first(), "Apple");
}

TEST(TagField, CreationIsOfferedOnlyForANewNameAndRunsOnce)
{
    int calls = 0;
    std::optional<std::pair<QString, TagKind>> asked;
    TagField::Create create = [&](QString name, TagKind kind) -> QCoro::Task<std::optional<QString>> {
        ++calls;
        asked = { name, kind };
        co_await QCoro::sleepFor(std::chrono::milliseconds(30));
        co_return QStringLiteral("new-id");
    };
    TagField field(tagList({ "Café" }), {}, true, create);
    field.show();
    QTest::keyClicks(field.searchField(), "cafe");
    EXPECT_FALSE(field.canCreateCurrent()); // the same name once folded
    field.searchField()->clear();
    QTest::keyClicks(field.searchField(), " Bakery ");
    EXPECT_TRUE(field.canCreateCurrent());
    EXPECT_TRUE(field.createButton()->isVisible());
    EXPECT_EQ(field.createButton()->text(), "Create “Bakery”");
    field.kindPicker()->setKind(TagKind::Shop);
    QTest::keyClick(field.searchField(), Qt::Key_Return);
    QTest::keyClick(field.searchField(), Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return field.selected().contains("new-id"); }));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(asked->first, "Bakery");
    EXPECT_EQ(asked->second, TagKind::Shop);
    EXPECT_TRUE(field.searchField()->text().isEmpty());
    EXPECT_EQ(field.kindPicker()->kind(), TagKind::Category);

    TagField readOnly(tagList({}), {}, false, create);
    QTest::keyClicks(readOnly.searchField(), "Bakery");
    EXPECT_FALSE(readOnly.canCreateCurrent());
}

TEST(TagField, AFailedCreationShowsTheSessionsErrorInTheForm)
{
    SignedInService s;
    s.routes.insert("POST /groups/g1/tags", json(409, R"({"error":"conflict","message":"That tag exists already."})"));
    EventEditorView view(*s.session, EventEditorTarget::create("g1", "a1"), [](const EventDTO&) {});
    view.show();
    QTest::keyClicks(view.tagField()->searchField(), "Bakery");
    QTest::keyClick(view.tagField()->searchField(), Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return view.model().error().has_value(); }));
    EXPECT_EQ(view.model().error(), "That tag exists already.");
    EXPECT_EQ(view.tagField()->searchField()->text(), "Bakery");
    EXPECT_EQ(s.count("POST /groups/g1/tags"), 1);
}
