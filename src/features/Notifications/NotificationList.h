#pragma once

#include <QListView>

#include <optional>

namespace pennafor {

/// The notification rows. They wrap their sentences at the list's width and
/// never scroll sideways: any change of width lays them out again, which the
/// list alone does only for a change of height. The list does not scroll
/// itself either: it is as tall as its rows and scrolls with the page that
/// holds it, the invitations above it included; the row the keyboard moves to
/// is brought into that page's view. Return opens the current row; Delete
/// presses its Dismiss button while it shows one. When the current row goes,
/// the row after it becomes current (the one before, at the end), and is
/// announced once it stands in its new place. When every row goes at once (a
/// reload empties the list before the page comes again), the current
/// notification is kept by its id, and its row is current again once it is
/// back, told nothing where it reads as before.
class NotificationList : public QListView {
    Q_OBJECT
public:
    explicit NotificationList(QWidget* parent = nullptr);

    /// The height of every row at the current width. Measured once per change
    /// of rows or width: the layout asks for it far more often than that.
    int rowsHeight() const;
    /// Rows came, went or changed: the height is measured again.
    void rowsChanged();
    /// While held, the list stays at least as tall as it stands now: a reload
    /// empties it and fills it again a moment later, and the page around it
    /// (its scroll bar, what stands above) need not change height twice.
    void holdHeight(bool hold);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void setModel(QAbstractItemModel* model) override;

protected:
    // The page scrolls, not the list.
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;

private:
    /// Scrolls the current row into view: in the list, and in the page the list scrolls with.
    void revealCurrent();
    void rowsRemoved(const QModelIndex& parent);
    /// The rows from `row` on stand elsewhere now: their readers' parts are made anew.
    void rowsMovedFrom(int row);
    /// Makes the kept notification's row current again, where it is among the rows from `start` to `end`.
    void restoreKept(int start, int end);

    std::optional<int> m_currentAfterRemoval; ///< where the current row's successor stands once the rows have gone
    /// The current notification while its row is away, and what a reader had of it.
    struct Kept {
        QString id;
        QString reading;
    };
    std::optional<Kept> m_kept;
    bool m_restoring = false; ///< the kept notification's row is being made current
    mutable std::optional<int> m_rowsHeight;
    std::optional<int> m_heldHeight;
    mutable int m_measuredWidth = -1;
};

} // namespace pennafor
