// The kit in src/design owns a handful of Qt primitives: the alert, the popover, the progress bar, the
// borderless and plain buttons, the grouped form, the keyboard's focus ring and the wrapping of a label. Everywhere
// else they are reached through the kit, so one look holds on every screen. This test reads the sources and names each
// place that builds one of those primitives itself.

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTextStream>
#include <algorithm>

#include <gtest/gtest.h>

namespace {

struct Primitive {
    const char* what;
    QRegularExpression pattern;
    // The kit's files that own the primitive, relative to src/.
    QStringList owners;
};

struct Exception {
    const char* file;
    const char* what;
    const char* reason;
};

QString sourceRoot()
{
    return QStringLiteral(PENNAFOR_SOURCE_DIR "/src");
}

const QList<Primitive>& primitives()
{
    static const QList<Primitive> list {
        { "a message box",
            QRegularExpression(QStringLiteral(R"(\bnew\s+QMessageBox\b|\bQMessageBox\s+[A-Za-z_]\w*\s*[({;])")),
            { QStringLiteral("design/kit/Alert.cpp") } },
        { "a static message box",
            QRegularExpression(QStringLiteral(R"(\bQMessageBox::(information|warning|critical|question|about)\s*\()")),
            { QStringLiteral("design/kit/Alert.cpp") } },
        { "a popup window", QRegularExpression(QStringLiteral(R"(\bQt::Popup\b)")),
            { QStringLiteral("design/kit/Popover.cpp") } },
        { "a progress bar", QRegularExpression(QStringLiteral(R"(\bnew\s+QProgressBar\b)")),
            { QStringLiteral("design/kit/LinearProgress.cpp") } },
        { "a flat button", QRegularExpression(QStringLiteral(R"(\bsetFlat\s*\(\s*true\s*\))")),
            { QStringLiteral("design/kit/PlainButton.cpp"), QStringLiteral("design/kit/BorderlessButton.cpp") } },
        { "an auto-raised button", QRegularExpression(QStringLiteral(R"(\bsetAutoRaise\s*\(\s*true\s*\))")),
            { QStringLiteral("design/kit/BorderlessButton.cpp") } },
        { "a group box", QRegularExpression(QStringLiteral(R"(\bQGroupBox\b)")), {} },
        // Qt's own wrapping lets a word longer than the line widen its label or run out of it.
        { "a label wrapped by Qt",
            QRegularExpression(QStringLiteral(R"(\bsetWordWrap\s*\(\s*(true|(?!false\b)[a-z]\w*)\s*\))")),
            { QStringLiteral("design/kit/TokenLabel.cpp") } },
        { "the keyboard-focus flag", QRegularExpression(QStringLiteral(R"(\bWA_KeyboardFocusChange\b)")),
            { QStringLiteral("design/kit/FocusRing.cpp"), QStringLiteral("design/kit/FocusRing.h") } },
    };
    return list;
}

// Places that keep a primitive on purpose, each with its reason.
const QList<Exception>& exceptions()
{
    static const QList<Exception> list {
        { "design/kit/BorderlessButton.cpp", "its own focus look",
            "takes the style's own focus look off the option it draws, so that only the ring shows" },
    };
    return list;
}

bool excepted(const QString& file, const QString& what)
{
    for (const Exception& e : exceptions()) {
        if (file == QLatin1String(e.file) && what == QLatin1String(e.what))
            return true;
    }
    return false;
}

// The code of a line without its comment; a line that is all comment reads empty.
QString codeOf(const QString& line)
{
    const QString trimmed = line.trimmed();
    if (trimmed.startsWith(QLatin1String("//")) || trimmed.startsWith(QLatin1Char('*'))
        || trimmed.startsWith(QLatin1String("/*")))
        return {};
    const qsizetype comment = line.indexOf(QLatin1String("//"));
    return comment < 0 ? line : line.left(comment);
}

struct Hit {
    QString file;
    QString place;
    QString what;
};

QList<Hit> scan()
{
    static const QRegularExpression paintStart(
        QStringLiteral(R"(^\S.*::(paintEvent|paint|drawControl|drawPrimitive)\s*\()"));
    static const QRegularExpression focusRead(QStringLiteral(R"(\bhasFocus\s*\(\s*\)|\bState_HasFocus\b)"));

    QList<Hit> hits;
    QDirIterator it(
        sourceRoot(), { QStringLiteral("*.cpp"), QStringLiteral("*.h") }, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString file = QDir(sourceRoot()).relativeFilePath(path);
        QFile source(path);
        if (!source.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        QTextStream in(&source);
        int lineNumber = 0;
        bool inPaint = false;
        while (!in.atEnd()) {
            const QString line = in.readLine();
            ++lineNumber;
            const QString code = codeOf(line);
            if (paintStart.match(line).hasMatch())
                inPaint = true;
            else if (line.startsWith(QLatin1Char('}')))
                inPaint = false;
            if (code.isEmpty())
                continue;
            const QString place = QStringLiteral("src/%1:%2: %3").arg(file).arg(lineNumber).arg(line.trimmed());
            for (const Primitive& primitive : primitives()) {
                if (!primitive.owners.contains(file) && primitive.pattern.match(code).hasMatch())
                    hits.append({ file, place, QString::fromLatin1(primitive.what) });
            }
            if (inPaint && focusRead.match(code).hasMatch() && !code.contains(QLatin1String("FocusRing"))
                && file != QLatin1String("design/kit/FocusRing.cpp"))
                hits.append({ file, place, QStringLiteral("its own focus look") });
        }
    }
    return hits;
}

TEST(KitPrimitives, FeaturesReachThePrimitivesTheKitOwnsThroughTheKit)
{
    ASSERT_TRUE(QFile::exists(sourceRoot() + QStringLiteral("/design/kit/FocusRing.cpp")))
        << "sources not found under " << sourceRoot().toStdString();
    for (const Hit& hit : scan()) {
        if (!excepted(hit.file, hit.what))
            ADD_FAILURE() << hit.what.toStdString() << " built outside the kit at " << hit.place.toStdString();
    }
}

TEST(KitPrimitives, EveryExceptionStillNamesAPlaceThatHoldsItsPrimitive)
{
    // An exception left behind after its place moved to the kit would let the next such place pass unseen.
    const QList<Hit> hits = scan();
    for (const Exception& e : exceptions()) {
        const bool held = std::any_of(hits.begin(), hits.end(),
            [&e](const Hit& hit) { return hit.file == QLatin1String(e.file) && hit.what == QLatin1String(e.what); });
        EXPECT_TRUE(held) << e.file << ": " << e.what << " is no longer there";
    }
}

} // namespace
