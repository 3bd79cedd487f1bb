#include "core/attachments/AttachmentImages.h"
#include "core/attachments/PhotoReader.h"
#include "support/AwaitTask.h"
#include "support/ImageBytes.h"
#include "support/ProgressiveJpeg.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtEndian>

#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

#include <libheif/heif.h>

#include <chrono>
#include <cstring>
#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

using namespace pennafor;
using pennafor::testing::kMostProgressiveScans;
using pennafor::testing::progressiveJpeg;
using pennafor::testing::progressivelyEncoded;

namespace {

QByteArray encoded(const QImage& image, const char* format)
{
    return pennafor::testing::encodedImage(image, format);
}

QImage solid(int width, int height, QColor color)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

/// Answers downloads on a later turn of the event loop, counting them.
struct FakeService {
    QHash<QString, QByteArray> files; ///< path -> bytes; a missing path fails
    QStringList requested;

    AttachmentImages::Download download()
    {
        return [this](QString path) -> QCoro::Task<QByteArray> {
            requested << path;
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
            if (!files.contains(path))
                throw std::runtime_error("HTTP 404");
            co_return files.value(path);
        };
    }
};

/// A HEIC file made with libheif's encoder; `orientation` is how the stored
/// pixels turn to be shown upright.
QByteArray encodedHeic(const QImage& source, heif_orientation orientation = heif_orientation_normal)
{
    heif_init(nullptr);
    const QImage rgb = source.convertToFormat(QImage::Format_RGB888);
    QByteArray bytes;
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    heif_image* image = nullptr;
    heif_encoding_options* options = heif_encoding_options_alloc();
    if (heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code == heif_error_Ok
        && heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image).code
            == heif_error_Ok
        && heif_image_add_plane(image, heif_channel_interleaved, rgb.width(), rgb.height(), 8).code == heif_error_Ok) {
        int stride = 0;
        uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
        for (int y = 0; y < rgb.height(); ++y)
            std::memcpy(plane + y * stride, rgb.constScanLine(y), size_t(rgb.width() * 3));
        heif_encoder_set_lossy_quality(encoder, 95);
        options->image_orientation = orientation;
        if (heif_context_encode_image(context, image, encoder, options, nullptr).code == heif_error_Ok) {
            heif_writer writer {};
            writer.writer_api_version = 1;
            writer.write = [](heif_context*, const void* data, size_t size, void* target) {
                static_cast<QByteArray*>(target)->append(static_cast<const char*>(data), qsizetype(size));
                return heif_error { heif_error_Ok, heif_suberror_Unspecified, "" };
            };
            heif_context_write(context, &writer, &bytes);
        }
    }
    heif_encoding_options_free(options);
    if (image)
        heif_image_release(image);
    if (encoder)
        heif_encoder_release(encoder);
    heif_context_free(context);
    heif_deinit();
    return bytes;
}

/// `jpeg` with an EXIF orientation 6 ("turn 90° clockwise to show").
QByteArray withOrientation6(QByteArray jpeg)
{
    const QByteArray exif = QByteArray::fromHex("FFE10022"
                                                "457869660000" // "Exif\0\0"
                                                "4D4D002A00000008" // big-endian TIFF, IFD at 8
                                                "0001" // one entry
                                                "011200030000000100060000" // Orientation = 6
                                                "00000000");
    jpeg.insert(2, exif); // after the SOI marker
    return jpeg;
}

/// A JPEG whose header states `width` × `height` pixels: a small one with its
/// frame size rewritten, so its scan data ends early (decoders fill the rest).
QByteArray jpegStating(int width, int height)
{
    QByteArray jpeg = encoded(solid(16, 16, Qt::red), "JPEG");
    for (qsizetype at = 2; at + 9 < jpeg.size();) {
        const auto marker = quint8(jpeg[at + 1]);
        if (marker == 0xC0 || marker == 0xC2) {
            jpeg[at + 5] = char(height >> 8);
            jpeg[at + 6] = char(height & 0xFF);
            jpeg[at + 7] = char(width >> 8);
            jpeg[at + 8] = char(width & 0xFF);
            return jpeg;
        }
        at += 2 + ((quint8(jpeg[at + 2]) << 8) | quint8(jpeg[at + 3]));
    }
    return {};
}

