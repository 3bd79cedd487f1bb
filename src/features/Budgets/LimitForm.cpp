/*
 * Turns a stored budget into editable values and those values back into a request. The amount
 * stays as typed text and is read again, in the given locale, wherever a number is needed: to
 * decide whether the form can be saved, to write the summary and to fill the request. The
 * fingerprint uses the raw text instead, so two forms can be compared even while the amount does
 * not read.
 */
#include "features/Budgets/LimitForm.h"

#include "core/AmountExpression.h"
#include "core/DecimalText.h"
#include "core/Format.h"
#include "core/IcuSupport.h"
#include "core/TextRules.h"
#include "features/Budgets/LimitRules.h"

#include <QCoreApplication>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace pennafor {

namespace {

// A QSet has no fixed order, so the ids are sorted: the set of b2 and a1 gives "a1b2" however it
// was filled.
QString sortedJoined(const QSet<QString>& ids)
{
    QStringList list(ids.begin(), ids.end());
    list.sort();
    return list.join(QString());
}

} // namespace

LimitForm LimitForm::seeded(const LimitDTO& limit, QDate today)
{
    LimitForm form;
    form.name = limit.name;
    form.amountText = LimitRules::amountText(limit.amountLimit);
    form.trigger = limit.triggerPercentage;
    form.type = limit.type;
    form.scope = limit.scope;
    form.startDate = Format::wireDay().day(limit.startDate).value_or(today);
    form.endDate = Format::wireDay().day(limit.endDate).value_or(today);
    form.accountIDs = QSet<QString>(limit.transactionAccountIds.begin(), limit.transactionAccountIds.end());
    form.tagIDs = QSet<QString>(limit.tagIds.begin(), limit.tagIds.end());
    return form;
}

std::optional<double> LimitForm::amount(const QLocale& locale) const
{
    return LimitRules::readAmount(amountText, locale);
}

bool LimitForm::canSave(const QLocale& locale) const
{
    const std::optional<double> value = amount(locale);
    return !TextRules::trimHorizontal(name).isEmpty() && value && *value > 0 && AmountExpression::withinBound(*value);
}

QString LimitForm::fingerprint() const
{
    // Written as a double reads out: 80 gives "80.0".
    QString level = QString::fromStdString(DecimalText::shortest(trigger));
    if (!level.contains(QLatin1Char('.')))
        level += QLatin1String(".0");
    // A form without filters ends in two empty parts:
    // "Food|250|80.0|monthly|group|2026-03-04|2026-03-04||". Typing 250.0 for 250 counts as a
    // change, and typing 250 again undoes it.
    return QStringList { name, amountText, level, type, scope, Format::wireDay().format(startDate),
        Format::wireDay().format(endDate), sortedJoined(accountIDs), sortedJoined(tagIDs) }
        .join(QLatin1Char('|'));
}

std::optional<QString> LimitForm::summary(const std::optional<QString>& currency, const QLocale& locale) const
{
    const std::optional<double> value = amount(locale);
    if (!value || *value <= 0)
        return std::nullopt;
    // A monthly budget names the last day of the month that begins at the start: 5 March goes to 5
    // April, then back to 4 April.
    const QDate day = isMonthly() ? startDate.addMonths(1).addDays(-1) : endDate;
    if (!day.isValid())
        return std::nullopt;
    // Day and full month in the locale's own order ("April 4", "4. April"); noon in
    // UTC so no zone can move the day.
    const QTimeZone utc = QTimeZone::utc();
    const QString dayText
        = IcuSupport::formatSkeleton(QDateTime(day, QTime(12, 0), utc), QStringLiteral("dMMMM"), locale, utc);
    const QString amountText = Format::amount(*value, currency, locale);
    const int level = LimitRules::wholeTrigger(trigger);
    const char* pattern
        = isMonthly() ? "You'll be warned at %1% of %2. Resets %3." : "You'll be warned at %1% of %2. Ends %3.";
    // The level fills %1 first; the amount and day then go in together, in one pass, so a percent
    // sign and digit inside the amount's text cannot be taken for a marker.
    return QCoreApplication::translate("LimitEditor", pattern).arg(level).arg(amountText, dayText);
}

SaveLimitRequest LimitForm::request(const QString& id, const QString& groupID, const QLocale& locale) const
{
    SaveLimitRequest r;
    r.id = id;
    r.groupId = groupID;
    r.name = TextRules::trimHorizontal(name);
    r.amountLimit = amount(locale).value_or(0);
    r.triggerPercentage = trigger;
    r.startDate = Format::wireDay().format(startDate);
    // A monthly budget sends its start as its end too, so an end date left over from the one-off
    // setting does not reach the service.
    r.endDate = isMonthly() ? r.startDate : Format::wireDay().format(endDate);
    r.scope = scope;
    r.type = type;
    r.transactionAccountIds = QStringList(accountIDs.begin(), accountIDs.end());
    r.tagIds = QStringList(tagIDs.begin(), tagIDs.end());
    return r;
}

} // namespace pennafor
