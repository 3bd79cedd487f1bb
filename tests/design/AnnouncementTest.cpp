#include "design/keyboard/Announcement.h"
#include "support/AwaitTask.h"
#include "support/PendingWork.h"
#include "support/ToldToAReader.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

using namespace pennafor;

namespace {

bool tellsOf(QObject* object, QAccessible::Event type)
{
    if (type == QAccessible::StateChanged) {
        // A segment or a box checked.
        QAccessible::State checked;
        checked.checked = true;
        QAccessibleStateChangeEvent event(object, checked);
        return Announcement::tells(&event);
    }
    if (type == QAccessible::ValueChanged) {
        QAccessibleValueChangeEvent event(object, 3);
        return Announcement::tells(&event);
    }
    QAccessibleEvent event(object, type);
    return Announcement::tells(&event);
}

} // namespace

TEST(Announcement, ANameIsToldOnlyOfAWidgetOnScreen)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* shown = new QLabel(QStringLiteral("Total"), &window);
    column->addWidget(shown);
    window.show();
    QApplication::processEvents();

    // Built while the window shows, not yet laid out and shown: a row on its way.
    auto* coming = new QPushButton(QStringLiteral("Groceries"), &window);
    // Built behind another page that never showed.
    QWidget unseenPage;
    auto* unseen = new QLabel(QStringLiteral("Rent"), &unseenPage);
    // Shown once, then hidden: a reader cannot come to it, and hears of it
    // once it shows again.
    auto* hidden = new QLabel(QStringLiteral("Failed"), &window);
    column->addWidget(hidden);
    QApplication::processEvents();
    hidden->hide();
    QObject plain;

    struct Case {
        const char* what;
        QObject* object;
        QAccessible::Event type;
        bool told;
    };
    const Case cases[] {
        { "a shown label renamed", shown, QAccessible::NameChanged, true },
        { "a shown label described anew", shown, QAccessible::DescriptionChanged, true },
        { "a button not yet shown renamed", coming, QAccessible::NameChanged, false },
        { "a button not yet shown described anew", coming, QAccessible::DescriptionChanged, false },
        { "a label of a page never shown renamed", unseen, QAccessible::NameChanged, false },
        { "a label shown once, hidden since, renamed", hidden, QAccessible::NameChanged, false },
        { "an object that is no widget renamed", &plain, QAccessible::NameChanged, true },
        // Nor a state or value that changes out of sight (a picker on a pane behind another).
        { "a shown label checked", shown, QAccessible::StateChanged, true },
        { "a button not yet shown checked", coming, QAccessible::StateChanged, false },
        { "a label of a page never shown checked", unseen, QAccessible::StateChanged, false },
        { "a label shown once, hidden since, checked", hidden, QAccessible::StateChanged, false },
        { "a label of a page never shown given a value", unseen, QAccessible::ValueChanged, false },
        { "an object that is no widget checked", &plain, QAccessible::StateChanged, true },
        // What moves the keyboard, or makes a widget show or hide, is always told.
        { "a button not yet shown focused", coming, QAccessible::Focus, true },
        { "a label of a page never shown hidden", unseen, QAccessible::ObjectHide, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(tellsOf(c.object, c.type), c.told);
    }

    // Once it shows, it is told of like any other.
    coming->show();
    hidden->show();
    QApplication::processEvents();
    EXPECT_TRUE(tellsOf(coming, QAccessible::NameChanged));
    EXPECT_TRUE(tellsOf(hidden, QAccessible::NameChanged));
    EXPECT_TRUE(tellsOf(coming, QAccessible::StateChanged));
    EXPECT_TRUE(tellsOf(hidden, QAccessible::StateChanged));
}

TEST(Announcement, ANameOrDescriptionInTheWordsLastToldIsHeldBack)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* button = new QPushButton(QStringLiteral("Create “R”"), &window);
    auto* other = new QPushButton(QStringLiteral("Create “R”"), &window);
    column->addWidget(button);
    column->addWidget(other);
    window.show();
    QApplication::processEvents();
    const auto passes = [](QObject* object, QAccessible::Event type) {
        QAccessibleEvent event(object, type);
        return Announcement::passes(&event);
    };

    struct Step {
        const char* what;
        std::function<void()> change;
        QObject* object;
        QAccessible::Event type;
        bool told;
    };
    const Step steps[] {
        { "first told", [] {}, button, QAccessible::NameChanged, true },
        { "the same words again", [] {}, button, QAccessible::NameChanged, false },
        { "its text set again to the same", [&] { button->setText(QStringLiteral("Create “R”")); }, button,
            QAccessible::NameChanged, false },
        { "new words", [&] { button->setText(QStringLiteral("Create “Re”")); }, button, QAccessible::NameChanged,
            true },
        { "named in the words its text had", [&] { button->setAccessibleName(QStringLiteral("Create “Re”")); }, button,
            QAccessible::NameChanged, false },
        { "another button in the same words", [] {}, other, QAccessible::NameChanged, true },
        { "a description, first told", [&] { button->setAccessibleDescription(QStringLiteral("Enter a name.")); },
            button, QAccessible::DescriptionChanged, true },
        { "the description again", [] {}, button, QAccessible::DescriptionChanged, false },
        { "back to the first words", [&] { button->setAccessibleName(QStringLiteral("Create “R”")); }, button,
            QAccessible::NameChanged, true },
        // What moves the keyboard is told each time.
        { "focused", [] {}, button, QAccessible::Focus, true },
        { "focused again", [] {}, button, QAccessible::Focus, true },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        EXPECT_EQ(passes(step.object, step.type), step.told);
    }

    // A new widget where a deleted one stood is another object.
    delete other;
    auto* again = new QPushButton(QStringLiteral("Create “R”"), &window);
    column->addWidget(again);
    QApplication::processEvents();
    EXPECT_TRUE(passes(again, QAccessible::NameChanged));
}

