/*
 * Picks the inspector's face by the size of the selection and fills it through the caller's
 * look-up.
 */
#include "core/events/InspectorLayout.h"

namespace pennafor {

InspectorLayout InspectorLayout::choose(const QSet<QString>& selection, const Lookup& lookup)
{
    InspectorLayout layout;
    if (selection.size() == 1) {
        if (const EventDTO* e = lookup(*selection.begin())) {
            layout.kind = Kind::Single;
            layout.single = *e;
        }
        // A single id the look-up does not find keeps the default `Hint`.
        return layout;
    }
    if (selection.size() < 2)
        return layout;
    layout.kind = Kind::Selection;
    layout.events.reserve(selection.size());
    for (const QString& id : selection) {
        if (const EventDTO* e = lookup(id))
            layout.events.append(e);
    }
    return layout;
}

} // namespace pennafor
