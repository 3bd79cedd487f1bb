#pragma once

#include "core/models/JsonFields.h"

namespace pennafor {

/// A feature hint on offer. Lenient reading; identified by `id`, the hint's key.
struct HintDTO {
    QString id;
    qint64 priority = 0; ///< higher first

    static HintDTO fromJson(const Json& json);
};

/// The hints the service offers the user. Lenient reading; no key is required.
struct HintsResponseDTO {
    bool showHints = false;
    QList<HintDTO> hints;

    static HintsResponseDTO fromJson(const Json& json);
};

/// Whether the user has accepted the terms of use and the privacy policy.
/// Lenient reading; no key is required.
struct TermsAcceptanceDTO {
    bool acceptedPrivacyPolicy = false;
    bool acceptedTermsOfUse = false;
    bool isAccepted = false; ///< the only flag that gates the app

    static TermsAcceptanceDTO fromJson(const Json& json);
};

/// How far the user's first set-up has come. Lenient reading; no key is required.
struct InitialSetupProgressDTO {
    bool currencyCompleted = false;
    bool tagsCompleted = false;
    bool isCompleted = false;

    static InitialSetupProgressDTO fromJson(const Json& json);
};

} // namespace pennafor
