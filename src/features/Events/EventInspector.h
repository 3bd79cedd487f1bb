#pragma once

#include "core/events/EventOverviewModel.h"
#include "core/events/InspectorLayout.h"
#include "design/layout/ClearOfBarScrollArea.h"
#include "features/EventEditor/EditorTargets.h"
#include "features/Events/PredictionsPanel.h"
#include "features/Events/SelectionTotalPanel.h"
#include "features/Events/SingleEventDetails.h"

#include <QPointer>
#include <QSet>

#include <functional>
#include <memory>

#include <QLabel>
class QVBoxLayout;

namespace pennafor {

class EventsStore;
class FeedSession;
class EventAttachmentChanges;
class Navigator;
class Session;

/// The inspector column beside the events table. It follows the table's
/// selection over the events the store has loaded and shows the hint, one
/// event's details, or the selection's total, each with today's predictions.
class EventInspector : public ClearOfBarScrollArea {
    Q_OBJECT
public:
    using Selection = std::function<QSet<QString>()>;

    struct Hooks {
        std::function<void(const EventDTO&)> onEdit;
        std::function<void(const EventEditorSeed&)> onCreate;
        Navigator* navigator = nullptr;
        EventOverviewModel::Fetch historyFetch; ///< the shared API client when unset
    };

    EventInspector(Session& session, EventsStore& store, Selection selection, Hooks hooks, QWidget* parent = nullptr);
    ~EventInspector() override;

    InspectorLayout::Kind kind() const { return m_kind; }
    SingleEventDetails* details() const { return m_details; }
    SelectionTotalPanel* selectionPanel() const { return m_selectionPanel; }
    PredictionsPanel* predictions() const { return m_predictions; }
    QLabel* hint() const { return m_hint; }
    EventAttachmentChanges& attachments() const { return *m_attachments; }
    /// The panels from top to bottom (tests): "predictions", "hint", "details", "selection".
    QStringList order() const;

public Q_SLOTS:
    /// Re-reads the selection and the loaded events.
    void refresh();

private:
    void scheduleRefresh();
    void clearPanels();

    Session& m_session;
    QPointer<EventsStore> m_store;
    Selection m_selection;
    Hooks m_hooks;
    std::unique_ptr<FeedSession> m_feed;
    EventAttachmentChanges* m_attachments;
    QVBoxLayout* m_column = nullptr;
    std::optional<InspectorLayout::Kind> m_built;
    InspectorLayout::Kind m_kind = InspectorLayout::Kind::Hint;
    QPointer<SingleEventDetails> m_details;
    QPointer<SelectionTotalPanel> m_selectionPanel;
    QPointer<PredictionsPanel> m_predictions;
    QPointer<QLabel> m_hint;
    QPointer<QWidget> m_hintSection; ///< the card holding the hint
    bool m_refreshQueued = false;
    /// What the selection's total was last built from.
    struct SelectionSeen {
        QSet<QString> ids;
        quint64 eventsRevision = 0;
        qsizetype loaded = 0;
        bool operator==(const SelectionSeen&) const = default;
    };
    std::optional<SelectionSeen> m_selectionSeen;
};

} // namespace pennafor
