/*
 * Drives the filter menus of the events screen through real widgets and checks the rows they show,
 * how they react to input and how they are laid out. An EventsTestEnv supplies tags, accounts,
 * members and events; tests that need other data change it before screen() builds the view, then
 * read results from the widgets or from the view's store. Menu tests go through optionsOf, which
 * opens the popup and leaves it open for the caller. Where tag icons matter, a BananaIcon is
 * created before the environment and outlives the view. Two-row tag tests rely on Banana being row
 * 0 and apple row 1. The last two layout tests and the light and dark test also save screenshots
 * of the popup.
 */
#include "features/Events/FilterMenu.h"
#include "EventsTestEnv.h"
#include "core/TextRules.h"
#include "core/events/EventsStore.h"
#include "design/kit/SeparatorLine.h"
#include "design/records/TagIconLookup.h"
#include "design/records/TagView.h"
#include "design/theme/Theme.h"
#include "design/theme/TypedText.h"
#include "design/theme/Typography.h"
#include "features/Events/FilterOptionToggle.h"
#include "features/Events/FilterPillsRow.h"
#include "support/Screenshots.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

/// Icons as the signed-in session would answer: Banana has one, apple none.
class BananaIcon : public TagIconLookup {
public:
    // Construction registers this object through a static call and destruction registers null, so
    // its scope decides when icons exist. Two of these must not overlap: the first to go would
    // clear the lookup for the other.
    BananaIcon() { TagIconLookup::install(this); }
    ~BananaIcon() override { TagIconLookup::install(nullptr); }
    std::optional<QString> tagIcon(const QString& tagID) const override
    {
        // Matches by tag ID, so a test may rename "tag-b" freely and its row still gets the icon.
        // All other IDs answer nullopt, which means no icon.
        return tagID == "tag-b" ? std::optional<QString>("groceries") : std::nullopt;
    }
    std::optional<QString> tagIconNamed(const QString&) const override { return std::nullopt; }
    std::optional<bool> showTagIcons() const override { return true; }
};

// Opens the popup, lets pending work settle so that rows are created and laid out, then collects
// them. The popup is still open on return, because callers go on to send input and measure
// geometry.
QList<FilterOptionToggle*> optionsOf(FilterMenu* menu)
{
    menu->openPopup();
    EventsTestEnv::settle();
    return menu->popup()->findChildren<FilterOptionToggle*>();
}

/// The events screen, signed in with Banana's icon.
class FilterMenuOptions : public ::testing::Test {
protected:
    // Member order matters: the lookup is installed first, then the environment is built, then the
    // view made from it. Destruction runs in reverse, so the lookup stays installed until the view
    // is gone.
    BananaIcon icons;
    EventsTestEnv t;
    std::unique_ptr<EventsView> view = t.screen();
};

} // namespace

TEST_F(FilterMenuOptions, TagOptionsAreTagChipsOthersAreNames)
{
    const auto tags = optionsOf(view->tagsMenu());
    // Stops the test on a wrong count, since the loop below indexes the two-entry expected array
    // by the number of rows found.
    ASSERT_EQ(tags.size(), 2);
    struct Shown {
        QString name;
        QString id;
        std::optional<QString> icon;
    };
    const Shown expected[] = { { "Banana", "tag-b", "groceries" }, { "apple", "tag-a", std::nullopt } };
    for (qsizetype i = 0; i < tags.size(); ++i) {
        SCOPED_TRACE(expected[i].name.toStdString());
        TagView* chip = tags[i]->tagView();
        ASSERT_TRUE(chip);
        EXPECT_TRUE(chip->isVisible());
        EXPECT_EQ(chip->name(), expected[i].name);
        EXPECT_EQ(chip->options().id, expected[i].id);
        EXPECT_EQ(chip->options().flavor, TagView::Flavor::Option);
        EXPECT_EQ(chip->options().size, 12);
        EXPECT_EQ(chip->icon(), expected[i].icon);
        EXPECT_TRUE(tags[i]->text().isEmpty()); // the chip is the label, not a second name
        EXPECT_EQ(tags[i]->accessibleName(), expected[i].name);
        // The chip's geometry is in the row's coordinates, so its bottom right corner is mapped up
        // to the row's parent before it is compared with the row's own geometry. A chip that
        // spills over the right or bottom edge fails here.
        EXPECT_TRUE(tags[i]->geometry().contains(tags[i]->mapToParent(chip->geometry().bottomRight())));
    }
    view->tagsMenu()->popup()->close();

    const auto accounts = optionsOf(view->accountsMenu());
    ASSERT_EQ(accounts.size(), 2);
    // Account rows carry no chip, so tagView() is null and the name is the button's own text, the
    // reverse of a tag row.
    EXPECT_FALSE(accounts[0]->tagView());
    EXPECT_EQ(accounts[0]->text(), "Wallet");
    EXPECT_EQ(accounts[0]->font(), Typography::systemFont(12));
    view->accountsMenu()->popup()->close();
}

