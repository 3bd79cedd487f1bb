#include "features/Inventory/EditorSupport.h"

#include <QUuid>

namespace pennafor::EditorSupport {

QString newID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

std::optional<QString> sheetGroup(const QString& recordGroup, const std::optional<QString>& activeGroup)
{
    if (!recordGroup.isEmpty())
        return recordGroup;
    return activeGroup;
}

} // namespace pennafor::EditorSupport
