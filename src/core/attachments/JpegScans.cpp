#include "core/attachments/JpegScans.h"

#include <cstring>

namespace pennafor::JpegScans {

namespace {

constexpr unsigned char kMarkerPrefix = 0xFF;
constexpr unsigned char kStartOfImage = 0xD8;
constexpr unsigned char kEndOfImage = 0xD9;
constexpr unsigned char kStartOfScan = 0xDA;

/// A marker without a length: a stuffed zero inside a scan's data, TEM, the
/// restart markers and the start of the image.
bool standsAlone(unsigned char marker)
{
    return marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= kStartOfImage);
}

} // namespace

int count(QByteArrayView bytes, int enough)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype size = bytes.size();
    if (size < 2 || data[0] != kMarkerPrefix || data[1] != kStartOfImage)
        return 0;
    int scans = 0;
    qsizetype at = 2;
    while (scans <= enough && at < size) {
        const void* prefix = std::memchr(data + at, kMarkerPrefix, size_t(size - at));
        if (!prefix)
            break;
        at = static_cast<const unsigned char*>(prefix) - data;
        while (at < size && data[at] == kMarkerPrefix) // fill bytes
            ++at;
        if (at >= size)
            break;
        const unsigned char marker = data[at++];
        if (marker == kEndOfImage)
            break;
        if (standsAlone(marker))
            continue;
        if (size - at < 2)
            break;
        const int length = (data[at] << 8) | data[at + 1];
        // The decoder gives up on a segment shorter than its own length field.
        if (length < 2)
            break;
        if (marker == kStartOfScan)
            ++scans;
        at += length;
    }
    return scans;
}

} // namespace pennafor::JpegScans
