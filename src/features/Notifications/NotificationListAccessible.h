#pragma once

#include "design/keyboard/PaintedPartsAccessible.h"

namespace pennafor {

class NotificationList;

/// What assistive technology reads of the notification rows: a list of
/// items, each named by its sentence and age, opened by its press action,
/// and holding its Dismiss button while the notification is live. The rows
/// are read from the list's model each time, so new pages read right at once.
class NotificationListAccessible : public PaintedPartsAccessible {
public:
    explicit NotificationListAccessible(NotificationList* list);

    int childCount() const override;
    QAccessibleInterface* focusChild() const override;

    /// Makes every notification list speak through this interface.
    static void install();

protected:
    QAccessibleInterface* makePart(int index) const override;
    QRect partRect(int index) const override;

private:
    NotificationList* list() const;
};

} // namespace pennafor
