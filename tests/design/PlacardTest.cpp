// The placard as a screen reader meets it: the keyboard comes to its actions
// only, so the placard is named by its title and each action described by its
// description, in plain words, following each change of content (a search's
// placard is set anew on each keystroke).

#include "design/kit/Placard.h"

#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

using namespace pennafor;

TEST(Placard, IsNamedByItsTitleAndItsActionsDescribedByItsDescriptionFollowingEachChange)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    // A title that names what the user typed, isolated on screen.
    Placard::Content content { QStringLiteral("magnifyingglass"), QStringLiteral("No Results for “\u2068zq\u2069”"),
        QStringLiteral("Check the spelling or try a new search."), QStringLiteral("Clear Search"), {} };
    auto* placard = new Placard(content, &window);
    column->addWidget(placard);
    QPushButton* second = placard->addAction(QStringLiteral("Search Everywhere"), {}, Placard::ActionStyle::Default);
    window.show();
    QPushButton* first = placard->actionButton();
    ASSERT_TRUE(first);

    EXPECT_EQ(placard->accessibleName(), QStringLiteral("No Results for “zq”"));
    for (QPushButton* action : { first, second })
        EXPECT_EQ(action->accessibleDescription(), QStringLiteral("Check the spelling or try a new search."));

    struct Step {
        const char* what;
        std::function<void()> change;
        QString name;
        QString description;
    };
    const Step steps[] {
        { "the same content again", [&] { placard->setContent(content); }, QStringLiteral("No Results for “zq”"),
            QStringLiteral("Check the spelling or try a new search.") },
        { "another title",
            [&] {
                content.label = QStringLiteral("No Results for “\u2068zqx\u2069”");
                placard->setContent(content);
            },
            QStringLiteral("No Results for “zqx”"), QStringLiteral("Check the spelling or try a new search.") },
        { "another description", [&] { placard->setDescription(QStringLiteral("The search is resting.")); },
            QStringLiteral("No Results for “zqx”"), QStringLiteral("The search is resting.") },
        { "no description", [&] { placard->setDescription(QString()); }, QStringLiteral("No Results for “zqx”"),
            QString() },
        { "another action and description",
            [&] {
                content.description = QStringLiteral("Nothing matched.");
                content.action = QStringLiteral("Start Over");
                content.actionStyle = Placard::ActionStyle::Prominent;
                placard->setContent(content);
            },
            QStringLiteral("No Results for “zqx”"), QStringLiteral("Nothing matched.") },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        EXPECT_EQ(placard->accessibleName(), step.name);
        // Its first action may be a new button in another style now.
        for (QPushButton* action : { placard->actionButton(), second })
            EXPECT_EQ(action->accessibleDescription(), step.description) << action->text().toStdString();
    }
}
