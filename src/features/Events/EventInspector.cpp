/*
 * Fills a scrolling column with panels chosen from the current selection and the events the store
 * has loaded. Store signals go through scheduleRefresh, which folds a burst of them into one
 * queued refresh. That refresh asks InspectorLayout for the face to show, rebuilds the panels only
 * when the face differs from the one standing, and then hands the current events to the panel in
 * place. Nothing here listens to the selection itself, so a change of it shows only when refresh
 * runs.
 */
#include "features/Events/EventInspector.h"

#include "core/api/APIClient.h"
#include "core/events/EventAttachmentChanges.h"
#include "core/events/EventsStore.h"
#include "core/events/SessionFeedAdapter.h"
#include "core/session/Session.h"
#include "design/layout/ViewportWidth.h"
#include "design/theme/Theme.h"
#include "features/Events/InspectorParts.h"
#include "features/Events/PredictionsPanel.h"
#include "features/Events/SelectionTotalPanel.h"

#include <QLabel>
#include <QVBoxLayout>

namespace pennafor {

EventInspector::EventInspector(Session& session, EventsStore& store, Selection selection, Hooks hooks, QWidget* parent)
    : ClearOfBarScrollArea(Room::WhileScrollable, parent)
    , m_session(session)
    , m_store(&store)
    , m_selection(std::move(selection))
    , m_hooks(std::move(hooks))
    , m_feed(std::make_unique<SessionFeedAdapter>(session))
    , m_attachments(new EventAttachmentChanges(
          &store,
          [api = &session.api()](QString g, QString e, QByteArray jpeg) {
              // Both lambdas hold a bare pointer to the session's API client, so the session must
              // outlive m_attachments, which lives as long as this widget.
              return api->uploadAttachment(std::move(g), std::move(e), std::move(jpeg));
          },
          [api = &session.api()](QString g, QString e, QString a) {
              return api->deleteAttachment(std::move(g), std::move(e), std::move(a));
          },
          {}, this))
{
    // Filled in before the refresh below, because a details panel gets a copy of whatever hook
    // stands when it is built.
    if (!m_hooks.historyFetch)
        m_hooks.historyFetch
            = [api = &session.api()](QString path) { return api->get<QList<TagTransactionItem>>(std::move(path)); };
    setObjectName(QStringLiteral("eventInspector"));
    setFocusPolicy(Qt::NoFocus); // Tab reaches all it holds
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("inspectorContent"));
    holdToViewportWidth(content);
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(10, 10, 10, 10);
    m_column->setSpacing(12);
    // The stretch stays last in the column and keeps the panels packed at the top; refresh inserts
    // them in front of it.
    m_column->addStretch(1);
    setWidget(content);

    for (auto signal : { &EventsStore::sectionsChanged, &EventsStore::resetDone, &EventsStore::windowChanged })
        connect(&store, signal, this, &EventInspector::scheduleRefresh);
    connect(&store, &EventsStore::rowsChanged, this, &EventInspector::scheduleRefresh);
    refresh();
}

EventInspector::~EventInspector()
{
    // Child widgets would otherwise be deleted by the base class, after the member m_feed is gone.
    // The selection panel was built on *m_feed, so the panels have to go first.
    clearPanels();
}

void EventInspector::scheduleRefresh()
{
    // Three store signals in one turn of the event loop queue one refresh: the first sets the flag
    // and the other two return here.
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    QMetaObject::invokeMethod(this, &EventInspector::refresh, Qt::QueuedConnection);
}

void EventInspector::clearPanels()
{
    // The hint label is missing from the list because it is a child of m_hintSection and goes with
    // it. Deleting at once clears the QPointers, so the later tests for a standing panel hold.
    for (QWidget* w : { static_cast<QWidget*>(m_details.data()), static_cast<QWidget*>(m_selectionPanel.data()),
             static_cast<QWidget*>(m_predictions.data()), static_cast<QWidget*>(m_hintSection.data()) }) {
        if (w) {
            m_column->removeWidget(w);
            delete w;
        }
    }
}

