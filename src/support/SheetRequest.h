#pragma once

#include "support/InfoTarget.h"
#include "support/Navigator.h"

#include <QSize>

#include <optional>

namespace pennafor {

/// What a sheet request of the navigator asks the main window to present.
struct SheetRequest {
    enum class Kind { Search, Support, Info, Export };
    Kind kind = Kind::Search;
    std::optional<InfoTarget> info;
    std::optional<Navigator::ExportSheet> exportSheet;
    /// For the search sheet: the size of the window it is shown over.
    QSize windowSize;
};

} // namespace pennafor
