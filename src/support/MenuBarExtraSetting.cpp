/*
 * Reads and writes one flag in the shared settings store, with a tolerant conversion on reading
 * that falls back to on.
 */
#include "support/MenuBarExtraSetting.h"

#include "core/SettingsStore.h"

namespace pennafor::MenuBarExtraSetting {

bool fromValue(const QVariant& value)
{
    if (!value.isValid())
        return true;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        // The match is exact, so "False" or "0" still counts as on.
        if (text == QLatin1String("false"))
            return false;
    }
    // Other types end here too: an integer 0 reads as on.
    return true;
}

bool enabled()
{
    return fromValue(SettingsStore::shared().value(key()));
}

void setEnabled(bool enabled)
{
    SettingsStore::shared().setValue(key(), enabled);
}

} // namespace pennafor::MenuBarExtraSetting
