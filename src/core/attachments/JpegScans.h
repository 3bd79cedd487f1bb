#pragma once

#include <QByteArrayView>

namespace pennafor::JpegScans {

/// How many scans a JPEG decoder would read in `bytes`, found from the
/// markers alone, without decoding. A progressive decoder passes over every
/// block of the picture once per scan, so the count bounds what decoding
/// costs. Counting stops once it is above `enough`, so a file of countless
/// scans costs no more than one of `enough` + 1. 0 for bytes that are no
/// JPEG; truncated or damaged bytes give the scans found up to the damage.
///
/// The markers are walked as the decoder walks them: a segment is stepped
/// over by its stated length, and anything between segments that is not a
/// marker (a scan's data, stray bytes) is passed over up to the next one.
/// Nothing is read beyond the end of `bytes`.
int count(QByteArrayView bytes, int enough);

} // namespace pennafor::JpegScans
