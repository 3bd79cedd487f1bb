#include "design/records/TagView.h"

#include "core/TextRules.h"
#include "design/keyboard/SpokenRow.h"
#include "design/records/EventIconTile.h"
#include "design/records/TagIconGlyphs.h"
#include "design/records/TagIconLookup.h"
#include "design/symbols/Symbols.h"
#include "design/theme/Palette.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"

#include <QCache>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QScreen>

#include <cmath>

namespace pennafor {

namespace {

constexpr qreal chipGlyph = 11.5;
constexpr qreal chipSpacing = 3;
constexpr qreal chipPadX = 5;
constexpr qreal chipPadY = 1;
constexpr qreal labelSpacing = 4;
constexpr qreal optionSpacing = 6;
constexpr qreal placeholderWidth = 20;

/// `line` cut to `room` with "…", as every cut text of the app and Qt's own
/// pickers and menus end: a blank before it stays ("City …").
QString cutName(const QString& line, const QFontMetricsF& metrics, qreal room)
{
    return metrics.elidedText(line, Qt::ElideRight, std::max(0.0, room));
}

/// A name as a tag draws it whole: on one line, each character kept to its
/// first units, so that a name of thousands of marks is not laid out again
/// at every measure and paint.
QString shownLine(const QString& name)
{
    return TextRules::shownCharacters(TextRules::onOneLine(name));
}

/// The least a name's line shows cut: its first character and the ellipsis.
QString leastName(const QString& line)
{
    return TextRules::firstCharacter(line) + QChar(0x2026);
}

} // namespace

TagView::TagView(const QString& name, Options options, QWidget* parent)
    : QWidget(parent)
    , m_name(name)
    , m_line(shownLine(name))
    , m_options(std::move(options))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(spokenText(name));
}

void TagView::setPendingIcon(std::optional<QString> icon)
{
    m_options.pendingIcon = std::move(icon);
    updateGeometry();
    update();
}

std::optional<QString> TagView::icon() const
{
    const TagIconLookup* lookup = TagIconLookup::installed();
    if (m_options.pendingIcon) {
        // A picked icon shows unless the loaded preferences switch icons off.
        const bool switchedOff = lookup && lookup->showTagIcons() == std::optional<bool>(false);
        if (!switchedOff)
            return m_options.pendingIcon;
    }
    if (!lookup)
        return std::nullopt;
    return m_options.id ? lookup->tagIcon(*m_options.id) : lookup->tagIconNamed(m_name);
}

QFont TagView::textFont() const
{
    return m_options.flavor == Flavor::Chip ? Typography::chip() : Typography::systemFont(m_options.size);
}

TagView::Layout TagView::layout() const
{
    const QFontMetricsF metrics(textFont());
    const qreal textWidth = metrics.horizontalAdvance(m_line);
    const qreal textHeight = metrics.height();
    const bool hasIcon = icon().has_value();

    qreal iconWidth = 0;
    qreal iconHeight = 0;
    qreal spacing = 0;
    qreal padX = 0;
    qreal padY = 0;
    switch (m_options.flavor) {
    case Flavor::Chip:
        padX = chipPadX;
        padY = chipPadY;
        if (hasIcon)
            iconWidth = iconHeight = chipGlyph, spacing = chipSpacing;
        break;
    case Flavor::Label:
        if (hasIcon)
            iconWidth = iconHeight = m_options.size + 2, spacing = labelSpacing;
        break;
    case Flavor::Option:
        if (hasIcon) {
            iconWidth = iconHeight = EventIconTile::tileSide(EventIconTile::Size::Row);
            spacing = optionSpacing;
        } else if (m_options.placeholder) {
            iconWidth = placeholderWidth;
            iconHeight = std::min(placeholderWidth, textHeight + 2);
            spacing = optionSpacing;
        }
        break;
    }
    const qreal contentHeight = std::max(iconHeight, textHeight);
    Layout l;
    l.padX = padX;
    l.size = QSizeF(2 * padX + iconWidth + spacing + textWidth, 2 * padY + contentHeight);
    if (iconWidth > 0)
        l.icon = QRectF(padX, padY + (contentHeight - iconHeight) / 2, iconWidth, iconHeight);
    l.text = QRectF(padX + iconWidth + spacing, padY + (contentHeight - textHeight) / 2, textWidth + 1, textHeight);
    return l;
}

