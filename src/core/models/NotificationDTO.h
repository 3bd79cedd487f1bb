#pragma once

#include "core/models/JsonFields.h"

namespace pennafor {

/// One entry of the in-app notification feed: a change another member made.
/// Lenient reading; identified by `id`; read only.
struct NotificationDTO {
    QString id;
    QString groupId;
    QString actorUserId;
    qint64 action = 0; ///< action code, grouped by hundreds (events, tags, accounts, group, budgets)
    std::optional<QString> subjectEntityId;
    QString payload; ///< a JSON object as text, kept as it came
    bool isDismissed = false;
    QString createdOn; ///< ISO 8601 text

    static NotificationDTO fromJson(const Json& json);
    bool operator==(const NotificationDTO&) const = default;
};

/// The number of unseen notifications. Strict reading.
struct NotificationCountDTO {
    qint64 count = 0;

    static NotificationCountDTO fromJson(const Json& json);
};

} // namespace pennafor
