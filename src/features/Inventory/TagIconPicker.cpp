/*
 * Shows a searchable popup list of tag icons and reports the one clicked. Each change of the
 * search text rebuilds all rows from TagIconPickerContent; the rows carry their meaning in item
 * data roles, which the delegate reads to paint them and clickRow() reads to decide what was
 * picked. The picker only emits picked(): it neither closes itself nor moves the check mark, so
 * the receiver must act on the signal. It deletes itself when closed.
 */
#include "features/Inventory/TagIconPicker.h"

#include "design/FocusRing.h"
#include "design/SeparatorLine.h"
#include "design/Symbols.h"
#include "design/TagIconGlyphs.h"
#include "design/Theme.h"
#include "design/Typography.h"

#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace pennafor {

namespace {
// HasIconRole is what tells the "No icon" row from an icon row, since IconRole holds a string in
// both cases. Roles that were not set on an item read as false.
enum Role { IconRole = Qt::UserRole + 1, HasIconRole, SelectedRole, HeaderRole, NoMatchesRole };

/// Paints a row: the glyph (fill weight when selected) or the "No icon"
/// symbol, the label, and the check mark; headers and "No matches" as text.
class IconRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The width of 0 is harmless because a QListView in a single column widens its rows to the
    // viewport; only the height counts.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool header = index.data(HeaderRole).toBool();
        Q_UNUSED(option);
        return { 0, header ? 26 : 28 };
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QWidget* widget = option.widget;
        // The list uses one painter for its rows, so both ways out of this method must call
        // restore(), or the font, pen and render hint would leak into the next row.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRect r = option.rect.adjusted(10, 0, -10, 0);
        // Text-only rows end here, before the hover fill, icon and check mark, so they don't look
        // clickable.
        if (index.data(HeaderRole).toBool() || index.data(NoMatchesRole).toBool()) {
            const bool header = index.data(HeaderRole).toBool();
            painter->setFont(Typography::systemFont(header ? 11 : 12, header ? QFont::DemiBold : QFont::Normal));
            painter->setPen((header ? Theme::secondaryLabel() : Theme::tertiaryLabel()).resolve(widget));
            painter->drawText(r, Qt::AlignVCenter | Qt::AlignLeft, index.data(Qt::DisplayRole).toString());
            painter->restore();
            return;
        }
        if (option.state & QStyle::State_MouseOver)
            painter->fillRect(option.rect, Theme::subtleFill().resolve(widget));
        const bool selected = index.data(SelectedRole).toBool();
        const QRectF cell(r.left(), r.top(), 20, r.height());
        if (index.data(HasIconRole).toBool()) {
            // The 17-pixel glyph is centred in a 20-pixel cell: with the row starting at 0, the
            // cell spans 10 to 30 and the glyph 11.5 to 28.5.
            const QRectF glyph(cell.center().x() - 8.5, cell.center().y() - 8.5, 17, 17);
            TagIconGlyphs::paint(*painter, index.data(IconRole).toString(),
                selected ? TagIconGlyphs::Weight::Fill : TagIconGlyphs::Weight::Regular, glyph,
                Theme::tagIcon().resolve(widget));
        } else {
            Symbols::paint(*painter, QStringLiteral("circle.slash"),
                QRectF(cell.center().x() - 7, cell.center().y() - 7, 14, 14), Theme::secondaryLabel().resolve(widget));
        }
        painter->setFont(Typography::systemFont(13, selected ? QFont::DemiBold : QFont::Normal));
        painter->setPen(Theme::label().resolve(widget));
        // Takes away the icon cell (20), the gap after it (8) and the room for the check mark
        // (22). In a row 280 wide the text runs from 38 to 248 and the check mark starts at 255.
        // The room is kept in unselected rows too, so the space for labels is the same in each
        // row.
        const QRect text(int(cell.right()) + 8, r.top(), r.width() - 20 - 8 - 22, r.height());
        painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
            painter->fontMetrics().elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, text.width()));
        if (selected) {
            Symbols::paint(*painter, QStringLiteral("checkmark"), QRectF(r.right() - 14, r.center().y() - 7, 14, 14),
                Theme::accent().resolve(widget));
        }
        // The row the keyboard is on, once the keyboard moved there.
        if (widget && FocusRing::shows(option))
            FocusRing::paint(*painter, QRectF(option.rect).adjusted(2, 1, -2, -1), 6, widget);
        painter->restore();
    }
};
} // namespace

