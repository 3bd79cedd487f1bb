#pragma once

#include "support/AppSection.h"
#include "support/SectionFrame.h"

namespace pennafor {

/// The Accounts & Tags section's screen.
class InventoryView : public EmptySectionFrame {
public:
    explicit InventoryView(const ShellEnvironment& env, QWidget* parent = nullptr)
        : EmptySectionFrame(AppSections::title(AppSection::Inventory), env, parent)
    { }
};

} // namespace pennafor
