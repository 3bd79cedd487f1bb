#include "core/models/DataExportDTOs.h"

#include <QDebug>

namespace pennafor {

ExportableGroupDTO ExportableGroupDTO::fromJson(const Json& json)
{
    FieldReader r(json);
    ExportableGroupDTO g;
    g.id = r.required<QString>("id");
    g.name = r.zero<QString>("name");
    g.role = r.zero<QString>("role");
    g.canExport = r.zero<bool>("canExport");
    g.events = r.zero<qint64>("events");
    return g;
}

Json DataExportRequest::toJson() const
{
    // An empty password field means no password, never an empty one.
    const auto password = archivePassword && !archivePassword->isEmpty() ? archivePassword : std::nullopt;
    return FieldWriter()
        .always("groupIds", groupIds)
        .always("format", format)
        .always("includeAttachments", includeAttachments)
        .always("includeHidden", includeHidden)
        .omitIfAbsent("archivePassword", password)
        .take();
}

QDebug operator<<(QDebug debug, const DataExportRequest& request)
{
    const QDebugStateSaver saver(debug);
    debug.nospace() << "DataExportRequest(groups=" << request.groupIds.size() << ", format=" << request.format
                    << ", attachments=" << request.includeAttachments << ", hidden=" << request.includeHidden
                    << ", password="
                    << (request.archivePassword && !request.archivePassword->isEmpty() ? "<redacted>" : "none") << ')';
    return debug;
}

} // namespace pennafor
