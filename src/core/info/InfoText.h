#pragma once

#include <QCoreApplication>
#include <QString>

namespace pennafor {

/// A text of the item information sheet, in its one translation context.
inline QString infoTr(const char* text)
{
    return QCoreApplication::translate("Info", text);
}

} // namespace pennafor
