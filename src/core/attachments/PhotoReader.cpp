/*
 * Picks a reader by a photo's leading bytes; HEIF is the format tried.
 */
#include "core/attachments/PhotoReader.h"

#include "core/attachments/HeifPhotoReader.h"

namespace pennafor {

const PhotoReader* PhotoReader::forBytes(const QByteArray& head)
{
    static const HeifPhotoReader heif;
    return heif.recognizes(head) ? &heif : nullptr;
}

} // namespace pennafor
