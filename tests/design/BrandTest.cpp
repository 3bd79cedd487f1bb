/*
 * Checks the brand fonts by what they report and log, and the drawn marks by their sizes and
 * single painted pixels. The font tests share state that outlives a test: resetForTesting makes
 * the next registerFonts start over, from the bundle or from a folder, and available tells the
 * outcome. BrandLog listens while they register, so a failure is judged by its exact log lines.
 * The mark tests pass a widget through render and compare chosen points using near.
 */
#include "design/symbols/BrandLockup.h"
#include "design/symbols/BrandMark.h"
#include "design/symbols/GoogleMark.h"
#include "design/theme/BrandFonts.h"
#include "design/theme/Palette.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"

#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pennafor;

namespace {

// Collects the "brand" log lines written while it lives.
class BrandLog {
public:
    // The list is static because a Qt message handler is a plain function with no object to write
    // to. It is emptied here so that lines from an earlier BrandLog do not count.
    BrandLog() { s_lines.clear(), m_previous = qInstallMessageHandler(&BrandLog::handle); }
    ~BrandLog() { qInstallMessageHandler(m_previous); }
    const QStringList& lines() const { return s_lines; }

private:
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        // Messages of other categories are dropped, not passed on to the previous handler.
        if (qstrcmp(context.category, "brand") == 0)
            s_lines.append(message);
    }
    static inline QStringList s_lines;
    QtMessageHandler m_previous;
};

QImage render(QWidget& widget)
{
    // The palette is set first so that the colours do not depend on the desktop's appearance.
    // Grabbing works on a widget that was not shown.
    widget.setPalette(Theme::palette(Appearance::Light));
    return widget.grab().toImage();
}

bool near(const QColor& a, const QColor& b)
{
    // Each channel may differ by up to 11, which leaves room for antialiasing; 12 already fails.
    return std::abs(a.red() - b.red()) < 12 && std::abs(a.green() - b.green()) < 12
        && std::abs(a.blue() - b.blue()) < 12;
}

} // namespace

