#pragma once

#include "core/events/InspectorLayout.h"

#include <QSet>

#include <QWidget>

class QVBoxLayout;

namespace pennafor {

class CountPill;
class FeedSession;
class Session;
struct SelectionTotal;

/// The inspector's "Selection total": how many events are selected and
/// their money in, out and balance in the base currency; amounts that could
/// not be converted are listed apart, per currency, as "Not converted".
class SelectionTotalPanel : public QWidget {
    Q_OBJECT
public:
    SelectionTotalPanel(Session& session, FeedSession& feed, QWidget* parent = nullptr);

    /// Totals the selected events `lookup` finds loaded, looking them up
    /// again whenever the rates, accounts or currencies change.
    void setSelection(const QSet<QString>& ids, InspectorLayout::Lookup lookup);
    /// The same with the events `lookup` finds for `ids` now, found already.
    void setSelection(const QSet<QString>& ids, InspectorLayout::Lookup lookup, const QList<const EventDTO*>& loaded);
    /// The shown rows as "label: value" texts (tests).
    QStringList rowTexts() const;
    QString countText() const;
    /// The count's capsule in the header.
    QWidget* countPill() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void showTotal(const QList<const EventDTO*>& loaded);

    Session& m_session;
    FeedSession& m_feed;
    QSet<QString> m_ids;
    InspectorLayout::Lookup m_lookup;
    QVBoxLayout* m_rows = nullptr;
    CountPill* m_pill = nullptr;
};

} // namespace pennafor