/// `jpeg` with a few stray bytes before every scan but the first, which a
/// decoder passes over.
QByteArray strayBytesBeforeLaterScans(QByteArray jpeg)
{
    const QByteArray marker = QByteArray::fromHex("FFDA");
    qsizetype at = jpeg.indexOf(marker);
    while ((at = jpeg.indexOf(marker, at + 2)) >= 0) {
        jpeg.insert(at, "stray");
        at += 5;
    }
    return jpeg;
}

/// A HEIC file whose header states `width` × `height` pixels: a small one
/// with its image size ("ispe": version and flags, then width and height as
/// 32-bit big-endian numbers) rewritten.
QByteArray heicStating(int width, int height)
{
    QByteArray heic = encodedHeic(solid(64, 64, Qt::red));
    const qsizetype at = heic.indexOf("ispe");
    if (at < 0 || at + 16 > heic.size())
        return {};
    qToBigEndian<quint32>(quint32(width), heic.data() + at + 8);
    qToBigEndian<quint32>(quint32(height), heic.data() + at + 12);
    return heic;
}

/// An icon file holding one PNG: Qt's reader for it tells no size before
/// decoding. A one-bit picture, so a large one stays small in memory.
QByteArray icnsHolding(int width, int height)
{
    QImage mono(width, height, QImage::Format_Mono);
    mono.fill(1);
    const QByteArray png = encoded(mono, "PNG");
    QByteArray element = "ic10"; // the 1024 × 1024 icon, as PNG
    char length[4];
    qToBigEndian<quint32>(quint32(png.size() + 8), length);
    element.append(length, 4).append(png);
    QByteArray file = "icns";
    qToBigEndian<quint32>(quint32(element.size() + 8), length);
    return file.append(length, 4).append(element);
}

/// Runs `body` with Qt's bound on decoded pictures at `megabytes`, then puts
/// back the one the test program set at start-up.
template <class Body>
void withDecodeLimit(int megabytes, Body body)
{
    const int installed = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(megabytes);
    body();
    QImageReader::setAllocationLimit(installed);
}

template <class T>
T wait(QCoro::Task<T>&& task)
{
    return test::awaitTask(std::move(task));
}

class AttachmentImagesTest : public ::testing::Test {
protected:
    QTemporaryDir root;
    FakeService service;
    AttachmentImages images { service.download(), root.path() + QStringLiteral("/photos") };
    const AttachmentDTO a { QStringLiteral("a1"), QStringLiteral("/attachments/a1") };
};

} // namespace

TEST_F(AttachmentImagesTest, ConcurrentRequestsShareOneDownloadAndTheCache)
{
    service.files.insert(a.url, encoded(solid(8, 4, Qt::red), "PNG"));
    auto first = images.image(a);
    auto second = images.image(a);
    const QImage one = wait(std::move(first));
    const QImage two = wait(std::move(second));
    EXPECT_EQ(service.requested, QStringList { a.url });
    EXPECT_EQ(one.size(), QSize(8, 4));
    EXPECT_FALSE(two.isNull());
    EXPECT_EQ(one, two);
    EXPECT_TRUE(images.isCached(a.id));

    EXPECT_EQ(wait(images.image(a)), one); // from the cache
    EXPECT_EQ(service.requested.size(), 1);

    images.removeCached(a.id);
    EXPECT_FALSE(images.isCached(a.id));
    wait(images.image(a));
    EXPECT_EQ(service.requested.size(), 2);
}

TEST_F(AttachmentImagesTest, FailuresCacheNothingAndTheNextRequestTriesAgain)
{
    const AttachmentDTO notAnImage { QStringLiteral("b2"), QStringLiteral("/attachments/b2") };
    service.files.insert(notAnImage.url, "not an image");
    for (const AttachmentDTO& attachment : { a, notAnImage }) {
        EXPECT_TRUE(wait(images.image(attachment)).isNull());
        EXPECT_FALSE(images.isCached(attachment.id));
    }
    service.files.insert(a.url, encoded(solid(2, 2, Qt::blue), "PNG"));
    EXPECT_FALSE(wait(images.image(a)).isNull());
    EXPECT_EQ(service.requested, QStringList({ a.url, notAnImage.url, a.url }));
}

TEST_F(AttachmentImagesTest, DifferentIdsNeverShareAnEntry)
{
    const AttachmentDTO sameURL { QStringLiteral("c3"), a.url };
    service.files.insert(a.url, encoded(solid(2, 2, Qt::green), "PNG"));
    wait(images.image(a));
    wait(images.image(sameURL));
    EXPECT_EQ(service.requested.size(), 2);
}

