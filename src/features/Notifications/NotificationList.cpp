#include "features/Notifications/NotificationList.h"

#include "design/keyboard/Announcement.h"
#include "design/lists/KeptCurrentRow.h"
#include "features/Notifications/NotificationListAccessible.h"
#include "features/Notifications/NotificationRowDelegate.h"
#include "features/Notifications/NotificationsModel.h"

#include <QAccessible>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QScrollArea>
#include <QWheelEvent>

#include <algorithm>
#include <utility>

namespace pennafor {

NotificationList::NotificationList(QWidget* parent)
    : QListView(parent)
{
    NotificationListAccessible::install();
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The rows' Dismiss buttons follow the pointer.
    setMouseTracking(true);
}

int NotificationList::rowsHeight() const
{
    const int width = viewport()->width();
    if (!m_rowsHeight || m_measuredWidth != width) {
        int height = 2 * frameWidth();
        if (model()) {
            for (int row = 0; row < model()->rowCount(rootIndex()); ++row)
                height += std::max(0, sizeHintForRow(row)) + 2 * spacing();
        }
        m_rowsHeight = height;
        m_measuredWidth = width;
    }
    return m_heldHeight ? std::max(*m_rowsHeight, *m_heldHeight) : *m_rowsHeight;
}

void NotificationList::holdHeight(bool hold)
{
    if (hold == m_heldHeight.has_value())
        return;
    // The height it stands at now, before the layout has heard of any change of rows.
    m_heldHeight = hold ? std::optional<int>(height()) : std::nullopt;
    updateGeometry();
}

void NotificationList::rowsChanged()
{
    m_rowsHeight.reset();
    updateGeometry();
}

QSize NotificationList::sizeHint() const
{
    return { QListView::sizeHint().width(), rowsHeight() };
}

QSize NotificationList::minimumSizeHint() const
{
    return { 0, rowsHeight() };
}

void NotificationList::setModel(QAbstractItemModel* model)
{
    if (this->model())
        disconnect(this->model(), &QAbstractItemModel::rowsRemoved, this, nullptr);
    QListView::setModel(model);
    if (model) {
        connect(
            model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex& parent) { rowsRemoved(parent); });
    }
}

void NotificationList::rowsInserted(const QModelIndex& parent, int start, int end)
{
    QListView::rowsInserted(parent, start, end);
    if (!parent.isValid()) {
        rowsMovedFrom(start);
        restoreKept(start, end);
    }
}

void NotificationList::restoreKept(int start, int end)
{
    if (!m_kept)
        return;
    for (int row = start; row <= end; ++row) {
        const QModelIndex index = model()->index(row, 0);
        if (index.data(NotificationsModel::IdRole).toString() != m_kept->id)
            continue;
        const Kept kept = *std::exchange(m_kept, std::nullopt);
        m_restoring = true;
        KeptCurrentRow::restore(this, index, kept.reading);
        m_restoring = false;
        // In sight once the list stands at its new height.
        if (hasFocus()) {
            Announcement::afterPendingWork(this, [this] {
                if (hasFocus())
                    revealCurrent();
            });
        }
        return;
    }
}

void NotificationList::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    const QModelIndex current = currentIndex();
    if (!parent.isValid() && current.isValid() && current.row() >= start && current.row() <= end) {
        const bool rowsAfter = end + 1 < model()->rowCount();
        if (!rowsAfter && start == 0) {
            // Every row goes at once (a reload empties the list): the
            // notification stays current by its id, once its row is back.
            m_kept = Kept { current.data(NotificationsModel::IdRole).toString(), KeptCurrentRow::reading(current) };
        } else {
            // The selection would move it to the row before, announced where that
            // row stands now; it moves to its successor once the rows have gone.
            m_currentAfterRemoval = rowsAfter ? start : start - 1;
        }
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    QListView::rowsAboutToBeRemoved(parent, start, end);
    if (!parent.isValid())
        rowsMovedFrom(start);
}

void NotificationList::rowsRemoved(const QModelIndex& parent)
{
    const std::optional<int> row = std::exchange(m_currentAfterRemoval, std::nullopt);
    if (parent.isValid() || !row || *row < 0 || *row >= model()->rowCount())
        return;
    setCurrentIndex(model()->index(*row, 0));
}

void NotificationList::rowsMovedFrom(int row)
{
    if (auto* accessible = dynamic_cast<NotificationListAccessible*>(QAccessible::queryAccessibleInterface(this)))
        accessible->forgetPartsFrom(row);
}

void NotificationList::wheelEvent(QWheelEvent* event)
{
    event->ignore();
}

void NotificationList::keyPressEvent(QKeyEvent* event)
{
    const QModelIndex current = currentIndex();
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && current.isValid()
        && !current.data(NotificationsModel::DimmedRole).toBool()) {
        if (auto* delegate = qobject_cast<NotificationRowDelegate*>(itemDelegate()))
            Q_EMIT delegate->dismissRequested(current);
        return;
    }
    QListView::keyPressEvent(event);
}

void NotificationList::focusInEvent(QFocusEvent* event)
{
    // The keyboard comes in on the first row when none is current, as on a
    // first visit, also once a visit that moved it has left none current:
    // the view itself makes a row current only the first time.
    if (!currentIndex().isValid() && event->reason() != Qt::MouseFocusReason && model() && model()->rowCount() > 0)
        selectionModel()->setCurrentIndex(model()->index(0, 0), QItemSelectionModel::NoUpdate);
    QListView::focusInEvent(event);
    // The row read as the keyboard comes in stands in view, once what moved
    // it in has settled (the invitations above going, the page shorter).
    if (event->reason() != Qt::MouseFocusReason) {
        Announcement::afterPendingWork(this, [this] {
            if (hasFocus())
                revealCurrent();
        });
    }
}

void NotificationList::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    if (event->size().width() != event->oldSize().width()) {
        scheduleDelayedItemsLayout();
        rowsChanged();
    }
}

void NotificationList::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // The user moved on: the notification kept through a reload is current no more.
    if (current.isValid() && !m_restoring)
        m_kept.reset();
    QListView::currentChanged(current, previous);
    if (current.isValid() && hasFocus())
        revealCurrent();
}

void NotificationList::revealCurrent()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    scrollTo(current);
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* page = qobject_cast<QScrollArea*>(w)) {
            if (QWidget* content = page->widget()) {
                const QRect row = visualRect(current);
                const QPoint centre = viewport()->mapTo(content, row.center());
                page->ensureVisible(centre.x(), centre.y(), 0, row.height() / 2 + 4);
            }
            return;
        }
    }
}

} // namespace pennafor