void EventInspector::refresh()
{
    // Cleared first, so a signal that arrives while this refresh runs can queue another.
    m_refreshQueued = false;
    if (!m_store)
        return;
    const QSet<QString> selection = m_selection ? m_selection() : QSet<QString> {};
    // The lambda keeps its own QPointer to the store, so it answers null instead of reaching into
    // a deleted store.
    const InspectorLayout::Lookup lookup
        = [store = m_store](const QString& id) -> const EventDTO* { return store ? store->event(id) : nullptr; };
    const InspectorLayout layout = InspectorLayout::choose(selection, lookup);
    // Rows arriving (a page, another member's event) leave a selection's
    // total as it was: with thousands selected, totalling them again is what
    // most of such a change would cost.
    if (layout.kind == InspectorLayout::Kind::Selection) {
        SelectionSeen seen { selection, m_store->eventsRevision(), layout.events.size() };
        // The ids and revision alone are not enough: after a visit to another face they may be
        // equal while the panel has been deleted, so m_built must agree too. If layout.events
        // grows from 2 to 3, the seen values differ and the total is made again.
        if (m_built == InspectorLayout::Kind::Selection && m_selectionSeen == seen)
            return;
        m_selectionSeen = std::move(seen);
    }
    m_kind = layout.kind;
    QWidget* host = widget();
    // m_built is empty until the first pass, so even the Hint face, which m_kind already names at
    // the start, gets built.
    if (m_built != layout.kind) {
        // Another face: its panels start afresh.
        clearPanels();
        m_built = layout.kind;
        int at = 0;
        auto place = [this, &at](QWidget* w) { m_column->insertWidget(at++, w); };
        m_predictions = new PredictionsPanel(m_session, m_hooks.onCreate, host);
        switch (layout.kind) {
        case InspectorLayout::Kind::Hint: {
            place(m_predictions);
            // A section of its own, without header or footer, holding the hint.
            QVBoxLayout* rows = nullptr;
            m_hintSection = InspectorParts::section(QString(), &rows, host);
            m_hint = InspectorParts::note(tr("Select an event to see its details and its subject's history."),
                Theme::tertiaryLabel(), 11, m_hintSection);
            m_hint->setObjectName(QStringLiteral("inspectorHint"));
            rows->addWidget(m_hint);
            place(m_hintSection);
            break;
        }
        case InspectorLayout::Kind::Single:
            m_details = new SingleEventDetails(
                m_session, *m_store, *m_attachments, m_hooks.navigator, m_hooks.onEdit, m_hooks.historyFetch, host);
            place(m_details);
            place(m_predictions);
            break;
        case InspectorLayout::Kind::Selection:
            m_selectionPanel = new SelectionTotalPanel(m_session, *m_feed, host);
            place(m_selectionPanel);
            place(m_predictions);
            break;
        }
    }
    // Another event under the same face reuses the standing details panel and only changes its
    // event.
    if (layout.single && m_details)
        m_details->setEvent(*layout.single);
    if (m_selectionPanel && layout.kind == InspectorLayout::Kind::Selection)
        m_selectionPanel->setSelection(selection, lookup, layout.events);
}

QStringList EventInspector::order() const
{
    QStringList names;
    for (int i = 0; i < m_column->count(); ++i) {
        QWidget* w = m_column->itemAt(i)->widget();
        // The trailing stretch has no widget.
        if (!w)
            continue;
        if (w == m_predictions)
            names << QStringLiteral("predictions");
        else if (w == m_hintSection)
            names << QStringLiteral("hint");
        else if (w == m_details)
            names << QStringLiteral("details");
        else if (w == m_selectionPanel)
            names << QStringLiteral("selection");
    }
    return names;
}

} // namespace pennafor
