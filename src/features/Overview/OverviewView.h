#pragma once

#include "support/AppSection.h"
#include "support/SectionFrame.h"

namespace pennafor {

/// The Overview section's screen.
class OverviewView : public EmptySectionFrame {
public:
    explicit OverviewView(const ShellEnvironment& env, QWidget* parent = nullptr)
        : EmptySectionFrame(AppSections::title(AppSection::Overview), env, parent)
    { }
};

} // namespace pennafor