TagIconPicker::TagIconPicker(std::optional<QString> selected, QWidget* parent)
    : Popover(parent)
    , m_selected(std::move(selected))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setPanelSize(QSize(280, 400));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_search = new QLineEdit(this);
    m_search->setPlaceholderText(tr("Search icons"));
    m_search->setAccessibleName(tr("Search icons"));
    m_search->setClearButtonEnabled(true);
    auto* searchBox = new QWidget(this);
    auto* searchLayout = new QVBoxLayout(searchBox);
    searchLayout->setContentsMargins(10, 10, 10, 10);
    searchLayout->addWidget(m_search);
    column->addWidget(searchBox);
    column->addWidget(new SeparatorLine(Qt::Horizontal, this));
    m_list = new QListWidget(this);
    showPanelThrough(m_list);
    m_list->setAccessibleName(tr("Icon")); // what the rows are picked for
    // setItemDelegate() does not take ownership, so the delegate is made a child of the list.
    m_list->setItemDelegate(new IconRowDelegate(m_list));
    m_list->setMouseTracking(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(m_list, 1);

    connect(m_search, &QLineEdit::textChanged, this, [this] { rebuild(); });
    // Return in the field picks nothing: only a click on a row does.
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { clickRow(m_list->row(item)); });
    rebuild();
}

// Starts from an empty list each time, so item pointers and row numbers from before a search
// change are no longer valid. m_selected stays as given to the constructor, and the chosen icon is
// marked again whenever a search brings it back.
void TagIconPicker::rebuild()
{
    m_content = TagIconPickerContent::build(m_search->text(), m_selected);
    m_list->clear();
    if (m_content.mode == TagIconPickerContent::Mode::NoMatches) {
        // Passing the list to the item's constructor appends the item and gives the list
        // ownership; clear() deletes it on the next rebuild.
        auto* item = new QListWidgetItem(tr("No matches"), m_list);
        item->setData(NoMatchesRole, true);
        item->setFlags(Qt::NoItemFlags);
        return;
    }
    for (const auto& section : m_content.sections) {
        // A section without a title gets no header row, so its icons follow the previous rows
        // directly.
        if (!section.title.isEmpty()) {
            auto* header = new QListWidgetItem(section.title, m_list);
            header->setData(HeaderRole, true);
            header->setFlags(Qt::NoItemFlags);
        }
        for (const auto& row : section.rows) {
            auto* item = new QListWidgetItem(row.label, m_list);
            item->setData(HasIconRole, row.id.has_value());
            item->setData(IconRole, row.id.value_or(QString()));
            item->setData(SelectedRole, row.selected);
            // The chosen row is a selected item to assistive technology; the list
            // takes no selection from clicks, which pick instead.
            item->setFlags(row.selected ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::ItemIsEnabled);
            // NoSelection restricts what the user's clicks and keys can select, not the selection
            // model, so selecting through the model still works.
            if (row.selected)
                m_list->selectionModel()->select(m_list->indexFromItem(item), QItemSelectionModel::Select);
        }
    }
}

// The index counts list rows, headers included: a titled first section with three icons takes row
// 0 for its header and rows 1 to 3 for the icons. That is why the answer is read from the item and
// not looked up in m_content.
void TagIconPicker::clickRow(int index)
{
    // item() returns null for an index outside the list, which is ignored just like a header or
    // the "No matches" row.
    QListWidgetItem* item = m_list->item(index);
    if (!item || item->data(HeaderRole).toBool() || item->data(NoMatchesRole).toBool())
        return;
    if (item->data(HasIconRole).toBool())
        Q_EMIT picked(item->data(IconRole).toString());
    else
        Q_EMIT picked(std::nullopt);
}

void TagIconPicker::popUpBeside(QWidget* anchor)
{
    open(anchor, Edge::Trailing, m_search);
}

} // namespace pennafor