TEST_F(AttachmentImagesTest, LocalCopyIsPrivateAtomicAndReused)
{
    service.files.insert(a.url, "jpeg bytes");
    const auto path = wait(images.temporaryFile(a));
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, images.folder() + QStringLiteral("/a1.jpg"));
    QFile file(*path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "jpeg bytes");
    const auto permissions = QFile::permissions(images.folder());
    EXPECT_TRUE(permissions.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    EXPECT_FALSE(permissions
        & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
            | QFileDevice::WriteOther | QFileDevice::ExeOther));

    EXPECT_EQ(wait(images.temporaryFile(a)), path); // no second download
    EXPECT_EQ(service.requested.size(), 1);

    images.clear(); // sign-out
    EXPECT_FALSE(QFileInfo::exists(images.folder()));
}

TEST_F(AttachmentImagesTest, LocalCopyFailuresGiveNoPath)
{
    // Download fails: no file.
    EXPECT_FALSE(wait(images.temporaryFile(a)));
    EXPECT_FALSE(QFileInfo::exists(images.folder() + QStringLiteral("/a1.jpg")));

    // Ids that are not plain ids never become file names, and are not fetched.
    for (const char* id : { "../escape", "a/b", "", ".hidden", "x y" }) {
        const AttachmentDTO odd { QString::fromUtf8(id), QStringLiteral("/attachments/odd") };
        EXPECT_FALSE(wait(images.temporaryFile(odd))) << id;
    }
    EXPECT_EQ(service.requested, QStringList { a.url });

    // The folder cannot be made (a file is in the way): no path.
    QFile blocker(images.folder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    service.files.insert(a.url, "bytes");
    EXPECT_FALSE(wait(images.temporaryFile(a)));
}

TEST_F(AttachmentImagesTest, ALinkedFolderIsRefusedAndItsTargetLeftAlone)
{
    // Someone made the cache folder a link to a folder of theirs or of the user's.
    const QString target = root.path() + QStringLiteral("/elsewhere");
    ASSERT_TRUE(QDir().mkpath(target));
    QFile::setPermissions(target,
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
            | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);
    const auto modeBefore = QFile::permissions(target);
    QFile kept(target + QStringLiteral("/kept.txt"));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.close();
    ASSERT_TRUE(QFile::link(target, images.folder()));
    service.files.insert(a.url, "jpeg bytes");

    EXPECT_FALSE(wait(images.temporaryFile(a)));
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("/a1.jpg")));
    EXPECT_EQ(QFile::permissions(target), modeBefore); // the target's mode is untouched
    images.clear();
    EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral("/kept.txt"))); // nor are its files deleted
}

TEST_F(AttachmentImagesTest, AFolderOfAnotherUserIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "handing a folder to another user needs root";
    ASSERT_TRUE(QDir().mkpath(images.folder()));
    ASSERT_EQ(::chown(QFile::encodeName(images.folder()).constData(), 65534, 65534), 0);
    service.files.insert(a.url, "jpeg bytes");
    EXPECT_FALSE(wait(images.temporaryFile(a)));
    EXPECT_FALSE(QFileInfo::exists(images.folder() + QStringLiteral("/a1.jpg")));
}

TEST_F(AttachmentImagesTest, APlantedLinkIsNeitherReturnedNorWrittenThrough)
{
    const QString outside = root.path() + QStringLiteral("/outside.txt");
    QFile file(outside);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a photo of this event");
    file.close();
    ASSERT_TRUE(QDir().mkpath(images.folder()));
    const QString entry = images.folder() + QStringLiteral("/a1.jpg");
    ASSERT_TRUE(QFile::link(outside, entry));
    service.files.insert(a.url, "jpeg bytes");

    const auto path = wait(images.temporaryFile(a));
    ASSERT_TRUE(path);
    EXPECT_EQ(service.requested, QStringList { a.url }); // the link did not count as a copy
    EXPECT_FALSE(QFileInfo(*path).isSymLink());
    QFile copy(*path);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), "jpeg bytes");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "not a photo of this event"); // the link's target is untouched
}

