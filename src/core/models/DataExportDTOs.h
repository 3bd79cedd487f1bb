#pragma once

#include "core/models/JsonFields.h"

class QDebug;

namespace pennafor {

/// A group the user may be able to export. Lenient reading; identified by `id`.
struct ExportableGroupDTO {
    QString id;
    QString name;
    QString role;
    bool canExport = false; ///< only these can be chosen
    qint64 events = 0;

    static ExportableGroupDTO fromJson(const Json& json);
};

/// Body of a data export. Written only.
struct DataExportRequest {
    QStringList groupIds;
    QString format; ///< "xlsx", "csv" or "kvpk"
    bool includeAttachments = false;
    bool includeHidden = false;
    /// Sent exactly as typed; an empty one is not sent. Never logged: the
    /// debug output below leaves it out.
    std::optional<QString> archivePassword;

    Json toJson() const;
};

/// Describes the request for logs, with the password redacted.
QDebug operator<<(QDebug debug, const DataExportRequest& request);

} // namespace pennafor
