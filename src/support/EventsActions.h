#pragma once

#include <functional>

namespace pennafor {

/// The actions the events screen publishes for its window; the menu commands
/// run them. An absent optional action means its command can't be used now.
struct EventsActions {
    using Action = std::function<void()>;

    Action newEvent;
    Action newTransfer;
    Action scanReceipt; ///< optional
    Action editSelected; ///< optional
    Action duplicateSelected; ///< optional
    Action deleteSelected; ///< optional
    int selectionCount = 0;
    Action refresh;
    Action clearFilters; ///< optional
    Action jumpToDate;
    Action toggleInspector;
};

} // namespace pennafor
