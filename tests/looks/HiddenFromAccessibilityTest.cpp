// The pictures that only repeat what the text beside them says stay out of
// what assistive technology reads: a tag's glyph, an event's icon tile, the
// Google mark inside its labelled button, a stat tile's sparkline and the
// receipt scanner's sweeping picture, each where the screens place it.

#include "design/keyboard/HiddenFromAccessibility.h"
#include "design/charts/Sparkline.h"
#include "design/charts/StatTile.h"
#include "design/records/EventIconTile.h"
#include "design/records/TagIconImage.h"
#include "design/symbols/GoogleMark.h"
#include "features/ReceiptScan/ReceiptScanner.h"
#include "shell/LoginView.h"
#include "support/StubShellSession.h"

#include <QAccessible>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

/// Whether `target` is among what a screen reader meets under `node`: the
/// nodes the desktop's bus shows, those not invisible, and what they hold.
bool readsOf(QAccessibleInterface* node, const QObject* target)
{
    if (!node || node->state().invisible)
        return false;
    if (node->object() == target)
        return true;
    for (int i = 0; i < node->childCount(); ++i) {
        if (readsOf(node->child(i), target))
            return true;
    }
    return false;
}

struct Placed {
    std::unique_ptr<QWidget> window;
    QWidget* picture = nullptr;
    QString besideIt; ///< what the text beside it reads, empty where nothing stands beside it here
};

struct Case {
    const char* what;
    std::function<Placed()> place;
};

/// `picture` in a row beside a label reading `text`, as an event's row or a tag's line holds it.
Placed besideLabel(QWidget* picture, const QString& text)
{
    auto window = std::make_unique<QWidget>();
    auto* row = new QHBoxLayout(window.get());
    picture->setParent(window.get());
    row->addWidget(picture);
    row->addWidget(new QLabel(text, window.get()));
    return { std::move(window), picture, text };
}

} // namespace

TEST(HiddenFromAccessibility, PicturesThatRepeatTheirTextAreNotRead)
{
    StubShellSession session;
    const Case cases[] = {
        { "a tag's glyph",
            [] { return besideLabel(new TagIconImage(QStringLiteral("cart"), 16), QStringLiteral("Groceries")); } },
        { "an event's icon tile",
            [] {
                return besideLabel(
                    new EventIconTile(QStringLiteral("cart"), EventIconTile::Size::Row), QStringLiteral("Groceries"));
            } },
        { "the Google mark in its sign-in button",
            [&session] {
                auto view = std::make_unique<LoginView>(&session);
                QWidget* mark = view->googleButton()->findChild<GoogleMark*>();
                return Placed { std::move(view), mark, QStringLiteral("Continue with Google") };
            } },
        { "a stat tile's sparkline",
            [] {
                StatTile::Data data;
                data.label = QStringLiteral("Spent");
                data.valueText = QStringLiteral("1,204");
                data.spark = QList<double> { 3, 5, 4, 8 };
                auto tile = std::make_unique<StatTile>(data);
                QWidget* spark = tile->findChild<Sparkline*>();
                return Placed { std::move(tile), spark, QStringLiteral("Spent") };
            } },
        { "the receipt scanner",
            [] {
                QImage photo(152, 200, QImage::Format_RGB32);
                photo.fill(Qt::white);
                auto window = std::make_unique<QWidget>();
                auto* scanner = new ReceiptScanner(photo, QSize(152, 200), window.get());
                return Placed { std::move(window), scanner, QString() };
            } },
    };
    QAccessible::setActive(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Placed placed = c.place();
        ASSERT_TRUE(placed.picture);
        placed.window->show();
        EXPECT_TRUE(placed.picture->isVisible()) << "it shows on the screen";
        EXPECT_TRUE(isHiddenFromAccessibility(placed.picture));

        QAccessibleInterface* picture = QAccessible::queryAccessibleInterface(placed.picture);
        ASSERT_TRUE(picture);
        EXPECT_TRUE(picture->state().invisible);
        EXPECT_EQ(picture->childCount(), 0);
        EXPECT_TRUE(picture->text(QAccessible::Name).isEmpty());
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(placed.window.get());
        EXPECT_FALSE(readsOf(window, placed.picture)) << "met by a reader walking the window";
        // The text beside it is still read.
        if (!placed.besideIt.isEmpty()) {
            bool textRead = false;
            const std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
                if (!node || node->state().invisible)
                    return;
                textRead = textRead || node->text(QAccessible::Name).contains(placed.besideIt, Qt::CaseInsensitive);
                for (int i = 0; i < node->childCount(); ++i)
                    walk(node->child(i));
            };
            walk(window);
            EXPECT_TRUE(textRead) << placed.besideIt.toStdString();
        }
    }
    QAccessible::setActive(false);
}
