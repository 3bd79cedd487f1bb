#pragma once

#include <QString>
#include <QVariant>

namespace pennafor::MenuBarExtraSetting {

/// "pennafor2.menuBarExtra": whether the tray icon and its panel are wanted.
inline QString key()
{
    return QStringLiteral("pennafor2.menuBarExtra");
}

/// The stored value as a flag: on when absent; a bool, or the text "true" or
/// "false" (how the settings file hands back a stored bool), is that flag;
/// anything else counts as on.
bool fromValue(const QVariant& value);

/// The flag as the settings hold it now.
bool enabled();
/// Stores the flag.
void setEnabled(bool enabled);

} // namespace pennafor::MenuBarExtraSetting
