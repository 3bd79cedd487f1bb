#pragma once

#include <QCoreApplication>
#include <QString>

namespace pennafor {

/// A text of the charts screen and its insight pages, in their one translation context.
inline QString chartsTr(const char* text)
{
    return QCoreApplication::translate("Charts", text);
}

} // namespace pennafor
