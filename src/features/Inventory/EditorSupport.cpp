#include "features/Inventory/EditorSupport.h"

#include <QUuid>

namespace pennafor::EditorSupport {

QString trimBlanks(const QString& text)
{
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && blank(text[start]))
        ++start;
    while (end > start && blank(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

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
