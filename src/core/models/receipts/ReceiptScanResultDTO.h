#pragma once

#include "core/models/receipts/ReceiptEventCandidateDTO.h"
#include "core/models/receipts/ReceiptHeaderDTO.h"

namespace pennafor {

/// What the service made of the photos. Any text but the three known ones
/// (compared exactly) means the photo was declined.
enum class ReceiptScanOutcome { Ok, Retake, NotReceipt, Declined };

template <>
struct EnumText<ReceiptScanOutcome> {
    static constexpr std::array cases { EnumCase { ReceiptScanOutcome::Ok, "ok" },
        EnumCase { ReceiptScanOutcome::Retake, "retake" }, EnumCase { ReceiptScanOutcome::NotReceipt, "not_receipt" } };
};

/// The problems with a photo that the client can name; any other issue text
/// is kept as it came and shown as an unnamed problem.
enum class ReceiptQualityIssue {
    Blur,
    Glare,
    CutOff,
    TooDark,
    LowResolution,
    FadedPrint,
    NotAReceipt,
    MultipleReceipts
};

template <>
struct EnumText<ReceiptQualityIssue> {
    static constexpr std::array cases { EnumCase { ReceiptQualityIssue::Blur, "blur" },
        EnumCase { ReceiptQualityIssue::Glare, "glare" }, EnumCase { ReceiptQualityIssue::CutOff, "cut_off" },
        EnumCase { ReceiptQualityIssue::TooDark, "too_dark" },
        EnumCase { ReceiptQualityIssue::LowResolution, "low_resolution" },
        EnumCase { ReceiptQualityIssue::FadedPrint, "faded_print" },
        EnumCase { ReceiptQualityIssue::NotAReceipt, "not_a_receipt" },
        EnumCase { ReceiptQualityIssue::MultipleReceipts, "multiple_receipts" } };
};

/// The result of comparing the printed total with the events' total. Any text
/// but the three known ones means the receipt's total could not be read.
enum class ReceiptTotalCheckStatus { Ok, Mismatch, Incomplete, TotalUnread };

template <>
struct EnumText<ReceiptTotalCheckStatus> {
    static constexpr std::array cases { EnumCase { ReceiptTotalCheckStatus::Ok, "ok" },
        EnumCase { ReceiptTotalCheckStatus::Mismatch, "mismatch" },
        EnumCase { ReceiptTotalCheckStatus::Incomplete, "incomplete" } };
};

/// The service's judgement of the photo. Lenient reading.
struct ReceiptScanQualityDTO {
    bool isReceipt = false;
    qint64 legibility = 0;
    QStringList issues; ///< raw issue texts, unknown ones included
    QString band;

    static ReceiptScanQualityDTO fromJson(const Json& json);
};

/// The printed total against the sum of the proposed events. Lenient reading.
struct ReceiptTotalCheckDTO {
    QString status;
    std::optional<double> receiptTotal;
    double eventsTotal = 0;
    std::optional<double> difference;

    ReceiptTotalCheckStatus statusCase() const
    {
        return enumFromRaw<ReceiptTotalCheckStatus>(status).value_or(ReceiptTotalCheckStatus::TotalUnread);
    }

    static ReceiptTotalCheckDTO fromJson(const Json& json);
};

/// The answer to one receipt scan. Lenient reading with nothing required; a
/// present nested record that fails fails the whole result.
struct ReceiptScanResultDTO {
    QString scanId;
    QString outcome;
    std::optional<ReceiptScanQualityDTO> quality;
    std::optional<ReceiptHeaderDTO> receipt;
    QList<ReceiptEventCandidateDTO> events;
    QStringList warnings;
    std::optional<ReceiptTotalCheckDTO> totalCheck;

    ReceiptScanOutcome outcomeCase() const
    {
        return enumFromRaw<ReceiptScanOutcome>(outcome).value_or(ReceiptScanOutcome::Declined);
    }

    static ReceiptScanResultDTO fromJson(const Json& json);
};

} // namespace pennafor
