#pragma once

#include <QString>

#include <optional>

namespace pennafor::EditorSupport {

/// A new record id: a UUID, hyphenated, lower case.
QString newID();

/// The group a sheet acts on: the record's group when it has one, else the
/// group active when the sheet opened.
std::optional<QString> sheetGroup(const QString& recordGroup, const std::optional<QString>& activeGroup);

} // namespace pennafor::EditorSupport
