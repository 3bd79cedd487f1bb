#include "support/ShellSession.h"

namespace pennafor {

QString ShellSession::memberName(const QString& userID) const
{
    for (const GroupUserDTO& member : members()) {
        if (member.userId == userID)
            return member.user.name.isEmpty() ? member.user.email : member.user.name;
    }
    return QStringLiteral("—");
}

} // namespace pennafor
