#include "features/Inventory/InventoryTables.h"

#include "core/Format.h"
#include "core/TextRules.h"
#include "core/session/Session.h"
#include "core/tagicons/TagIconLabels.h"
#include "design/kit/CapsuleShape.h"
#include "design/lists/RowHighlight.h"
#include "design/records/CellClip.h"
#include "design/records/EventIconTile.h"
#include "design/symbols/Symbols.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"
#include "features/Inventory/InventoryHighlight.h"
#include "features/Inventory/InventoryOrder.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <cmath>

namespace pennafor {

using namespace InventoryRoles;

// ---- Accounts

void AccountsTableModel::setAccounts(const QList<TransactionAccountDTO>& accounts, const Session* session)
{
    beginResetModel();
    m_rows = InventoryOrder::accounts(accounts);
    m_names.clear();
    m_codes.clear();
    for (const auto& a : m_rows) {
        m_names.append(TextRules::shownCharacters(a.name));
        std::optional<QString> code;
        if (session && a.currencyId) {
            for (const auto& c : session->currencies()) {
                if (c.id == *a.currencyId) {
                    code = c.code;
                    break;
                }
            }
        }
        m_codes.append(code);
    }
    endResetModel();
}

int AccountsTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int AccountsTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant AccountsTableModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const auto& a = m_rows[index.row()];
    const auto& code = m_codes[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case Name:
            return m_names[index.row()];
        case Currency:
            return code.value_or(QStringLiteral("—"));
        case Lifetime:
            return Format::amount(a.lifetimeBalance, code);
        }
        break;
    case Qt::ToolTipRole:
        if (index.column() == Name && a.archived)
            return tr("Archived — hidden from account pickers");
        if (index.column() == Lifetime)
            return tr("Convert");
        break;
    case Qt::TextAlignmentRole:
        if (index.column() == Lifetime)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        break;
    case Id:
        return a.id;
    case Archived:
        return a.archived;
    case Balance:
        return a.lifetimeBalance;
    case CurrencyCode:
        return code ? QVariant(*code) : QVariant();
    }
    return {};
}

QVariant AccountsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::TextAlignmentRole && section == Lifetime)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Name:
        return tr("Name");
    case Currency:
        return tr("Currency");
    case Lifetime:
        return tr("Lifetime");
    }
    return {};
}

// ---- Tags

void TagsTableModel::setTags(const QList<TagDTO>& tags)
{
    beginResetModel();
    m_rows = InventoryOrder::tags(tags);
    m_names.clear();
    for (const auto& t : m_rows)
        m_names.append(TextRules::shownCharacters(t.name));
    endResetModel();
}

int TagsTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TagsTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TagsTableModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const auto& t = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return index.column() == Name ? m_names[index.row()] : Format::localDayLabel(t.createdOn);
    case Id:
        return t.id;
    case Icon:
        return t.icon ? QVariant(*t.icon) : QVariant();
    case Priority:
        return t.icon && t.isPriorityIcon;
    case WholeName:
        return t.name;
    }
    return {};
}

QVariant TagsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == Name ? tr("Name") : tr("Created");
}

// ---- Painting

namespace {

QFont cellFont()
{
    return Typography::systemFont(13);
}

/// Where a tag's Name cell draws its pieces, from its leading edge: the icon
/// tile, the colour dot, the name and the priority star. Painting and the help
/// of each piece read the same places.
struct TagNamePlaces {
    std::optional<QRectF> tile;
    QRectF dot;
    QRectF name;
    std::optional<QRectF> star;
    /// From the tile (or the dot) to the star (or the name's end).
    QRectF content;
};

TagNamePlaces tagNamePlaces(const QRect& cell, const QString& name, bool hasIcon, bool priority)
{
    const QRect r = cell.adjusted(8, 0, -8, 0);
    const qreal side = EventIconTile::tileSide(EventIconTile::Size::Row);
    const qreal tile = hasIcon ? side + 6 : 0;
    const qreal star = priority ? 6 + 10 : 0;
    const qreal textWidth
        = std::min<qreal>(std::ceil(QFontMetricsF(cellFont()).horizontalAdvance(TextRules::onOneLine(name))) + 2,
            r.width() - tile - 14 - star);
    TagNamePlaces places;
    qreal x = r.left();
    if (hasIcon) {
        places.tile = QRectF(x, r.center().y() - side / 2 + 0.5, side, side);
        x += tile;
    }
    places.dot = QRectF(x, r.center().y() - 3.5, 8, 8);
    x += 14;
    places.name = QRectF(x, r.top(), textWidth, r.height());
    if (priority)
        places.star = QRectF(x + textWidth + 6, r.center().y() - 4.5, 9, 9);
    places.content = QRectF(r.left(), r.top(), tile + 14 + textWidth + star, r.height());
    return places;
}

TagNamePlaces tagNamePlaces(const QRect& cell, const QModelIndex& index)
{
    return tagNamePlaces(cell, index.data().toString(), index.data(Icon).isValid(), index.data(Priority).toBool());
}

} // namespace

InventoryDelegate::InventoryDelegate(Table table, InventoryHighlight* highlight, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_table(table)
    , m_highlight(highlight)
{ }

QSize InventoryDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(std::max(size.height(), 26));
    return size;
}

void InventoryDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The row background and selection as the style draws them, without text.
    QStyleOptionViewItem base = option;
    initStyleOption(&base, index);
    base.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &base, painter, widget);

    // Account and tag names are drawn as their members typed them.
    const CellClip clip(*painter, option.rect);
    painter->setRenderHint(QPainter::Antialiasing);
    if (m_table == Table::Accounts)
        paintAccount(painter, option, index);
    else
        paintTag(painter, option, index);
}

void InventoryDelegate::paintHighlight(
    QPainter* painter, const QStyleOptionViewItem& option, const QRectF& content, const QModelIndex& index) const
{
    const qreal level = m_highlight ? m_highlight->level(index.data(Id).toString()) : 0;
    if (level <= 0)
        return;
    RowHighlight::paint(*painter, content.adjusted(-4, 1, 4, -1), 0.22 * level, option.widget);
}

void InventoryDelegate::paintAccount(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QWidget* w = option.widget;
    const QRect r = option.rect.adjusted(8, 0, -8, 0);
    const bool archived = index.data(Archived).toBool();
    const bool selected = option.state & QStyle::State_Selected;
    const QColor selectedText = option.palette.color(QPalette::HighlightedText);
    const QFont font = cellFont();
    painter->setFont(font);
    const QFontMetrics metrics(font);
    switch (index.column()) {
    case AccountsTableModel::Name: {
        int x = r.left();
        const QString text = TextRules::onOneLine(index.data().toString());
        const int symbol = archived ? 18 : 0;
        const int textWidth = std::min(metrics.horizontalAdvance(text) + 2, r.width() - symbol);
        paintHighlight(painter, option, QRectF(x, r.top(), symbol + textWidth, r.height()), index);
        const QColor colour = selected ? selectedText
            : archived                 ? Theme::secondaryLabel().resolve(w)
                                       : Theme::label().resolve(w);
        if (archived) {
            Symbols::paint(*painter, QStringLiteral("archivebox"), QRectF(x, r.center().y() - 6.5, 13, 13), colour);
            x += symbol;
        }
        painter->setPen(colour);
        painter->drawText(QRect(x, r.top(), r.right() - x, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
            metrics.elidedText(text, Qt::ElideRight, r.right() - x));
        break;
    }
    case AccountsTableModel::Currency:
        painter->setPen(selected ? selectedText : Theme::secondaryLabel().resolve(w));
        painter->drawText(r, Qt::AlignVCenter | Qt::AlignLeft, index.data().toString());
        break;
    case AccountsTableModel::Lifetime: {
        const double balance = index.data(Balance).toDouble();
        QColor tone = selected ? selectedText
            : balance < 0      ? Theme::amountNegative().resolve(w)
                               : Theme::label().resolve(w);
        if (archived)
            tone.setAlphaF(tone.alphaF() * 0.55);
        const QFont digits = Typography::figures(12);
        painter->setFont(digits);
        painter->setPen(tone);
        // Cut at its end: right-aligned, a long balance would lose its sign and leading digits.
        painter->drawText(r, Qt::AlignVCenter | Qt::AlignRight,
            QFontMetricsF(digits).elidedText(index.data().toString(), Qt::ElideRight, r.width()));
        break;
    }
    }
}

void InventoryDelegate::paintTag(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QWidget* w = option.widget;
    const QRect r = option.rect.adjusted(8, 0, -8, 0);
    const bool selected = option.state & QStyle::State_Selected;
    const QColor selectedText = option.palette.color(QPalette::HighlightedText);
    const QFont font = cellFont();
    painter->setFont(font);
    const QFontMetrics metrics(font);
    if (index.column() == TagsTableModel::Created) {
        painter->setPen(selected ? selectedText : Theme::tertiaryLabel().resolve(w));
        painter->drawText(r, Qt::AlignVCenter | Qt::AlignLeft,
            metrics.elidedText(index.data().toString(), Qt::ElideRight, r.width()));
        return;
    }
    const QVariant icon = index.data(Icon);
    const TagNamePlaces places = tagNamePlaces(option.rect, index);
    paintHighlight(painter, option, places.content, index);
    if (places.tile)
        EventIconTile::paint(*painter, icon.toString(), EventIconTile::Size::Row, places.tile->topLeft(), w);
    CapsuleShape::paint(
        *painter, places.dot, Theme::tagVariant(index.data(WholeName).toString()).foreground.resolve(w));
    painter->setPen(selected ? selectedText : Theme::label().resolve(w));
    painter->drawText(places.name, Qt::AlignVCenter | Qt::AlignLeft,
        metrics.elidedText(TextRules::onOneLine(index.data().toString()), Qt::ElideRight, int(places.name.width())));
    if (places.star)
        Symbols::paint(*painter, QStringLiteral("star.fill"), *places.star, Theme::accent().resolve(w));
}

bool InventoryDelegate::helpEvent(
    QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (m_table != Table::Tags || index.column() != TagsTableModel::Name || event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    // The tile and the star each say what they are; the name and the dot need no help.
    const TagNamePlaces places = tagNamePlaces(option.rect, index);
    const QPointF point(event->pos());
    QString help;
    if (places.tile && places.tile->contains(point))
        help = TagIconLabels::label(index.data(Icon).toString());
    else if (places.star && places.star->contains(point))
        help = tr("Icon priority");
    if (help.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPos(), help, view);
    return true;
}

} // namespace pennafor
