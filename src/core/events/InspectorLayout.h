#pragma once

#include "core/models/EventDTO.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace pennafor {

/// Which face the inspector column shows for a table selection: the hint,
/// one event's details, or the total of several. Ids are looked up through
/// an id index of the loaded events (the store's), one look-up per id.
struct InspectorLayout {
    enum class Kind { Hint, Single, Selection };
    using Lookup = std::function<const EventDTO*(const QString& id)>;

    Kind kind = Kind::Hint;
    std::optional<EventDTO> single;
    /// The selected events that are loaded, as the look-up gives them (ids not
    /// loaded are skipped): valid while the loaded events stay as they were.
    /// Thousands may be selected, so they are not copied.
    QList<const EventDTO*> events;

    static InspectorLayout choose(const QSet<QString>& selection, const Lookup& lookup);
};

} // namespace pennafor
