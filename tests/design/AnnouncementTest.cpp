#include "design/keyboard/Announcement.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

#include <gtest/gtest.h>

using namespace pennafor;

namespace {

bool tellsOf(QObject* object, QAccessible::Event type)
{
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
        // What moves the keyboard or changes a state is always told.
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
