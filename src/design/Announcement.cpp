#include "design/Announcement.h"

#include <QAccessible>

namespace pennafor::Announcement {

namespace {

Listener& listener()
{
    static Listener heardBy;
    return heardBy;
}

} // namespace

void setListener(Listener heardBy)
{
    listener() = std::move(heardBy);
}

bool heard()
{
    // Qt passes accessibility events on only while a bridge is active.
    return QAccessible::isActive() || listener();
}

void announce(QAccessibleEvent* event)
{
    if (const Listener& heardBy = listener())
        heardBy(event);
    else
        QAccessible::updateAccessibility(event);
}

} // namespace pennafor::Announcement
