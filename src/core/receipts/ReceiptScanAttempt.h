#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

namespace pennafor {

/// One prepared receipt photo: the JPEG that is sent and the same picture
/// decoded for display. Kept in memory only.
struct ReceiptSegment {
    QString id; ///< fixed when the photo is added
    QByteArray data;
    QImage image;

    bool operator==(const ReceiptSegment& other) const { return id == other.id && data == other.data; }
};

/// The photos of one sending under one client-made scan id. Any change to a
/// set the service has answered renews the scan id, so a changed set is never
/// sent under an id the service has already read.
struct ReceiptScanAttempt {
    static constexpr int kMaxPhotos = 8;

    QString scanID = newScanID();
    QList<ReceiptSegment> segments;
    bool answered = false;

    static QString newScanID();

    /// Removes every photo with that id; renews an answered attempt that lost one.
    void remove(const QString& segmentID);
    /// Appends up to the limit, in order; renews an answered attempt that grew.
    void add(const QList<ReceiptSegment>& candidates);
    void clear();
    void renew();

    bool operator==(const ReceiptScanAttempt&) const = default;
};

} // namespace pennafor
