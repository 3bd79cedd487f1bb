/*
 * Turns a banner's target into a variant map and back. Unset fields leave no key, and missing keys
 * read back as unset, so absence survives the round trip.
 */
#include "support/UserNotificationCenter.h"

#include <cmath>

namespace pennafor {

QVariantMap SystemNotificationTarget::userInfo() const
{
    QVariantMap info;
    if (action)
        info.insert(QStringLiteral("action"), *action);
    if (subjectID)
        info.insert(QStringLiteral("subjectEntityId"), *subjectID);
    if (forDate)
        info.insert(QStringLiteral("forDate"), *forDate);
    return info;
}

SystemNotificationTarget SystemNotificationTarget::fromUserInfo(const QVariantMap& userInfo)
{
    SystemNotificationTarget target;
    const QVariant action = userInfo.value(QStringLiteral("action"));
    // Goes by the stored type instead of converting: the text "3" leaves the action unset, though
    // a variant could turn it into a number.
    switch (action.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        target.action = action.toLongLong();
        break;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = action.toDouble();
        // Keeps the cast within the 64-bit range, which ends near 9.22e18; NaN and infinity are
        // left out. A fraction is cut off, so 2.7 becomes 2.
        if (std::isfinite(d) && std::fabs(d) < 9.0e18)
            target.action = static_cast<qint64>(d);
        break;
    }
    default:
        break;
    }
    const QVariant subject = userInfo.value(QStringLiteral("subjectEntityId"));
    if (subject.typeId() == QMetaType::QString)
        target.subjectID = subject.toString();
    const QVariant day = userInfo.value(QStringLiteral("forDate"));
    if (day.typeId() == QMetaType::QString)
        target.forDate = day.toString();
    return target;
}

} // namespace pennafor
