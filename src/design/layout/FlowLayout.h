#pragma once

#include <QLayout>
#include <QList>

namespace pennafor {

/// Places its items at their preferred sizes from left to right and starts a
/// new row when the next one would pass the right edge. `spacing` is both the
/// gap between neighbours and the gap between rows.
class FlowLayout : public QLayout {
public:
    explicit FlowLayout(int spacing, QWidget* parent = nullptr);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    /// Puts `widget` at `index` (at the end when beyond it).
    void insertWidget(int index, QWidget* widget);
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(QRect(0, 0, width, 0), false); }
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

    /// Removes and deletes every item with its widget.
    void clear();
    /// Keeps the last item at the right edge: in a column of its own beside the
    /// other items while they fit beside it, otherwise at the end of their last
    /// row, or of a row of its own when that one lacks room.
    void setLastAtRightEdge(bool on);
    /// Centres the items of each row on the row's middle rather than its top.
    void setRowsCentred(bool on);
    /// Lets an item wider than the layout narrow to its width, down to the
    /// item's minimum size, which then bounds the layout's own.
    void setItemsNarrowToFit(bool on);

private:
    int place(const QRect& rect, bool apply) const;
    /// Flows `items` into `area`; returns the height of their rows.
    int placeRows(const QList<QLayoutItem*>& items, const QRect& area, bool lastAtRightEdge, bool apply) const;

    QList<QLayoutItem*> m_items;
    int m_gap;
    bool m_lastAtRightEdge = false;
    bool m_rowsCentred = false;
    bool m_itemsNarrowToFit = false;
};

} // namespace pennafor
