#pragma once

#include <QLayout>
#include <QList>

namespace pennafor {

/// Places its items at their size hints in rows that wrap at the available
/// width, `spacing` apart both ways.
class ChipFlowLayout : public QLayout {
public:
    explicit ChipFlowLayout(QWidget* parent = nullptr, int spacing = 6);
    ~ChipFlowLayout() override;

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override { return int(m_items.size()); }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

    /// Removes and deletes every item and its widget.
    void clear();

private:
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> m_items;
    int m_gap;
};

} // namespace pennafor
