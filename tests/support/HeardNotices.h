#pragma once

#include "core/AppNotices.h"

#include <QList>
#include <QObject>

#include <ostream>

namespace pennafor::testing {

/// The app-wide change notices posted while it lives, in order.
class HeardNotices : public QObject {
public:
    HeardNotices()
    {
        connect(&AppNotices::instance(), &AppNotices::domain, this,
            [this](const DomainBroadcast& notice) { all.append(notice); });
    }
    QList<DomainBroadcast> all;
};

} // namespace pennafor::testing

namespace pennafor {

/// Failure messages name a notice by its kind, group and entity.
inline void PrintTo(const DomainBroadcast& notice, std::ostream* out)
{
    const auto text = [](const std::optional<QString>& value) { return value ? value->toStdString() : "-"; };
    *out << "{type " << int(notice.type) << ", group " << text(notice.groupId) << ", entity " << text(notice.entityId)
         << ", actor " << text(notice.actorUserId) << (notice.event ? ", with event}" : "}");
}

} // namespace pennafor
