/*
 * Holds the wording for roles and invitations and the checks on typed names and addresses, as free
 * functions that keep no state between calls.
 */
#include "features/Groups/GroupTexts.h"

#include "core/TextRules.h"
#include "core/api/Config.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QUrl>

namespace pennafor::GroupTexts {

namespace {
// Free functions have no tr() of their own; the context must match the one the translations are
// filed under.
QString groupsTr(const char* text)
{
    return QCoreApplication::translate("GroupsView", text);
}
} // namespace

QString capitalised(const QString& role)
{
    // Lower-casing first makes "ADMIN" come out as "Admin"; each run of spaces starts a new word.
    QString out = role.toLower();
    bool start = true;
    for (QChar& c : out) {
        if (c.isSpace()) {
            start = true;
        } else if (start) {
            c = c.toUpper();
            start = false;
        }
    }
    return out;
}

QString roleConsequence(const QString& role)
{
    if (role == QLatin1String("admin"))
        return groupsTr("As an Admin they get full control: managing members, changing roles, inviting and removing "
                        "partners, and editing all data.");
    if (role == QLatin1String("contributor"))
        return groupsTr("As a Contributor they add and edit events, and manage the tags and accounts they created.");
    // Any role but the two exact lower-case names above ends here.
    return groupsTr("As an Observer they see everything but can change nothing.");
}

QString inviteShareMessage(const QString& groupName, const QString& email)
{
    // One arg() call fills all places in a single pass, so a group name containing "%2" stays as
    // typed.
    return groupsTr(
        "Join me on Pennafor² — we're sharing the “%1” budget there. Sign up with %2 and my invitation will "
        "be waiting for you.\nWeb: %3\niPhone: %4\nAndroid: %5")
        .arg(groupName, email, Config::Web::site().toString(), Config::Web::iOS().toString(),
            Config::Web::android().toString());
}

bool emailValid(const QString& email)
{
    static const QRegularExpression shape(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]{2,}\\z"),
        QRegularExpression::UseUnicodePropertiesOption); // every kind of white space, not only ASCII's
    return shape.match(email).hasMatch();
}

QString trimmed(const QString& text)
{
    return TextRules::trimHorizontal(text);
}

} // namespace pennafor::GroupTexts
