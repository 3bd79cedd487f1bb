#pragma once

#include "core/attachments/PhotoReader.h"

namespace pennafor {

/// HEIC (and AVIF) photos through libheif: the primary image, with the
/// file's rotation and mirroring applied.
class HeifPhotoReader : public PhotoReader {
public:
    bool recognizes(const QByteArray& head) const override;
    Reading decode(const QByteArray& bytes, qint64 maxPixels, int maxEdge = 0) const override;
};

} // namespace pennafor
