#pragma once

#include "shell/AppSection.h"
#include "shell/SectionFrame.h"

namespace pennafor {

/// The Group section's screen.
class GroupsView : public EmptySectionFrame {
public:
    explicit GroupsView(const ShellEnvironment& env, QWidget* parent = nullptr)
        : EmptySectionFrame(AppSections::title(AppSection::Groups), env, parent)
    { }
};

} // namespace pennafor
