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
/// presses its Dismiss button while it shows one.
class NotificationList : public QListView {
    Q_OBJECT
public:
    explicit NotificationList(QWidget* parent = nullptr);

    /// The height of every row at the current width. Measured once per change
    /// of rows or width: the layout asks for it far more often than that.
    int rowsHeight() const;
    /// Rows came, went or changed: the height is measured again.
    void rowsChanged();
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    // The page scrolls, not the list.
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    mutable std::optional<int> m_rowsHeight;
    mutable int m_measuredWidth = -1;
};

} // namespace pennafor
