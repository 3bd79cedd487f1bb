#include "support/ShellSession.h"

namespace pennafor {

QString ShellSession::memberName(const QString& userID) const
{
    // A const list walks the session's own, where a temporary would be copied whole.
    const QList<GroupUserDTO> list = members();
    for (const GroupUserDTO& member : list) {
        if (member.userId == userID)
            return member.user.name.isEmpty() ? member.user.email : member.user.name;
    }
    return QStringLiteral("—");
}

} // namespace pennafor
