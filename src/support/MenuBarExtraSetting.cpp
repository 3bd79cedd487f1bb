#include "support/MenuBarExtraSetting.h"

#include <QSettings>

namespace pennafor::MenuBarExtraSetting {

bool fromValue(const QVariant& value)
{
    if (!value.isValid())
        return true;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        if (text == QLatin1String("false"))
            return false;
    }
    return true;
}

bool enabled()
{
    return fromValue(QSettings().value(key()));
}

void setEnabled(bool enabled)
{
    QSettings().setValue(key(), enabled);
}

} // namespace pennafor::MenuBarExtraSetting