TEST_F(FilterMenuOptions, TagOptionsToggleByKeyboardAndAnywhereOnTheRow)
{
    const auto tags = optionsOf(view->tagsMenu());
    ASSERT_EQ(tags.size(), 2);

    // Space checks the focused option; the arrow keys move between options.
    tags[0]->setFocus();
    // The filter is read straight from the store after each key press, so a toggle has to reach
    // the store at once, without a settle step.
    QTest::keyClick(tags[0], Qt::Key_Space);
    EXPECT_EQ(view->store().tagFilter(), QSet<QString>({ "tag-b" }));
    QTest::keyClick(tags[0], Qt::Key_Down);
    EXPECT_TRUE(tags[1]->hasFocus());
    QTest::keyClick(tags[1], Qt::Key_Space);
    EXPECT_EQ(view->store().tagFilter(), QSet<QString>({ "tag-b", "tag-a" }));
    EXPECT_TRUE(tags[0]->isChecked());
    EXPECT_TRUE(tags[1]->isChecked());
    EXPECT_EQ(view->tagsMenu()->text(), "Tags (2)");

    // A click on the chip, or on the empty end of the row, toggles too.
    const QPoint onChip = tags[0]->mapFromGlobal(tags[0]->tagView()->mapToGlobal(tags[0]->tagView()->rect().center()));
    // The click is delivered to the row itself, so the chip's centre is first mapped to global and
    // back into row coordinates. With both tags checked, this unchecks "tag-b" and leaves only
    // "tag-a".
    QTest::mouseClick(tags[0], Qt::LeftButton, {}, onChip);
    EXPECT_EQ(view->store().tagFilter(), QSet<QString>({ "tag-a" }));
    // Three pixels in from the right edge at half height, the far end of the row. It unchecks the
    // remaining "tag-a", so the filter ends up empty.
    QTest::mouseClick(tags[1], Qt::LeftButton, {}, QPoint(tags[1]->width() - 3, tags[1]->height() / 2));
    EXPECT_TRUE(view->store().tagFilter().isEmpty());
    EXPECT_FALSE(tags[1]->isChecked());
}

TEST_F(FilterMenuOptions, TheHeaderReadsInTheSecondaryColourAndTheListStaysPutWhenClearComes)
{
    const auto tags = optionsOf(view->tagsMenu());
    ASSERT_EQ(tags.size(), 2);
    QFrame* popup = view->tagsMenu()->popup();
    QLabel* title = nullptr;
    for (QLabel* label : popup->findChildren<QLabel*>()) {
        if (label->text() == "Tags")
            title = label;
    }
    ASSERT_TRUE(title);
    // The expected colour is resolved against the popup's own palette, so the check follows
    // whichever appearance is active.
    EXPECT_EQ(title->palette().color(QPalette::WindowText), Theme::secondaryLabel().resolve(popup->palette()));
    auto* clear = popup->findChild<QAbstractButton*>("filterClear");
    ASSERT_TRUE(clear);
    EXPECT_EQ(clear->font(), Typography::systemFont(11));
    // The button exists from the start and is merely hidden while nothing is checked, which is why
    // it can be found before the first click.
    EXPECT_FALSE(clear->isVisible());

    // The first check brings "Clear"; the rows stay where the pointer is.
    const QPoint before = tags[1]->mapToGlobal(QPoint(0, 0));
    QTest::mouseClick(tags[0], Qt::LeftButton, {}, QPoint(tags[0]->width() - 3, tags[0]->height() / 2));
    EventsTestEnv::settle();
    ASSERT_TRUE(clear->isVisible());
    // Global coordinates are compared, so this catches both the list shifting inside the popup and
    // the popup itself moving. If either happened, the next click could land on another row.
    EXPECT_EQ(tags[1]->mapToGlobal(QPoint(0, 0)), before);
    QTest::mouseClick(tags[1], Qt::LeftButton, {}, QPoint(tags[1]->width() - 3, tags[1]->height() / 2));
    EXPECT_EQ(view->store().tagFilter(), QSet<QString>({ "tag-b", "tag-a" }));

    // "Clear" goes again, and the rows still do not move.
    QTest::mouseClick(clear, Qt::LeftButton);
    EventsTestEnv::settle();
    EXPECT_FALSE(clear->isVisible());
    EXPECT_TRUE(view->store().tagFilter().isEmpty());
    EXPECT_EQ(tags[1]->mapToGlobal(QPoint(0, 0)), before);
    popup->close();
}

