#include "design/Symbols.h"

#include "design/SVGPath.h"
#include "design/SymbolDrawings.h"
#include "design/Theme.h"

#include <QApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

namespace pennafor::Symbols {

namespace {

struct Drawing {
    QPainterPath regular;
    QPainterPath fill;
};

const QHash<QString, Drawing>& table()
{
    // Parsed once; every draw is then a lookup and a transform.
    static const QHash<QString, Drawing> parsed = [] {
        QHash<QString, Drawing> out;
        for (const SymbolDrawing& d : symbolDrawings()) {
            Drawing drawing { SVGPath::parse(QString::fromLatin1(d.regular)),
                SVGPath::parse(QString::fromLatin1(d.fill)) };
            drawing.regular.setFillRule(Qt::WindingFill);
            drawing.fill.setFillRule(Qt::WindingFill);
            out.insert(QString::fromLatin1(d.id), drawing);
        }
        return out;
    }();
    return parsed;
}

const QPainterPath* lookup(const QString& name)
{
    const auto& drawings = table();
    if (const auto found = drawings.constFind(name); found != drawings.cend())
        return &found->regular;
    static const QString fillSuffix = QStringLiteral(".fill");
    if (name.endsWith(fillSuffix)) {
        if (const auto found = drawings.constFind(name.chopped(fillSuffix.size())); found != drawings.cend())
            return &found->fill;
    }
    return nullptr;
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
        const QPalette palette = QApplication::palette();
        QColor color = m_useText ? palette.color(QPalette::WindowText) : m_color.resolve(palette);
        if (mode == QIcon::Selected)
            color = palette.color(QPalette::HighlightedText);
        else if (mode == QIcon::Disabled)
            color.setAlphaF(color.alphaF() * 0.4f);
        Symbols::paint(*painter, m_name, rect, color);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        QPixmap pixmap(size * scale);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return pixmap;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QIconEngine* clone() const override { return new SymbolIconEngine(m_name, m_color, m_useText); }
    QString key() const override { return QStringLiteral("pennafor.symbol"); }
    QString iconName() override { return m_name; }
    bool isNull() override { return !has(m_name); }

private:
    QString m_name;
    ThemeColor m_color;
    bool m_useText;
};

} // namespace

bool has(const QString& name)
{
    return lookup(name) != nullptr;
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
    painter.translate(rect.center() - QPointF(side / 2, side / 2));
    painter.scale(side / 256.0, side / 256.0);
    painter.fillPath(*found, color);
    painter.restore();
}

QIcon icon(const QString& name, const ThemeColor& color)
{
    if (!has(name))
        return {};
    return QIcon(new SymbolIconEngine(name, color, false));
}

QIcon icon(const QString& name)
{
    if (!has(name))
        return {};
    return QIcon(new SymbolIconEngine(name, ThemeColor(), true));
}

} // namespace pennafor::Symbols
