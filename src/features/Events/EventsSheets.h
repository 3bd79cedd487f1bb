#pragma once

#include "features/EventEditor/EditorTargets.h"
#include "features/ReceiptScan/ReceiptScanTypes.h"

#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class QDialog;
class QWidget;

namespace pennafor {

class EventsStore;

/// How the events screen builds its sheets and its inspector column. The
/// features that own them install theirs; until then placeholders stand in.
/// Each sheet is a dialog the screen shows window-modal.
struct EventsSheets {
    using Selection = std::function<QSet<QString>()>;

    std::function<QDialog*(const EventEditorTarget&, std::function<void(const EventDTO&)> onSave, QWidget* parent)>
        eventEditor;
    std::function<QDialog*(const TransferEditorTarget&, std::optional<EventDTO> counterpart,
        std::function<void()> onSaved, QWidget* parent)>
        transferEditor;
    std::function<QDialog*(
        const ReceiptScanMode&, std::function<void(const ReceiptSaveOutcome&)> onSaved, QWidget* parent)>
        receiptScan;
    std::function<QDialog*(std::function<void()> onAccepted, QWidget* parent)> receiptTerms;
    /// `anchoredDay`: the month to open on; none for the current one.
    std::function<QDialog*(const QString& groupID, std::optional<QString> anchoredDay,
        std::function<void(const QString& day)> onPick, std::function<void()> onToday, QWidget* parent)>
        calendar;
    std::function<QWidget*(EventsStore& store, Selection selection, std::function<void(const EventDTO&)> onEdit,
        std::function<void(const EventEditorSeed&)> onCreate, QWidget* parent)>
        inspector;

    /// Plain stand-ins: a titled dialog, a calendar with Today, an empty column.
    static EventsSheets placeholders();
    /// What the screen uses; placeholders until something is installed.
    static const EventsSheets& installed();
    static void install(EventsSheets sheets);
};

} // namespace pennafor
