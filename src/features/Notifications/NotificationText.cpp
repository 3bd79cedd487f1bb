/*
 * Turns a notification's action number and JSON payload into what the user meets: a sentence, a
 * symbol, a tint, an amount of money and the place it opens. The payload is parsed anew on each
 * call and nothing is kept between calls. Small readers turn its members into text, and missing or
 * unusable ones become empty text or a default instead of an error. The sentence, symbol, tint and
 * destination each choose by action on their own, so a new action number has to be added to each
 * of them or it gets their fallback.
 */
#include "features/Notifications/NotificationText.h"

#include "core/TextRules.h"
#include "core/models/JsonFields.h"
#include "design/theme/Theme.h"

#include <QCoreApplication>
#include <QLocale>

#include <cmath>
#include <limits>

namespace pennafor::NotificationText {

namespace {

// Translations are looked up under the context "NotificationText"; a text without one comes back
// unchanged.
QString notificationTr(const char* text)
{
    return QCoreApplication::translate("NotificationText", text);
}

/// The payload as a JSON object; empty when it is not one. Never throws.
Json payloadOf(const QString& text)
{
    // Valid JSON of another shape, such as an array or a bare number, is treated like broken text,
    // so callers can look up keys without checking.
    std::optional<Json> parsed = parseJsonIfValid(text.toUtf8());
    if (!parsed || !parsed->is_object())
        return Json::object();
    return std::move(*parsed);
}

// The pointer leads into the payload, which must outlive it. Null means the key is absent; a key
// holding JSON null is still found.
const Json* find(const Json& payload, const char* key)
{
    const auto it = payload.find(key);
    return it == payload.end() ? nullptr : &*it;
}

/// A finite whole double in plain digits, however large: 1e30 gives a 1 and
/// thirty zeros, read off its shortest decimal text.
QString wholeDigits(double v)
{
    // Below this bound the value fits qint64, whose limit is about 9.22e18, so the cast is exact.
    // It relies on the caller passing a finite whole number.
    if (std::fabs(v) < 9.0e18)
        return QString::number(static_cast<qint64>(v));
    // For 1.5e20 the text is "1.5e+20": the mantissa is "1.5" and the exponent 20.
    const QString shortest = QString::number(v, 'e', QLocale::FloatingPointShortest);
    const qsizetype mark = shortest.indexOf(QLatin1Char('e'));
    QString mantissa = shortest.left(mark);
    const int exponent = shortest.mid(mark + 1).toInt();
    const bool negative = mantissa.startsWith(QLatin1Char('-'));
    if (negative)
        mantissa.remove(0, 1);
    const qsizetype point = mantissa.indexOf(QLatin1Char('.'));
    // One digit of "1.5" stands after the point, so 20 - 1 = 19 zeros follow "15", giving the 21
    // digits of the number.
    const qsizetype fraction = point < 0 ? 0 : mantissa.size() - point - 1;
    mantissa.remove(QLatin1Char('.'));
    QString digits = mantissa + QString(qMax<qsizetype>(0, exponent - fraction), QLatin1Char('0'));
    return negative ? QStringLiteral("-") + digits : digits;
}

/// A JSON number's own decimal text: 80 gives "80", 80.5 gives "80.5".
QString numberText(const Json& value)
{
    // Unsigned is tested first because is_number_integer holds for unsigned values too, and those
    // above the qint64 maximum would not survive the signed branch.
    if (value.is_number_unsigned())
        return QString::number(value.get<quint64>());
    if (value.is_number_integer())
        return QString::number(value.get<qint64>());
    const double d = value.get<double>();
    if (!std::isfinite(d))
        return {};
    // Whole doubles go their own way because the 'g' format below would write large ones with an
    // exponent. 80.0 comes out as "80".
    if (d == std::trunc(d))
        return wholeDigits(d);
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

// Reads a member as text, numbers included, so a percentage may arrive as 80 or "80". Missing
// keys, null, booleans, arrays and objects all give empty text.
QString str(const Json& payload, const char* key)
{
    const Json* value = find(payload, key);
    if (!value)
        return {};
    if (value->is_string())
        return QString::fromStdString(value->get<std::string>());
    if (value->is_number())
        return numberText(*value);
    return {};
}

// Gives the amount without its sign, followed by the currency when there is one: -12.5 with "EUR"
// gives "12.50 EUR". The sentence around it has to say which way the money went.
QString moneyOf(const Json& payload, const char* amountKey, const char* currencyKey)
{
    const Json* amount = find(payload, amountKey);
    // An amount sent as text is passed on as it stands, with neither its sign removed nor a
    // currency added.
    if (!amount || !amount->is_number())
        return str(payload, amountKey);
    QString number;
    if (amount->is_number_unsigned()) {
        number = QString::number(amount->get<quint64>());
    } else if (amount->is_number_integer()) {
        const qint64 i = amount->get<qint64>();
        // The magnitude of the lowest value does not fit the type; its text does.
        number = i == std::numeric_limits<qint64>::min() ? QString::number(i).mid(1) : QString::number(i < 0 ? -i : i);
    } else {
        const double v = std::fabs(amount->get<double>());
        if (!std::isfinite(v))
            return str(payload, amountKey);
        // Whole amounts show no decimals and others show two: 12.0 gives "12", and 12.5 gives
        // "12.50".
        number = v == std::floor(v + 0.5) ? wholeDigits(v) : QString::number(v, 'f', 2);
    }
    const QString currency = str(payload, currencyKey);
    return currency.isEmpty() ? number : number + QLatin1Char(' ') + currency;
}

/// The whole-number text of "count" (fractions cut toward zero); "0" when it is no number.
QString countText(const Json& payload)
{
    const Json* count = find(payload, "count");
    if (!count || !count->is_number())
        return QStringLiteral("0");
    if (count->is_number_integer() || count->is_number_unsigned())
        return numberText(*count);
    // 2.7 counts as "2". A value that is not finite gives "0", like a missing count.
    const double v = std::trunc(count->get<double>());
    return std::isfinite(v) ? wholeDigits(v == 0 ? 0.0 : v) : QStringLiteral("0");
}

// The day's total is mentioned only for spending: an amount of -5 with a dailyTotal qualifies,
// while 5, or "-5" sent as text, does not.
bool spentToday(const Json& payload)
{
    const Json* amount = find(payload, "amount");
    return amount && amount->is_number() && amount->get<double>() < 0 && payload.contains("dailyTotal");
}

/// A member's text from the payload as the sentence holds it: isolated, and
/// on one line, since every place that shows the sentence limits its lines.
QString member(const Json& payload, const char* key)
{
    return TextRules::isolated(TextRules::onOneLine(str(payload, key)));
}

/// The translated pattern filled in one pass, so a "%2" inside a name stays text.
template <class... Values>
QString filled(const char* pattern, const Values&... values)
{
    // Filling several places at once takes strings only, so counts and amounts must already be
    // text when they get here.
    return notificationTr(pattern).arg(values...);
}

} // namespace

QString money(const QString& payload, const char* amountKey, const char* currencyKey)
{
    return moneyOf(payloadOf(payload), amountKey, currencyKey);
}

// Reads the members that several sentences share, then picks the pattern by action. The patterns
// double as translation keys, so changing one here cuts it off from its translations.
QString describe(const NotificationDTO& notification)
{
    const Json p = payloadOf(notification.payload);
    // The fallback works only while member() gives empty text for a missing name, so isolating
    // must add nothing to an empty string.
    QString actor = member(p, "actorName");
    if (actor.isEmpty())
        actor = notificationTr("Someone");
    const QString subject = member(p, "subject");
    // Only adding and editing an event use this suffix. The pattern carries its own leading comma,
    // so an empty result leaves the sentence whole.
    const auto daySuffix = [&p] {
        if (!spentToday(p))
            return QString();
        return notificationTr(", spent today %1").arg(moneyOf(p, "dailyTotal", "dailyTotalCurrency"));
    };
    // These are read for every action, though only the budget sentences use them; elsewhere the
    // keys may be missing and the texts simply stay empty.
    const QString limit = member(p, "limitName");
    const QString spent = moneyOf(p, "currentSpending", "currency");
    const QString cap = moneyOf(p, "amountLimit", "currency");

    switch (notification.action) {
    case 100:
        // With subject "Lunch", amount -12.5, currency "EUR", dailyTotal -30 and
        // dailyTotalCurrency "EUR" but no actor, this reads: Someone added event “Lunch” 12.50
        // EUR, spent today 30 EUR.
        return filled("%1 added event “%2” %3", actor, subject, moneyOf(p, "amount", "currency")) + daySuffix();
    case 101:
        return filled("%1 edited event “%2”", actor, subject) + daySuffix();
    case 102:
        return filled("%1 deleted event “%2”", actor, subject);
    case 103: {
        // The singular is chosen by comparing text, after fractions are cut: 1 and 1.9 both read
        // "an event", and a missing count reads "0 events".
        const QString count = countText(p);
        return count == QLatin1String("1") ? filled("%1 deleted an event", actor)
                                           : filled("%1 deleted %2 events", actor, count);
    }
    case 104: {
        const QString count = countText(p);
        return count == QLatin1String("1") ? filled("%1 moved an event to another account", actor)
                                           : filled("%1 moved %2 events to another account", actor, count);
    }
    case 200:
        return filled("%1 created tag “%2”", actor, member(p, "tagName"));
    case 201:
        return filled("%1 renamed tag to “%2”", actor, member(p, "tagName"));
    case 202:
        return filled("%1 deleted tag “%2”", actor, member(p, "tagName"));
    case 300:
        return filled("%1 created account “%2”", actor, member(p, "accountName"));
    case 301:
        return filled("%1 updated account “%2”", actor, member(p, "accountName"));
    case 302:
        return filled("%1 deleted account “%2”", actor, member(p, "accountName"));
    case 400:
        return filled(
            "%1 invited you to “%2” as %3. Would you like to join?", actor, member(p, "groupName"), str(p, "role"));
    case 401:
        return filled("%1 accepted your invitation", actor);
    case 402:
    case 403:
        return filled("%1 declined your invitation", actor);
    case 404:
        return filled("%1 joined “%2” as %3", actor, member(p, "groupName"), str(p, "role"));
    case 405:
        return filled("Your role in “%1” was changed from %2 to %3", member(p, "groupName"), str(p, "oldRole"),
            str(p, "newRole"));
    case 406:
        return filled("%1 renamed the group from “%2” to “%3”", actor, member(p, "oldName"), member(p, "newName"));
    case 407:
        return filled("%1 removed you from “%2”", actor, member(p, "groupName"));
    case 408:
        return filled("%1 left “%2”", actor, member(p, "groupName"));
    case 500:
        // The lone percent sign after %2 is not followed by a digit, so it stays as text: 80 reads
        // "80%".
        return filled("Budget “%1” is at %2% (%3 of %4)", limit, str(p, "percentage"), spent, cap);
    case 501:
        return filled("Budget “%1” has been reached (%2 of %3)", limit, spent, cap);
    case 502:
        return filled("%1 created budget “%2”", actor, limit);
    case 503:
        return filled("%1 updated budget “%2”", actor, limit);
    case 504:
        return filled("%1 deleted budget “%2”", actor, limit);
    case 505:
        return filled("Budget “%1”: %2 of %3 spent last period", limit, spent, cap);
    default:
        // An action this switch does not know still gets a readable line.
        return notificationTr("Notification");
    }
}

// Actions are grouped by what was done, not by their hundreds: edits of events, tags, accounts,
// groups and budgets share the pencil. Unknown actions get the bell.
QString systemImage(qint64 action)
{
    switch (action) {
    case 100:
        return QStringLiteral("plus.circle");
    case 101:
    case 201:
    case 301:
    case 406:
    case 503:
        return QStringLiteral("pencil.circle");
    case 102:
    case 103:
    case 202:
    case 302:
    case 504:
        return QStringLiteral("trash");
    case 104:
        return QStringLiteral("arrow.left.arrow.right.circle");
    case 200:
        return QStringLiteral("tag");
    case 300:
        return QStringLiteral("creditcard");
    case 400:
        return QStringLiteral("envelope");
    case 401:
        return QStringLiteral("person.crop.circle.badge.checkmark");
    case 402:
    case 403:
        return QStringLiteral("person.crop.circle.badge.xmark");
    case 404:
        return QStringLiteral("person.badge.plus");
    case 405:
        return QStringLiteral("shield");
    case 407:
        return QStringLiteral("person.badge.minus");
    case 408:
        return QStringLiteral("rectangle.portrait.and.arrow.right");
    case 500:
        return QStringLiteral("exclamationmark.circle");
    case 501:
        return QStringLiteral("exclamationmark.octagon");
    case 502:
        return QStringLiteral("target");
    case 505:
        return QStringLiteral("arrow.clockwise");
    default:
        return QStringLiteral("bell");
    }
}

// Works by ranges where the other choices list single actions, so an unlisted 150 still gets the
// accent colour while its symbol is the bell.
const ThemeColor& tint(qint64 action)
{
    if (action >= 100 && action <= 199)
        return Theme::accent();
    if (action >= 400 && action <= 499)
        return Theme::brandBlue();
    // These two budget actions are set apart from the rest of the 500s, which take the warning
    // colour below.
    if (action == 500 || action == 501)
        return Theme::amountNegative();
    if (action >= 502 && action <= 599)
        return Theme::warning();
    // The 200s and 300s end here, along with anything outside the ranges above.
    return Theme::secondaryLabel();
}

// Passes the day on as the payload's text without checking that it is a date. Missing and empty
// both become nullopt, so callers have one case to test.
std::optional<QString> forDate(const NotificationDTO& notification)
{
    const QString day = str(payloadOf(notification.payload), "forDate");
    if (day.isEmpty())
        return std::nullopt;
    return day;
}

std::optional<NotificationDestination> destination(const NotificationDTO& notification)
{
    // The payload is parsed for its day whatever the action, though only event destinations carry
    // it.
    return destination(notification.action, notification.subjectEntityId, forDate(notification));
}

std::optional<NotificationDestination> destination(
    qint64 action, const std::optional<QString>& subjectID, const std::optional<QString>& day)
{
    using Kind = NotificationDestination::Kind;
    // An empty id names nothing to focus.
    const std::optional<QString> subject = subjectID && !subjectID->isEmpty() ? subjectID : std::optional<QString>();
    switch (action) {
    case 100:
    case 101:
        // The day travels only together with an event to focus. Without a subject id, the plain
        // feed opens and the day is dropped.
        if (subject)
            return NotificationDestination { Kind::Event, subject, day };
        return NotificationDestination { Kind::EventsFeed, {}, {} };
    case 102:
    case 103:
    case 104:
        return NotificationDestination { Kind::EventsFeed, {}, {} };
    case 200:
    case 201:
        return NotificationDestination { Kind::InventoryTag, subject, {} };
    case 202:
        // The tag has been deleted, so the id is left out even when one came along; deleted
        // accounts are handled the same way below.
        return NotificationDestination { Kind::InventoryTag, {}, {} };
    case 300:
    case 301:
        return NotificationDestination { Kind::InventoryAccount, subject, {} };
    case 302:
        return NotificationDestination { Kind::InventoryAccount, {}, {} };
    case 400:
        return NotificationDestination { Kind::Notifications, {}, {} };
    case 401:
    case 402:
    case 403:
    case 404:
    case 405:
    case 406:
    case 407:
    case 408:
        return NotificationDestination { Kind::Groups, {}, {} };
    case 500:
    case 501:
    case 502:
    case 503:
    case 504:
    case 505:
        // All the budget actions lead to the same place, with the subject passed on when there is
        // one.
        return NotificationDestination { Kind::Budget, subject, {} };
    default:
        // Unknown actions lead nowhere, and callers must be ready for that: 150 has a tint and a
        // symbol but no destination.
        return std::nullopt;
    }
}

} // namespace pennafor::NotificationText
