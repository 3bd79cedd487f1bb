/*
 * Turns events, receipt totals and day headers into positioned pieces, then paints them. The
 * layout functions need no painter: they measure texts, place pieces along lines and give them
 * colours, actions and targets. paint() draws the pieces in list order, so an earlier one lies
 * under a later one. Hit tests and spoken text read the same pieces, which keeps them in step with
 * the drawing. Measured and laid-out texts sit in static caches without a lock, so all of this
 * must stay on the GUI thread.
 */
#include "design/records/EventRowPainter.h"

#include "core/Format.h"
#include "core/TextRules.h"
#include "core/events/FeedSession.h"
#include "design/keyboard/SpokenRow.h"
#include "design/kit/AmountButton.h"
#include "design/kit/CapsuleShape.h"
#include "design/records/CellClip.h"
#include "design/records/EventIconTile.h"
#include "design/records/TagChips.h"
#include "design/records/TagView.h"
#include "design/symbols/Symbols.h"
#include "design/theme/CutText.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"

#include <QCache>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>
#include <QStaticText>

#include <algorithm>
#include <array>

namespace pennafor::EventRowPainter {

namespace {

// Free functions have no class to give tr() its context, so the "EventRow" context is named here
// for the texts of rows, footers and headers.
QString eventRowTr(const char* text)
{
    return QCoreApplication::translate("EventRow", text);
}

/// Pieces placed left to right, each centred on the line's middle.
class Line {
public:
    Line(qreal spacing)
        : m_spacing(spacing)
    { }

    // The size goes into the piece's rectangle, and its position waits for place(). The returned
    // reference holds only until the next add(), which may move the list's storage.
    Piece& add(Piece piece, QSizeF size)
    {
        piece.rect.setSize(size);
        m_pieces.append(piece);
        return m_pieces.last();
    }

    /// Lays the pieces from `left` around `middle`; the last text takes what
    /// room is left before `right`.
    QList<Piece> place(qreal left, qreal right, qreal middle) const
    {
        // With spacing 6, left 0 and right 100, widths of 20, 9 and 90 start at 0, 26 and 41, and
        // the last is cut to 59. A piece that would start beyond `right` gets width 0 but stays in
        // the list, so callers can still count on the order; paint() skips it.
        QList<Piece> out;
        qreal x = left;
        for (Piece p : m_pieces) {
            qreal w = p.rect.width();
            if (x + w > right)
                w = std::max(0.0, right - x);
            p.rect = QRectF(x, middle - p.rect.height() / 2, w, p.rect.height());
            out.append(p);
            x += w + m_spacing;
        }
        return out;
    }

    qreal height() const
    {
        qreal h = 0;
        for (const Piece& p : m_pieces)
            h = std::max(h, p.rect.height());
        return h;
    }

    bool isEmpty() const { return m_pieces.isEmpty(); }

