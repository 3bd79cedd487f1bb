#pragma once

#include "core/models/JsonFields.h"

namespace pennafor {

/// What a tag names. Declaration order is the order pickers list the kinds in.
enum class TagKind { Category, Shop, Place };

template <>
struct EnumText<TagKind> {
    static constexpr std::array cases { EnumCase { TagKind::Category, "category" }, EnumCase { TagKind::Shop, "shop" },
        EnumCase { TagKind::Place, "place" } };
};

/// The kind's localised title ("Category", "Shop", "Place").
QString tagKindTitle(TagKind kind);

/// A tag of a group. Lenient reading; identified by `id`.
struct TagDTO {
    QString id;
    QString groupId;
    QString name;
    QString createdOn; ///< ISO 8601 text
    std::optional<QString> createdByUserId;
    std::optional<QString> icon; ///< id in the tag-icon catalogue; absent when malformed
    bool isPriorityIcon = false;
    TagKind kind = TagKind::Category; ///< anything but "shop" or "place" reads as a category

    static TagDTO fromJson(const Json& json);
    Json toJson() const;
    bool operator==(const TagDTO&) const = default;
    std::size_t hash() const
    {
        return hashFields(id, groupId, name, createdOn, createdByUserId, icon, isPriorityIcon, kind);
    }
};

} // namespace pennafor

PENNAFOR_DECLARE_STD_HASH(pennafor::TagDTO)
