#include "shell/AppSheets.h"

#include "core/session/Session.h"
#include "features/EventEditor/EventEditorView.h"
#include "features/EventEditor/TransferEditorView.h"
#include "features/Events/EventsSheets.h"
#include "features/Events/InspectorSheets.h"
#include "features/ReceiptScan/ReceiptScanSheet.h"
#include "features/ReceiptScan/ReceiptScanTermsSheet.h"
#include "support/Navigator.h"

namespace pennafor {

void installAppSheets(Session& session, std::function<void()> openSettings)
{
    EventsSheets sheets = EventsSheets::installed();
    sheets.eventEditor
        = [&session](const EventEditorTarget& target, std::function<void(const EventDTO&)> onSave,
              QWidget* parent) -> QDialog* { return new EventEditorView(session, target, std::move(onSave), parent); };
    sheets.transferEditor = [&session](const TransferEditorTarget& target, std::optional<EventDTO> counterpart,
                                std::function<void()> onSaved, QWidget* parent) -> QDialog* {
        return new TransferEditorView(session, target, std::move(counterpart), std::move(onSaved), parent);
    };
    sheets.receiptScan = [&session, openSettings = std::move(openSettings)](const ReceiptScanMode& mode,
                             std::function<void(const ReceiptSaveOutcome&)> onSaved, QWidget* parent) -> QDialog* {
        // The events screen opens the sheet without photos of its own.
        return new ReceiptScanSheet(
            session, mode, std::move(onSaved), QList<ReceiptSegment> {}, openSettings, parent);
    };
    sheets.receiptTerms = [&session](std::function<void()> onAccepted, QWidget* parent) -> QDialog* {
        return new ReceiptScanTermsSheet(session, std::move(onAccepted), parent);
    };
    installInspectorAndCalendar(sheets, session, &Navigator::shared());
    EventsSheets::install(std::move(sheets));
}

} // namespace pennafor
