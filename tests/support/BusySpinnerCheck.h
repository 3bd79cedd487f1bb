#pragma once

#include "design/kit/BusySpinner.h"
#include "support/Screenshots.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace pennafor::testing {

/// Whether a control is the app's spinning progress indicator at `size`
/// (not a busy bar, nor a spinner of another size).
inline ::testing::AssertionResult isBusySpinner(
    const QWidget* control, BusySpinner::Size size = BusySpinner::Size::Small)
{
    if (!control)
        return ::testing::AssertionFailure() << "no control";
    const auto* spinner = qobject_cast<const BusySpinner*>(control);
    if (!spinner)
        return ::testing::AssertionFailure() << '"' << control->objectName().toStdString() << "\" is a "
                                             << control->metaObject()->className() << ", not a spinner";
    const int side = BusySpinner::side(size);
    if (spinner->controlSize() != size || spinner->size() != QSize(side, side))
        return ::testing::AssertionFailure() << '"' << control->objectName().toStdString() << "\" is a spinner "
                                             << spinner->width() << " px wide, not " << side;
    return ::testing::AssertionSuccess();
}

/// The child of `parent` named `name` that is on screen, else the first one
/// (a rebuilt part may leave one behind until it is deleted).
inline QWidget* shownChild(const QWidget* parent, const QString& name)
{
    const QList<QWidget*> found = parent ? parent->findChildren<QWidget*>(name) : QList<QWidget*> {};
    for (QWidget* child : found) {
        if (child->isVisible())
            return child;
    }
    return found.value(0);
}

/// Hands a row's indicator over for checking while its screen lives.
using SpinnerCheck = std::function<void(const QWidget* indicator)>;

/// One progress indicator of a screen: the control, and how to bring it on.
struct SpinnerRow {
    std::string control;
    /// Builds the screen, brings the indicator on and calls `check` with it.
    std::function<void(const SpinnerCheck& check)> show;
    BusySpinner::Size size = BusySpinner::Size::Small;
};

/// Pictures of the window around a spinner, and of the part of it the spinner
/// sits in, in light and dark, named after the test and the row
/// ("spinner-<test>-<row>-light.png", "spinner-<test>-<row>-near-light.png").
inline void saveSpinnerShots(const QWidget* indicator, int row)
{
    Screenshots shots; // puts the palette back
    if (!indicator || !QDir().mkpath(shots.dir().path()))
        return;
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString name = QStringLiteral("spinner-%1-%2-").arg(QString::fromLatin1(test->test_suite_name())).arg(row);
    const QWidget* near = indicator;
    while (near->parentWidget() && (near->width() < 240 || near->height() < 60))
        near = near->parentWidget();
    for (Appearance appearance : kLightAndDark) {
        const QString suffix = Screenshots::use(appearance);
        Screenshots::settle();
        indicator->window()->grab().save(shots.dir().filePath(name + suffix + QStringLiteral(".png")));
        const_cast<QWidget*>(near)->grab().save(
            shots.dir().filePath(name + QStringLiteral("near-") + suffix + QStringLiteral(".png")));
    }
}

/// Every row's indicator is a spinner of its size, on screen and turning. Each
/// is pictured in its window in the app's look, light and dark.
inline void expectSpinners(const std::vector<SpinnerRow>& rows)
{
    Screenshots::useAppLook();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const SpinnerRow& row = rows[i];
        int checks = 0;
        row.show([&](const QWidget* indicator) {
            EXPECT_TRUE(isBusySpinner(indicator, row.size)) << row.control;
            EXPECT_TRUE(indicator && indicator->isVisible()) << row.control << ": not on screen";
            if (const auto* spinner = qobject_cast<const BusySpinner*>(indicator)) {
                EXPECT_TRUE(spinner->isSpinning()) << row.control << ": standing still";
            }
            saveSpinnerShots(indicator, int(i) * 10 + checks++);
        });
        EXPECT_GT(checks, 0) << row.control << ": never came on";
    }
}

} // namespace pennafor::testing