    qreal width() const
    {
        qreal w = 0;
        for (const Piece& p : m_pieces)
            w += p.rect.width();
        // Gaps lie between pieces only: widths of 20 and 9 with spacing 6 make 35. This is the
        // natural width, before place() cuts anything.
        return m_pieces.isEmpty() ? 0 : w + m_spacing * qreal(m_pieces.size() - 1);
    }

private:
    qreal m_spacing;
    QList<Piece> m_pieces;
};

/// A text piece: every text of a row shows on one line, line breaks as spaces.
Piece text(const QString& value, const QFont& font, const ThemeColor& color)
{
    Piece p;
    p.kind = Piece::Kind::Text;
    p.text = TextRules::onOneLine(value);
    p.font = font;
    // The piece keeps the colour's address, so the colour must outlive the piece: never pass a
    // temporary.
    p.color = &color;
    return p;
}

/// A text in a font: the key of the layout caches.
QString textKey(const QString& value, const QFont& font)
{
    // Both sizes are in the key because QFont reports -1 for the one that was not set: a font set
    // in pixels has no point size, and the other way round.
    return QString::number(font.pixelSize()) + QLatin1Char(',') + QString::number(font.pointSizeF()) + QLatin1Char(',')
        + QString::number(font.weight()) + (font.italic() ? QStringLiteral("i,") : QStringLiteral(",")) + font.family()
        + QLatin1Char('|') + value;
}

/// Measured texts, by content and font: rows repeat subjects, accounts and amounts.
QSizeF textSize(const QString& value, const QFont& font)
{
    static QCache<QString, QSizeF> sizes(4000);
    const QString key = textKey(value, font);
    if (const QSizeF* size = sizes.object(key))
        return *size;
    const QFontMetricsF m(font);
    // Rounding up and adding a pixel keeps a text placed at its own measured width from being
    // elided: an advance of 41.2 becomes 43.
    const QSizeF size(std::ceil(m.horizontalAdvance(TextRules::onOneLine(value))) + 1, std::ceil(m.height()));
    // The cache owns the object and may delete it at a later insert, so callers get the size by
    // value.
    sizes.insert(key, new QSizeF(size));
    return size;
}

/// Laid-out texts, by content and font, drawn without shaping them again.
const QStaticText& staticText(const QString& value, const QFont& font)
{
    static QCache<QString, QStaticText> texts(4000);
    const QString key = textKey(value, font);
    if (const QStaticText* text = texts.object(key))
        return *text;
    auto* text = new QStaticText(value);
    text->setTextFormat(Qt::PlainText);
    text->setPerformanceHint(QStaticText::AggressiveCaching);
    // Laying the text out now saves the first draw from doing it. The layout holds for this font,
    // so the painter must have the same font set when it draws, or Qt lays the text out again.
    text->prepare(QTransform(), font);
    texts.insert(key, text);
    // The reference lasts until later inserts push the entry out, so draw with it at once and do
    // not keep it. The entry just added is there to find: it costs 1 of the 4000 the cache can
    // hold.
    return *texts.object(key);
}

/// An image of a drawing, by content and appearance, at the painter's density.
template <class Draw>
void paintCached(QPainter& painter, const QString& key, const QRectF& rect, Draw draw)
{
    // The density and the size join the caller's key here, so a move to a denser screen makes a
    // new image. Anything else that changes the look, such as colour or appearance, the caller has
    // to put in `key`, or a stale image is shown.
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QString full = key + QLatin1Char('@') + QString::number(dpr) + QLatin1Char('/')
        + QString::number(rect.width()) + QLatin1Char('x') + QString::number(rect.height());
    QPixmap pixmap;
    if (!QPixmapCache::find(full, &pixmap)) {
        // An 11 by 11 symbol at density 2 gets a pixmap of 22 by 22 pixels; with its ratio set to
        // 2 it still draws at 11 by 11.
        pixmap = QPixmap((rect.size() * dpr).toSize());
        pixmap.setDevicePixelRatio(dpr);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        draw(p);
        // Painting ends before the cache takes its copy, since a pixmap should not be shared while
        // a painter is active on it.
        p.end();
        QPixmapCache::insert(full, pixmap);
    }
    // Whole pixels keep the image sharp.
    painter.drawPixmap(QPointF(std::round(rect.left()), std::round(rect.top())), pixmap);
}

Piece symbol(const QString& name, const ThemeColor& color)
{
    Piece p;
    p.kind = Piece::Kind::Symbol;
    p.text = name;
    p.color = &color;
    return p;
}

/// The event's icon tile, at row size.
void addIconTile(Line& line, const QString& iconID)
{
    Piece tile;
    tile.kind = Piece::Kind::IconTile;
    tile.text = iconID;
    const qreal side = EventIconTile::tileSide(EventIconTile::Size::Row);
    line.add(tile, QSizeF(side, side));
}

/// The accent pill of a receipt event's pieces.
void addPiecesPill(Line& line, const QString& pieces)
{
    Piece pill;
    pill.kind = Piece::Kind::Pill;
    pill.text = pieces;
    line.add(pill, CountPill::pillSize(pieces));
}

// A transfer is blue whatever its sign, and an amount of zero takes the positive colour.
const ThemeColor& amountColor(const EventRowModel& m)
{
    if (m.isTransfer)
        return Theme::brandBlue();
    return m.amount < 0 ? Theme::amountNegative() : Theme::amountPositive();
}

/// The first three photos as square thumbnails from `origin`, then "+N" for the rest.
QList<Piece> photoStrip(const QList<AttachmentDTO>& attachments, const QPointF& origin, qreal side, qreal right)
{
    QList<Piece> pieces;
    qreal x = origin.x();
    for (qsizetype i = 0; i < std::min<qsizetype>(3, attachments.size()); ++i) {
        Piece photo;
        photo.kind = Piece::Kind::Photo;
        photo.text = attachments[i].id;
        // The id travels in `text` and the url in `target`, because paint() hands the whole piece
        // to the PhotoSource that finds the image.
        photo.target = attachments[i].url;
        // With a side of 28 the photos start at 0, 32 and 64, and the count follows at 96. Near
        // `right` a photo loses width but not height, and once no room is left its width is 0 and
        // it is not painted.
        photo.rect = QRectF(x, origin.y(), std::max(0.0, std::min(side, right - x)), side);
        pieces.append(photo);
        x += side + 4;
    }
    if (attachments.size() > 3) {
        // The count borrows the strip widget's translation context, so the two read the same in
        // every language. With 5 photos it says "+2".
        const QString more
            = QCoreApplication::translate("pennafor::AttachmentThumbStrip", "+%1").arg(attachments.size() - 3);
        const QFont font = Typography::systemFont(9, QFont::DemiBold);
        Piece p = text(more, font, Theme::tertiaryLabel());
        const QSizeF size = textSize(more, font);
        p.rect = QRectF(x, origin.y() + (side - size.height()) / 2, std::max(0.0, std::min(size.width(), right - x)),
            size.height());
        pieces.append(p);
    }
    return pieces;
}

// Lays out the subject line, then notes and photos under it, as one block centred on the cell. A
// block taller than the cell runs over equally above and below, and the clip in paint() cuts it at
// the bounds it is given.
QList<Piece> subjectCell(
    const EventRowModel& m, std::optional<ReceiptEdge> receipt, const QRectF& rect, const QFont& tableFont)
{
    Line line(6);
    if (receipt == ReceiptEdge::First) {
        Piece mark = symbol(QStringLiteral("doc.text.viewfinder"), Theme::accent());
        mark.help = eventRowTr("Scanned receipt");
        line.add(mark, QSizeF(11, 11));
    }
    if (m.iconID)
        addIconTile(line, *m.iconID);
    if (m.isTransfer)
        line.add(symbol(QStringLiteral("arrow.left.arrow.right"), Theme::brandBlue()), QSizeF(9, 9));
    else if (m.amount < 0)
        line.add(symbol(QStringLiteral("arrow.up.right"), Theme::amountNegative()), QSizeF(9, 9));
    else
        line.add(symbol(QStringLiteral("arrow.down.left"), Theme::amountPositive()), QSizeF(9, 9));
    if (!m.pieces.isEmpty())
        addPiecesPill(line, m.pieces);
    const QString subject = m.subject.isEmpty() ? eventRowTr("Untitled") : m.subject;
    Piece title = text(subject, tableFont, Theme::label());
    QSizeF titleSize = textSize(subject, tableFont);
    if (m.isHidden) {
        // The eye keeps its place after a long subject.
        const qreal room = rect.width() - line.width() - 6 - 6 - kHiddenMarkSide;
        // One 6 is the gap before the subject, the other the gap between subject and eye. In a
        // cell 200 wide, an icon tile and an arrow take 20 + 6 + 9 = 35, which leaves the subject
        // 153 less the eye's side.
        titleSize.setWidth(std::max(0.0, std::min(titleSize.width(), room)));
    }
    line.add(title, titleSize);
    if (m.isHidden) {
        Piece eye = symbol(QStringLiteral("eye.slash"), Theme::tertiaryLabel());
        eye.help = eventRowTr("Hidden from shared totals");
        line.add(eye, QSizeF(kHiddenMarkSide, kHiddenMarkSide));
    }

    // The line counts as tall as an icon tile even when the event has no icon, so subjects with
    // and without one sit at the same height.
    const qreal lineHeight = EventIconTile::tileSide(EventIconTile::Size::Row);
    const bool hasNotes = m.notes && !m.notes->isEmpty();
    const bool hasPhotos = !m.attachments.isEmpty();
    const qreal total = lineHeight + (hasNotes ? 1 + kNotesLineHeight : 0) + (hasPhotos ? kPhotoStripHeight : 0);
    const qreal top = rect.center().y() - total / 2;
    QList<Piece> pieces = line.place(rect.left(), rect.right(), top + lineHeight / 2);
    // Lines notes and photos up with what follows the arrow in a row without the receipt mark: 20
    // + 6 + 9 + 6 = 41 with an icon tile, 9 + 6 = 15 without.
    const qreal indent = m.iconID ? 41 : 15;
    qreal y = top + lineHeight;
    if (hasNotes) {
        Piece p = text(*m.notes, Typography::systemFont(10.5), Theme::tertiaryLabel());
        p.rect = QRectF(rect.left() + indent, y + 1, std::max(0.0, rect.width() - indent), kNotesLineHeight);
        pieces.append(p);
        // Moves past the notes by the same amount that `total` counted for them; the two have to
        // change together, or the block is no longer centred.
        y += 1 + kNotesLineHeight;
    }
    if (hasPhotos)
        pieces += photoStrip(m.attachments, QPointF(rect.left() + indent, y + 2), 28, rect.right());
    return pieces;
}

QList<Piece> tagsCell(const EventRowModel& m, const QRectF& rect)
{
    QList<std::pair<Piece, QSizeF>> chips;
    for (qsizetype i = 0; i < std::min<qsizetype>(3, m.tags.size()); ++i) {
        const EventRowModel::Tag& tag = m.tags[i];
        if (!tag.id)
            continue;
        Piece chip;
        chip.kind = Piece::Kind::Chip;
        chip.text = tag.name;
        chip.help = eventRowTr("Tag insights");
        chip.action = Piece::Action::TagInsights;
        // The target is what a click opens, and paint() reads it back as the tag's id to draw the
        // chip.
        chip.target = *tag.id;
        chips.append({ chip, TagView::chipSize(tag.name, tag.id) });
    }
    // In a narrow column a chip that would not show whole joins the count
    // after the others.
    QList<qreal> widths;
    for (const auto& [chip, size] : chips)
        widths.append(size.width());
    const qsizetype more = std::max<qsizetype>(0, m.tags.size() - 3);
    qsizetype kept = TagChips::fitting(widths, more, rect.width());
    if (kept == 0 && !chips.isEmpty()) {
        // Not even the first shows whole: it narrows, its name ending in an
        // ellipsis, and leaves the count its room, when that much is worth showing.
        const QString count = TagChips::countText(more + chips.size() - 1);
        // Here just the first chip would stay, so the count whose width is set aside is the one
        // shown in the end: 5 tags give 2 past the third and 2 dropped chips, 4 in all. Rounding
        // down keeps chip and count together within the cell.
        const qreal room = std::floor(
            rect.width() - (count.isEmpty() ? 0 : TagChips::kSpacing + TagChips::countSize(count).width()));
        auto& [first, size] = chips.first();
        if (room >= TagView::leastChipWidth(first.text, first.target)) {
            size.setWidth(room);
            kept = 1;
        }
    }
    Line line(TagChips::kSpacing);
    for (qsizetype i = 0; i < kept; ++i)
        line.add(chips[i].first, chips[i].second);
    // Chips that were dropped join the tags past the third: with 5 tags and 2 chips kept, the
    // count stands for 2 + 3 - 2 = 3. If not even a narrowed chip was worth showing, it is the
    // only piece in the cell.
    if (const QString count = TagChips::countText(more + chips.size() - kept); !count.isEmpty())
        line.add(text(count, Typography::chip(), Theme::tertiaryLabel()), TagChips::countSize(count));
    return line.place(rect.left(), rect.right(), rect.center().y());
}

// Aligns the amount to the right, with the base amount, if there is one, under it. The sizes are
// stored in the rectangles first and turned into positions last, because the block's whole height
// must be known before it can be centred.
QList<Piece> amountsCell(const EventRowModel& m, const QRectF& rect)
{
    const QFont main = Typography::figures(12, QFont::Normal);
    Piece amount = text(Format::amount(m.amount, m.currency), main, amountColor(m));
    amount.action = Piece::Action::Converter;
    // The seed is the figure and currency the converter starts from, so it holds the plain number
    // and not the formatted text.
    amount.seed = { m.amount, m.currency };
    amount.rect.setSize(textSize(amount.text, main));
    QList<Piece> pieces { amount };
    if (m.baseAmount && m.baseCurrency) {
        const QFont small = Typography::figures(9.5, QFont::Normal);
        Piece base = text(
            QStringLiteral("≈ ") + Format::amount(*m.baseAmount, m.baseCurrency), small, Theme::quaternaryLabel());
        base.action = Piece::Action::Converter;
        base.seed = { *m.baseAmount, m.baseCurrency };
        base.rect.setSize(textSize(base.text, small));
        pieces.append(base);
    }
    qreal height = 0;
    for (const Piece& p : pieces)
        height += p.rect.height();
    qreal y = rect.center().y() - height / 2;
    for (Piece& p : pieces) {
        // A figure wider than the column is held to the column's width, and paint() then elides
        // it; without the limit it would reach into the cell to its left.
        const qreal w = std::min(p.rect.width(), rect.width());
        p.rect = QRectF(rect.right() - w, y, w, p.rect.height());
        y += p.rect.height();
    }
    return pieces;
}

// Gives a text its place at the left of the cell, centred in height. Its width stops at the
// cell's, which is what makes paint() elide a long account or name.
Piece oneLine(Piece p, const QRectF& rect)
{
    const QSizeF size = textSize(p.text, p.font);
    p.rect = QRectF(
        rect.left(), rect.center().y() - size.height() / 2, std::min(size.width(), rect.width()), size.height());
    return p;
}

// The flags run clockwise from the top left, and so does the path. Qt counts arc angles
// anticlockwise from three o'clock, so a sweep of -90 turns clockwise: the top right arc goes from
// 90, its top, to 0, its right side. An arc's box is twice the radius wide. Where a corner is
// square its radius is 0, so the straight lines meet in the corner itself.
QPainterPath cornerPath(const QRectF& r, const std::array<bool, 4>& round, qreal radius)
{
    QPainterPath path;
    const qreal tl = round[0] ? radius : 0, tr = round[1] ? radius : 0, br = round[2] ? radius : 0,
                bl = round[3] ? radius : 0;
    path.moveTo(r.left() + tl, r.top());
    path.lineTo(r.right() - tr, r.top());
    if (tr > 0)
        path.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
    path.lineTo(r.right(), r.bottom() - br);
    if (br > 0)
        path.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    path.lineTo(r.left() + bl, r.bottom());
    if (bl > 0)
        path.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    path.lineTo(r.left(), r.top() + tl);
    if (tl > 0)
        path.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
    path.closeSubpath();
    return path;
}

/// A square thumbnail: the photo filling it, or the photo symbol until it arrives.
void paintPhoto(QPainter& painter, const QRectF& square, const QImage& image, const QWidget* widget)
{
    constexpr qreal radius = 5;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(square, radius, radius);
    // Intersecting keeps the clip that paint() has set on the cell; replacing it would let a photo
    // paint over the rows around it.
    painter.setClipPath(clip, Qt::IntersectClip);
    painter.fillRect(square, Theme::subtleFill().resolve(widget));
    if (!image.isNull()) {
        // Scales to cover the square and lets the clip cut the rest: a 100 by 200 photo in a
        // square of 28 becomes 28 by 56, with 14 lost at the top and 14 at the bottom.
        const QSizeF fitted = QSizeF(image.size()).scaled(square.size(), Qt::KeepAspectRatioByExpanding);
        QRectF target(QPointF(), fitted);
        target.moveCenter(square.center());
        painter.drawImage(target, image);
    } else {
        // The glyph follows the width, so it shrinks along with a thumbnail cut off at the row's
        // end: 10.64 in a full 28, 3.8 where 10 is left.
        QRectF glyph(0, 0, square.width() * 0.38, square.width() * 0.38);
        glyph.moveCenter(square.center());
        Symbols::paint(painter, QStringLiteral("photo"), glyph, Theme::quaternaryLabel().resolve(widget));
    }
    // The border runs along the edge of the photo's clip, so that clip comes off before the border
    // is drawn.
    painter.restore();
    QColor border = Theme::separator().resolve(widget);
    border.setAlphaF(border.alphaF() * 0.5);
    painter.save();
    painter.setPen(QPen(border, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(square.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    painter.restore();
}

} // namespace

QStringList Cell::texts() const
{
    QStringList out;
    for (const Piece& p : pieces) {
        // The other kinds use `text` for names and ids, such as "eye.slash" or a photo's id, which
        // nobody should see or hear as words.
        if (p.kind == Piece::Kind::Text || p.kind == Piece::Kind::Chip || p.kind == Piece::Kind::Pill)
            out.append(p.text);
    }
    return out;
}

QString Cell::spoken() const
{
    QStringList read;
    for (const QString& text : texts()) {
        // Leaves out texts with neither letter nor digit, such as the "·" after a day or the "—"
        // of a missing total, which would only be noise when read out.
        if (std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetterOrNumber(); }))
            read << text;
    }
    return spokenRow(read);
}

// Gives the first match. The pointer leads into this cell's own list, so it is good only while the
// cell lives and its pieces stay unchanged.
const Piece* Cell::find(Piece::Kind kind, const QString& text) const
{
    for (const Piece& p : pieces) {
        if (p.kind == kind && p.text == text)
            return &p;
    }
    return nullptr;
}

QRectF Piece::hitArea() const
{
    if (!isButton())
        return rect;
    return rect.adjusted(-kButtonFaceMargin, -kButtonFaceMargin, kButtonFaceMargin, kButtonFaceMargin);
}

// Where the widened areas of two neighbouring buttons overlap, the earlier piece wins. As with
// find(), the pointer must not outlive the cell or a change to its pieces.
const Piece* Cell::hit(const QPointF& point) const
{
    for (const Piece& p : pieces) {
        if (p.action != Piece::Action::None && p.hitArea().contains(point))
            return &p;
    }
    return nullptr;
}

Cell tableCell(const EventRowModel& m, Column column, std::optional<ReceiptEdge> receipt, const QRectF& cellRect,
    const QFont& tableFont)
{
    // The narrow Time column keeps its right inset clear of the receipt frame
    // and gives up its left one, so a time fits whole.
    const qreal left = column == Column::Subject ? 8 : column == Column::Time ? 0 : 4;
    // In a cell from 0 to 100 the Subject runs from 8 to 96, the Time from 0 to 92 and the other
    // columns from 4 to 96.
    const QRectF rect = cellRect.adjusted(left, 0, column == Column::Time ? -8 : -4, 0);
    Cell cell;
    switch (column) {
    case Column::Subject:
        cell.pieces = subjectCell(m, receipt, rect, tableFont);
        break;
    case Column::Tags:
        cell.pieces = tagsCell(m, rect);
        break;
    case Column::Account: {
        Piece p = oneLine(text(m.accountText, tableFont, Theme::secondaryLabel()), rect);
        // Only an account with an id can open its insights; without one the text has no action, so
        // hit() passes it by.
        if (m.accountID) {
            p.action = Piece::Action::AccountInsights;
            p.target = *m.accountID;
            p.help = eventRowTr("Account insights");
        }
        cell.pieces.append(p);
        break;
    }
    case Column::Person: {
        const QString name = m.memberName.value_or(QString());
        cell.pieces.append(oneLine(text(name, tableFont, Theme::secondaryLabel()), rect));
        break;
    }
    case Column::Amount:
        cell.pieces = amountsCell(m, rect);
        break;
    case Column::Time: {
        // Takes size and weight from the table's font, so the time matches the texts beside it
        // while using the figures face.
        const QFont font = Typography::figures(Typography::pixelSize(tableFont), tableFont.weight());
        const QString time = m.createdOn ? Format::time(*m.createdOn) : QString();
        cell.pieces.append(oneLine(text(time, font, Theme::tertiaryLabel()), rect));
        break;
    }
    }
    return cell;
}

// Lays out the footer row of a receipt. Subject holds the label and Amount the total; the other
// columns come back as empty cells, for which paint() draws nothing.
Cell totalCell(Column column, const ReceiptFooter& footer, const QRectF& cellRect)
{
    const QRectF rect = cellRect.adjusted(column == Column::Subject ? 8 : 4, 3, column == Column::Time ? -8 : -4, -3);
    Cell cell;
    if (column == Column::Subject) {
        Line line(4);
        line.add(symbol(QStringLiteral("doc.text.viewfinder"), Theme::tertiaryLabel()), QSizeF(10, 10));
        const QFont font = Typography::systemFont(11);
        line.add(text(eventRowTr("Receipt total"), font, Theme::tertiaryLabel()),
            textSize(eventRowTr("Receipt total"), font));
        cell.pieces = line.place(rect.left(), rect.right(), rect.center().y());
        return cell;
    }
    if (column != Column::Amount)
        return cell;
    // Unlike amountColor(), this gives a zero total the neutral colour, not the positive one.
    auto tone = [](double v) -> const ThemeColor& {
        if (v < 0)
            return Theme::amountNegative();
        return v > 0 ? Theme::amountPositive() : Theme::tertiaryLabel();
    };
    const QFont mainFont = Typography::figures(12, QFont::DemiBold);
    Piece main = text(QStringLiteral("—"), mainFont, Theme::tertiaryLabel());
    // A total in a single currency comes first. Without one the base total takes its place, marked
    // "≈" only if something was converted. With neither, the dash stays, and it has no action
    // because there is nothing to convert.
    if (footer.total && footer.currency) {
        main = text(Format::amount(*footer.total, footer.currency), mainFont, tone(*footer.total));
        main.seed = { *footer.total, footer.currency };
        main.action = Piece::Action::Converter;
    } else if (footer.baseTotal) {
        const QString prefix = footer.converted ? QStringLiteral("≈ ") : QString();
        main = text(prefix + Format::amount(*footer.baseTotal, footer.baseCurrency), mainFont, tone(*footer.baseTotal));
        main.seed = { *footer.baseTotal, footer.baseCurrency };
        main.action = Piece::Action::Converter;
    }
    QList<Piece> lines { main };
    // The base total goes on a second line only below a total in the receipt's own currency. Where
    // it already is the main line, it must not show twice.
    if (footer.total && footer.currency && footer.converted && footer.baseTotal) {
        const QFont small = Typography::figures(9.5, QFont::Normal);
        Piece base = text(QStringLiteral("≈ ") + Format::amount(*footer.baseTotal, footer.baseCurrency), small,
            Theme::quaternaryLabel());
        base.seed = { *footer.baseTotal, footer.baseCurrency };
        base.action = Piece::Action::Converter;
        lines.append(base);
    }
    constexpr qreal kLineSpacing = 1;
    // Starts from the gaps alone: two lines have one gap of 1 between them, a single line has
    // none.
    qreal height = kLineSpacing * qreal(lines.size() - 1);
    for (Piece& p : lines) {
        p.rect.setSize(textSize(p.text, p.font));
        height += p.rect.height();
    }
    qreal y = rect.center().y() - height / 2;
    // Keeps the left edge of the widest line, so that the warning mark below stands clear of both
    // lines.
    qreal left = rect.right();
    for (Piece& p : lines) {
        const qreal w = std::min(p.rect.width(), rect.width());
        p.rect = QRectF(rect.right() - w, y, w, p.rect.height());
        left = std::min(left, p.rect.left());
        y += p.rect.height() + kLineSpacing;
    }
    cell.pieces = lines;
    if (footer.partial) {
        Piece mark = symbol(QStringLiteral("exclamationmark.triangle"), Theme::warning());
        mark.help = eventRowTr("Some amounts could not be converted and are left out");
        // The mark is 11 wide and ends 4 before the widest line: if that line starts at 60, the
        // mark runs from 45 to 56.
        mark.rect = QRectF(left - 15, rect.center().y() - 5.5, 11, 11);
        cell.pieces.append(mark);
    }
    return cell;
}

// Lays out a day's header as two groups, the day with its buttons on the left and the totals on
// the right. Both are filled before either is placed, because the partner summary and the start of
// the right group depend on the widths.
Cell headerCell(const DayHeader& h, const QRectF& cellRect, const QFont& font)
{
    const QRectF rect = cellRect.adjusted(8, 0, -8, 0);
    const qreal middle = rect.center().y();
    Line left(8);
    QFont dayFont = font;
    dayFont.setWeight(QFont::DemiBold);
    const QString day = Format::dayLabel(h.day);
    left.add(text(day, dayFont, Theme::label()), textSize(day, dayFont));
    // Passing the count lets the translation choose the right plural form and fill in %n, which
    // eventRowTr() has no argument for.
    const QString count = QCoreApplication::translate("EventRow", "%n events", nullptr, h.totals.count);
    const QFont small = Typography::systemFont(9.5);
    left.add(text(count, small, Theme::quaternaryLabel()), textSize(count, small));
    if (h.canEdit) {
        Piece add = symbol(QStringLiteral("plus.circle"), Theme::secondaryLabel());
        add.help = eventRowTr("Add an event on this day");
        add.action = Piece::Action::AddForDay;
        // The day itself is the target, so whoever handles the click knows which header it came
        // from.
        add.target = h.day;
        left.add(add, QSizeF(12, 12));
    }
    Piece download = symbol(QStringLiteral("square.and.arrow.down"), Theme::secondaryLabel());
    download.help = eventRowTr("Download this day's report");
    download.action = Piece::Action::ExportDay;
    download.target = h.day;
    left.add(download, QSizeF(12, 12));

    Line right(8);
    auto money = [&](double amount, const QString& prefix, const QFont& f, const ThemeColor& colour) {
        Piece p = text(prefix + Format::amount(amount, h.currency), f, colour);
        p.action = Piece::Action::Converter;
        // Outgo arrives here with its sign turned, since the arrow already tells the direction,
        // and the seed turns it back: an outgo of -40 comes in as 40, shows as "↓" and 40, and
        // seeds the converter with -40.
        p.seed = { prefix == QStringLiteral("↓") ? -amount : amount, h.currency };
        right.add(p, textSize(p.text, f));
    };
    const QFont ten = Typography::figures(10, QFont::Normal);
    if (h.totals.income > 0)
        money(h.totals.income, QStringLiteral("↑"), ten, Theme::amountPositive());
    if (h.totals.outgo < 0)
        money(-h.totals.outgo, QStringLiteral("↓"), ten, Theme::amountNegative());
    // The net shows even when it is zero, then in the positive colour, while income and outgo
    // appear only when there is some.
    money(h.totals.net, QString(), Typography::figures(11, QFont::Medium),
        h.totals.net < 0 ? Theme::amountNegative() : Theme::amountPositive());
    if (h.totals.partial) {
        Piece mark = symbol(QStringLiteral("exclamationmark.triangle"), Theme::warning());
        mark.help = eventRowTr("Some amounts could not be converted and are left out");
        right.add(mark, QSizeF(11, 11));
    }
    if (h.totals.partnerSummaries.size() >= 2) {
        const QString line = h.totals.partnerSummaries.join(QStringLiteral("  ·  "));
        const QFont f = Typography::systemFont(10);
        // The 16 is two gaps of 8, one between the groups and one before this text. In a width of
        // 300, with 120 on the left and 80 on the right, the summary gets 84, and paint() elides
        // what is longer.
        const qreal room = rect.width() - left.width() - right.width() - 16;
        right.add(text(line, f, Theme::secondaryLabel()),
            QSizeF(std::max(0.0, std::min(textSize(line, f).width(), room)), textSize(line, f).height()));
    }
    Cell cell;
    cell.pieces = left.place(rect.left(), rect.right(), middle);
    // The right group sits at the right edge when there is room, and otherwise starts 8 after the
    // left one and is cut. From 0 to 300 with 180 on the left, a right group of 100 starts at 200;
    // one of 150 starts at 188 and has 112 to show itself in.
    const qreal start = std::max(rect.left() + left.width() + 8, rect.right() - right.width());
    cell.pieces += right.place(start, rect.right(), middle);
    return cell;
}

namespace {

constexpr qreal kListSpacing = 8;
constexpr qreal kFactsSpacing = 6;
/// Between the partner's dot and name, closer than the facts' groups.
constexpr qreal kPartnerSpacing = 4;
constexpr qreal kPhotoSide = 26;
constexpr int kListChips = 3;

/// The tag chips of a list row from `x` around `middle`: a chip that would not
/// show whole before `right` joins the count.
QList<Piece> chipRow(const QStringList& names, qreal x, qreal right, qreal middle)
{
    const QStringList candidates = TagChips::shown(names, kListChips);
    QList<qreal> widths;
    for (const QString& name : candidates)
        widths.append(TagView::chipSize(name, std::nullopt).width());
    const qsizetype more = names.size() - candidates.size();
    const qsizetype kept = TagChips::fitting(widths, more, right - x);
    Line line(TagChips::kSpacing);
    for (qsizetype i = 0; i < kept; ++i) {
        // No target or action is set, so hit() passes these chips by, unlike the ones in the
        // table's cells.
        Piece chip;
        chip.kind = Piece::Kind::Chip;
        chip.text = candidates[i];
        line.add(chip, TagView::chipSize(candidates[i], std::nullopt));
    }
    // Names beyond the candidates and candidates that did not fit share one count: 5 names with 3
    // candidates, of which 2 are kept, leave 2 + 3 - 2 = 3.
    if (const QString count = TagChips::countText(more + candidates.size() - kept); !count.isEmpty())
        line.add(text(count, Typography::chip(), Theme::tertiaryLabel()), TagChips::countSize(count));
    return line.place(x, right, middle);
}

/// The subject line's pieces, shared by the list rows and the title. Gives
/// how much narrower the line may get with its subject cut to its first characters.
qreal subjectLine(Line& line, const EventRowModel& m, const QFont& subjectFont, bool transferArrow)
{
    if (m.iconID)
        addIconTile(line, *m.iconID);
    if (transferArrow && m.isTransfer)
        line.add(symbol(QStringLiteral("arrow.left.arrow.right"), Theme::brandBlue()), QSizeF(9, 9));
    if (!m.pieces.isEmpty())
        addPiecesPill(line, m.pieces);
    const QString subject = m.subject.isEmpty() ? eventRowTr("Untitled") : m.subject;
    const QSizeF subjectSize = textSize(subject, subjectFont);
    line.add(text(subject, subjectFont, Theme::label()), subjectSize);
    // The eye must come last, directly after the subject: placeSubjectLine() takes the piece
    // before it for the subject and shortens that one.
    if (m.isHidden) {
        Piece eye = symbol(QStringLiteral("eye.slash"), Theme::tertiaryLabel());
        eye.help = eventRowTr("Hidden from shared totals");
        line.add(eye, QSizeF(kHiddenMarkSide, kHiddenMarkSide));
    }
    // The 1 stands for the pixel that textSize() adds to every width. A subject 143 wide whose
    // least width is 30 can give up 143 - 31 = 112.
    return std::max(0.0, subjectSize.width() - (CutText::leastWidth(subject, subjectFont) + 1));
}

/// Places a line from `left`, keeping a trailing hidden mark in view by
/// shortening the subject when the line is too long.
QList<Piece> placeSubjectLine(Line& line, qreal spacing, qreal left, qreal right, qreal middle)
{
    QList<Piece> pieces = line.place(left, right, middle);
    if (pieces.size() >= 2 && pieces.last().kind == Piece::Kind::Symbol && pieces.last().text == "eye.slash"
        && pieces.last().rect.right() > right) {
        Piece& subject = pieces[pieces.size() - 2];
        // When the subject has filled the line, place() has put the eye one spacing past `right`
        // with width 0. Say `right` is 100, the spacing 5 and the eye 10 wide: it sits at 105, so
        // `over` is 15, the subject ends at 85 and the eye runs from 90 to 100.
        const qreal over = pieces.last().rect.left() + kHiddenMarkSide - right;
        subject.rect.setWidth(std::max(0.0, subject.rect.width() - over));
        pieces.last().rect.moveLeft(subject.rect.right() + spacing);
        pieces.last().rect.setWidth(kHiddenMarkSide);
    }
    return pieces;
}

/// The amount and, with a base amount and currency, "≈ " and the base amount under it.
QList<Piece> listAmounts(const EventRowModel& m, QFont::Weight weight, bool act)
{
    const QFont main = Typography::figures(12, weight);
    Piece amount = text(Format::amount(m.amount, m.currency), main, amountColor(m));
    amount.rect.setSize(textSize(amount.text, main));
    // Without an action hit() finds nothing here, so in such a list a click on the amount is left
    // to the row.
    if (act) {
        amount.action = Piece::Action::Converter;
        amount.seed = { m.amount, m.currency };
    }
    QList<Piece> pieces { amount };
    if (m.baseAmount && m.baseCurrency) {
        const QFont small = Typography::figures(9.5, QFont::Normal);
        Piece base = text(
            QStringLiteral("≈ ") + Format::amount(*m.baseAmount, m.baseCurrency), small, Theme::quaternaryLabel());
        base.rect.setSize(textSize(base.text, small));
        if (act) {
            base.action = Piece::Action::Converter;
            base.seed = { *m.baseAmount, m.baseCurrency };
        }
        pieces.append(base);
    }
    return pieces;
}

} // namespace

// Lays out a whole list row from `origin` and reports its height, its ideal width and, except for
// a title, the least it can do with. A title is just a subject line. The other kinds have a left
// column of subject, notes, facts and photos beside the amounts. The lines are filled and measured
// first, because the amounts' width limits the left column and decides whether the facts wrap;
// after that the pieces are placed from the top down and the two columns centred.
ListRow listRow(const EventRowModel& m, const ListFlavor& flavor, const QPointF& origin, qreal width, bool amountsAct,
    const FeedSession* session)
{
    Q_UNUSED(session)
    ListRow row;
    using Kind = ListFlavor::Kind;
    if (flavor.kind == Kind::Title) {
        Line line(6);
        subjectLine(line, m, Typography::systemFont(13, QFont::DemiBold), false);
        row.height = line.height();
        row.idealWidth = line.width();
        row.cell.pieces = placeSubjectLine(line, 6, origin.x(), origin.x() + width, origin.y() + row.height / 2);
        return row;
    }

    const bool top = flavor.kind == Kind::Top;
    const bool medium = flavor.kind != Kind::Dash;
    // Search rows carry their date, Dash rows do when the flavor asks for it, and Top rows do not.
    const bool showDate = flavor.kind == Kind::Search || (flavor.kind == Kind::Dash && flavor.showDate);
    const bool mayWrap = flavor.kind == Kind::Search;
    const qreal padX = top ? 8 : 0;
    const qreal padY = top ? 6 : 0;

    const QList<Piece> amounts = listAmounts(m, medium ? QFont::DemiBold : QFont::Normal, amountsAct);
    qreal amountsWidth = 0;
    qreal amountsHeight = 0;
    for (const Piece& p : amounts) {
        amountsWidth = std::max(amountsWidth, p.rect.width());
        amountsHeight += p.rect.height();
    }
    const qreal left = origin.x() + padX;
    const qreal right = origin.x() + width - padX;
    // In a Top row 300 wide the content runs from 8 to 292, so amounts 60 wide leave the left
    // column up to 292 - 60 - 8 = 224. The lower limit keeps the widths worked out from
    // `textRight` from going negative in a very narrow row.
    const qreal textRight = std::max(left, right - amountsWidth - kListSpacing);

    // Left column, top to bottom.
    Line subject(5);
    const qreal subjectGives
        = subjectLine(subject, m, Typography::systemFont(12, medium ? QFont::Medium : QFont::Normal), true);

    const QFont factsFont = Typography::systemFont(10.5);
    Line dayAccount(kFactsSpacing);
    if (showDate) {
        const QString day = Format::eventDayLabel(m.forDate);
        dayAccount.add(text(day, factsFont, Theme::tertiaryLabel()), textSize(day, factsFont));
        const QString dot = eventRowTr("·");
        dayAccount.add(text(dot, factsFont, Theme::quaternaryLabel()), textSize(dot, factsFont));
    }
    dayAccount.add(text(m.accountText, factsFont, Theme::tertiaryLabel()), textSize(m.accountText, factsFont));

    Line partner(kPartnerSpacing);
    if (m.partnerName && !m.partnerName->isEmpty()) {
        Piece dot;
        dot.kind = Piece::Kind::Dot;
        // The dot takes the partner's colour only if both the user and the member list it is
        // looked up in are known, and is grey otherwise.
        dot.color = m.userID && m.partnerColorMembers ? &Theme::partnerColor(*m.userID, *m.partnerColorMembers)
                                                      : &Theme::tertiaryLabel();
        partner.add(dot, QSizeF(6, 6));
        partner.add(text(*m.partnerName, factsFont, Theme::tertiaryLabel()), textSize(*m.partnerName, factsFont));
    }
    QStringList names;
    for (const EventRowModel::Tag& tag : m.tags)
        names.append(tag.name);
    const QSizeF tagsSize = names.isEmpty() ? QSizeF() : TagChips::size(names, kListChips);
    // The gap counts only when there is a partner as well as tags, so a width above 0 means that
    // there is something to place.
    const qreal partnerTagsWidth
        = partner.width() + (!partner.isEmpty() && !names.isEmpty() ? kFactsSpacing : 0) + tagsSize.width();
    const qreal partnerTagsHeight = std::max(partner.height(), tagsSize.height());
    // The partner, then the tag chips in what room is left before `textRight`.
    const auto placePartnerTags = [&](qreal x, qreal middle) {
        QList<Piece> placed = partner.place(x, textRight, middle);
        if (!placed.isEmpty())
            x = placed.last().rect.right() + kFactsSpacing;
        if (!names.isEmpty())
            placed += chipRow(names, x, textRight, middle);
        return placed;
    };

    const qreal oneLineWidth = dayAccount.width() + (partnerTagsWidth > 0 ? kFactsSpacing + partnerTagsWidth : 0);
    // Only Search rows may use a second facts line. With left 0 and `textRight` 200, a day and
    // account of 120 and a partner with tags of 90 need 120 + 6 + 90 = 216, so the partner and
    // tags move down. Other kinds stay on one line, where names are cut short and chips join the
    // count.
    const bool wrap = mayWrap && partnerTagsWidth > 0 && left + oneLineWidth > textRight;

    QList<Piece> pieces;
    qreal y = origin.y() + padY;
    const qreal subjectHeight = std::max(subject.height(), textSize(QStringLiteral("M"), factsFont).height());
    pieces += placeSubjectLine(subject, 5, left, textRight, y + subjectHeight / 2);
    y += subjectHeight;
    if (m.notes && !m.notes->isEmpty()) {
        QFont italic = factsFont;
        italic.setItalic(true);
        const QString quoted = eventRowTr("“%1”").arg(TextRules::isolated(TextRules::onOneLine(*m.notes)));
        Piece p = text(quoted, italic, Theme::quaternaryLabel());
        const QSizeF size = textSize(quoted, italic);
        y += 2;
        p.rect = QRectF(left, y, std::min(size.width(), textRight - left), size.height());
        pieces.append(p);
        y += size.height();
    }
    y += 2;
    if (wrap) {
        pieces += dayAccount.place(left, textRight, y + dayAccount.height() / 2);
        y += dayAccount.height() + 2;
        pieces += placePartnerTags(left, y + partnerTagsHeight / 2);
        y += partnerTagsHeight;
    } else {
        const qreal height = std::max(dayAccount.height(), partnerTagsHeight);
        QList<Piece> placed = dayAccount.place(left, textRight, y + height / 2);
        // Goes on from where the account really ended. If it was cut at `textRight`, the partner
        // starts beyond that, gets width 0 and is not painted.
        qreal x = placed.isEmpty() ? left : placed.last().rect.right() + kFactsSpacing;
        if (partnerTagsWidth > 0)
            placed += placePartnerTags(x, y + height / 2);
        pieces += placed;
        y += height;
    }
    const qsizetype photoCount = m.attachments.size();
    if (photoCount > 0) {
        y += 2;
        pieces += photoStrip(m.attachments, QPointF(left, y), kPhotoSide, textRight);
        y += kPhotoSide;
    }
    const qreal leftHeight = y - (origin.y() + padY);
    const qreal contentHeight = std::max(leftHeight, amountsHeight);
    // The left column and the amounts are centred on each other.
    const qreal shift = (contentHeight - leftHeight) / 2;
    // A left column 40 high beside amounts 60 high moves down by 10. When the left column is the
    // taller one, `shift` is 0 and `ay` below moves the amounts down instead. This must wait until
    // the whole left column is placed, as its height is not known before.
    if (shift > 0) {
        for (Piece& p : pieces)
            p.rect.translate(0, shift);
    }
    qreal ay = origin.y() + padY + (contentHeight - amountsHeight) / 2;
    for (Piece p : amounts) {
        const qreal w = std::min(p.rect.width(), right - left);
        p.rect = QRectF(right - w, ay, w, p.rect.height());
        ay += p.rect.height();
        pieces.append(p);
    }
    row.height = contentHeight + 2 * padY;
    // The ideal width has the facts on one line. Notes do not count, as they elide, and photos
    // count as a single thumbnail, so neither makes a popup or list wider than its subject and
    // facts need.
    const qreal leftIdeal = std::max({ subject.width(), oneLineWidth, qreal(photoCount > 0 ? kPhotoSide : 0) });
    row.idealWidth = 2 * padX + leftIdeal + kListSpacing + amountsWidth;
    // In a Top row, a subject line of 160 that can give up 112, beside amounts of 60, needs at
    // least 16 + 48 + 8 + 60 = 132.
    row.leastWidth = 2 * padX + subject.width() - subjectGives + kListSpacing + amountsWidth;
    if (top) {
        Piece bar;
        bar.kind = Piece::Kind::Bar;
        bar.color = m.amount < 0 ? &Theme::amountNegative() : &Theme::amountPositive();
        const qreal share = std::clamp(flavor.share, 0.0, 1.0);
        bar.rect = QRectF(origin.x(), origin.y(), width * share, row.height);
        // Put first in the list so that paint() draws it under the texts. A share of 0.25 in a row
        // 300 wide gives a bar of 75, and the clamp keeps it within the row.
        pieces.prepend(bar);
    }
    row.cell.pieces = pieces;
    return row;
}

void paint(QPainter& painter, const Cell& cell, const QRectF& bounds, const QWidget* widget, bool selected,
    const PhotoSource& photos)
{
    // Subjects, notes and names are drawn as another member typed them.
    const CellClip clip(painter, bounds);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QColor onSelection = widget ? widget->palette().color(QPalette::HighlightedText) : QColor(Qt::white);
    auto colour = [&](const Piece& p) {
        if (selected)
            return onSelection;
        return p.color ? p.color->resolve(widget) : QColor();
    };
    for (const Piece& p : cell.pieces) {
        // Pieces that did not fit come with width 0. Skipping them also keeps paintCached() from
        // making and storing an empty pixmap.
        if (p.rect.width() <= 0)
            continue;
        switch (p.kind) {
        case Piece::Kind::Text: {
            painter.setFont(p.font);
            painter.setPen(colour(p));
            // A text placed at its measured size passes whole, the extra pixel absorbing rounding;
            // one 120 wide in a room of 80 is elided to fit 81. The shortened text is laid out and
            // cached as a text of its own.
            const QSizeF natural = textSize(p.text, p.font);
            const QString shown = natural.width() <= p.rect.width() + 1
                ? p.text
                : QFontMetricsF(p.font).elidedText(p.text, Qt::ElideRight, p.rect.width() + 1);
            const QStaticText& laid = staticText(shown, p.font);
            painter.drawStaticText(QPointF(p.rect.left(), p.rect.center().y() - natural.height() / 2), laid);
            break;
        }
        case Piece::Kind::Symbol: {
            const QColor c = colour(p);
            // The colour, alpha included, is part of the key, because the same symbol looks
            // different on a selected row or in another theme.
            paintCached(painter, QStringLiteral("symbol|") + p.text + QLatin1Char('|') + QString::number(c.rgba(), 16),
                p.rect, [&](QPainter& q) { Symbols::paint(q, p.text, QRectF(QPointF(), p.rect.size()), c); });
            break;
        }
        case Piece::Kind::IconTile:
            EventIconTile::paint(painter, p.text, EventIconTile::Size::Row, p.rect.topLeft(), widget);
            break;
        case Piece::Kind::Chip: {
            // Chips of list rows have an empty target, which stands for a tag without an id, just
            // as they were measured.
            const std::optional<QString> id = p.target.isEmpty() ? std::nullopt : std::optional(p.target);
            // A chip given less than its own width is drawn narrower, its name elided.
            QSizeF full = TagView::chipSize(p.text, id);
            full.setWidth(std::min(full.width(), p.rect.width()));
            const QString appearance = widget && appearanceOf(widget->palette()) == Appearance::Dark
                ? QStringLiteral("dark")
                : QStringLiteral("light");
            painter.save();
            // Holds the chip to its own piece, so that nothing it draws reaches the chip or count
            // next to it.
            painter.setClipRect(p.rect, Qt::IntersectClip);
            if (selected) {
                // The chip's translucent fill would sit on the selection's accent and its
                // blue or orange text would be lost: on a selected row it sits on the window.
                painter.setPen(Qt::NoPen);
                painter.setBrush(widget ? widget->palette().color(QPalette::Window) : QColor(Qt::white));
                painter.drawRoundedRect(QRectF(p.rect.topLeft(), full), 4, 4);
            }
            // Appearance, tag and name make up the key, and paintCached() adds the size, so a
            // narrowed chip gets its own image and does not reuse the full one.
            paintCached(painter,
                QStringLiteral("chip|") + appearance + QLatin1Char('|') + p.target + QLatin1Char('|') + p.text,
                QRectF(p.rect.topLeft(), full),
                [&](QPainter& q) { TagView::paintChip(q, p.text, id, QPointF(), widget, full.width()); });
            painter.restore();
            break;
        }
        case Piece::Kind::Pill:
            CountPill::paint(painter, p.rect, p.text, CountPill::Tone::Accent, widget);
            break;
        case Piece::Kind::Dot:
            CapsuleShape::paint(painter, p.rect, colour(p));
            break;
        case Piece::Kind::Bar: {
            // Takes its own colour and not colour(), so the bar keeps its meaning on a selected
            // row. A tenth of the alpha leaves the texts above it readable.
            QColor fill = p.color ? p.color->resolve(widget) : QColor();
            fill.setAlphaF(fill.alphaF() * 0.1);
            painter.setPen(Qt::NoPen);
            painter.setBrush(fill);
            painter.drawRoundedRect(p.rect, 8, 8);
            break;
        }
        case Piece::Kind::Photo:
            // Without a photo source, or while the source gives a null image, paintPhoto() draws
            // the placeholder symbol.
            paintPhoto(painter, p.rect, photos ? photos(p) : QImage(), widget);
            break;
        }
    }
}

std::array<bool, 4> roundedCorners(ReceiptEdge edge, Column column)
{
    const bool leading = column == Column::Subject;
    const bool trailing = column == Column::Time;
    const bool top = edge == ReceiptEdge::First;
    const bool bottom = edge == ReceiptEdge::Footer;
    // The order is the one cornerPath() reads: top left, top right, bottom right, bottom left. The
    // first row rounds the top left in Subject and the top right in Time, the footer the two
    // bottom corners; other cells round none.
    return { top && leading, top && trailing, bottom && trailing, bottom && leading };
}

// Paints one cell's share of the frame around a receipt, so that the cells together look like a
// single block. On a selected row the wash is left out and only the frame line is drawn, so the
// selection shows through.
void paintReceiptPiece(
    QPainter& painter, const QRectF& cellRect, ReceiptEdge edge, Column column, bool selected, const QWidget* widget)
{
    const bool leading = column == Column::Subject;
    const bool trailing = column == Column::Time;
    const bool top = edge == ReceiptEdge::First;
    const bool bottom = edge == ReceiptEdge::Footer;
    // The block keeps a small margin inside the table on its outer sides;
    // inner sides meet their neighbours edge to edge.
    const QRectF shape = cellRect.adjusted(leading ? 3 : 0, top ? 1 : 0, trailing ? -3 : 0, bottom ? -1 : 0);
    const std::array<bool, 4> round = roundedCorners(edge, column);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (std::find(round.begin(), round.end(), true) == round.end()) {
        // Most pieces are square: clipped and filled as a rectangle, which
        // costs far less than a path (the same pixels on the whole-pixel cell).
        painter.setClipRect(shape, Qt::IntersectClip);
        if (!selected)
            painter.fillRect(shape, Theme::receiptWash().resolve(widget));
    } else {
        const QPainterPath clip = cornerPath(shape, round, 10);
        painter.setClipPath(clip, Qt::IntersectClip);
        if (!selected)
            painter.fillPath(clip, Theme::receiptWash().resolve(widget));
    }
    // Inner sides move their line outside the clip, so only the outer ones show.
    const QRectF border = shape.adjusted(leading ? 0.5 : -2, top ? 0.5 : -2, trailing ? -0.5 : 2, bottom ? -0.5 : 2);
    // For a first-row Subject cell from 0 to 100 and 0 to 24, the shape runs from 3 to 100 and 1
    // to 24, and the border from 3.5 to 102 and 1.5 to 26. Its right and bottom lines thus fall
    // outside the clip, and only the left and top ones are seen.
    QPen pen(Theme::receiptFrameLineOverWash().resolve(widget), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The radius is 9.5 against the clip's 10 because the line runs half a pixel inside the shape,
    // which keeps the two curves concentric.
    painter.drawPath(cornerPath(border, round, 9.5));
    painter.restore();
}

} // namespace pennafor::EventRowPainter
