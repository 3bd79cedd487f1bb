#pragma once

#include <QCoreApplication>
#include <QString>

namespace pennafor {

/// A text of the Overview, in its one translation context.
inline QString overviewTr(const char* text)
{
    return QCoreApplication::translate("Overview", text);
}

} // namespace pennafor
