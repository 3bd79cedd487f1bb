/*
 * Looks symbols up by name and fills their outlines in a colour, either straight onto a painter or
 * through an icon engine for QIcon. A table built on first use maps each name to its source text,
 * and an outline is parsed when first needed and then kept. The icon engine holds only a name and
 * a colour choice: it settles the actual colour when asked to draw and keeps finished pixmaps in
 * QPixmapCache. Both ways of drawing end in the same paint function, which scales the 256-unit
 * grid to the target.
 */
#include "design/symbols/Symbols.h"

#include "design/symbols/SVGPath.h"
#include "design/symbols/SymbolDrawings.h"
#include "design/theme/DisabledLook.h"
#include "design/theme/Theme.h"

#include <QApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>

#include <optional>
#include <utility>

namespace pennafor::Symbols {

namespace {

struct Drawing {
    // Points into the span from symbolDrawings(), which has to outlive the table.
    const SymbolDrawing* source = nullptr;
    // Read the first time the symbol is drawn: start-up only asks which names exist.
    std::optional<QPainterPath> regular;
    std::optional<QPainterPath> fill;
};

int parsedCount = 0;

QHash<QString, Drawing>& table()
{
    // Entries are neither added nor removed after this, so pointers into the hash stay valid for
    // the callers of find and lookup.
    static QHash<QString, Drawing> drawings = [] {
        QHash<QString, Drawing> out;
        for (const SymbolDrawing& d : symbolDrawings())
            out.insert(QString::fromLatin1(d.id), Drawing { &d, std::nullopt, std::nullopt });
        return out;
    }();
    return drawings;
}

const QPainterPath& read(std::optional<QPainterPath>& slot, const char* data)
{
    if (!slot) {
        QPainterPath path = SVGPath::parse(QString::fromLatin1(data));
        // QPainterPath starts out with the odd-even rule, which would punch holes where subpaths
        // running the same way overlap.
        path.setFillRule(Qt::WindingFill);
        slot = std::move(path);
        ++parsedCount;
    }
    return *slot;
}

/// The table entry of `name` and whether it asks for the solid drawing.
std::pair<Drawing*, bool> find(const QString& name)
{
    auto& drawings = table();
    // The full name is tried first, so an entry whose own id ends in ".fill" wins over the solid
    // drawing of its base name.
    if (const auto found = drawings.find(name); found != drawings.end())
        return { &*found, false };
    static const QString fillSuffix = QStringLiteral(".fill");
    if (name.endsWith(fillSuffix)) {
        // "tag.fill" loses its five-character suffix and is looked up as "tag".
        if (const auto found = drawings.find(name.chopped(fillSuffix.size())); found != drawings.end())
            return { &*found, true };
    }
    return { nullptr, false };
}

const QPainterPath* lookup(const QString& name)
{
    const auto [drawing, solid] = find(name);
    if (!drawing)
        return nullptr;
    return solid ? &read(drawing->fill, drawing->source->fill) : &read(drawing->regular, drawing->source->regular);
}

class SymbolIconEngine : public QIconEngine {
public:
    SymbolIconEngine(QString name, ThemeColor color, bool useText)
        : m_name(std::move(name))
        , m_color(std::move(color))
        , m_useText(useText)
    { }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        Symbols::paint(*painter, m_name, rect, colorFor(mode));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        // Buttons ask for their symbol on every paint: each symbol is drawn
        // once per colour, size and scale, the colour resolved now.
        const QColor color = colorFor(mode);
        // The key holds the resolved colour, alpha included, so a palette switch or another mode
        // that changes the colour leads to a new entry instead of a stale pixmap.
        const QString key = QStringLiteral("pennafor.symbol:%1:%2:%3x%4@%5")
                                .arg(m_name)
                                .arg(color.rgba(), 0, 16)
                                .arg(size.width())
                                .arg(size.height())
                                .arg(scale);
        QPixmap pixmap;
        if (QPixmapCache::find(key, &pixmap))
            return pixmap;
        // The pixmap has device pixels but is painted in logical ones: a size of 16 by 16 at scale
        // 2 allocates 32 by 32, and the ratio set next lets the painter still work in 16 by 16.
        pixmap = QPixmap(size * scale);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        {
            // The inner block ends the painter before the pixmap is cached and returned, as a
            // pixmap should not be copied while it is being painted on.
            QPainter painter(&pixmap);
            Symbols::paint(painter, m_name, QRect(QPoint(), size), color);
        }
        QPixmapCache::insert(key, pixmap);
        return pixmap;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QIconEngine* clone() const override { return new SymbolIconEngine(m_name, m_color, m_useText); }
    QString key() const override { return QStringLiteral("pennafor.symbol"); }
    QString iconName() override { return m_name; }
    bool isNull() override { return !has(m_name); }

private:
    QColor colorFor(QIcon::Mode mode) const
    {
        const QPalette palette = QApplication::palette();
        // Selection comes first, so a selected symbol takes the highlight's text colour whether or
        // not it has a colour of its own.
        if (mode == QIcon::Selected)
            return palette.color(QPalette::HighlightedText);
        // A symbol in the text's colour greys as its title does while it cannot be used; one in a colour of
        // its own keeps that colour, dimmed.
        if (m_useText)
            return palette.color(mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active, QPalette::WindowText);
        const QColor color = m_color.resolve(palette);
        return mode == QIcon::Disabled ? DisabledLook::ink(color) : color;
    }

    QString m_name;
    ThemeColor m_color;
    // When set, colorFor answers from the palette's text colour and never resolves m_color.
    bool m_useText;
};

} // namespace

bool has(const QString& name)
{
    return find(name).first != nullptr;
}

int drawingsRead()
{
    return parsedCount;
}

QPainterPath path(const QString& name)
{
    const QPainterPath* found = lookup(name);
    return found ? *found : QPainterPath();
}

void paint(QPainter& painter, const QString& name, const QRectF& rect, const QColor& color)
{
    const QPainterPath* found = lookup(name);
    if (!found)
        return;
    const qreal side = std::min(rect.width(), rect.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The translation comes before the scaling, so it counts in the target's units. A 40 by 24
    // rect at the origin gives a side of 24, an offset of (8, 0) and a scale of 24 / 256 =
    // 0.09375.
    painter.translate(rect.center() - QPointF(side / 2, side / 2));
    painter.scale(side / 256.0, side / 256.0);
    painter.fillPath(*found, color);
    painter.restore();
}

QIcon icon(const QString& name, const ThemeColor& color)
{
    if (!has(name))
        return {};
    // QIcon takes ownership of the engine.
    return QIcon(new SymbolIconEngine(name, color, false));
}

QIcon icon(const QString& name)
{
    if (!has(name))
        return {};
    return QIcon(new SymbolIconEngine(name, ThemeColor(), true));
}

} // namespace pennafor::Symbols
