#include "design/kit/ToggleSwitch.h"

#include "design/theme/Theme.h"
#include "support/AwaitTask.h"
#include "support/Screenshots.h"

#include <QAccessible>
#include <QApplication>
#include <QHBoxLayout>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

int distance(QRgb a, QRgb b)
{
    return std::max({ std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)) });
}

/// The colour the track shows between the knob and its far end.
QRgb trackAwayFromKnob(ToggleSwitch& toggle)
{
    const QImage image = toggle.grab().toImage();
    const QRect track = toggle.trackRect();
    // Right of centre when the knob is at the start, left of it when at the end.
    const int x = toggle.isChecked() ? track.left() + track.width() / 4 : track.right() - track.width() / 4;
    const qreal dpr = image.devicePixelRatio();
    return image.pixel(int(x * dpr), int(track.center().y() * dpr));
}

} // namespace

TEST(ToggleSwitch, ClicksAndTheSpaceKeyToggleItAsACheckBox)
{
    ToggleSwitch toggle(QStringLiteral("Tag icons"));
    toggle.show();
    QSignalSpy clicked(&toggle, &QAbstractButton::clicked);
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, toggle.trackRect().center());
    EXPECT_TRUE(toggle.isChecked());
    // The title is part of the control, as a check box's is.
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, QPoint(toggle.width() - 3, toggle.height() / 2));
    EXPECT_FALSE(toggle.isChecked());
    toggle.setFocus();
    QTest::keyClick(&toggle, Qt::Key_Space);
    EXPECT_TRUE(toggle.isChecked());
    ASSERT_EQ(clicked.count(), 3);
    EXPECT_EQ(clicked.last().first().toBool(), true);

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&toggle);
    EXPECT_EQ(accessible->role(), QAccessible::CheckBox);
    EXPECT_TRUE(accessible->state().checkable);
    EXPECT_TRUE(accessible->state().checked);
    EXPECT_EQ(accessible->text(QAccessible::Name), "Tag icons");
}

TEST(ToggleSwitch, TheKnobSlidesOnScreenAndStandsInPlaceOffIt)
{
    ToggleSwitch hidden;
    hidden.setChecked(true);
    EXPECT_EQ(hidden.knobPosition(), 1.0) << "off screen it does not slide";

    ToggleSwitch shown;
    shown.show();
    shown.setChecked(true);
    EXPECT_LT(shown.knobPosition(), 1.0) << "it slides rather than jumps";
    EXPECT_TRUE(test::waitUntil([&] { return shown.knobPosition() == 1.0; }));
    {
        // A state set while its signals are blocked, as hosts do when they follow their model.
        const QSignalBlocker block(&shown);
        shown.setChecked(false);
    }
    EXPECT_TRUE(test::waitUntil([&] { return shown.knobPosition() == 0.0; }));
}

TEST(ToggleSwitch, TheTrackTakesTheAccentWhenOnInLightAndDark)
{
    Screenshots shots;
    ASSERT_TRUE(shots.prepare());
    for (Appearance appearance : kLightAndDark) {
        const QString suffix = Screenshots::use(appearance);
        const QRgb accent = Theme::accent().resolve(appearance, QApplication::palette()).rgb();

        ToggleSwitch toggle;
        toggle.resize(toggle.sizeHint());
        toggle.show();
        EXPECT_GT(distance(trackAwayFromKnob(toggle), accent), 60) << "off is not the accent";
        toggle.setChecked(true);
        ASSERT_TRUE(test::waitUntil([&] { return toggle.knobPosition() == 1.0; }));
        EXPECT_LE(distance(trackAwayFromKnob(toggle), accent), 8) << "on is the accent";

        // A row of switches, on and off, with and without a title, disabled, for a look by eye.
        QWidget row;
        row.setAutoFillBackground(true);
        auto* layout = new QHBoxLayout(&row);
        for (const bool on : { false, true }) {
            for (const bool enabled : { true, false }) {
                auto* item = new ToggleSwitch(enabled ? QStringLiteral("Tag icons") : QStringLiteral("Disabled"), &row);
                item->setChecked(on);
                item->setEnabled(enabled);
                layout->addWidget(item);
            }
        }
        layout->addWidget(new ToggleSwitch(&row));
        row.show();
        QApplication::processEvents();
        EXPECT_TRUE(row.grab().save(shots.dir().filePath(QStringLiteral("toggle-switch-%1.png").arg(suffix))));
    }
}
