#include "design/kit/ShownTextComboBox.h"
#include "design/kit/ShownTextMenu.h"

#include "support/MemberTexts.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QImage>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStyleOptionMenuItem>

#include <gtest/gtest.h>

using namespace pennafor;
using pennafor::testing::isolating;

namespace {

/// The menu with what it draws for an item laid open.
class DrawnMenu : public ShownTextMenu {
public:
    using ShownTextMenu::ShownTextMenu;
    QString drawn(const QAction* action) const
    {
        QStyleOptionMenuItem option;
        initStyleOption(&option, action);
        return option.text;
    }
};

/// The picker with what its face draws laid open.
class DrawnPicker : public ShownTextComboBox {
public:
    using ShownTextComboBox::ShownTextComboBox;
    QString face() const
    {
        QStyleOptionComboBox option;
        initStyleOption(&option);
        return option.currentText;
    }
};

/// Item `row` of `picker`'s list as its delegate draws it.
QImage drawnItem(QComboBox& picker, int row)
{
    QStyleOptionViewItem option;
    option.initFrom(picker.view());
    option.rect = QRect(0, 0, 200, 24);
    QImage image(option.rect.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    picker.view()->itemDelegate()->paint(&painter, option, picker.model()->index(row, 0));
    return image;
}

} // namespace

TEST(ShownTextComboBox, TheFaceAndListDrawTheShownTextAndReadersGetTheirOwn)
{
    DrawnPicker picker;
    picker.addItem(QStringLiteral("Cash (EUR)"), isolating(QStringLiteral("{{Cash}} (EUR)")));
    picker.addItem(QStringLiteral("Card"), QString());
    picker.setCurrentIndex(0);
    EXPECT_EQ(picker.face(), isolating(QStringLiteral("{{Cash}} (EUR)")));
    EXPECT_EQ(picker.shownText(1), QStringLiteral("Card"));
    // On this desktop the picker reads its current item as its name.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&picker)->text(QAccessible::Value), QStringLiteral("Cash (EUR)"));
    picker.setCurrentIndex(1);
    EXPECT_EQ(picker.face(), QStringLiteral("Card"));

    // The list draws an item's shown text, as a plain picker draws that text.
    DrawnPicker shown;
    shown.addItem(QStringLiteral("Cash"), QStringLiteral("Cash, as shown"));
    QComboBox plain;
    plain.addItem(QStringLiteral("Cash, as shown"));
    EXPECT_EQ(drawnItem(shown, 0), drawnItem(plain, 0));
    EXPECT_NE(drawnItem(shown, 0), drawnItem(picker, 1));
}

TEST(ShownTextMenu, AnItemDrawsItsShownTextAndIsReadByItsOwn)
{
    DrawnMenu menu(QStringLiteral("File"));
    QAction* signOut = menu.addAction(QStringLiteral("Sign Out (ada@example.com)"));
    ShownTextMenu::setShownText(signOut, isolating(QStringLiteral("Sign Out ({{ada@example.com}})")));
    QAction* quit = menu.addAction(QStringLiteral("Quit"));
    quit->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    ShownTextMenu::setShownText(quit, QStringLiteral("Quit now"));
    QAction* settings = menu.addAction(QStringLiteral("Settings…"));
    settings->setShortcut(quit->shortcut());

    EXPECT_EQ(menu.drawn(signOut), isolating(QStringLiteral("Sign Out ({{ada@example.com}})")));
    EXPECT_TRUE(menu.drawn(settings).startsWith(QStringLiteral("Settings…")));
    EXPECT_EQ(ShownTextMenu::shownText(settings), QStringLiteral("Settings…"));
    // Whatever the menu adds after the text (the shortcut) stays.
    EXPECT_EQ(
        menu.drawn(quit), QStringLiteral("Quit now") + menu.drawn(settings).mid(QStringLiteral("Settings…").size()));

    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(&menu);
    ASSERT_TRUE(read && read->child(0));
    EXPECT_EQ(read->child(0)->text(QAccessible::Name), QStringLiteral("Sign Out (ada@example.com)"));
}
