#pragma once

#include "core/events/CalendarGrid.h"

#include <QPixmap>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;

namespace pennafor {

class CalendarStore;

/// The calendar's cells, painted: a weekday header in the month view, cells
/// shaded by balance with their amount and busy dots. Colours and shades are
/// worked out when painted, so an appearance switch repaints it right. Each
/// cell is a button: Tab and Shift+Tab move from cell to cell before leaving
/// the grid, and Space presses the focused one (the arrows stay the sheet's).
class CalendarGridView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal slide READ slide WRITE setSlide)
    Q_PROPERTY(qreal contentOpacity READ contentOpacity WRITE setContentOpacity)
    Q_PROPERTY(qreal pressScale READ pressScale WRITE setPressScale)
public:
    explicit CalendarGridView(const CalendarStore& store, QWidget* parent = nullptr);

    /// The cells as drawn now (palette of the current appearance).
    QList<CalendarGrid::Row> grid() const;
    /// The cell rectangle of a key, for tests; empty when not shown.
    QRect cellRect(const QString& key) const;
    /// The present cells in reading order, each with its rectangle where it is drawn now.
    QList<std::pair<QRect, CalendarGrid::Cell>> shownCells() const;
    /// What a cell reads as, said as a listener takes it in: the whole day
    /// (or month), after "Today" or "Yesterday" for those, and ": " and its
    /// balance, signed and in its currency, when the cell shows one.
    QString accessibleName(const CalendarGrid::Cell& cell) const;

    qreal slide() const { return m_slide; }
    void setSlide(qreal slide);
    qreal contentOpacity() const { return m_opacity; }
    void setContentOpacity(qreal opacity);
    qreal pressScale() const { return m_pressScale; }
    void setPressScale(qreal scale);
    void setPressedKey(const std::optional<QString>& key);
    /// Tests pin the day that counts as today.
    void setToday(std::function<QDate()> today) { m_today = std::move(today); }
    /// The position in shownCells() of the cell that has the keyboard; -1 while the grid has none.
    int focusedCell() const;

    QSize sizeHint() const override { return { 536, 470 }; }

Q_SIGNALS:
    void pressed(const QString& key);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    bool monthView() const;
    int headerHeight() const;
    QList<std::pair<QRect, CalendarGrid::Cell>> layout(const QList<CalendarGrid::Row>& grid) const;
    void focusCell(int index);
    /// What each present cell reads as now, in reading order.
    QStringList cellNames() const;
    /// Tells assistive technology of the cells whose names changed since it was last told.
    void tellRenamedCells();
    /// Moves the keyboard on a cell the new period lacks (the 31st of a
    /// shorter month) to its last cell, told as a move.
    void keepFocusedCell();
    /// Where a cell's drawing lands in the widget, its outline included.
    QRect paintedArea(const QRect& cell) const;
    /// Draws the cells that reach into `dirty` (in the cells' own place, before the slide).
    void paintCells(QPainter& p, const QRect& dirty, const QList<CalendarGrid::Row>& grid);
    /// The cells drawn once for the frames of a slide.
    const QPixmap& slidingPicture();

    const CalendarStore& m_store;
    qreal m_slide = 0;
    qreal m_opacity = 1;
    qreal m_pressScale = 1;
    std::optional<QString> m_pressedKey;
    int m_focusedCell = 0; ///< kept while the grid is left, for a new period too
    std::function<QDate()> m_today;
    QStringList m_toldNames; ///< the cells' names as assistive technology last heard them
    /// What the sliding picture was drawn from: a frame of the same slide reuses it.
    struct Picture {
        QList<CalendarGrid::Row> grid;
        int focused = -1;
        QSize size;
        qreal pixelRatio = 1;
        qint64 palette = 0;
        QPixmap pixels;
    };
    std::optional<Picture> m_picture;
};

} // namespace pennafor
