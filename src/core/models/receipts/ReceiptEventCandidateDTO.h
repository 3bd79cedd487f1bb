#pragma once

#include "core/models/EventDTO.h"
#include "core/models/receipts/ReceiptHeaderDTO.h"

namespace pennafor {

// One event the service proposes to save from a receipt, with what it holds.
// All are read only and read leniently; none has an identity.

/// The subject proposed for a candidate.
struct ReceiptSubjectDTO {
    QString text;
    bool isExisting = false; ///< the text is a subject already used in the group
    QString confidence;
    bool needsReview = false;

    static ReceiptSubjectDTO fromJson(const Json& json);
};

/// A new tag the service proposes. "iconId" is absent when malformed.
struct ReceiptTagProposalDTO {
    QString name;
    QString iconHint; ///< a fitting icon described in words
    std::optional<qint64> iconId;

    static ReceiptTagProposalDTO fromJson(const Json& json);
};

/// One proposed tag: an existing tag's id, which decides when present, or a
/// proposal for a new one. Strict reading; both fields are optional.
struct ReceiptTagRefDTO {
    std::optional<QString> tagId;
    std::optional<ReceiptTagProposalDTO> proposal;

    static ReceiptTagRefDTO fromJson(const Json& json);
};

/// One printed line of the receipt.
struct ReceiptLineItemDTO {
    QString text;
    std::optional<double> amount;
    QString confidence;
    bool needsReview = false;

    static ReceiptLineItemDTO fromJson(const Json& json);
};

/// One event proposed by the service. "measures" and "discountPercent" are
/// absent when malformed; any other failure fails the candidate.
struct ReceiptEventCandidateDTO {
    QString candidateId;
    std::optional<ReceiptSubjectDTO> subject;
    QString details;
    QString notes;
    QList<ReceiptTagRefDTO> tags;
    std::optional<ReceiptAmountFieldDTO> amount;
    std::optional<EventMeasuresDTO> measures;
    std::optional<double> discountPercent;
    QList<ReceiptLineItemDTO> items;

    static ReceiptEventCandidateDTO fromJson(const Json& json);
};

} // namespace pennafor
