#pragma once

#include "support/AppSection.h"
#include "support/SectionFrame.h"

namespace pennafor {

/// The Notifications section's screen.
class NotificationsView : public EmptySectionFrame {
public:
    explicit NotificationsView(const ShellEnvironment& env, QWidget* parent = nullptr)
        : EmptySectionFrame(AppSections::title(AppSection::Notifications), env, parent)
    { }
};

} // namespace pennafor
