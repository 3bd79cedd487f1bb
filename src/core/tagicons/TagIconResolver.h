#pragma once

#include "core/models/JsonFields.h"

#include <QList>
#include <QString>

#include <optional>

namespace pennafor::TagIconResolver {

/// What the resolver needs of a tag.
struct IconTag {
    QString id;
    QString name;
    std::optional<QString> icon; ///< absent or empty: no icon
    bool isPriorityIcon = false;

    bool operator==(const IconTag&) const = default;
    std::size_t hash() const { return hashFields(id, name, icon, isPriorityIcon); }
};

/// Canonical decomposition without nonspacing marks, lower case, outer
/// whitespace trimmed ("  Épicerie Fine " -> "epicerie fine").
QString fold(const QString& text);

/// Whether `a` sorts before `b`: by folded name, then by composed name (so
/// accents and case still decide), then by lower-cased id.
bool precedes(const IconTag& a, const IconTag& b);

/// The icon that stands for a set of tags: of the first tag in name order
/// among the priority tags with an icon, or among all tags with an icon
/// when none of those is a priority tag. The same for any order of the
/// tags.
std::optional<QString> resolve(const QList<IconTag>& tags);

} // namespace pennafor::TagIconResolver

PENNAFOR_DECLARE_STD_HASH(pennafor::TagIconResolver::IconTag)
