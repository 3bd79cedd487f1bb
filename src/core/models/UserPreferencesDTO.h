#pragma once

#include "core/models/JsonFields.h"

namespace pennafor {

/// The preferences the service keeps for the signed-in user. Lenient reading
/// (no key is required); read and written back whole.
struct UserPreferencesDTO {
    QStringList preferredCurrencies; ///< currency codes, in the user's order
    std::optional<QString> baseCurrency;
    bool dailyReminderEnabled = false; ///< not shown here; written back as read
    QString dailyReminderTime; ///< not shown here; written back as read
    bool predictionsEnabled = false;
    bool showDaysWithoutEvents = false;
    bool pushNotifyEvents = false;
    bool pushNotifyTags = false;
    bool pushNotifyAccounts = false;
    bool pushNotifyGroup = false;
    bool pushNotifyLimits = false;
    bool showHints = false;
    std::optional<bool> tagFlavoursEnabled; ///< absent counts as false
    std::optional<bool> showTagIcons; ///< absent counts as true
    std::optional<bool> receiptParseNouns;
    std::optional<bool> receiptDetailsToNotes;
    std::optional<QString> receiptLanguage;
    std::optional<QString> measurementSystem; ///< raw text kept as received, even when unrecognised

    static UserPreferencesDTO fromJson(const Json& json);
    Json toJson() const;
};

} // namespace pennafor