TEST(FilterMenu, ATagWithoutAnIconLinesUpWithThoseThatHaveOne)
{
    // Where each option's name starts, in the popup.
    const auto nameLefts = [](const QList<FilterOptionToggle*>& tags) {
        QList<int> lefts;
        for (FilterOptionToggle* tag : tags) {
            TagView* chip = tag->tagView();
            const QRectF icon = chip->iconRect();
            // The name follows the icon tile and its spacing, or starts the chip.
            const qreal inChip = icon.isEmpty() ? 0 : TagView::optionIconRoom();
            // Both positions are taken relative to the popup window and so can be compared.
            // Banana's name starts at its chip's left edge plus the icon room, apple's at its
            // chip's left edge, so they are equal only if apple's chip is indented by that room.
            lefts << chip->mapTo(tag->window(), QPoint(0, 0)).x() + int(inChip);
        }
        return lefts;
    };
    {
        SCOPED_TRACE("Banana has an icon, apple none");
        BananaIcon icons;
        EventsTestEnv t;
        auto view = t.screen();
        const auto tags = optionsOf(view->tagsMenu());
        ASSERT_EQ(tags.size(), 2);
        ASSERT_TRUE(tags[0]->tagView()->icon());
        ASSERT_FALSE(tags[1]->tagView()->icon());
        const QList<int> lefts = nameLefts(tags);
        EXPECT_EQ(lefts[0], lefts[1]);
        // The chip stays whole inside its row.
        EXPECT_TRUE(tags[1]->rect().contains(tags[1]->tagView()->geometry()));
        // QRect::right() is the last pixel inside, left + width - 1, hence the + 1. A chip at x 30
        // and 50 wide has right() 79, so the row must ask for at least 80. The hint has to include
        // the indent, or an indented chip could be cut.
        EXPECT_GE(tags[1]->sizeHint().width(), tags[1]->tagView()->geometry().right() + 1);
        view->tagsMenu()->popup()->close();
    }
    {
        SCOPED_TRACE("no tag has an icon: no room is left");
        // No lookup is installed here: the BananaIcon of the block above was destroyed at its
        // closing brace and cleared it.
        EventsTestEnv t;
        auto view = t.screen();
        const auto tags = optionsOf(view->tagsMenu());
        ASSERT_EQ(tags.size(), 2);
        for (FilterOptionToggle* tag : tags) {
            QStyleOptionButton option;
            option.initFrom(tag);
            // With no icons in the list, each chip must begin exactly where the style puts a check
            // box's contents, with no indent.
            EXPECT_EQ(
                tag->tagView()->x(), tag->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, tag).left());
        }
        view->tagsMenu()->popup()->close();
    }
}