TEST(BrandFonts, RegistersBundledFacesOnceAndAgain)
{
    BrandFonts::resetForTesting();
    BrandLog log;
    BrandFonts::registerFonts();
    ASSERT_TRUE(BrandFonts::available());
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(u'\n').toStdString();
    // QFontInfo tells the family that was really matched, while QFont would only repeat the one
    // asked for.
    EXPECT_EQ(QFontInfo(BrandFonts::medium(20)).family(), QFontInfo(BrandFonts::regular(20)).family());
    EXPECT_TRUE(QFontInfo(BrandFonts::medium(20)).family().contains(u"Plex"));

    BrandFonts::registerFonts(); // nothing to do
    EXPECT_TRUE(BrandFonts::available());

    // Faces this process registered already count as registered.
    BrandFonts::resetForTesting();
    BrandFonts::registerFonts();
    EXPECT_TRUE(BrandFonts::available());
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST(BrandFonts, MissingFileFallsBackToTheSystemFont)
{
    QTemporaryDir dir;
    // Only the regular face is put in the folder, so the medium one is the single face missing.
    ASSERT_TRUE(QFile::copy(QStringLiteral(":/Fonts/IBMPlexSans_400Regular.ttf"),
        dir.filePath(QStringLiteral("IBMPlexSans_400Regular.ttf"))));
    BrandFonts::resetForTesting();
    BrandLog log;
    BrandFonts::registerFonts(dir.path());
    EXPECT_FALSE(BrandFonts::available());
    BrandFonts::registerFonts(dir.path()); // tried again, and logged again
    EXPECT_FALSE(BrandFonts::available());
    // Two calls give two equal lines, and the face that is present adds none.
    EXPECT_EQ(log.lines(), QStringList(2, QStringLiteral("brand font missing from bundle: IBMPlexSans_500Medium")));
    EXPECT_EQ(BrandFonts::medium(20).families(), Typography::systemFont(20).families());
    EXPECT_EQ(BrandFonts::medium(20).weight(), QFont::Medium);

    // The font in the folder "Fonts" is found as well.
    QDir(dir.path()).mkdir(QStringLiteral("Fonts"));
    // The folder has to exist by now, because QFile::copy does not create it.
    ASSERT_TRUE(QFile::copy(QStringLiteral(":/Fonts/IBMPlexSans_500Medium.ttf"),
        dir.filePath(QStringLiteral("Fonts/IBMPlexSans_500Medium.ttf"))));
    BrandFonts::registerFonts(dir.path());
    EXPECT_TRUE(BrandFonts::available());
}

TEST(BrandFonts, UnreadableFileIsReportedAndNotCounted)
{
    QTemporaryDir dir;
    for (const QString& name : BrandFonts::fontNames()) {
        QFile file(dir.filePath(name + u".ttf"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The text reaches the disk when the file object goes out of scope at the end of each
        // pass, before registerFonts reads the folder.
        file.write("not a font");
    }
    BrandFonts::resetForTesting();
    BrandLog log;
    BrandFonts::registerFonts(dir.path());
    EXPECT_FALSE(BrandFonts::available());
    // QFontDatabase gives -1 for a font it cannot load. Both names are reported, so the first
    // failure does not end the run.
    EXPECT_EQ(log.lines(),
        (QStringList { QStringLiteral("brand font registration failed: IBMPlexSans_400Regular code=-1"),
            QStringLiteral("brand font registration failed: IBMPlexSans_500Medium code=-1") }));
    // Leaves the bundled faces registered for tests that run later in this process.
    BrandFonts::resetForTesting();
    BrandFonts::registerFonts();
}

TEST(BrandMark, SizeStrokeAndColours)
{
    BrandMark mark(520);
    EXPECT_EQ(mark.sizeHint(), QSize(520, 434));
    EXPECT_DOUBLE_EQ(BrandMark::lineWidth(520), 72.0);
    EXPECT_EQ(mark.accessibleName(), "Pennafor");

    const QImage image = render(mark);
    // The two points mirror each other: 98 from the left edge, and 519 - 98 = 421 in a picture 520
    // wide.
    const QPoint leftArm(98, 217); // halfway along the first segment
    const QPoint rightArm(421, 217); // halfway along the last segment
    EXPECT_TRUE(near(image.pixelColor(leftArm), Palette::g400()));
    EXPECT_TRUE(near(image.pixelColor(rightArm), Palette::bl500()));
    EXPECT_EQ(image.pixelColor(5, 420).alpha(), 0); // outside the strokes stays clear

    BrandMark mono(520, QColor(Qt::red));
    const QImage monoImage = render(mono);
    EXPECT_TRUE(near(monoImage.pixelColor(leftArm), Qt::red));
    EXPECT_TRUE(near(monoImage.pixelColor(rightArm), Qt::red));
}

TEST(BrandLockup, TaglineAddsARow)
{
    BrandFonts::registerFonts();
    BrandLockup plain(40, 30, false);
    BrandLockup tagged(40, 30, true);
    EXPECT_EQ(plain.accessibleName(), "Pennafor 2");
    EXPECT_GT(tagged.sizeHint().height(), plain.sizeHint().height() + 12);
    EXPECT_GE(plain.sizeHint().width(), 40 + 12);
    const QImage image = render(plain);
    EXPECT_FALSE(image.isNull());
}

TEST(GoogleMark, FourColouredSegments)
{
    GoogleMark mark(48);
    EXPECT_EQ(mark.sizeHint(), QSize(48, 48));
    const QImage image = render(mark);
    EXPECT_TRUE(near(image.pixelColor(24, 3), rgbColor(0xEA4335))); // upper arc
    EXPECT_TRUE(near(image.pixelColor(40, 24), rgbColor(0x4285F4))); // right bar
    EXPECT_TRUE(near(image.pixelColor(3, 24), rgbColor(0xFBBC05))); // left arc
    EXPECT_TRUE(near(image.pixelColor(24, 45), rgbColor(0x34A853))); // lower arc
    EXPECT_EQ(image.pixelColor(16, 24).alpha(), 0); // the hollow of the G
}
