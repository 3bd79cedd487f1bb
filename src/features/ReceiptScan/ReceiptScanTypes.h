#pragma once

#include "core/models/EventDTO.h"
#include "core/receipts/LandingEvent.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace pennafor {

/// What the receipt-scan sheet opens with: a new scan for a group, or the
/// events already saved from one scanned receipt.
struct ReceiptScanMode {
    enum class Kind { Scan, Batch };
    Kind kind = Kind::Scan;
    QString groupID;
    QString scanID; ///< for Batch

    static ReceiptScanMode scan(QString groupID) { return { Kind::Scan, std::move(groupID), {} }; }
    static ReceiptScanMode batch(QString scanID, QString groupID)
    {
        return { Kind::Batch, std::move(groupID), std::move(scanID) };
    }
    /// "scan-<group>" or "batch-<scan>".
    QString id() const
    {
        return kind == Kind::Scan ? QStringLiteral("scan-") + groupID : QStringLiteral("batch-") + scanID;
    }
    bool operator==(const ReceiptScanMode&) const = default;
};

/// What a save of the receipt-scan sheet produced.
struct ReceiptSaveOutcome {
    enum class Kind { Saved, Batch };
    Kind kind = Kind::Saved;
    QList<EventDTO> events; ///< Saved: the new events
    std::optional<LandingEvent> landing; ///< Saved
    QList<EventDTO> updated; ///< Batch
    QStringList deleted; ///< Batch: ids

    static ReceiptSaveOutcome saved(QList<EventDTO> events, std::optional<LandingEvent> landing)
    {
        return { Kind::Saved, std::move(events), std::move(landing), {}, {} };
    }
    static ReceiptSaveOutcome batch(QList<EventDTO> updated, QStringList deleted)
    {
        return { Kind::Batch, {}, std::nullopt, std::move(updated), std::move(deleted) };
    }
};

} // namespace pennafor
