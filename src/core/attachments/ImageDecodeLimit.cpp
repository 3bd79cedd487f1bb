/*
 * Applies the shared decode limit to Qt's image readers, process-wide.
 */
#include "core/attachments/ImageDecodeLimit.h"

#include <QImageReader>

namespace pennafor::ImageDecodeLimit {

void install()
{
    QImageReader::setAllocationLimit(kMegabytes);
}

} // namespace pennafor::ImageDecodeLimit
