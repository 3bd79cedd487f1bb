/*
 * Keeps two texts for an item: its plain text, and a drawn one under ShownTextRole. The open list
 * draws through a delegate that looks each index up in a proxy over the same model, while the
 * closed box swaps its text in initStyleOption(). The list itself stays on the source model, so
 * what is read from it is the plain text.
 */
#include "design/kit/ShownTextComboBox.h"

#include <QAbstractItemDelegate>
#include <QIdentityProxyModel>
#include <QPointer>
#include <QStyleOptionComboBox>

namespace pennafor {

namespace {

/// The picker's items as they are drawn: the shown text in place of the text.
class ShownItems : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole) {
            const QVariant shown = QIdentityProxyModel::data(index, ShownTextComboBox::ShownTextRole);
            if (!shown.toString().isEmpty())
                return shown;
        }
        return QIdentityProxyModel::data(index, role);
    }
};

/// The list's own delegate drawing each item from the shown items.
class ShownItemDelegate : public QAbstractItemDelegate {
public:
    ShownItemDelegate(QAbstractItemDelegate* drawing, QIdentityProxyModel* shown, QObject* parent)
        : QAbstractItemDelegate(parent)
        , m_drawing(drawing)
        , m_shown(shown)
    { }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // `index` belongs to the source model; mapping it makes the wrapped delegate read its
        // display text from ShownItems.
        if (m_drawing)
            m_drawing->paint(painter, option, m_shown->mapFromSource(index));
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return m_drawing ? m_drawing->sizeHint(option, m_shown->mapFromSource(index)) : QSize();
    }

private:
    // Not owned here; once it is gone, paint() draws nothing and sizeHint() returns an invalid
    // size.
    QPointer<QAbstractItemDelegate> m_drawing;
    QIdentityProxyModel* m_shown;
};

} // namespace

ShownTextComboBox::ShownTextComboBox(QWidget* parent)
    : QComboBox(parent)
    , m_shown(new ShownItems(this))
{
    // The proxy follows the model set at this point; replacing the model later would hand
    // mapFromSource() indexes from another one.
    m_shown->setSourceModel(model());
    setItemDelegate(new ShownItemDelegate(itemDelegate(), m_shown, this));
}

void ShownTextComboBox::addItem(const QString& text, const QString& shown)
{
    QComboBox::addItem(text);
    if (shown != text)
        setItemData(count() - 1, shown, ShownTextRole);
}

QString ShownTextComboBox::shownText(int index) const
{
    const QString shown = itemData(index, ShownTextRole).toString();
    return shown.isEmpty() ? itemText(index) : shown;
}

void ShownTextComboBox::initStyleOption(QStyleOptionComboBox* option) const
{
    QComboBox::initStyleOption(option);
    // With no current item there is nothing to look up, and an editable box shows what its line
    // edit holds.
    if (currentIndex() >= 0 && !isEditable())
        option->currentText = shownText(currentIndex());
}

} // namespace pennafor
