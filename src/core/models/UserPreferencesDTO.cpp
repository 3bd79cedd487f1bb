/*
 * Reads the user's preferences from JSON and writes them back under the same keys. Plain fields
 * are always written, while a std::optional field that was absent on reading is left out again on
 * writing. Only the keys listed in both functions survive the round trip.
 */
#include "core/models/UserPreferencesDTO.h"

namespace pennafor {

UserPreferencesDTO UserPreferencesDTO::fromJson(const Json& json)
{
    FieldReader r(json);
    UserPreferencesDTO p;
    p.preferredCurrencies = r.zero<QStringList>("preferredCurrencies");
    p.baseCurrency = r.optional<QString>("baseCurrency");
    // Both reminder fields must be read even though nothing here shows them: toJson always writes
    // them, so skipping them would send false and an empty time in place of the user's settings.
    p.dailyReminderEnabled = r.zero<bool>("dailyReminderEnabled");
    p.dailyReminderTime = r.zero<QString>("dailyReminderTime");
    p.predictionsEnabled = r.zero<bool>("predictionsEnabled");
    p.showDaysWithoutEvents = r.zero<bool>("showDaysWithoutEvents");
    p.pushNotifyEvents = r.zero<bool>("pushNotifyEvents");
    p.pushNotifyTags = r.zero<bool>("pushNotifyTags");
    p.pushNotifyAccounts = r.zero<bool>("pushNotifyAccounts");
    p.pushNotifyGroup = r.zero<bool>("pushNotifyGroup");
    p.pushNotifyLimits = r.zero<bool>("pushNotifyLimits");
    p.showHints = r.zero<bool>("showHints");
    // Kept optional because absence has its own meaning for each flag: a missing
    // tagFlavoursEnabled counts as false but a missing showTagIcons as true, so a zero reading
    // would switch the icons off.
    p.tagFlavoursEnabled = r.optional<bool>("tagFlavoursEnabled");
    p.showTagIcons = r.optional<bool>("showTagIcons");
    p.receiptParseNouns = r.optional<bool>("receiptParseNouns");
    p.receiptDetailsToNotes = r.optional<bool>("receiptDetailsToNotes");
    p.receiptLanguage = r.optional<QString>("receiptLanguage");
    p.measurementSystem = r.optional<QString>("measurementSystem");
    return p;
}

Json UserPreferencesDTO::toJson() const
{
    return FieldWriter()
        .always("preferredCurrencies", preferredCurrencies)
        .omitIfAbsent("baseCurrency", baseCurrency)
        .always("dailyReminderEnabled", dailyReminderEnabled)
        .always("dailyReminderTime", dailyReminderTime)
        .always("predictionsEnabled", predictionsEnabled)
        .always("showDaysWithoutEvents", showDaysWithoutEvents)
        .always("pushNotifyEvents", pushNotifyEvents)
        .always("pushNotifyTags", pushNotifyTags)
        .always("pushNotifyAccounts", pushNotifyAccounts)
        .always("pushNotifyGroup", pushNotifyGroup)
        .always("pushNotifyLimits", pushNotifyLimits)
        .always("showHints", showHints)
        .omitIfAbsent("tagFlavoursEnabled", tagFlavoursEnabled)
        .omitIfAbsent("showTagIcons", showTagIcons)
        .omitIfAbsent("receiptParseNouns", receiptParseNouns)
        .omitIfAbsent("receiptDetailsToNotes", receiptDetailsToNotes)
        .omitIfAbsent("receiptLanguage", receiptLanguage)
        .omitIfAbsent("measurementSystem", measurementSystem)
        .take();
}

} // namespace pennafor
