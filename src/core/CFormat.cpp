/*
 * Formats into a stack buffer and turns to the heap only for longer text.
 */
#include "core/CFormat.h"

#include <QByteArray>

#include <cstdio>

namespace pennafor {

QString cFormat(const char* format, double value)
{
    char small[64];
    const int length = std::snprintf(small, sizeof small, format, value);
    if (length < 0)
        return {};
    if (length < int(sizeof small))
        return QString::fromUtf8(small, length);
    // The returned length leaves out the closing null, so 64 characters already need this buffer,
    // of 65 bytes.
    QByteArray large(length + 1, Qt::Uninitialized);
    std::snprintf(large.data(), large.size(), format, value);
    return QString::fromUtf8(large.constData(), length);
}

} // namespace pennafor
