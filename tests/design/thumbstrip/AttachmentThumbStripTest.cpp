/*
 * Checks how a strip limits, loads and draws its attachment thumbnails, using an in-memory
 * download source that records each path asked for. The record shows when loading starts and how
 * many downloads the limit lets through. Downloads finish only once the event loop runs, so tests
 * can inspect the strip before and after loading, and grabbed renderings tell a drawn photo from
 * the placeholder.
 */
#include "design/records/AttachmentThumbStrip.h"
#include "core/attachments/AttachmentImages.h"
#include "support/AwaitTask.h"
#include "support/ImageBytes.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>

#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

using namespace pennafor;

namespace {

QList<AttachmentDTO> attachments(int count)
{
    QList<AttachmentDTO> list;
    // Ids and URLs follow the index, so a count of 2 gives p0 and p1, and a test can check the
    // order by number.
    for (int i = 0; i < count; ++i)
        list.append({ QStringLiteral("p%1").arg(i), QStringLiteral("/attachments/p%1").arg(i) });
    return list;
}

QByteArray png(int width, int height)
{
    return pennafor::testing::filledImage(width, height, Qt::red);
}

struct Fixture {
    QStringList requested;
    QHash<QString, QByteArray> files;
    AttachmentImages images { [this](QString path) -> QCoro::Task<QByteArray> {
        // Recorded before the suspension and the lookup, so failed downloads count as requests
        // too.
        requested << path;
        // Even a zero delay goes through a timer, so the result arrives in a later turn of the
        // event loop.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (!files.contains(path))
            throw std::runtime_error("404");
        co_return files.value(path);
    } };
};

bool waitForLoads(const AttachmentThumbStrip& strip)
{
    // True at once for a strip without thumbnails. A failed load leaves its image null, so this
    // suits only strips whose files are all present.
    return test::waitUntil([&strip] {
        const auto thumbs = strip.thumbs();
        return std::all_of(thumbs.cbegin(), thumbs.cend(), [](const auto* thumb) { return !thumb->image().isNull(); });
    });
}

} // namespace

TEST(AttachmentThumbStrip, ThumbnailsUpToTheLimitThenACount)
{
    struct Case {
        int count;
        int limit;
        int thumbs;
        QString label; ///< empty: no label
    };
    // The label counts what the limit leaves out: 5 attachments with a limit of 3 give "+2".
    // Exactly 3 leave nothing over and so no label, while a limit of 0 shows no thumbnail and
    // counts both.
    const Case cases[] = {
        { 5, 3, 3, QStringLiteral("+2") },
        { 3, 3, 3, {} },
        { 1, 3, 1, {} },
        { 2, 0, 0, QStringLiteral("+2") },
    };
    for (const auto& c : cases) {
        Fixture f;
        AttachmentThumbStrip strip(attachments(c.count), 26, c.limit, nullptr, &f.images);
        EXPECT_EQ(strip.thumbs().size(), c.thumbs) << c.count << "/" << c.limit;
        for (int i = 0; i < c.thumbs; ++i)
            EXPECT_EQ(strip.thumbs()[i]->attachment().id, QStringLiteral("p%1").arg(i));
        if (c.label.isEmpty()) {
            EXPECT_EQ(strip.overflowLabel(), nullptr);
        } else {
            ASSERT_NE(strip.overflowLabel(), nullptr);
            EXPECT_EQ(strip.overflowLabel()->text(), c.label);
            EXPECT_EQ(strip.overflowLabel()->font().pixelSize(), 9);
            EXPECT_EQ(strip.overflowLabel()->font().weight(), QFont::DemiBold);
        }
    }
}

TEST(AttachmentThumbStrip, OnlyShownThumbnailsLoadAndTheSizeStaysPut)
{
    Fixture f;
    for (const auto& a : attachments(5))
        f.files.insert(a.url, png(40, 20));
    AttachmentThumbStrip strip(attachments(5), 28, 3, nullptr, &f.images);
    // Applies style and font before the size is measured; otherwise the first `show()` could
    // change the hint for reasons unrelated to loading.
    strip.ensurePolished();
    const QSize before = strip.sizeHint();
    for (auto* thumb : strip.thumbs())
        EXPECT_EQ(thumb->size(), QSize(28, 28));
    EXPECT_TRUE(f.requested.isEmpty()); // nothing loads before it is shown

    strip.show();
    ASSERT_TRUE(waitForLoads(strip));
    // Five files are available, so 3 requests show that the two attachments behind the count are
    // not fetched.
    EXPECT_EQ(f.requested.size(), 3);
    for (auto* thumb : strip.thumbs())
        EXPECT_FALSE(thumb->image().isNull());
    EXPECT_EQ(strip.sizeHint(), before);
    // The photo fills the square: render and check a corner-free interior pixel.
    const QImage shot = strip.thumbs()[0]->grab().toImage();
    EXPECT_GT(shot.pixelColor(14, 14).red(), 200);
}

TEST(AttachmentThumbStrip, AFailedLoadKeepsThePlaceholder)
{
    Fixture f; // no files: every download fails
    AttachmentThumbStrip strip(attachments(1), 26, 3, nullptr, &f.images);
    strip.show();
    auto* thumb = strip.thumbs()[0];
    // Attaching the spy after `show()` is early enough, because the download cannot finish until
    // `wait` runs the event loop.
    QSignalSpy finished(thumb, &AttachmentThumbStrip::Thumb::loadFinished);
    ASSERT_TRUE(finished.wait(test::kWaitLimitMs));
    EXPECT_TRUE(thumb->image().isNull());
    EXPECT_EQ(thumb->size(), QSize(26, 26));
    const QImage shot = thumb->grab().toImage();
    // Both points lie in row 13 of the 26-pixel square, one in the middle and one near the left
    // edge, so a plain fill would make them equal.
    EXPECT_NE(shot.pixelColor(13, 13), shot.pixelColor(3, 13)); // the symbol is drawn in the middle
}