qreal TagView::optionIconRoom()
{
    return EventIconTile::tileSide(EventIconTile::Size::Row) + optionSpacing;
}

QRectF TagView::iconRect() const
{
    return layout().icon;
}

QSize TagView::sizeHint() const
{
    const QSizeF size = layout().size;
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

int TagView::leastWidth() const
{
    const Layout l = layout();
    const qreal least = l.text.left() + QFontMetricsF(textFont()).horizontalAdvance(leastName(m_line)) + 1 + l.padX;
    return std::min(sizeHint().width(), int(std::ceil(least)));
}

QString TagView::shownName() const
{
    const Layout l = layout();
    if (width() >= l.size.width())
        return m_line;
    const qreal room = width() - l.text.left() - l.padX;
    return cutName(m_line, QFontMetricsF(textFont()), room);
}

void TagView::paintEvent(QPaintEvent*)
{
    const Layout l = layout();
    const std::optional<QString> iconID = icon();
    const Theme::TagVariant& variant = Theme::tagVariant(m_name);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.translate(0, std::max(0.0, (height() - l.size.height()) / 2));

    QColor textColor = palette().color(QPalette::WindowText);
    switch (m_options.flavor) {
    case Flavor::Chip:
        painter.setPen(Qt::NoPen);
        painter.setBrush(variant.background.resolve(this));
        painter.drawRoundedRect(
            QRectF(0, 0, std::min<qreal>(l.size.width(), width()), l.size.height()), kChipRadius, kChipRadius);
        textColor = variant.foreground.resolve(this);
        [[fallthrough]];
    case Flavor::Label:
        if (iconID && !l.icon.isEmpty())
            TagIconGlyphs::paint(
                painter, *iconID, TagIconGlyphs::Weight::Regular, l.icon, Theme::tagIcon().resolve(this));
        break;
    case Flavor::Option:
        if (iconID && !l.icon.isEmpty())
            EventIconTile::paint(painter, *iconID, EventIconTile::Size::Row, l.icon.topLeft(), this);
        else if (m_options.placeholder && !l.icon.isEmpty())
            Symbols::paint(painter, *m_options.placeholder, l.icon, variant.foreground.resolve(this));
        break;
    }
    painter.setFont(textFont());
    painter.setPen(textColor);
    // A tag shows on one line; its name keeps its breaks for its colour and icon.
    // Narrower than its size, the name is cut where the view ends.
    QRectF text = l.text;
    text.setRight(std::min(text.right(), width() - l.padX));
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownName());
}

namespace {

std::optional<QString> chipIcon(const QString& name, const std::optional<QString>& id)
{
    const TagIconLookup* lookup = TagIconLookup::installed();
    if (!lookup)
        return std::nullopt;
    return id ? lookup->tagIcon(*id) : lookup->tagIconNamed(name);
}

} // namespace

namespace {

/// A chip's width around its name: the padding and, when it has one, the glyph.
qreal chipFrameWidth(bool hasIcon)
{
    return 2 * chipPadX + (hasIcon ? chipGlyph + chipSpacing : 0);
}

/// A name as a chip shows it whole, and its width in the chip font.
struct ChipName {
    QString line;
    qreal width = 0;
};

/// What the chip font measures: its line's height, and each name as shown.
struct ChipFontMeasures {
    QFont font;
    qreal lineHeight = -1;
    QCache<QString, ChipName> names { 4000 };

    ChipName shown(const QString& name)
    {
        if (const ChipName* known = names.object(name))
            return *known;
        ChipName made { shownLine(name), 0 };
        made.width = QFontMetricsF(font).horizontalAdvance(made.line);
        names.insert(name, new ChipName(made));
        return made;
    }
};

/// Every row of a long list shows the same few tags: each name is measured once per font.
ChipFontMeasures& chipMeasures(const QFont& font)
{
    static ChipFontMeasures measures;
    if (measures.lineHeight < 0 || measures.font != font) {
        measures.font = font;
        measures.lineHeight = QFontMetricsF(font).height();
        measures.names.clear();
    }
    return measures;
}

} // namespace