TEST(Announcement, APickersNewItemIsToldAsItsNameOnceSettledOrAsTheKeyboardComesToIt)
{
    // What Qt hands the standing handler while a reader listens (offscreen,
    // Qt hands it nothing).
    const QAccessible::UpdateHandler standing = QAccessible::installUpdateHandler(nullptr);
    QAccessible::installUpdateHandler(standing);
    ASSERT_TRUE(standing);
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* picker = new QComboBox(&window);
    picker->addItems({ QStringLiteral("Household"), QStringLiteral("Lake trip"), QStringLiteral("Office") });
    column->addWidget(picker);
    window.show();
    QApplication::processEvents();
    const auto pick = [&](int index) {
        picker->setCurrentIndex(index);
        QAccessibleValueChangeEvent changed(picker, picker->currentText());
        standing(&changed);
    };
    // Whether the picker's current name was told already: a name in the
    // words last told of it does not pass again.
    const auto toldAlready = [picker] {
        QAccessibleEvent renamed(picker, QAccessible::NameChanged);
        return !Announcement::passes(&renamed);
    };

    // Settled: told as a new name, which every reader listening for names hears.
    pick(1);
    QApplication::processEvents();
    EXPECT_TRUE(toldAlready()) << "the picker's new item was not told as its name";

    // The keyboard coming to it before it settled: told first, so that the
    // reader reads the picker by its new item.
    pick(2);
    QAccessibleEvent focused(picker, QAccessible::Focus);
    standing(&focused);
    EXPECT_TRUE(toldAlready()) << "the picker took the keyboard with its new item untold";
    QApplication::processEvents();
}

TEST(Announcement, AWindowOutOfSightIsNeitherEnteredNorLeft)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* picker = new QComboBox(&window);
    picker->addItems({ QStringLiteral("Household"), QStringLiteral("Lake trip") });
    column->addWidget(picker);
    window.show();
    QApplication::processEvents();
    QWidget closed;
    closed.show();
    closed.hide();

    const auto activated = [](QWidget* widget) {
        QAccessible::State active;
        active.active = true;
        QAccessibleStateChangeEvent event(widget, active);
        return Announcement::tells(&event);
    };
    // A picker's closed list: Qt tells of its row made current as focused.
    QAccessibleEvent row(picker->view(), QAccessible::Focus);
    row.setChild(1);
    EXPECT_FALSE(Announcement::tells(&row));
    EXPECT_TRUE(tellsOf(picker, QAccessible::Focus));
    EXPECT_TRUE(activated(&window));
    EXPECT_FALSE(activated(&closed)) << "a window closed already, activated by the desktop";
}

TEST(Announcement, AWindowHeldUnheardIsToldOnceWhereTheKeyboardStaysInIt)
{
    QWidget below;
    below.show();
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* control = new QPushButton(QStringLiteral("Export…"), &window);
    column->addWidget(control);
    window.show();
    below.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&below));
    QStringList heard;
    QObject context;
    QObject::connect(qApp, &QApplication::focusChanged, &context, [&](QWidget*, QWidget* now) {
        if (now && Announcement::heardOn(now))
            heard << now->objectName();
    });
    control->setObjectName(QStringLiteral("export"));
    Announcement::setListener([](QAccessibleEvent*) {});

    {
        const Announcement::UnheardWindow unheard(&window);
        // The desktop hands the window the keyboard meanwhile: no one hears it.
        QApplication::setActiveWindow(&window);
        control->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(control->hasFocus());
        EXPECT_FALSE(Announcement::heardOn(control));
        EXPECT_TRUE(heard.isEmpty());
    }
    // It stays: the window and the keyboard in it are told once now.
    EXPECT_EQ(heard, QStringList { QStringLiteral("export") });
    EXPECT_TRUE(control->hasFocus());
    EXPECT_TRUE(Announcement::heardOn(control));

    // A window that closed while held tells nothing as the hold goes.
    heard.clear();
    {
        const Announcement::UnheardWindow unheard(&window);
        below.activateWindow();
        QApplication::setActiveWindow(&below);
        window.hide();
    }
    EXPECT_TRUE(heard.isEmpty());
    Announcement::setListener(nullptr);
}

