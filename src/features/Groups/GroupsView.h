#pragma once

#include "support/AppSection.h"
#include "support/SectionFrame.h"

namespace pennafor {

/// The Group section's screen.
class GroupsView : public EmptySectionFrame {
public:
    explicit GroupsView(const ShellEnvironment& env, QWidget* parent = nullptr)
        : EmptySectionFrame(AppSections::title(AppSection::Groups), env, parent)
    { }
};

} // namespace pennafor