TEST_F(AttachmentImagesTest, ADownloadOutlivedBySignOutOrItsStoreLeavesNothing)
{
    enum class Ending { SignOut, StoreDeleted };
    for (Ending ending : { Ending::SignOut, Ending::StoreDeleted }) {
        const char* name = ending == Ending::SignOut ? "sign-out" : "store deleted";
        QTemporaryDir dir;
        FakeService photos;
        photos.files.insert(a.url, encoded(solid(4, 4, Qt::red), "PNG"));
        auto* store = new AttachmentImages(photos.download(), dir.path() + QStringLiteral("/photos"));
        const QString folder = store->folder();

        // Both downloads are running when the ending comes.
        auto preview = store->temporaryFile(a);
        auto picture = store->image(a);
        if (ending == Ending::SignOut)
            store->clear();
        else
            delete store;

        EXPECT_FALSE(wait(std::move(preview))) << name;
        EXPECT_TRUE(wait(std::move(picture)).isNull()) << name;
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/a1.jpg"))) << name;
        if (ending == Ending::SignOut) {
            EXPECT_FALSE(store->isCached(a.id)) << name;
            // The next request after the sign-out downloads afresh.
            EXPECT_FALSE(wait(store->image(a)).isNull()) << name;
            EXPECT_EQ(photos.requested.size(), 3) << name;
            delete store;
        }
    }
}

TEST_F(AttachmentImagesTest, PhotosAreKeptAtTheSizeTheirThumbnailsShow)
{
    // The shorter side covers the largest thumbnail edge (64 at a pixel ratio
    // of 1), never enlarged; a long panorama keeps its middle, at most twice
    // as long as high, which is more than any thumbnail shows of it.
    struct Case {
        const char* name;
        QByteArray bytes;
        QSize kept;
    };
    QImage panorama = solid(4000, 400, Qt::red);
    for (int y = 0; y < 400; ++y)
        for (int x = 1400; x < 2600; ++x)
            panorama.setPixelColor(x, y, Qt::blue);
    QImage upright = solid(2400, 1200, Qt::blue); // shown turned: the red left half on top
    for (int y = 0; y < 1200; ++y)
        for (int x = 0; x < 1200; ++x)
            upright.setPixelColor(x, y, Qt::red);
    const Case cases[] = {
        { "landscape", encoded(solid(2400, 1800, Qt::gray), "JPEG"), QSize(85, 64) },
        { "portrait", encoded(solid(1800, 2400, Qt::gray), "JPEG"), QSize(64, 85) },
        { "square PNG", encoded(solid(1000, 1000, Qt::gray), "PNG"), QSize(64, 64) },
        { "panorama", encoded(panorama, "JPEG"), QSize(128, 64) },
        { "turned by its orientation", withOrientation6(encoded(upright, "JPEG")), QSize(64, 128) },
        { "small", encoded(solid(40, 30, Qt::gray), "JPEG"), QSize(40, 30) },
        { "at the edge", encoded(solid(96, 64, Qt::gray), "PNG"), QSize(96, 64) },
    };
    int n = 0;
    for (const auto& c : cases) {
        const AttachmentDTO photo { QStringLiteral("k%1").arg(++n), QStringLiteral("/attachments/k%1").arg(n) };
        service.files.insert(photo.url, c.bytes);
        const QImage kept = wait(images.image(photo));
        EXPECT_EQ(kept.size(), c.kept) << c.name;
        EXPECT_TRUE(images.isCached(photo.id)) << c.name;
        if (QByteArray(c.name) == "panorama") {
            EXPECT_GT(kept.pixelColor(2, 32).blue(), 200) << c.name;
            EXPECT_GT(kept.pixelColor(125, 32).blue(), 200) << c.name;
        }
        if (QByteArray(c.name) == "turned by its orientation") {
            EXPECT_GT(kept.pixelColor(32, 10).red(), 200) << c.name;
            EXPECT_GT(kept.pixelColor(32, 118).blue(), 200) << c.name;
        }
    }
}

