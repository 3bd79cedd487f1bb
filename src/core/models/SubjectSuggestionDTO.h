#pragma once

#include "core/models/JsonFields.h"

namespace pennafor {

/// A subject the group uses, with what to prefill when it is picked.
/// Lenient reading; no key is required; identified by `subject`.
struct SubjectSuggestionDTO {
    QString subject;
    double amount = 0;
    QString transactionAccountId;
    QStringList tagIds;
    qint64 rating = 0;

    const QString& id() const { return subject; }

    static SubjectSuggestionDTO fromJson(const Json& json);
    bool operator==(const SubjectSuggestionDTO&) const = default;
};

/// A combination of tags the group has used with one subject. Lenient
/// reading; no key is required; identified by its combination key.
struct TagFlavourDTO {
    QStringList tagIds;
    qint64 usageCount = 0;
    QString lastUsedOn;

    /// The tag ids sorted and joined with "|", so the service's order does not matter.
    QString id() const;

    static TagFlavourDTO fromJson(const Json& json);
};

} // namespace pennafor
