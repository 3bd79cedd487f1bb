/*
 * Arranges events for a day-by-day feed, as pure functions over whole values. group() makes the
 * day sections, fillEmptyDays() can add the days between them, receiptRuns() finds neighbouring
 * events of one scan, and rows() uses that map to place the total rows. The functions rely on
 * "yyyy-MM-dd" texts sorting like the dates they name, and on sections being ordered newest first.
 */
#include "core/events/DaySections.h"

#include <QDate>
#include <QMap>

#include <algorithm>

namespace pennafor {

QString ReceiptEdges::rawValue(ReceiptEdge edge)
{
    switch (edge) {
    case ReceiptEdge::First:
        return QStringLiteral("first");
    case ReceiptEdge::Inner:
        return QStringLiteral("inner");
    case ReceiptEdge::Last:
        return QStringLiteral("last");
    case ReceiptEdge::Footer:
        return QStringLiteral("footer");
    }
    return {};
}

std::optional<ReceiptEdge> ReceiptEdges::fromRaw(const QString& raw)
{
    // Searches through rawValue(), so both directions share one spelling of the names.
    for (ReceiptEdge e : { ReceiptEdge::First, ReceiptEdge::Inner, ReceiptEdge::Last, ReceiptEdge::Footer }) {
        if (rawValue(e) == raw)
            return e;
    }
    return std::nullopt;
}

std::optional<ReceiptEdge> ReceiptRun::edge(const QString& eventID) const
{
    const qsizetype k = eventIDs.indexOf(eventID);
    if (k < 0)
        return std::nullopt;
    // Tested before the last position, so the only event of a one-event run is First.
    if (k == 0)
        return ReceiptEdge::First;
    return k == eventIDs.size() - 1 ? ReceiptEdge::Last : ReceiptEdge::Inner;
}

QString ReceiptRun::totalRowID() const
{
    // Built on the last event rather than the scan, so two separate runs of the same scan in a day
    // get different row ids.
    return QStringLiteral("receipt-total:") + (eventIDs.isEmpty() ? scanID : eventIDs.last());
}

namespace DaySections {

bool isWireDay(const QString& text)
{
    if (text.size() != 10)
        return false;
    return QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).isValid();
}

QList<Section> group(const QList<EventDTO>& events)
{
    QMap<QString, QList<EventDTO>> byDay;
    for (const auto& e : events)
        byDay[e.forDate].append(e);
    QList<Section> sections;
    sections.reserve(byDay.size());
    // The map is sorted by day text ascending, so walking it backwards gives the newest day first.
    for (auto it = byDay.end(); it != byDay.begin();) {
        --it;
        QList<EventDTO> day = it.value();
        // The sort must be stable: events with equal createdOn keep their input order.
        std::stable_sort(day.begin(), day.end(), [](const EventDTO& a, const EventDTO& b) {
            return a.createdOn > b.createdOn;
        });
        sections.append(Section { it.key(), day });
    }
    return sections;
}

QStringList daysBetween(const QString& upper, const QString& oldest)
{
    QStringList days;
    if (!isWireDay(upper))
        return days;
    // Calendar-day steps: every local day once, whatever the clocks do that night.
    for (QDate d = QDate::fromString(upper, QStringLiteral("yyyy-MM-dd"));; d = d.addDays(-1)) {
        const QString text = d.toString(QStringLiteral("yyyy-MM-dd"));
        // The text comparison ends the walk, so an upper day before the oldest gives an empty
        // list. From "2024-03-02" to "2024-02-29" it yields three days, the leap day included.
        if (!d.isValid() || text < oldest)
            break;
        days.append(text);
    }
    return days;
}

QList<Section> fillEmptyDays(const QList<Section>& sections, const QString& upTo)
{
    if (sections.isEmpty() || !isWireDay(upTo))
        return sections;
    QHash<QString, Section> byDay;
    for (const auto& s : sections)
        byDay.insert(s.day, s);
    QList<Section> filled;
    // The last section must be the oldest, since its day is the lower end. Sections later than
    // upTo are not part of the result.
    for (const QString& day : daysBetween(upTo, sections.last().day))
        filled.append(byDay.contains(day) ? byDay.take(day) : Section { day, {} });
    return filled;
}

QHash<QString, ReceiptRun> receiptRuns(const QList<Section>& sections)
{
    QHash<QString, ReceiptRun> map;
    for (const auto& s : sections) {
        qsizetype i = 0;
        while (i < s.events.size()) {
            if (!s.events[i].receiptScanId) {
                ++i;
                continue;
            }
            const QString scan = *s.events[i].receiptScanId;
            qsizetype j = i + 1;
            // An event without a scan id never equals the scan, so it ends the run just as a
            // different scan does.
            while (j < s.events.size() && s.events[j].receiptScanId == scan)
                ++j;
            // A single event makes no run. Scans A, A, B, A give one run of the first two events;
            // the last A stands alone because B separates it.
            if (j - i >= 2) {
                ReceiptRun run { scan, {} };
                for (qsizetype k = i; k < j; ++k)
                    run.eventIDs.append(s.events[k].id);
                // Each event id maps to a copy of the whole run, so a row can find its edge and
                // total without a search through the sections.
                for (const auto& id : run.eventIDs)
                    map.insert(id, run);
            }
            i = j;
        }
    }
    return map;
}

QList<Row> rows(const Section& section, const QHash<QString, ReceiptRun>& runs)
{
    QList<Row> out;
    out.reserve(section.events.size() + 1);
    for (const auto& e : section.events) {
        out.append(Row { Row::Kind::Event, e.id });
        auto it = runs.find(e.id);
        // Only the run's last event is followed by the total, so the total appears once per run.
        if (it != runs.end() && it->eventIDs.last() == e.id)
            out.append(Row { Row::Kind::ReceiptTotal, it->totalRowID() });
    }
    return out;
}

} // namespace DaySections
} // namespace pennafor