TEST_F(AttachmentImagesTest, APhotoWhoseHeaderStatesTooManyPixelsIsRefused)
{
    // 7071 × 7071 is just within the limit of 50 million pixels, 7072 × 7072 just above it.
    const AttachmentDTO within { QStringLiteral("w1"), QStringLiteral("/attachments/w1") };
    const AttachmentDTO above { QStringLiteral("o1"), QStringLiteral("/attachments/o1") };
    service.files.insert(within.url, jpegStating(7071, 7071));
    service.files.insert(above.url, jpegStating(7072, 7072));

    EXPECT_EQ(wait(images.image(within)).size(), QSize(64, 64));
    EXPECT_TRUE(wait(images.image(above)).isNull());
    EXPECT_FALSE(images.isCached(above.id));
    // Like any photo that does not load: the next request asks again.
    EXPECT_TRUE(wait(images.image(above)).isNull());
    EXPECT_EQ(service.requested, QStringList({ within.url, above.url, above.url }));
}

TEST(AttachmentThumbnails, CoverTheEdgeAtTheScreensPixelRatioAndHoldTheLimit)
{
    EXPECT_EQ(AttachmentImages::kThumbnailEdge, 64); // the event details' 64 × 48 photo
    EXPECT_EQ(AttachmentImages::kMaxPhotoPixels, 50'000'000);
    EXPECT_EQ(AttachmentImages::kCacheLimit, 80);
    const QByteArray landscape = encoded(solid(2400, 1800, Qt::gray), "JPEG");
    EXPECT_EQ(AttachmentImages::thumbnail(landscape, 128).size(), QSize(171, 128));
    EXPECT_EQ(AttachmentImages::thumbnail(landscape, 64).size(), QSize(85, 64));
    EXPECT_EQ(AttachmentImages::thumbnail(jpegStating(7072, 7072), 128), QImage());
    EXPECT_EQ(AttachmentImages::thumbnail("not an image", 64), QImage());
}

TEST(AttachmentThumbnails, TheirSideIsKnownWithoutAGuiApplication)
{
    // These tests run under a plain core application: no screen, one pixel a point.
    ASSERT_FALSE(QCoreApplication::instance()->inherits("QGuiApplication"));
    EXPECT_EQ(AttachmentImages::thumbnailSide(), AttachmentImages::kThumbnailEdge);
}

TEST(AttachmentThumbnails, AJpegOfMoreScansThanTheServiceTakesKeepsItsPlaceholder)
{
    // Decoding a progressive JPEG passes over the whole picture once per scan:
    // a photo of more scans than the service takes is refused before decoding,
    // for its thumbnail and for its preview.
    struct Case {
        const char* name;
        QByteArray bytes;
        bool shown;
    };
    EXPECT_EQ(AttachmentImages::kMaxJpegScans, 64);
    const Case cases[] = {
        { "progressive, as image writers make them", progressivelyEncoded(solid(640, 480, Qt::darkCyan)), true },
        { "64 scans", progressiveJpeg(64), true },
        { "65 scans", progressiveJpeg(65), false },
        { "77 scans", progressiveJpeg(kMostProgressiveScans), false },
        { "65 scans, stray bytes between them", strayBytesBeforeLaterScans(progressiveJpeg(65)), false },
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    for (const Case& c : cases) {
        EXPECT_EQ(!AttachmentImages::thumbnail(c.bytes, 64).isNull(), c.shown) << c.name;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        EXPECT_EQ(!AttachmentImages::preview(path, QSize(900, 700)).isNull(), c.shown) << c.name;
    }
}

TEST(PhotoPreview, FitsItsBoxUprightAndHoldsTheBoundsOfThumbnails)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        QSize shown; ///< invalid: nothing is shown
    };
    QImage upright = solid(2400, 1200, Qt::blue); // shown turned: the red left half on top
    for (int y = 0; y < 1200; ++y)
        for (int x = 0; x < 1200; ++x)
            upright.setPixelColor(x, y, Qt::red);
    const Case cases[] = {
        { "landscape", encoded(solid(2400, 1800, Qt::gray), "JPEG"), QSize(900, 675) },
        { "turned by its orientation", withOrientation6(encoded(upright, "JPEG")), QSize(350, 700) },
        { "small, at its own size", encoded(solid(400, 300, Qt::gray), "PNG"), QSize(400, 300) },
        { "wider than the box, narrowed to it", encoded(solid(1000, 80, Qt::gray), "PNG"), QSize(900, 72) },
        { "too many pixels", jpegStating(7072, 7072), QSize() },
        { "no image", "not an image", QSize() },
    };
    QTemporaryDir dir;
    int n = 0;
    for (const Case& c : cases) {
        const QString path = dir.filePath(QStringLiteral("p%1.jpg").arg(++n));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        const QImage shown = AttachmentImages::preview(path, QSize(900, 700));
        EXPECT_EQ(shown.isNull() ? QSize() : shown.size(), c.shown) << c.name;
        if (QByteArray(c.name) == "turned by its orientation") {
            EXPECT_GT(shown.pixelColor(175, 100).red(), 200) << c.name;
            EXPECT_GT(shown.pixelColor(175, 600).blue(), 200) << c.name;
        }
    }
    EXPECT_TRUE(AttachmentImages::preview(dir.filePath(QStringLiteral("missing.jpg")), QSize(900, 700)).isNull());
}