QSizeF TagView::chipSize(const QString& name, const std::optional<QString>& id)
{
    ChipFontMeasures& measures = chipMeasures(Typography::chip());
    const bool icon = chipIcon(name, id).has_value();
    return QSizeF(std::ceil(chipFrameWidth(icon) + measures.shown(name).width + 1),
        std::ceil(2 * chipPadY + std::max(icon ? chipGlyph : 0, measures.lineHeight)));
}

QString TagView::chipText(const QString& name, const std::optional<QString>& id, qreal width)
{
    const ChipName shown = chipMeasures(Typography::chip()).shown(name);
    if (width >= chipSize(name, id).width())
        return shown.line;
    // Narrower than whole, the name ends in an ellipsis even where it alone would
    // still fit the chip's rounding, so the chip shows it is cut.
    const qreal room = std::min(width - chipFrameWidth(chipIcon(name, id).has_value()), shown.width - 1);
    return cutName(shown.line, QFontMetricsF(Typography::chip()), room);
}

qreal TagView::leastChipWidth(const QString& name, const std::optional<QString>& id)
{
    return std::min(chipSize(name, id).width(),
        std::ceil(chipFrameWidth(chipIcon(name, id).has_value())
            + QFontMetricsF(Typography::chip())
                  .horizontalAdvance(leastName(chipMeasures(Typography::chip()).shown(name).line))
            + 1));
}

void TagView::paintChip(QPainter& painter, const QString& name, const std::optional<QString>& id, const QPointF& origin,
    const QWidget* widget, std::optional<qreal> width)
{
    QSizeF size = chipSize(name, id);
    if (width && *width < size.width())
        size.setWidth(std::max(0.0, *width));
    const QString shown = chipText(name, id, size.width());
    const std::optional<QString> iconID = chipIcon(name, id);
    const Theme::TagVariant& variant = Theme::tagVariant(name);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(variant.background.resolve(widget));
    painter.drawRoundedRect(QRectF(origin, size), kChipRadius, kChipRadius);
    qreal x = origin.x() + chipPadX;
    if (iconID) {
        const QRectF glyph(x, origin.y() + (size.height() - chipGlyph) / 2, chipGlyph, chipGlyph);
        TagIconGlyphs::paint(painter, *iconID, TagIconGlyphs::Weight::Regular, glyph, Theme::tagIcon().resolve(widget));
        x += chipGlyph + chipSpacing;
    }
    painter.setFont(Typography::chip());
    painter.setPen(variant.foreground.resolve(widget));
    // The text may run to the capsule's edge but never past it.
    painter.setClipRect(QRectF(origin, size), Qt::IntersectClip);
    painter.drawText(QRectF(x, origin.y(), std::max(0.0, origin.x() + size.width() - x), size.height()),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    painter.restore();
}

QPixmap TagView::menuIcon(const QString& iconID)
{
    static QHash<QString, QPixmap> cache;
    if (const auto found = cache.constFind(iconID); found != cache.cend())
        return *found;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal scale = screen ? screen->devicePixelRatio() : 2.0;
    QPixmap pixmap(QSize(16, 16) * scale);
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        TagIconGlyphs::paint(
            painter, iconID, TagIconGlyphs::Weight::Regular, QRectF(0.5, 0.5, 15, 15), Palette::bl500());
    }
    cache.insert(iconID, pixmap);
    return pixmap;
}

TagView::MenuLabel TagView::menuLabel(const QString& name, const std::optional<QString>& id)
{
    const TagIconLookup* lookup = TagIconLookup::installed();
    const std::optional<QString> iconID = lookup && id ? lookup->tagIcon(*id) : std::nullopt;
    if (iconID)
        return { shownLine(name), QIcon(menuIcon(*iconID)), true };
    return { shownLine(name), Symbols::icon(QStringLiteral("tag")), false };
}

} // namespace pennafor
