#pragma once

#include "design/kit/ProminentButton.h"
#include "design/theme/Theme.h"
#include "support/PixelCounts.h"

#include <QAbstractButton>

#include <gtest/gtest.h>

namespace pennafor::testing {

/// Whether a button is drawn in the bordered prominent style: filled with its
/// tint, the accent unless told otherwise. Read from the drawn pixels, so any
/// button that paints the style counts. A button that cannot be used loses its
/// tint, so it is checked while it can be used.
inline ::testing::AssertionResult isProminent(QAbstractButton* button, const ThemeColor& tint = Theme::accent())
{
    if (!button)
        return ::testing::AssertionFailure() << "no button";
    const std::string title = '"' + button->text().toStdString() + '"';
    if (!button->isEnabled())
        return ::testing::AssertionFailure() << title << " is disabled: check it while it can be used";
    if (button->size().isEmpty())
        return ::testing::AssertionFailure() << title << " has no size: check it once laid out";
    const QImage image = button->grab().toImage();
    const QColor fill = ProminentButton::face(tint, button->palette(), true).fill;
    const QColor drawn = QColor::fromRgb(test::mostCommon(test::pixelCounts(image, image.rect())));
    if (drawn.rgb() != fill.rgb())
        return ::testing::AssertionFailure() << title << " is filled with " << drawn.name().toStdString()
                                             << ", not its tint " << fill.name().toStdString();
    return ::testing::AssertionSuccess();
}

} // namespace pennafor::testing