TEST(AttachmentThumbnails, NoPhotoAboveTheLimitIsKeptWhateverTheDecodeBound)
{
    // Qt's bound on decoded pictures is set once for the whole app, large
    // enough for the user's own phone photos; photos from others are held to
    // 50 million pixels in every format and under any such bound. A HEIC
    // states its size in its header; an icon file tells none before decoding,
    // so it is measured once decoded.
    const QByteArray heicAbove = heicStating(7072, 7072);
    const QByteArray icnsAbove = icnsHolding(7072, 7072);
    const QByteArray heicWithin = encodedHeic(solid(200, 100, Qt::green));
    const QByteArray icnsWithin = icnsHolding(300, 200);
    const PhotoReader* heif = PhotoReader::forBytes(heicAbove);
    ASSERT_TRUE(heif);
    EXPECT_EQ(heif->size(heicAbove), QSize(7072, 7072));
    EXPECT_EQ(heif->size(heicWithin), QSize(200, 100));
    EXPECT_EQ(heif->size("not an image"), QSize());
    for (const int megabytes : { QImageReader::allocationLimit(), 1024, 0 }) {
        SCOPED_TRACE(megabytes);
        withDecodeLimit(megabytes, [&] {
            EXPECT_TRUE(AttachmentImages::thumbnail(heicAbove, 64).isNull());
            EXPECT_TRUE(AttachmentImages::thumbnail(icnsAbove, 64).isNull());
            EXPECT_EQ(AttachmentImages::thumbnail(heicWithin, 64).size(), QSize(128, 64));
            EXPECT_EQ(AttachmentImages::thumbnail(icnsWithin, 64).size(), QSize(96, 64));
        });
    }
}

TEST_F(AttachmentImagesTest, TheCacheHoldsEightyPhotos)
{
    const QByteArray bytes = encoded(solid(8, 8, Qt::green), "PNG");
    QList<AttachmentDTO> photos;
    for (int i = 0; i < 81; ++i) {
        photos.append({ QStringLiteral("c%1").arg(i), QStringLiteral("/attachments/c%1").arg(i) });
        service.files.insert(photos.last().url, bytes);
        wait(images.image(photos.last()));
    }
    int cached = 0;
    for (const AttachmentDTO& photo : photos)
        cached += images.isCached(photo.id) ? 1 : 0;
    EXPECT_EQ(cached, 80);
    EXPECT_TRUE(images.isCached(photos.last().id));
}

TEST(PreparedJPEG, LargePhotoIsBoundedByMaxEdge)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.jpg"));
    ASSERT_TRUE(solid(4000, 3000, Qt::darkCyan).save(path, "JPEG"));
    const auto jpeg = AttachmentImages::preparedJPEG(path, 2000);
    ASSERT_TRUE(jpeg);
    const QImage out = QImage::fromData(*jpeg, "JPEG");
    EXPECT_EQ(out.size(), QSize(2000, 1500));
}

