/*
 * Checks how a photo file becomes an upload-ready image, and how a scan attempt keeps its set of
 * segments. The photo tests write real files into a temporary directory, pass the path to
 * ReceiptPhotos::prepare() and look at the returned image, bytes and id, or at an empty result.
 * The attempt test works in memory, following one scanID through adds and removes.
 */
#include "core/receipts/ReceiptPhotos.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pennafor;

namespace {

ReceiptSegment segment(const char* id)
{
    // The id also serves as the data, so each segment has distinct bytes; the null image is enough
    // because the attempt test never reads pixels.
    return ReceiptSegment { id, QByteArray(id), QImage() };
}

} // namespace

TEST(ReceiptPhotos, PreparesALargePhotoToTheLongestEdgeInMemory)
{
    QTemporaryDir dir;
    QImage big(3000, 1200, QImage::Format_RGB32);
    big.fill(Qt::darkCyan);
    // Named like a PNG: the content decides.
    const QString path = dir.filePath("receipt.png");
    ASSERT_TRUE(big.save(path, "JPEG"));
    const auto prepared = ReceiptPhotos::prepare(path);
    ASSERT_TRUE(prepared);
    // The longer edge becomes 2576 and the other keeps the ratio: 1200 × 2576 / 3000 = 1030.4, so
    // 1030.
    EXPECT_EQ(prepared->image.size(), QSize(2576, 1030));
    EXPECT_TRUE(prepared->data.startsWith("\xFF\xD8\xFF"));
    EXPECT_EQ(prepared->id, prepared->id.toUpper());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1); // nothing written beside it
}

TEST(ReceiptPhotos, APhotoReadWholeBeyondQtsDefaultBoundStillPrepares)
{
    // A format without scaled decoding is read whole before it is shrunk:
    // 5800 × 5800 at four bytes a pixel is above Qt's default 128 MiB, within
    // the bound the app sets at start-up (as a large phone photo in HEIC is).
    QTemporaryDir dir;
    const QString path = dir.filePath("receipt.tiff");
    {
        // 5800 × 5800 × 4 = 134,560,000 bytes, just over the 134,217,728 of 128 MiB.
        QImage big(5800, 5800, QImage::Format_RGB32);
        big.fill(Qt::darkCyan);
        QImageWriter writer(path, "TIFF");
        writer.setCompression(1); // LZW: a small file
        ASSERT_TRUE(writer.write(big));
    }
    const auto prepared = ReceiptPhotos::prepare(path);
    ASSERT_TRUE(prepared);
    EXPECT_EQ(prepared->image.size(), QSize(2576, 2576));
    // Qt::darkCyan is (0, 128, 128); the margins allow small colour shifts but not a blank or
    // channel-swapped picture.
    const QColor middle = prepared->image.pixelColor(1288, 1288);
    EXPECT_LT(middle.red(), 20);
    EXPECT_NEAR(middle.green(), 128, 8);
    EXPECT_NEAR(middle.blue(), 128, 8);
}

TEST(ReceiptPhotos, RefusesWhatIsNotASmallLocalImageFile)
{
    QTemporaryDir dir;
    QFile text(dir.filePath("notes.jpg"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture at all");
    text.close();
    QFile huge(dir.filePath("huge.jpg"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    huge.write("\xFF\xD8\xFF");
    // One byte over the limit, behind a JPEG start, so the first bytes alone give no reason to
    // refuse it.
    ASSERT_TRUE(huge.resize(ReceiptPhotos::kMaxFileBytes + 1));
    huge.close();
    QFile empty(dir.filePath("empty.jpg"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    for (const QString& path :
        { text.fileName(), huge.fileName(), empty.fileName(), dir.path(), dir.filePath("missing.jpg") })
        EXPECT_FALSE(ReceiptPhotos::prepare(path)) << path.toStdString();
}

TEST(ReceiptScanAttempt, KeepsAtMostEightAndRenewsOnlyAnsweredSets)
{
    ReceiptScanAttempt attempt;
    QList<ReceiptSegment> ten;
    for (const char* id : { "1", "2", "3", "4", "5", "6", "7", "8", "9", "10" })
        ten.append(segment(id));
    attempt.add(ten);
    EXPECT_EQ(attempt.segments.size(), 8);
    EXPECT_EQ(attempt.segments.last().id, "8");
    const QString id = attempt.scanID;
    attempt.answered = true;
    // A refused add must leave both the id and the answered mark alone, as must removing an
    // unknown id below.
    attempt.add({ segment("11") }); // full: nothing changes
    EXPECT_EQ(attempt.scanID, id);
    EXPECT_TRUE(attempt.answered);
    attempt.remove("none");
    EXPECT_EQ(attempt.scanID, id);
    // A real change after an answer makes it a different set, so it gets a new scanID and counts
    // as unanswered.
    attempt.remove("3");
    EXPECT_EQ(attempt.segments.size(), 7);
    EXPECT_NE(attempt.scanID, id);
    EXPECT_FALSE(attempt.answered);
    EXPECT_EQ(attempt.scanID, attempt.scanID.toLower());
}