TEST(Announcement, AClickIsToldOnlyWhereItLeavesTheKeyboardOnceItsWorkHasRun)
{
    // A press gives the control under the pointer the keyboard before the
    // click acts; a click that leads on (a tag opening its insights) is heard
    // where it leads, one that stays on the control is heard on it, once.
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* tag = new QPushButton(QStringLiteral("Groceries"), &window);
    auto* field = new QPushButton(QStringLiteral("Notes"), &window);
    auto* period = new QPushButton(QStringLiteral("This month"), &window);
    for (QPushButton* button : { tag, field, period })
        column->addWidget(button);
    QObject::connect(tag, &QPushButton::clicked, &window, [tag, period] {
        // The page the tag leads to comes in its place, its first control with the keyboard.
        period->setFocus(Qt::OtherFocusReason);
        tag->hide();
    });
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    period->setFocus(Qt::TabFocusReason);
    const auto settled = [&window] { return test::settledAfterPendingWork(&window); };

    {
        const pennafor::testing::ToldToAReader told;
        QTest::mouseClick(tag, Qt::LeftButton);
        ASSERT_TRUE(settled());
        EXPECT_EQ(QApplication::focusWidget(), period);
        EXPECT_EQ(pennafor::testing::ToldToAReader::focus(), QStringList { QStringLiteral("This month") });
    }
    {
        const pennafor::testing::ToldToAReader told;
        QTest::mouseClick(field, Qt::LeftButton);
        ASSERT_TRUE(settled());
        EXPECT_EQ(QApplication::focusWidget(), field);
        EXPECT_EQ(pennafor::testing::ToldToAReader::focus(), QStringList { QStringLiteral("Notes") });
    }
}

TEST(Announcement, AClosedWindowIsNotLeftWhereTheBridgeWatchesAheadOfTheApp)
{
    // The desktop's bridge watches the window system's word of windows coming
    // and going itself, and puts its watch first each time a reader starts
    // listening; Qt leaves the active window as it hides it, while it still
    // counts as shown. A window that closes is left by no one the bridge hears.
    class BridgeWatch : public QObject {
    public:
        QStringList left;

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::WindowDeactivate && event->spontaneous())
                left << watched->objectName();
            return false;
        }
    };
    QWidget below;
    below.setObjectName(QStringLiteral("below"));
    below.show();
    QWidget sheet;
    sheet.setObjectName(QStringLiteral("sheet"));
    auto* column = new QVBoxLayout(&sheet);
    auto* done = new QPushButton(QStringLiteral("Done"), &sheet);
    column->addWidget(done);
    sheet.show();
    sheet.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    done->setFocus(Qt::TabFocusReason);
    BridgeWatch bridge;
    qApp->installEventFilter(&bridge);

    sheet.hide();
    // The desktop hands the keyboard on.
    QApplication::setActiveWindow(&below);
    qApp->removeEventFilter(&bridge);
    EXPECT_FALSE(bridge.left.contains(QStringLiteral("sheet"))) << bridge.left.join(u' ').toStdString();
}

TEST(Announcement, AControlHeldUnheardIsToldOnceWhereTheKeyboardStaysAlsoInASheet)
{
    // The keyboard back on the button that opened a popover (the hidden
    // toggle's "What does hidden mean?"), held unheard while what closed the
    // popover runs: told once as the hold goes, in a window and in a sheet over
    // one alike; not where a sheet came up over its window meanwhile.
    QWidget below;
    below.resize(400, 300);
    below.show();
    for (const bool inSheet : { false, true }) {
        SCOPED_TRACE(inSheet ? "in a sheet" : "in a window");
        std::unique_ptr<QWidget> window;
        if (inSheet) {
            auto* sheet = new QDialog(&below);
            sheet->setWindowModality(Qt::WindowModal);
            window.reset(sheet);
        } else {
            window = std::make_unique<QWidget>();
        }
        auto* column = new QVBoxLayout(window.get());
        auto* info = new QPushButton(QStringLiteral("What does hidden mean?"), window.get());
        column->addWidget(info);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        info->setFocus(Qt::TabFocusReason);
        const pennafor::testing::ToldToAReader told;
        {
            const Announcement::Unheard back(info, true);
            EXPECT_FALSE(Announcement::heardOn(info));
        }
        EXPECT_EQ(pennafor::testing::ToldToAReader::focus(), QStringList { QStringLiteral("What does hidden mean?") });

        // A sheet over its window meanwhile takes the keyboard: nothing is told of the button.
        pennafor::testing::ToldToAReader::clear();
        {
            QDialog over(window.get());
            over.setWindowModality(Qt::WindowModal);
            const Announcement::Unheard back(info, true);
            over.show();
            QApplication::processEvents();
        }
        EXPECT_FALSE(pennafor::testing::ToldToAReader::focus().contains(QStringLiteral("What does hidden mean?")));
        window->hide();
    }
}
