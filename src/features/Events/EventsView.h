#pragma once

#include "support/AppSection.h"
#include "support/SectionFrame.h"

namespace pennafor {

/// The Events section's screen.
class EventsView : public EmptySectionFrame {
public:
    explicit EventsView(const ShellEnvironment& env, QWidget* parent = nullptr)
        : EmptySectionFrame(AppSections::title(AppSection::Events), env, parent)
    { }
};

} // namespace pennafor
