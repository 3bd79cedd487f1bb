/*
 * Converts tags from and to JSON under the same keys, and supplies the translated title of a tag
 * kind. Reading needs only the id; writing leaves out the creator and the icon when they are
 * absent.
 */
#include "core/models/TagDTO.h"

#include <QCoreApplication>

namespace pennafor {

QString tagKindTitle(TagKind kind)
{
    switch (kind) {
    case TagKind::Shop:
        // The context and text stay literals in each call, because Qt's lupdate collects
        // translatable strings from the source text.
        return QCoreApplication::translate("TagKind", "Shop");
    case TagKind::Place:
        return QCoreApplication::translate("TagKind", "Place");
    case TagKind::Category:
        // Leaves the switch for the shared return below, which also gives a value outside the
        // enumerators a title.
        break;
    }
    return QCoreApplication::translate("TagKind", "Category");
}

TagDTO TagDTO::fromJson(const Json& json)
{
    FieldReader r(json);
    TagDTO t;
    t.id = r.required<QString>("id");
    t.groupId = r.zero<QString>("groupId");
    t.name = r.zero<QString>("name");
    t.createdOn = r.zero<QString>("createdOn");
    t.createdByUserId = r.optional<QString>("createdByUserId");
    // A trapped read, so a malformed icon costs only the icon and not the whole tag.
    t.icon = r.trapped<QString>("icon");
    t.isPriorityIcon = r.zero<bool>("isPriorityIcon");
    t.kind = r.enumeration("kind", TagKind::Category);
    return t;
}

Json TagDTO::toJson() const
{
    return FieldWriter()
        .always("id", id)
        .always("groupId", groupId)
        .always("name", name)
        .always("createdOn", createdOn)
        .omitIfAbsent("createdByUserId", createdByUserId)
        .omitIfAbsent("icon", icon)
        .always("isPriorityIcon", isPriorityIcon)
        .always("kind", kind)
        .take();
}

} // namespace pennafor
