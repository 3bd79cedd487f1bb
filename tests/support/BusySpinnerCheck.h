#pragma once

#include "design/BusySpinner.h"

#include <QWidget>

#include <gtest/gtest.h>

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

} // namespace pennafor::testing
