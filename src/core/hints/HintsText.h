#pragma once

#include <QCoreApplication>
#include <QString>

namespace pennafor {

/// A text of a hint card, in its one translation context.
inline QString hintsTr(const char* text)
{
    return QCoreApplication::translate("Hints", text);
}

} // namespace pennafor
