/*
 * Builds the accessible tree for rows that are painted, not made of widgets: the list, a part for
 * each row, and a Dismiss button under a live row. Parts hold a row number instead of an index or
 * data, so each call first turns that number into a model index and gives a harmless answer when
 * the row has gone. Actions change nothing here: opening emits the list's activated signal and
 * dismissing emits the delegate's dismissRequested, leaving the work to whoever is connected.
 */
#include "features/Notifications/NotificationListAccessible.h"

#include "design/keyboard/SpokenRow.h"
#include "features/Notifications/NotificationList.h"
#include "features/Notifications/NotificationRowDelegate.h"
#include "features/Notifications/NotificationsModel.h"

#include <QCoreApplication>
#include <QKeySequence>

namespace pennafor {

namespace {

/// Where row `row` of `list` is drawn, in the list's coordinates; empty when there is none.
QRect rowRect(const NotificationList* list, int row)
{
    // A part can outlive its row: one made for row 5 may still be asked after the model has shrunk
    // to 3 rows.
    if (!list || !list->model() || row < 0 || row >= list->model()->rowCount())
        return {};
    // visualRect answers in viewport coordinates, while parts are placed in the list's own, so the
    // corner is mapped and the size kept.
    const QRect inViewport = list->visualRect(list->model()->index(row, 0));
    return QRect(list->viewport()->mapTo(list, inViewport.topLeft()), inViewport.size());
}

// The invalid index returned for a missing row is what the validity checks and actions below test
// for.
QModelIndex rowIndex(const NotificationList* list, int row)
{
    if (!list || !list->model() || row < 0 || row >= list->model()->rowCount())
        return {};
    return list->model()->index(row, 0);
}

/// A live row's painted Dismiss button.
class DismissAccessible : public PaintedPartAccessible {
public:
    // The row is kept by its accessible id, not by pointer: once it is deleted, looking up the id
    // gives null instead of a dangling parent.
    DismissAccessible(NotificationList* list, int row, QAccessibleInterface* rowInterface)
        : PaintedPartAccessible(list, row)
        , m_row(QAccessible::uniqueId(rowInterface))
    { }

    bool isValid() const override { return rowIndex(list(), index()).isValid(); }
    QAccessibleInterface* parent() const override { return QAccessible::accessibleInterface(m_row); }
    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Name ? QCoreApplication::translate("NotificationsView", "Dismiss") : QString();
    }
    QRect rect() const override
    {
        // The empty case must be caught first, since dismissRect would make a 20 by 20 button even
        // from an empty row. Painting and clicks use the same dismissRect, so the reported area
        // matches them.
        const QRect row = rowRect(list(), index());
        return row.isEmpty() ? QRect() : onScreen(NotificationRowDelegate::dismissRect(row));
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override { return {}; }
    QStringList actionNames() const override { return { pressAction() }; }
    QStringList keyBindingsForAction(const QString& name) const override
    {
        // The list presses the current row's button with Delete.
        return name == pressAction() ? QStringList(QKeySequence(Qt::Key_Delete).toString(QKeySequence::NativeText))
                                     : QStringList();
    }
    void doAction(const QString& name) override
    {
        const QModelIndex row = rowIndex(list(), index());
        if (name != pressAction() || !row.isValid())
            return;
        // This is the signal a mouse click on the button emits too. With another kind of delegate
        // the press does nothing.
        if (auto* delegate = qobject_cast<NotificationRowDelegate*>(list()->itemDelegate()))
            Q_EMIT delegate->dismissRequested(row);
    }

private:
    NotificationList* list() const { return static_cast<NotificationList*>(owner()); }

    QAccessible::Id m_row;
};

/// One notification row: opened by its press action, holding the Dismiss
/// button while the notification is live.
class RowAccessible : public PaintedPartAccessible {
public:
    using PaintedPartAccessible::PaintedPartAccessible;
    ~RowAccessible() override
    {
        // The row registered the button itself, so it also deletes it; id 0 means none was ever
        // made.
        if (m_dismiss)
            QAccessible::deleteAccessibleInterface(m_dismiss);
    }

    bool isValid() const override { return rowIndex(list(), index()).isValid(); }
    QString text(QAccessible::Text kind) const override
    {
        const QModelIndex row = rowIndex(list(), index());
        if (!row.isValid())
            return {};
        if (kind == QAccessible::Name)
            return spokenRow({ row.data().toString(), row.data(NotificationsModel::TimeRole).toString() });
        if (kind == QAccessible::Description)
            return QCoreApplication::translate("NotificationsView", "Open");
        return {};
    }
    QRect rect() const override { return onScreen(rowRect(list(), index())); }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.focusable = true;
        // Without a current row the index's row is -1, which matches no part.
        state.focused = list() && list()->hasFocus() && list()->currentIndex().row() == index();
        state.invisible = !list() || !list()->isVisible();
        return state;
    }
    QStringList actionNames() const override { return { pressAction() }; }
    void doAction(const QString& name) override
    {
        const QModelIndex row = rowIndex(list(), index());
        // A mouse click reports through the delegate's openRequested instead.
        if (name == pressAction() && row.isValid())
            Q_EMIT list()->activated(row);
    }

    int childCount() const override { return live() ? 1 : 0; }
    QAccessibleInterface* child(int at) const override
    {
        if (at != 0 || !live())
            return nullptr;
        // Made on first request and then reused by id, so a reader meets the same button each
        // time. A row that becomes dimmed hides it without deleting it.
        if (!m_dismiss) {
            auto* self = const_cast<RowAccessible*>(this);
            m_dismiss = QAccessible::registerAccessibleInterface(new DismissAccessible(list(), index(), self));
        }
        return QAccessible::accessibleInterface(m_dismiss);
    }
    int indexOfChild(const QAccessibleInterface* part) const override
    {
        return m_dismiss && live() && QAccessible::accessibleInterface(m_dismiss) == part ? 0 : -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // Going through child() makes the button if nobody has asked for it yet. The point and the
        // rectangle are both in screen coordinates.
        QAccessibleInterface* dismiss = child(0);
        return dismiss && dismiss->rect().contains(x, y) ? dismiss : nullptr;
    }

private:
    NotificationList* list() const { return static_cast<NotificationList*>(owner()); }
    bool live() const
    {
        const QModelIndex row = rowIndex(list(), index());
        // Validity comes first: an invalid index returns no data, which would read as not dimmed
        // and so as live.
        return row.isValid() && !row.data(NotificationsModel::DimmedRole).toBool();
    }

    mutable QAccessible::Id m_dismiss = 0;
};

} // namespace

NotificationListAccessible::NotificationListAccessible(NotificationList* list)
    : PaintedPartsAccessible(list, QAccessible::List)
{ }

void NotificationListAccessible::install()
{
    installAccessibleFactory<NotificationList, NotificationListAccessible>();
}

NotificationList* NotificationListAccessible::list() const
{
    return static_cast<NotificationList*>(widget());
}

int NotificationListAccessible::childCount() const
{
    // A list without a model reports no rows.
    return list()->model() ? list()->model()->rowCount() : 0;
}

QAccessibleInterface* NotificationListAccessible::focusChild() const
{
    // Having a current row is not enough: without keyboard focus on the list, no row is reported
    // as focused.
    const QModelIndex current = list()->currentIndex();
    return list()->hasFocus() && current.isValid() ? child(current.row()) : nullptr;
}

QAccessibleInterface* NotificationListAccessible::makePart(int index) const
{
    return new RowAccessible(list(), index);
}

QRect NotificationListAccessible::partRect(int index) const
{
    return rowRect(list(), index);
}

} // namespace pennafor
