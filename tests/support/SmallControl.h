#pragma once

#include "design/Typography.h"

#include <QPushButton>

#include <gtest/gtest.h>

namespace pennafor::testing {

/// Whether a button is drawn at the small control size: its title and symbol
/// at 11 pixels.
inline ::testing::AssertionResult isSmallControl(const QPushButton* button)
{
    if (!button)
        return ::testing::AssertionFailure() << "no button";
    if (button->font() != Typography::systemFont(11))
        return ::testing::AssertionFailure()
            << '"' << button->text().toStdString() << "\" has a " << button->font().pointSizeF() << " pt / "
            << button->font().pixelSize() << " px font";
    if (button->iconSize() != QSize(11, 11))
        return ::testing::AssertionFailure()
            << '"' << button->text().toStdString() << "\" has " << button->iconSize().width() << " px symbols";
    return ::testing::AssertionSuccess();
}

} // namespace pennafor::testing
