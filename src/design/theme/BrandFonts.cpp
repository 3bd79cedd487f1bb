/*
 * Registers the two brand font files with Qt and builds fonts from them, falling back to the
 * system font until both are in place. registerFonts fills a shared state that regular and medium
 * read on each call, so fonts made before it succeeds stay system fonts. A failed attempt can be
 * repeated, and faces that already loaded are not added a second time.
 */
#include "design/theme/BrandFonts.h"

#include "design/theme/DesignResources.h"
#include "design/theme/Typography.h"

#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcBrand, "brand")

namespace pennafor::BrandFonts {

namespace {

struct State {
    bool available = false;
    QString regularFamily;
    QString mediumFamily;
    QHash<QString, QString> registered; // file path -> family, so a second registration is a success
};

State& state()
{
    static State s;
    return s;
}

QString locate(const QString& root, const QString& name)
{
    // With the root "/app" this tries "/app/NAME.ttf", then "/app/Fonts/NAME.ttf".
    const QString base = root.endsWith(u'/') ? root : root + u'/';
    for (const QString& candidate : QStringList { base + name + u".ttf", base + u"Fonts/" + name + u".ttf" }) {
        if (QFile::exists(candidate))
            return candidate;
    }
    return {};
}

} // namespace

QStringList fontNames()
{
    return { QStringLiteral("IBMPlexSans_400Regular"), QStringLiteral("IBMPlexSans_500Medium") };
}

bool available()
{
    return state().available;
}

void registerFonts(const QString& bundleRoot)
{
    State& s = state();
    if (s.available)
        return;
    initDesignResources();

    QStringList families;
    for (const QString& name : fontNames()) {
        const QString path = locate(bundleRoot, name);
        if (path.isEmpty()) {
            qCCritical(lcBrand, "brand font missing from bundle: %s", qUtf8Printable(name));
            continue;
        }
        if (const auto known = s.registered.constFind(path); known != s.registered.cend()) {
            families.append(*known);
            continue;
        }
        const int id = QFontDatabase::addApplicationFont(path);
        // addApplicationFont returns -1 on failure.
        const QStringList found = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        if (found.isEmpty()) {
            qCCritical(lcBrand, "brand font registration failed: %s code=%ld", qUtf8Printable(name), long(id));
            continue;
        }
        s.registered.insert(path, found.first());
        families.append(found.first());
    }
    // Both faces or neither: a skipped face would also shift the list, whose positions follow
    // fontNames(), regular first and medium second.
    if (families.size() == fontNames().size()) {
        s.regularFamily = families[0];
        s.mediumFamily = families[1];
        s.available = true;
    }
}

namespace {

QFont face(const QString& family, qreal pixelSize, QFont::Weight weight)
{
    QFont font = Typography::systemFont(pixelSize, weight);
    if (available()) {
        font.setFamilies({ family });
        // A style name left from the system font could take precedence over the weight when Qt
        // matches the family.
        font.setStyleName(QString());
    }
    return font;
}

} // namespace

QFont regular(qreal pixelSize)
{
    return face(state().regularFamily, pixelSize, QFont::Normal);
}

QFont medium(qreal pixelSize)
{
    return face(state().mediumFamily, pixelSize, QFont::Medium);
}

void resetForTesting()
{
    State& s = state();
    // The registered map is kept, because Qt still holds those fonts and the next registerFonts
    // can reuse their families.
    s.available = false;
    s.regularFamily.clear();
    s.mediumFamily.clear();
}

} // namespace pennafor::BrandFonts
