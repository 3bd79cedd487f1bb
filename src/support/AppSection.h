#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace pennafor {

/// The seven sections of the main window, in their menu order.
enum class AppSection { Overview, Events, Charts, Inventory, Limits, Groups, Notifications };

namespace AppSections {

/// Every section in declaration order.
const QList<AppSection>& all();
/// The stable identifier ("overview", "events", ...).
QString rawValue(AppSection section);
/// The section of an identifier; none for any other text (case matters).
std::optional<AppSection> fromRaw(const QString& raw);
/// The localised title, looked up on every call.
QString title(AppSection section);
/// The name of the section's UI symbol.
QString systemImage(AppSection section);
/// The digit of the section's position ('1' to '7'), paired with Ctrl in menus.
QChar shortcutKey(AppSection section);

} // namespace AppSections
} // namespace pennafor
