#pragma once

#include "core/models/TagDTO.h"

namespace pennafor {

/// Creates or changes an account; the id travels in the body. Written only.
struct SaveAccountRequest {
    QString id;
    QString groupId;
    std::optional<QString> currencyId; ///< a CurrencyDTO id
    QString name;
    QString description;

    Json toJson() const;
};

/// Creates or changes a tag. The editor fills every field; the quick creation
/// leaves icon and isPriorityIcon absent. Written only.
struct SaveTagRequest {
    QString id;
    QString groupId;
    QString name;
    std::optional<QString> icon;
    std::optional<bool> isPriorityIcon;
    std::optional<TagKind> kind;

    Json toJson() const;
};

/// Archives (true) or restores (false) an account. Written only.
struct ArchiveAccountRequest {
    QString id;
    QString groupId;
    bool archived = false;

    Json toJson() const;
};

/// Deletes an account: its events move to another account or are deleted. Written only.
struct DeleteAccountRequest {
    QString id;
    QString groupId;
    QString eventStrategy; ///< "move" or "delete"
    std::optional<QString> moveToAccountId;

    Json toJson() const;
};

/// Deletes a tag: events that carry only this tag are re-tagged or deleted. Written only.
struct DeleteTagRequest {
    QString id;
    QString groupId;
    QString orphanStrategy; ///< "move" or "delete"
    std::optional<QString> moveToTagId;

    Json toJson() const;
};

/// What deleting an account would touch. Lenient reading, except that
/// "hasEvents" is required: a reply that does not say whether events are
/// affected fails, so it is never taken as safe to delete.
struct DeleteAccountPreCheckResponse {
    qint64 eventCount = 0;
    qint64 foreignEventCount = 0; ///< events other members entered
    bool requiresAdmin = false;
    bool hasEvents = false;
    bool isLastActiveAccount = false;

    static DeleteAccountPreCheckResponse fromJson(const Json& json);
};

/// What deleting a tag would touch. Lenient reading, except that
/// "hasOrphanedEvents" is required, for the same reason.
struct DeleteTagPreCheckResponse {
    qint64 orphanedEventCount = 0;
    bool hasOrphanedEvents = false;

    static DeleteTagPreCheckResponse fromJson(const Json& json);
};

} // namespace pennafor
