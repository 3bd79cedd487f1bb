#pragma once

#include "core/models/JsonFields.h"

namespace pennafor {

/// Whether receipt scanning is open to the user and whether its current terms
/// are accepted. Lenient reading; no key is required; value equality.
struct ReceiptScanAvailabilityDTO {
    QString state; ///< only an exact "enabled" means open
    bool termsAccepted = false;
    qint64 termsVersion = 0; ///< sent back on acceptance
    std::optional<QString> message; ///< why scanning is off

    bool isEnabled() const { return state == QLatin1String("enabled"); }

    static ReceiptScanAvailabilityDTO fromJson(const Json& json);
    bool operator==(const ReceiptScanAvailabilityDTO&) const = default;
};

/// Accepts a version of the scanning terms. Written only.
struct AcceptReceiptScanTermsRequest {
    qint64 version = 1;

    /// Accepts the version the held availability asks for, or version 1 when none is held.
    static AcceptReceiptScanTermsRequest accepting(const std::optional<ReceiptScanAvailabilityDTO>& held);

    Json toJson() const;
};

} // namespace pennafor
