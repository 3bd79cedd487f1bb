#pragma once

#include "design/kit/IconSegmentedPicker.h"
#include "design/theme/Typography.h"
#include "features/Inventory/TagKindPicker.h"

#include <QAbstractButton>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace pennafor::testing {

/// Whether a button is drawn at the small control size: its title and symbol
/// at 11 pixels.
inline ::testing::AssertionResult isSmallControl(const QAbstractButton* button)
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

/// Whether a text field is drawn at the small control size: its text and
/// placeholder at 11 pixels.
inline ::testing::AssertionResult isSmallControl(const QLineEdit* field)
{
    if (!field)
        return ::testing::AssertionFailure() << "no text field";
    if (field->font() != Typography::systemFont(11))
        return ::testing::AssertionFailure()
            << '"' << field->placeholderText().toStdString() << "\" has a " << field->font().pointSizeF() << " pt / "
            << field->font().pixelSize() << " px font";
    return ::testing::AssertionSuccess();
}

/// Whether a segmented picker is drawn at the small control size: tighter
/// segments with 11-pixel titles.
inline ::testing::AssertionResult isSmallControl(const IconSegmentedPicker* picker)
{
    if (!picker)
        return ::testing::AssertionFailure() << "no segmented picker";
    if (!picker->isSmall())
        return ::testing::AssertionFailure() << "the picker has the regular size";
    if (picker->font() != Typography::systemFont(11))
        return ::testing::AssertionFailure() << "the picker has a " << picker->font().pointSizeF() << " pt / "
                                             << picker->font().pixelSize() << " px font";
    return ::testing::AssertionSuccess();
}

/// Whether a tag's kind picker has its segments at the small control size.
inline ::testing::AssertionResult isSmallControl(const TagKindPicker* picker)
{
    if (!picker)
        return ::testing::AssertionFailure() << "no kind picker";
    return isSmallControl(picker->segments());
}

} // namespace pennafor::testing
