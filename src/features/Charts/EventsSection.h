#pragma once

#include "core/charts/ChartsStore.h"

#include <QHash>
#include <QSet>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace pennafor {

class ChartCard;
class FeedSession;

/// The period's events grouped by subject, with more groups on demand and
/// each group's events on expanding it. Keeps its own state across reloads.
class EventsSection : public QWidget {
    Q_OBJECT
public:
    using OpenEvent = std::function<void(const QString& id, const QString& day)>;
    EventsSection(ChartsStore& store, OpenEvent openEvent, FeedSession* session, QWidget* parent = nullptr);

    int visibleCount() const { return m_visible; }
    QString loadMoreText() const;
    void loadMore();
    void toggle(const EventGroupItemDTO& group);
    bool isExpanded(const QString& subject) const { return m_expanded.contains(subject); }
    const QHash<QString, QList<TagTransactionItem>>& items() const { return m_items; }
    /// Redraws from the store's current page.
    void refresh();
    /// The items request of one subject for `params`.
    static QString itemsPath(const ChartsStore::Params& params, const QString& subject);

private:
    void fetchItems(const QString& subject);
    void startOver();

    ChartsStore& m_store;
    OpenEvent m_open;
    FeedSession* m_session;
    ChartCard* m_card = nullptr;
    QVBoxLayout* m_rows = nullptr;
    int m_visible = 10;
    QSet<QString> m_expanded;
    QHash<QString, QList<TagTransactionItem>> m_items;
};

} // namespace pennafor
