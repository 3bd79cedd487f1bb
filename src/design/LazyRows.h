#pragma once

#include "design/LazyListAccessible.h"

#include <QList>
#include <QWidget>

#include <functional>

class QScrollArea;

namespace pennafor {

class LazyViewport;

/// Rows stacked one under another, built only when they come near the view
/// of the scroll area around them, and more as the user scrolls or the view
/// grows. The stack is as tall as the whole list: a row not built yet counts
/// as tall as the built ones are on average. Without a scroll area every row
/// is built.
class LazyRows : public QWidget, public LazyItems {
    Q_OBJECT
public:
    /// Builds row `index` into `parent`.
    using Build = std::function<QWidget*(qsizetype index, QWidget* parent)>;

    LazyRows(int spacing, QScrollArea* scroll, QWidget* parent = nullptr);

    /// Drops every row; the stack now has `count` rows built by `build`.
    void reset(qsizetype count, Build build);
    /// More rows at the end; those already built stay.
    void grow(qsizetype count);
    /// Row `index`'s item changed: built again if it was built.
    void rebuild(qsizetype index);

    qsizetype count() const { return m_rows.size(); }
    /// Row `index`, built now if it was not.
    QWidget* row(qsizetype index);
    /// The rows built so far, in order.
    QList<QWidget*> builtRows() const;
    /// Where row `index` lies in the stack, built or not.
    QRect rowRect(qsizetype index) const;

    qsizetype itemCount() const override { return count(); }
    QWidget* item(qsizetype index) override { return row(index); }
    qsizetype indexOfItem(const QWidget* item) const override;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int rowHeight(qsizetype index, int width, int unbuilt) const;
    /// The height an unbuilt row counts for at `width`.
    int unbuiltHeight(int width) const;
    void place();
    void build(qsizetype index);
    void buildNearView();

    int m_spacing;
    LazyViewport* m_viewport;
    Build m_build;
    QList<QWidget*> m_rows; ///< null until built
    QList<int> m_tops; ///< each row's top at the last placing
    QList<int> m_bottoms;
    mutable QList<int> m_heights; ///< built rows' heights at m_measuredWidth; -1 until measured
    mutable int m_measuredWidth = -1;
};

} // namespace pennafor
