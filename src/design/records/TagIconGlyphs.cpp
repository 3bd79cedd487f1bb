/*
 * Draws tag icons by parsing the path data of TagIconSet once, on first use, and filling the path
 * scaled into a rectangle. paint() relies on shape(), which maps what path() finds in the shared
 * table.
 */
#include "design/records/TagIconGlyphs.h"

#include "core/tagicons/TagIconSet.h"
#include "design/symbols/SVGPath.h"

#include <QHash>
#include <QPainter>

namespace pennafor::TagIconGlyphs {

namespace {

struct Glyph {
    QPainterPath regular;
    QPainterPath fill;
};

const QHash<QString, Glyph>& table()
{
    // Lives until the program ends, so path() can return references into it.
    static const QHash<QString, Glyph> parsed = [] {
        QHash<QString, Glyph> out;
        const auto& catalogue = TagIconSet::paths();
        for (auto it = catalogue.cbegin(); it != catalogue.cend(); ++it) {
            Glyph glyph { SVGPath::parse(it->regular), SVGPath::parse(it->fill) };
            // Overlapping outlines of one direction stay solid; the default odd-even rule would
            // leave holes.
            glyph.regular.setFillRule(Qt::WindingFill);
            glyph.fill.setFillRule(Qt::WindingFill);
            out.insert(it.key(), glyph);
        }
        return out;
    }();
    return parsed;
}

} // namespace

const QPainterPath& path(const QString& id, Weight weight)
{
    const auto& glyphs = table();
    auto found = glyphs.constFind(id);
    // An unknown id falls back to "other", then to an empty path.
    if (found == glyphs.cend())
        found = glyphs.constFind(QStringLiteral("other"));
    if (found == glyphs.cend()) {
        static const QPainterPath empty;
        return empty;
    }
    return weight == Weight::Fill ? found->fill : found->regular;
}

QPainterPath shape(const QString& id, Weight weight, const QRectF& rect)
{
    // A 32 × 16 rectangle gives 16 / 256 = 0.0625, drawn from its top-left corner, not centred.
    const qreal s = std::min(rect.width(), rect.height()) / 256.0;
    QTransform transform;
    transform.translate(rect.left(), rect.top());
    transform.scale(s, s);
    return transform.map(path(id, weight));
}

void paint(QPainter& painter, const QString& id, Weight weight, const QRectF& rect, const QColor& color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(shape(id, weight, rect), color);
    painter.restore();
}

} // namespace pennafor::TagIconGlyphs
