#include "core/attachments/JpegScans.h"

#include "support/ImageBytes.h"
#include "support/ProgressiveJpeg.h"

#include <QBuffer>
#include <QImageWriter>

#include <gtest/gtest.h>

using namespace pennafor;
using namespace pennafor::testing;

namespace {

/// `jpeg` with `extra` put before every start-of-scan marker but the first.
QByteArray beforeLaterScans(QByteArray jpeg, const QByteArray& extra)
{
    const QByteArray marker = QByteArray::fromHex("FFDA");
    qsizetype at = jpeg.indexOf(marker);
    while ((at = jpeg.indexOf(marker, at + 2)) >= 0) {
        jpeg.insert(at, extra);
        at += extra.size();
    }
    return jpeg;
}

/// `jpeg` with `extra` just after the start of the image.
QByteArray afterStart(QByteArray jpeg, const QByteArray& extra)
{
    return jpeg.insert(2, extra);
}

QImage colourful(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
    return image;
}

} // namespace

TEST(JpegScans, CountsTheScansADecoderReads)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        int scans;
    };
    const QByteArray three = progressiveJpeg(3);
    // An APP1 segment holding a little JPEG of its own, as an EXIF thumbnail does.
    const QByteArray embedded = progressive_jpeg::segment(0xE1, "Exif" + QByteArray(2, '\0') + progressiveJpeg(2));
    const Case cases[] = {
        { "no image", "not an image", 0 },
        { "nothing", QByteArray(), 0 },
        { "only the start", QByteArray::fromHex("FFD8"), 0 },
        { "a PNG", filledImage(8, 8, Qt::red), 0 },
        { "baseline, as the app writes", filledImage(64, 48, Qt::red, "JPEG"), 1 },
        // Colour in the usual progression: DC, then the AC bands and their refinements.
        { "progressive, as image writers make them", progressivelyEncoded(colourful(300, 200)), 10 },
        { "one scan", progressiveJpeg(1), 1 },
        { "64 scans", progressiveJpeg(64), 64 },
        { "65 scans", progressiveJpeg(65), 65 },
        { "77 scans", progressiveJpeg(kMostProgressiveScans), 77 },
        // Passed over as the decoder does: none of them starts a scan.
        { "stuffed zeros, restart markers and fill bytes in the data",
            beforeLaterScans(three, QByteArray::fromHex("00FF00FFD0FFFFD7")), 3 },
        { "stray bytes before a scan", beforeLaterScans(three, "stray"), 3 },
        { "fill bytes before a scan", beforeLaterScans(three, QByteArray::fromHex("FFFFFF")), 3 },
        { "a scan's marker inside another segment", afterStart(three, embedded), 3 },
        { "a segment shorter than its length field", afterStart(three, QByteArray::fromHex("FFE10001")), 0 },
        { "a segment running past the end", afterStart(three, QByteArray::fromHex("FFE1FFFF")), 0 },
        { "the end of the image before its scans", afterStart(three, QByteArray::fromHex("FFD9")), 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(JpegScans::count(c.bytes, 100), c.scans) << c.name;
}

TEST(JpegScans, CountingStopsAboveEnough)
{
    // Ten thousand scans of one band, as a hostile photo holds them: the walk
    // ends at the first scan above the bound.
    const QByteArray one = progressive_jpeg::scan(1, 63, 0, 0);
    QByteArray many = progressiveJpeg(1);
    many.chop(2);
    for (int i = 0; i < 10'000; ++i)
        many += one;
    many += QByteArray::fromHex("FFD9");
    EXPECT_EQ(JpegScans::count(many, 64), 65);
    EXPECT_EQ(JpegScans::count(many, 20'000), 10'001);
    EXPECT_EQ(JpegScans::count(progressiveJpeg(64), 64), 64);
    EXPECT_EQ(JpegScans::count(progressiveJpeg(65), 64), 65);
}

TEST(JpegScans, TruncatedBytesCountTheScansBeforeTheCut)
{
    // Every prefix: never more than the whole file's scans, never fewer as the
    // prefix grows, and nothing read past its end (the sanitizers watch that).
    const QByteArray whole = progressiveJpeg(65);
    int before = 0;
    for (qsizetype length = 0; length <= whole.size(); ++length) {
        // A copy of its own, so a read past the prefix reads outside it.
        const QByteArray prefix(whole.constData(), length);
        const int scans = JpegScans::count(prefix, 100);
        EXPECT_GE(scans, before) << length;
        EXPECT_LE(scans, 65) << length;
        before = scans;
    }
    EXPECT_EQ(before, 65);
}

TEST(JpegScans, GarbageNeverCountsMoreThanItsMarkers)
{
    // Random bytes behind a start of image: no crash, and never more scans
    // than start-of-scan markers in them.
    quint32 state = 12345;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return char(state >> 24);
    };
    for (int round = 0; round < 200; ++round) {
        QByteArray bytes = QByteArray::fromHex("FFD8");
        const int length = 1 + round * 7;
        for (int i = 0; i < length; ++i)
            bytes += (i % 5 == 0) ? char(0xFF) : next();
        EXPECT_LE(JpegScans::count(bytes, 1000), bytes.count(QByteArray::fromHex("FFDA"))) << round;
    }
}
