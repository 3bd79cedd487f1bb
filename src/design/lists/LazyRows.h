#pragma once

#include "design/lists/LazyListAccessible.h"

#include <QElapsedTimer>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <typeindex>
#include <vector>

class QScrollArea;
class QTimer;
class QWidgetItemV2;

namespace pennafor {

class LazyViewport;

/// Rows stacked one under another, built only when they come near the view
/// of the scroll area around them, and more as the user scrolls or the view
/// grows. The stack is as tall as the whole list: a row not built yet counts
/// as tall as the built ones are on average. Without a scroll area every row
/// is built.
///
/// The lists together build at most a frame's worth of rows in one pass of the
/// event loop, those in view first, and go on a frame later: a fast scroll
/// (an animated jump across thousands of rows) paints every frame. A row in
/// view that is not built yet shows as a placeholder of its counted height.
class LazyRows : public QWidget, public LazyItems {
    Q_OBJECT
public:
    /// Builds row `index` into `parent`.
    using Build = std::function<QWidget*(qsizetype index, QWidget* parent)>;

    LazyRows(int spacing, QScrollArea* scroll, QWidget* parent = nullptr);
    ~LazyRows() override;

    /// Drops every row; the stack now has `count` rows built by `build`, rows
    /// known by their place alone: the keyboard on a row let go of goes to
    /// the row standing in its place.
    void reset(qsizetype count, Build build);

    /// The rows of `records`, in their order, each known by its record's `id`
    /// and built by `build`. A built row whose record reads as it did stays
    /// as it is, wherever the list now puts it (its keyboard, hover and
    /// height with it); the others are built afresh as they come near the
    /// view. The keyboard stays with its record: on the row of the same id,
    /// built at once wherever it now stands, and nothing is told again while
    /// that row stayed; only when the record left, on the row of the record
    /// that followed it (or, with none left, preceded it). One record type per list.
    template <typename Record>
    void setRecords(QList<Record> records, std::function<QString(const Record&)> id,
        std::function<QWidget*(const Record&, QWidget* parent)> build)
    {
        auto now = std::make_shared<const QList<Record>>(std::move(records));
        QStringList ids;
        ids.reserve(now->size());
        for (const Record& record : *now)
            ids << id(record);
        Same same;
        if (m_records && m_recordType == std::type_index(typeid(Record))) {
            auto before = std::static_pointer_cast<const QList<Record>>(m_records);
            same = [now, before](qsizetype index, qsizetype was) { return now->at(index) == before->at(was); };
        }
        m_records = now;
        m_recordType = std::type_index(typeid(Record));
        replace(
            now->size(), [now, build](qsizetype index, QWidget* parent) { return build(now->at(index), parent); },
            std::move(ids), same);
    }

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
    /// Once placed, its height at the width it has, whatever `width` a layout
    /// asks about; placed at another width, it asks for a new size.
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    /// Whether new row `index` shows its record as the built row `was` did.
    using Same = std::function<bool(qsizetype index, qsizetype was)>;

    /// The stack now has `count` rows built by `build`; with `ids` (one a
    /// row), a built row whose id comes again and that `same` finds reading
    /// as it did stays, and the keyboard follows its record's id.
    void replace(qsizetype count, Build build, QStringList ids, const Same& same);
    /// The index of the built row holding the keyboard; -1 when none does.
    qsizetype focusedRow() const;
    /// Where the keyboard goes from row `was` of the list before, whose
    /// record `before` lists by id: the row of its record, else of the record
    /// after it that stays, else of the one before; by place without ids.
    qsizetype successorOf(qsizetype was, const QStringList& before) const;

    /// The built rows' heights at one width, and their sum.
    struct Kept {
        int width = 0;
        QList<int> heights; ///< by row; -1 until measured
        qint64 sum = 0;
        qsizetype counted = 0;
        void set(qsizetype index, int height);
        void forget(qsizetype index);
        /// The rounded mean of the heights counted.
        int average() const;
    };

    /// The heights at `width` (above 0); a width not kept is measured now.
    Kept& keptAt(int width) const;
    /// Row `index`'s height at `width` as a layout would give it; its preferred
    /// height for a width of 0 or less.
    int measure(qsizetype index, int width) const;
    /// The height an unbuilt row counts for at `width`: the built ones' mean.
    int builtAverage(int width) const;
    /// After a row asked for a new size.
    void remeasure();
    void place();
    void build(qsizetype index);
    /// Let go of: forgets its rows, handing them to be deleted one by one.
    void stopBuilding();
    void buildNearView();
    /// Builds the unbuilt rows that meet [top, bottom], within the pass's
    /// budget when `budgeted`; false when it ran out first.
    bool buildBand(int top, int bottom, bool budgeted);

    int m_spacing;
    LazyViewport* m_viewport;
    /// Builds what one pass left over.
    QTimer* m_rest = nullptr;
    /// Where the view's top stood at the last pass that built, and since when.
    int m_lastViewTop = 0;
    QElapsedTimer m_lastView;
    Build m_build;
    QList<QWidget*> m_rows; ///< null until built
    QStringList m_ids; ///< each row's record's id; empty for rows known by place
    /// The records the rows show (a list of `m_recordType`), to tell a changed one.
    std::shared_ptr<const void> m_records;
    std::type_index m_recordType = typeid(void);
    /// Each built row's layout item, which keeps the row's size per width
    /// until the row asks for a new one (updateGeometry()).
    std::vector<std::unique_ptr<QWidgetItemV2>> m_items;
    QList<int> m_tops; ///< each row's top at the last placing
    QList<int> m_bottoms;
    int m_placedWidth = -1;
    /// The first row whose height may have changed since the last placing.
    mutable qsizetype m_placeFrom = 0;
    qsizetype m_builtCount = 0;
    /// The heights at the widths last placed at, newest first.
    mutable QList<Kept> m_kept;
};

} // namespace pennafor
