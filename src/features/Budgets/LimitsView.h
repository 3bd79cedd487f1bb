#pragma once

#include "support/AppSection.h"
#include "support/SectionFrame.h"

namespace pennafor {

/// The Budgets section's screen.
class LimitsView : public EmptySectionFrame {
public:
    explicit LimitsView(const ShellEnvironment& env, QWidget* parent = nullptr)
        : EmptySectionFrame(AppSections::title(AppSection::Limits), env, parent)
    { }
};

} // namespace pennafor
