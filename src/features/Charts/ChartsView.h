#pragma once

#include "support/AppSection.h"
#include "support/SectionFrame.h"

namespace pennafor {

/// The Charts section's screen.
class ChartsView : public EmptySectionFrame {
public:
    explicit ChartsView(const ShellEnvironment& env, QWidget* parent = nullptr)
        : EmptySectionFrame(AppSections::title(AppSection::Charts), env, parent)
    { }
};

} // namespace pennafor
