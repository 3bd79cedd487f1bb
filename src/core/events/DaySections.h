#pragma once

#include "core/models/EventDTO.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace pennafor {

/// Where a row sits in a receipt run.
enum class ReceiptEdge { First, Inner, Last, Footer };

namespace ReceiptEdges {
QString rawValue(ReceiptEdge edge);
/// Exactly "first", "inner", "last" or "footer"; none for any other text.
std::optional<ReceiptEdge> fromRaw(const QString& raw);
} // namespace ReceiptEdges

/// Two or more consecutive events of one day saved from one scanned receipt.
struct ReceiptRun {
    QString scanID;
    QStringList eventIDs; ///< feed order

    /// First, inner or last for an event of the run; none for another id.
    std::optional<ReceiptEdge> edge(const QString& eventID) const;
    /// "receipt-total:" + the last event id (+ the scan id for a run without events).
    QString totalRowID() const;
    bool operator==(const ReceiptRun&) const = default;
};

/// The grouping of a list of events into days, as whole values. The store
/// keeps the same result incrementally; these give it for any list at once.
namespace DaySections {

struct Section {
    QString day; ///< "yyyy-MM-dd"
    QList<EventDTO> events; ///< newest `createdOn` first; empty for a filled-in day
    bool operator==(const Section&) const = default;
};

/// One row of a day: an event, or the total after a receipt run.
struct Row {
    enum class Kind { Event, ReceiptTotal };
    Kind kind = Kind::Event;
    QString id; ///< the event's id, or the run's total row id
    bool operator==(const Row&) const = default;
};

/// One section per distinct `forDate`, newest day first; each day's events by
/// `createdOn` descending, ties in input order.
QList<Section> group(const QList<EventDTO>& events);

/// One section per calendar day from `upTo` down to the oldest section's day;
/// days with events keep their section. Unchanged for an empty list or an
/// `upTo` that is not a wire day.
QList<Section> fillEmptyDays(const QList<Section>& sections, const QString& upTo);

/// The calendar days from `upper` down to `oldest`, both included, newest first.
QStringList daysBetween(const QString& upper, const QString& oldest);

/// For every event in a run, its run.
QHash<QString, ReceiptRun> receiptRuns(const QList<Section>& sections);

/// A day's rows: its events, with a total row after each run's last event.
QList<Row> rows(const Section& section, const QHash<QString, ReceiptRun>& runs);

/// Whether the text is a wire day "yyyy-MM-dd" of a real date.
bool isWireDay(const QString& text);

} // namespace DaySections
} // namespace pennafor
