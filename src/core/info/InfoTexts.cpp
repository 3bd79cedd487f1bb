/*
 * Turns an `InfoTarget` and its report into the texts, rows and tones of the information sheet.
 * The functions keep no state and take what they need as arguments. Those returning an optional
 * give none when a line has nothing to say, so the caller can leave it out. `createdDay` is the
 * base of both the created and the scanned line, and `headline` draws on `lifetimeLabel` for its
 * caption.
 */
#include "core/info/InfoTexts.h"

#include "core/Discount.h"
#include "core/Format.h"
#include "core/IcuSupport.h"
#include "core/TextRules.h"
#include "core/info/InfoText.h"

#include <QCoreApplication>

namespace pennafor::InfoTexts {

namespace {

// Stands for the link's place in a translated sentence. `editBatch` puts it in and `splitAtLink`
// cuts it out again.
constexpr QChar kLinkMarker { 0x2060 };

} // namespace

// The creation day in the current locale and zone, or none when the timestamp is missing or cannot
// be parsed.
std::optional<QString> createdDay(const InfoTarget& target)
{
    if (!target.createdOn)
        return std::nullopt;
    const auto instant = Format::date(*target.createdOn);
    if (!instant)
        return std::nullopt;
    return IcuSupport::formatSkeleton(*instant, QStringLiteral("dMMMMy"), QLocale(), Format::currentZone());
}

std::optional<QString> createdLine(const InfoTarget& target, const std::function<QString(const QString&)>& memberName)
{
    const auto day = createdDay(target);
    if (!day)
        return std::nullopt;
    // Both values go into one `arg` call, which fills the places in a single pass, so a "%1"
    // inside a member's name is not replaced. Without a lookup function a dash stands for the
    // name; a missing or empty user id drops the "by" part.
    if (target.createdByUserID && !target.createdByUserID->isEmpty())
        return infoTr("Created %1 by %2")
            .arg(*day, memberName ? TextRules::isolated(memberName(*target.createdByUserID)) : QStringLiteral("—"));
    return infoTr("Created %1").arg(*day);
}

// Uses the event's creation day as the day of the scan, so without a readable `createdOn` there is
// no line, even with a scan id.
std::optional<QString> scannedLine(const InfoTarget& target)
{
    if (target.kind != InfoTarget::Kind::Event || !target.receiptScanId)
        return std::nullopt;
    const auto day = createdDay(target);
    if (!day)
        return std::nullopt;
    return infoTr("This event was created by scanning a receipt on %1.").arg(*day);
}

// Cuts at the first marker and drops it. A sentence without one, such as a translation that lost
// its placeholder, comes back whole with an empty second part.
std::pair<QString, QString> splitAtLink(const QString& sentence)
{
    const qsizetype at = sentence.indexOf(kLinkMarker);
    if (at < 0)
        return { sentence, QString() };
    return { sentence.left(at), sentence.mid(at + 1) };
}

std::pair<QString, QString> editBatch()
{
    // The English text splits into "You can " and ".", with the link drawn between them.
    // Translators may move the placeholder, so either part can be empty.
    return splitAtLink(infoTr("You can %1.").arg(kLinkMarker));
}

bool canEditBatch(const InfoTarget& target)
{
    // The permission alone is not enough: the target must also carry both the scan id and the
    // group id.
    return target.canEditBatch && target.receiptScanId && target.groupID;
}

std::optional<QString> noteText(const InfoTarget& target)
{
    if (!target.notes)
        return std::nullopt;
    // A note of blanks only counts as no note.
    const QString trimmed = target.notes->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// Rows come in a fixed order, and a missing detail adds no row. The first text of a row is an
// untranslated key, the second its label, the third the formatted value.
QList<DetailRow> detailRows(const InfoTarget& target, MeasurementSystem system, const QLocale& locale)
{
    QList<DetailRow> rows;
    if (target.measures) {
        if (target.measures->quantity)
            rows.append({ QStringLiteral("quantity"), infoTr("Quantity"),
                Measures::formatQuantity(*target.measures->quantity, locale) });
        if (target.measures->weightGrams)
            rows.append({ QStringLiteral("weight"), infoTr("Weight"),
                Measures::formatWeight(*target.measures->weightGrams, system, locale) });
        if (target.measures->volumeMl)
            rows.append({ QStringLiteral("volume"), infoTr("Volume"),
                Measures::formatVolume(*target.measures->volumeMl, system, locale) });
    }
    // A discount of 0 adds no row, unlike a quantity of 0, which is shown because only its
    // presence is tested.
    if (target.discountPercent && *target.discountPercent > 0)
        rows.append({ QStringLiteral("discount"), infoTr("Discount"),
            Discount::formatPercent(*target.discountPercent, locale) });
    if (target.location) {
        // Coordinates read the same in every locale: a point and six decimals.
        const QLocale c = QLocale::c();
        // The comma is the separator between the two numbers, so a locale's decimal comma would
        // make the pair ambiguous. A latitude of 52.5 reads "52.500000".
        rows.append({ QStringLiteral("location"), infoTr("Location"),
            c.toString(target.location->latitude, 'f', 6) + QStringLiteral(", ")
                + c.toString(target.location->longitude, 'f', 6) });
    }
    return rows;
}

QString lifetimeLabel(ReportMeasure measure)
{
    switch (measure) {
    case ReportMeasure::Outgo:
        return infoTr("All-time spent");
    case ReportMeasure::Income:
        return infoTr("All-time received");
    case ReportMeasure::Balance:
        break;
    }
    return infoTr("All-time balance");
}

QString dynamicsTitle(ReportMeasure measure)
{
    switch (measure) {
    case ReportMeasure::Outgo:
        return infoTr("Spending dynamics");
    case ReportMeasure::Income:
        return infoTr("Income dynamics");
    case ReportMeasure::Balance:
        break;
    }
    return infoTr("Balance dynamics");
}

QString emptyChartText(ReportMeasure measure)
{
    switch (measure) {
    case ReportMeasure::Outgo:
        return infoTr("No spending in this period");
    case ReportMeasure::Income:
        return infoTr("No income in this period");
    case ReportMeasure::Balance:
        break;
    }
    return infoTr("No activity in this period");
}

// Works with or without a report: with none, the amounts and counts are 0, so the sheet has a
// headline while it waits. `fallbackCurrency` is used for tags only.
Headline headline(InfoTarget::Kind kind, ReportMeasure measure, const std::optional<InfoReportDTO>& info,
    const std::optional<QString>& fallbackCurrency)
{
    Headline h;
    const auto signTone = [](double value) { return value < 0 ? Tone::Negative : Tone::Positive; };
    // Outgo and income have a fixed tone whatever the sign; only a balance follows its value, with
    // 0 counting as positive. A balance of -30 is negative, while an outgo of 30 is negative as
    // well.
    const auto measureTone = [&](double value) {
        if (measure == ReportMeasure::Outgo)
            return Tone::Negative;
        if (measure == ReportMeasure::Income)
            return Tone::Positive;
        return signTone(value);
    };
    h.lifetimeEvents = info ? info->lifetimeEventCount.value_or(0) : 0;
    switch (kind) {
    case InfoTarget::Kind::Account: {
        h.eventsLine = true;
        if (info) {
            // An account's figures are in its own currency when the report names one, otherwise
            // the base currency's code is used. Without a report the currency is left unset.
            const QString own = info->lifetimeBalanceCurrencyCode.value_or(QString());
            h.currency = own.isEmpty() ? info->baseCurrencyCode : own;
        }
        if (measure == ReportMeasure::Balance) {
            h.caption = infoTr("Current balance");
            h.amount = info ? info->lifetimeBalance.value_or(0) : 0;
        } else {
            h.caption = lifetimeLabel(measure);
            h.amount = info ? info->lifetimeTotal.value_or(0) : 0;
        }
        h.tone = measureTone(h.amount);
        h.magnitude = measure != ReportMeasure::Balance;
        break;
    }
    case InfoTarget::Kind::Tag:
        h.eventsLine = true;
        h.caption = lifetimeLabel(measure);
        // A tag can span accounts in several currencies, so its total is the one in the base
        // currency.
        h.amount = info ? info->lifetimeTotalBase.value_or(0) : 0;
        h.currency = info ? std::optional<QString>(info->baseCurrencyCode) : fallbackCurrency;
        h.tone = measureTone(h.amount);
        h.magnitude = measure != ReportMeasure::Balance;
        break;
    case InfoTarget::Kind::Event:
        h.caption = infoTr("Occurrences");
        h.isCount = true;
        // Counts the events of the chosen period, unlike the account and tag figures, which are
        // all-time.
        h.count = info ? info->periodEventCount : 0;
        break;
    }
    return h;
}

Tone amountTone(const InfoTarget& target)
{
    // Tested first, because a transfer has a tone of its own whatever its amount's sign. Otherwise
    // a missing or zero amount counts as positive.
    if (target.isTransfer)
        return Tone::Transfer;
    return target.amount.value_or(0) < 0 ? Tone::Negative : Tone::Positive;
}

} // namespace pennafor::InfoTexts
