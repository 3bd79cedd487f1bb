/*
 * Fills in the two factories of `sheets`, so that code holding them can open an inspector or a
 * calendar without knowing the session or the widget classes behind them.
 */
#include "features/Events/InspectorSheets.h"

#include "core/api/APIClient.h"
#include "core/events/CalendarStore.h"
#include "core/session/Session.h"
#include "features/Events/CalendarSheet.h"
#include "features/Events/EventInspector.h"

namespace pennafor {

void installInspectorAndCalendar(EventsSheets& sheets, Session& session, Navigator* navigator)
{
    // Runs after this function has returned: `session` is held by reference and `navigator` as a
    // plain pointer, so both must still exist at each call.
    sheets.inspector = [&session, navigator](EventsStore& store, EventsSheets::Selection selection,
                           std::function<void(const EventDTO&)> onEdit,
                           std::function<void(const EventEditorSeed&)> onCreate, QWidget* parent) -> QWidget* {
        EventInspector::Hooks hooks;
        hooks.onEdit = std::move(onEdit);
        hooks.onCreate = std::move(onCreate);
        hooks.navigator = navigator;
        return new EventInspector(session, store, std::move(selection), std::move(hooks), parent);
    };
    sheets.calendar
        = [&session](const QString& groupID, std::optional<QString> anchoredDay,
              std::function<void(const QString&)> onPick, std::function<void()> onToday, QWidget* parent) -> QDialog* {
        // Keeps the API client's address, not the session, and is handed to the store, so the
        // client must outlive any fetch made through it.
        auto fetch = [api = &session.api()](QString path) { return api->get<CalendarDTO>(std::move(path)); };
        return new CalendarSheet(
            new CalendarStore(groupID, std::move(anchoredDay), fetch), std::move(onPick), std::move(onToday), parent);
    };
}

} // namespace pennafor