TEST(FilterMenu, PillsRowScrollsSidewaysWithTheWheel)
{
    EventsTestEnv t;
    QSet<QString> many;
    for (int i = 0; i < 30; ++i) {
        TagDTO tag;
        tag.id = QStringLiteral("tag-%1").arg(i);
        tag.name = QStringLiteral("Tag number %1").arg(i);
        // The 30 tags are added to those already in the feed, before the screen is built, and all
        // 30 IDs go into the filter so that the row has far more pills than 900 pixels can hold.
        t.feed.tagList.append(tag);
        many.insert(tag.id);
    }
    for (int i = 0; i < 3; ++i) {
        // Gives the times 10:00:00, 11:00:00 and 12:00:00 on the same day. Each event carries
        // "tag-0", which is one of the filtered tags.
        EventDTO e = makeEvent(QStringLiteral("e%1").arg(i), "2025-03-31", QStringLiteral("1%1:00:00").arg(i));
        e.tags = { "tag-0" };
        t.server.events.append(e);
    }
    auto view = t.screen({ 900, 500 });
    view->store().setTagFilter(many);
    t.settle();
    auto* row = qobject_cast<FilterPillsRow*>(view->pillsRow());
    ASSERT_TRUE(row);
    QScrollBar* sideways = row->scroller()->horizontalScrollBar();
    ASSERT_TRUE(row->isVisible());
    // A precondition for the wheel check: with a maximum of 0 the bar could not move whatever the
    // event did.
    ASSERT_GT(sideways->maximum(), 0); // pills keep their width and overflow
    EXPECT_EQ(sideways->value(), 0);
    QWidget* viewport = row->scroller()->viewport();
    const QPointF at(20, viewport->height() / 2.0);
    // One notch of a plain vertical wheel turned down: the angle delta is -120 in y and 0 in x.
    // Since nothing in the event points sideways, the bar can only move if the row turns vertical
    // wheel motion into horizontal scrolling.
    QWheelEvent down(
        at, viewport->mapToGlobal(at), {}, { 0, -120 }, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &down);
    EXPECT_GT(sideways->value(), 0);
}

TEST(FilterMenu, TagPopupScreenshotsInLightAndDark)
{
    BananaIcon icons;
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    for (Appearance appearance : kLightAndDark) {
        // The appearance is switched before the environment and view are built, so the widgets are
        // created under it. The returned suffix keeps the light and dark images in separate files.
        const QString suffix = Screenshots::use(appearance);
        EventsTestEnv t;
        auto view = t.screen();
        view->store().setTagFilter({ "tag-b" });
        t.settle();
        // Called just to open and settle the popup; the list of rows is not needed for the
        // picture.
        optionsOf(view->tagsMenu());
        EXPECT_TRUE(
            view->tagsMenu()->popup()->grab().save(shots.dir().filePath("events-tag-filter-" + suffix + ".png")));
        view->tagsMenu()->popup()->close();
    }
}

TEST(FilterMenu, TheOptionsScrollInAView250WideAndAtMost340TallThatThePopupFitsAround)
{
    BananaIcon icons;
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    struct Case {
        int options;
        bool scrolls;
    };
    // Two options must fit without scrolling and forty must not, covering both sides of the height
    // limit.
    for (const Case c : { Case { 2, false }, Case { 40, true } }) {
        for (Appearance appearance : kLightAndDark) {
            const QString suffix = Screenshots::use(appearance);
            SCOPED_TRACE(QStringLiteral("%1 options, %2").arg(c.options).arg(suffix).toStdString());
            EventsTestEnv t;
            // Cleared so that the number of rows is exactly c.options and not added to the default
            // tags.
            t.feed.tagList.clear();
            for (int i = 0; i < c.options; ++i) {
                TagDTO tag;
                // The first tag keeps the ID "tag-b", so it has an icon and is the one checked by
                // the filter set below. The others run from "Category 01" upwards.
                tag.id = i == 0 ? QStringLiteral("tag-b") : QStringLiteral("tag-%1").arg(i);
                tag.name
                    = i == 0 ? QStringLiteral("Banana") : QStringLiteral("Category %1").arg(i, 2, 10, QLatin1Char('0'));
                t.feed.tagList.append(tag);
            }
            auto view = t.screen();
            view->store().setTagFilter({ "tag-b" });
            t.settle();
            ASSERT_EQ(optionsOf(view->tagsMenu()).size(), c.options);
            QFrame* popup = view->tagsMenu()->popup();
            auto* scroll = popup->findChild<QScrollArea*>();
            auto* divider = popup->findChild<SeparatorLine*>();
            ASSERT_TRUE(scroll && divider);
            const int listHeight = scroll->widget()->sizeHint().height();
            // The width is fixed at 250, while the height follows the content up to 340: two rows
            // give the list's own height, forty give 340.
            EXPECT_EQ(scroll->size(), QSize(250, c.scrolls ? 340 : listHeight));
            // Confirms that the table's scrolls flag matches the real row heights, so a change in
            // row height cannot quietly turn the forty-row case into one that fits.
            EXPECT_EQ(listHeight > 340, c.scrolls);
            EXPECT_EQ(scroll->verticalScrollBar()->isVisible(), c.scrolls);
            EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
            // The popover's panel holds the header, the divider and the view, and no more.
            const QRect panel = view->tagsMenu()->popup()->panelRect();
            // bottom() is the last pixel of the divider, so the view starting at bottom() + 1
            // means that they touch with neither gap nor overlap.
            EXPECT_EQ(scroll->geometry().top(), divider->geometry().bottom() + 1);
            EXPECT_EQ(scroll->x(), panel.left());
            EXPECT_EQ(panel.bottomRight(), scroll->geometry().bottomRight());
            if (c.scrolls) {
                EXPECT_TRUE(popup->grab().save(shots.dir().filePath("events-tag-filter-many-" + suffix + ".png")));
            }
            popup->close();
        }
    }
}

