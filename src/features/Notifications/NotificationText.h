#pragma once

#include "core/models/NotificationDTO.h"
#include "design/theme/ThemeColor.h"
#include "support/NotificationDestination.h"

#include <QString>

#include <optional>

namespace pennafor::NotificationText {

/// The sentence shown for a notification, filled from its payload.
QString describe(const NotificationDTO& notification);
/// The symbol name of an action code ("bell" for codes without one).
QString systemImage(qint64 action);
/// The colour of an action code, by its range.
const ThemeColor& tint(qint64 action);
/// Where opening the notification leads; none for codes without a place.
std::optional<NotificationDestination> destination(const NotificationDTO& notification);
std::optional<NotificationDestination> destination(
    qint64 action, const std::optional<QString>& subjectID, const std::optional<QString>& forDate);
/// The payload's "forDate" day; none when missing or empty.
std::optional<QString> forDate(const NotificationDTO& notification);

/// The money text of a payload's amount and currency keys ("12.50 EUR", "20",
/// or the amount's own text when it is not a number).
QString money(const QString& payload, const char* amountKey, const char* currencyKey);

} // namespace pennafor::NotificationText
