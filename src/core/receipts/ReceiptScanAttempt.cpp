/*
 * Keeps the photos of a scan together with the id they are sent under. Until `answered` is set,
 * edits leave the id alone; afterwards each real change renews it.
 */
#include "core/receipts/ReceiptScanAttempt.h"

#include <QUuid>

namespace pennafor {

QString ReceiptScanAttempt::newScanID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

void ReceiptScanAttempt::renew()
{
    answered = false;
    scanID = newScanID();
}

void ReceiptScanAttempt::remove(const QString& segmentID)
{
    const auto removed = segments.removeIf([&](const ReceiptSegment& s) { return s.id == segmentID; });
    if (removed > 0 && answered)
        renew();
}

void ReceiptScanAttempt::add(const QList<ReceiptSegment>& candidates)
{
    // Returning here keeps the id when nothing would be added.
    if (segments.size() > kMaxPhotos - 1 || candidates.isEmpty())
        return;
    // With 6 photos held and 5 offered, room is 2, so the first 2 are taken.
    const qsizetype room = kMaxPhotos - segments.size();
    segments.append(candidates.mid(0, room));
    if (answered)
        renew();
}

void ReceiptScanAttempt::clear()
{
    if (segments.isEmpty())
        return;
    segments.clear();
    if (answered)
        renew();
}

} // namespace pennafor