TEST(FilterMenu, LongNamesAreCutToThePopupWhichOpensOnItsFirstCheckBox)
{
    BananaIcon icons;
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    // Sixty characters each as the user counts them: one set with an "&" and
    // a line break, one whose accents are letters and marks apart, so that a
    // cut between them would strip the accent or draw it alone.
    struct Names {
        const char* what;
        QString tag;
        QString account;
        QString member;
    };
    const Names sets[] = {
        { "letters", QStringLiteral("Banana bread & pastries from the bakery at the station halls"),
            QStringLiteral("Joint household account\nfor rent & bills at Birch Lane 12a-c"),
            QStringLiteral("Annabelle Josephine Margot Featherstonehaugh-Winterbottom Jr") },
        { "marks",
            QStringLiteral(
                "Cre\u0300me bru\u0302le\u0301e, pa\u0302tisserie & cafe\u0301 au lait du quartier nord-est"),
            QStringLiteral("Compte commun du me\u0301nage pour le loyer et les factures d\u2019e\u0301te\u0301s"),
            QStringLiteral("Ze\u0301phyrine Ade\u0300le Ame\u0301lie Chloe\u0308 Noe\u0308lle "
                           "Bro\u0302nte\u0308-Dupre\u0301 de Se\u0300vre Jr") },
    };
    struct Menu {
        const char* name;
        FilterMenu* (EventsView::*menu)() const;
        int options;
    };
    const Menu menus[] = {
        { "tags", &EventsView::tagsMenu, 2 },
        { "tags, enough to scroll", &EventsView::tagsMenu, 40 },
        { "accounts", &EventsView::accountsMenu, 2 },
        { "people", &EventsView::peopleMenu, 2 },
    };
    for (const Names& names : sets) {
        // Guards the test data: an edited name that is no longer sixty characters stops the test
        // here. The count is by character, so an "e" followed by a combining accent counts once
        // though it takes two QChars.
        for (const QString& name : { names.tag, names.account, names.member })
            ASSERT_EQ(TextRules::characterCount(name), 60) << name.toStdString();
        for (const Menu& m : menus) {
            for (Appearance appearance : kLightAndDark) {
                const QString suffix = Screenshots::use(appearance);
                SCOPED_TRACE(QStringLiteral("%1, %2, %3").arg(names.what, m.name, suffix).toStdString());
                EventsTestEnv t;
                // Banana has an icon, the others none; each name is long.
                t.feed.tagList[0].name = names.tag;
                // mid(7) drops "Banana " from the first set, and "Crème " from the second, where
                // the separate accent makes it seven QChars too. Both cuts fall between words, so
                // no accent is left without its letter.
                t.feed.tagList[1].name = QStringLiteral("apples ") + names.tag.mid(7);
                for (int i = 2; i < m.options; ++i) {
                    TagDTO tag;
                    tag.id = QStringLiteral("tag-%1").arg(i);
                    // "Category 002" is twelve QChars long and takes the place of the first twelve
                    // of the name. In the second set the remainder starts at an "e" with its
                    // accent still attached. The loop starts at 2 because the feed already has two
                    // tags, so it adds nothing for the two-option menus.
                    tag.name = QStringLiteral("Category %1").arg(i, 3, 10, QLatin1Char('0')) + names.tag.mid(12);
                    t.feed.tagList.append(tag);
                }
                // Just the first account and the first member get long names. The second row of
                // those menus keeps its short one and so covers the uncut case below.
                t.feed.accountList[0].name = names.account;
                t.feed.memberList[0].user.name = names.member;
                auto view = t.screen();
                // The menu is chosen by a pointer to member function. unique_ptr has no ->*
                // operator, hence get().
                FilterMenu* menu = (view.get()->*m.menu)();
                const auto options = optionsOf(menu);
                ASSERT_EQ(options.size(), m.options);
                QFrame* popup = menu->popup();
                auto* scroll = popup->findChild<QScrollArea*>();
                ASSERT_TRUE(scroll);
                QWidget* viewport = scroll->viewport();
                EXPECT_EQ(scroll->width(), 250);
                EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
                // A hidden bar could still have a range and let the content slide sideways, for
                // example when focus moves to a row. A maximum of 0 rules that out.
                EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0);
                EXPECT_LE(scroll->widget()->width(), viewport->width());

                // The first check box and the start of its name are in view.
                FilterOptionToggle* first = options.first();
                QStyleOptionButton box;
                box.initFrom(first);
                const QRect indicator = first->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &box, first);
                EXPECT_TRUE(
                    viewport->rect().contains(QRect(first->mapTo(viewport, indicator.topLeft()), indicator.size())));
                EXPECT_TRUE(first->hasFocus());

                // Every row inside the view, a long name cut on one line with
                // "…" after a whole character.
                for (FilterOptionToggle* option : options) {
                    SCOPED_TRACE(option->accessibleName().toStdString());
                    // The row is placed in viewport coordinates and checked for its left and right
                    // edges only, as rows further down a long list may lie below the visible part.
                    const QRect row(option->mapTo(viewport, QPoint(0, 0)), option->size());
                    EXPECT_LE(row.right(), viewport->width() - 1);
                    EXPECT_GE(row.left(), 0);
                    // The accessible name holds the full name and may contain a line break, as the
                    // long account names do in the first set. It is put on one line first so that
                    // it can be compared with the text shown.
                    const QString whole = TextRules::onOneLine(option->accessibleName());
                    QString shown;
                    if (TagView* chip = option->tagView()) {
                        EXPECT_TRUE(option->rect().contains(chip->geometry()));
                        EXPECT_GE(chip->width(), chip->leastWidth());
                        shown = chip->shownName();
                    } else {
                        shown = shownButtonText(option->text());
                        QStyleOptionButton label;
                        label.initFrom(option);
                        const QRect room = option->style()->subElementRect(QStyle::SE_CheckBoxContents, &label, option);
                        // The visible text is measured in the row's own font against the room the
                        // style leaves beside the check box, so text that the row's edge would
                        // clip fails.
                        EXPECT_LE(option->fontMetrics().horizontalAdvance(shown), room.width());
                    }
                    // Short names must appear whole and without "…", and the checks on cut names
                    // are then skipped for them.
                    if (whole.size() < 20) {
                        EXPECT_EQ(shown, whole);
                        continue;
                    }
                    ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
                    // "…" is a single QChar, so chopping one leaves exactly the part of the name
                    // that was kept.
                    const QString kept = shown.chopped(1);
                    EXPECT_GT(TextRules::characterCount(kept), 10) << "more than a few letters show";
                    EXPECT_TRUE(whole.startsWith(kept)) << shown.toStdString();
                    EXPECT_TRUE(TextRules::isCharacterBoundary(whole, kept.size())) << shown.toStdString();
                }
                // The menu name becomes part of the file name: "tags, enough to scroll" turns into
                // "tags-enough-to-scroll". The comma and space pair is replaced first, so that it
                // gives one hyphen and leaves no comma behind.
                EXPECT_TRUE(popup->grab().save(shots.dir().filePath(
                    QStringLiteral("events-filter-long-%1-%2-%3.png")
                        .arg(QLatin1String(names.what),
                            QString::fromLatin1(m.name).replace(QStringLiteral(", "), "-").replace(u' ', u'-'),
                            suffix))));
                popup->close();
            }
        }
    }
}