TEST(PreparedJPEG, OrientationIsAppliedSoThePhotoIsUpright)
{
    // Stored landscape: left half red, right half blue; the EXIF orientation
    // 6 says "rotate 90° clockwise to show", so the left edge becomes the top.
    QImage stored(80, 40, QImage::Format_RGB32);
    stored.fill(Qt::blue);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            stored.setPixelColor(x, y, Qt::red);
    const QByteArray jpeg = withOrientation6(encoded(stored, "JPEG"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("portrait.jpg"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(jpeg);
    file.close();

    const auto prepared = AttachmentImages::preparedJPEG(path, 2000);
    ASSERT_TRUE(prepared);
    const QImage out = QImage::fromData(*prepared, "JPEG");
    ASSERT_EQ(out.size(), QSize(40, 80));
    EXPECT_GT(out.pixelColor(20, 10).red(), 200);
    EXPECT_GT(out.pixelColor(20, 70).blue(), 200);
    // Only pixels travel: the output has no orientation left to apply.
    QBuffer buffer;
    buffer.setData(*prepared);
    QImageReader reader(&buffer);
    EXPECT_EQ(reader.transformation(), QImageIOHandler::TransformationNone);
}

TEST(PreparedJPEG, SmallImagesAreReencodedAndNonImagesGiveNothing)
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("small.png"));
    ASSERT_TRUE(solid(30, 20, Qt::yellow).save(png, "PNG"));
    const auto jpeg = AttachmentImages::preparedJPEG(png, 2576);
    ASSERT_TRUE(jpeg);
    EXPECT_TRUE(jpeg->startsWith("\xFF\xD8"));
    EXPECT_EQ(QImage::fromData(*jpeg).size(), QSize(30, 20));

    const QString text = dir.filePath(QStringLiteral("notes.jpg"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("plain text, not a photo");
    file.close();
    EXPECT_FALSE(AttachmentImages::preparedJPEG(text, 2000));
    EXPECT_FALSE(AttachmentImages::preparedJPEG(dir.filePath(QStringLiteral("missing.jpg")), 2000));
}

TEST(PhotoFormats, PhonePhotoFormatsAreReadForDisplayAndPreparation)
{
    // Left half red, right half blue, so a misread shows.
    QImage picture(96, 64, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 48; ++x)
            picture.setPixelColor(x, y, Qt::red);
    struct Case {
        const char* format;
        QByteArray bytes;
    };
    const Case cases[] = {
        { "WebP", encoded(picture, "WEBP") },
        { "TIFF", encoded(picture, "TIFF") },
        { "HEIC", encodedHeic(picture) },
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(c.bytes.isEmpty()) << c.format << ": no encoder here";
        QTemporaryDir dir;
        FakeService service;
        service.files.insert(QStringLiteral("/attachments/p"), c.bytes);
        AttachmentImages images(service.download(), dir.path() + QStringLiteral("/photos"));

        const QImage shown = wait(images.image({ QStringLiteral("p"), QStringLiteral("/attachments/p") }));
        ASSERT_EQ(shown.size(), QSize(96, 64)) << c.format;
        EXPECT_GT(shown.pixelColor(10, 32).red(), 200) << c.format;
        EXPECT_GT(shown.pixelColor(86, 32).blue(), 200) << c.format;

        const QString path = dir.filePath(QStringLiteral("picked"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        const auto jpeg = AttachmentImages::preparedJPEG(path, 48);
        ASSERT_TRUE(jpeg) << c.format;
        const QImage prepared = QImage::fromData(*jpeg, "JPEG");
        EXPECT_EQ(prepared.size(), QSize(48, 32)) << c.format;
        EXPECT_GT(prepared.pixelColor(5, 16).red(), 200) << c.format;
    }
}

TEST(PhotoFormats, AHeicPhotoComesOutUpright)
{
    // Stored landscape, red left and blue right, to be turned 90° clockwise.
    QImage stored(96, 64, QImage::Format_RGB32);
    stored.fill(Qt::blue);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 48; ++x)
            stored.setPixelColor(x, y, Qt::red);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("portrait.heic"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(encodedHeic(stored, heif_orientation_rotate_90_cw));
    file.close();

    const auto prepared = AttachmentImages::preparedJPEG(path, 2000);
    ASSERT_TRUE(prepared);
    const QImage out = QImage::fromData(*prepared, "JPEG");
    ASSERT_EQ(out.size(), QSize(64, 96));
    EXPECT_GT(out.pixelColor(32, 10).red(), 200);
    EXPECT_GT(out.pixelColor(32, 86).blue(), 200);
}

TEST(PhotoFormats, AHeicPhotoAboveTheDecodeLimitIsRefusedLikeQtsOwnFormats)
{
    const QByteArray heic = encodedHeic(solid(1024, 512, Qt::green)); // 2 MiB of pixels
    const PhotoReader* reader = PhotoReader::forBytes(heic);
    ASSERT_TRUE(reader);
    withDecodeLimit(1, [&] { EXPECT_TRUE(reader->read(heic).isNull()); }); // MiB
    EXPECT_EQ(reader->read(heic).size(), QSize(1024, 512));
}
