#pragma once

#include "core/Measures.h"
#include "core/info/InfoTarget.h"
#include "core/models/reports/InfoReportDTO.h"
#include "core/models/reports/ReportMeasure.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace pennafor::InfoTexts {

/// One labelled line of an event's details card; `key` names it ("info-detail-<key>").
struct DetailRow {
    QString key;
    QString label;
    QString value;
    bool operator==(const DetailRow&) const = default;
};

enum class Tone { Default, Positive, Negative, Transfer };

/// The all-time card at the head of the figures.
struct Headline {
    QString caption;
    bool isCount = false; ///< an event subject: a whole number instead of an amount
    double amount = 0;
    qint64 count = 0;
    std::optional<QString> currency;
    Tone tone = Tone::Default;
    bool magnitude = false;
    bool eventsLine = false; ///< "%n events" with the lifetime count under the figure
    qint64 lifetimeEvents = 0;
};

/// The creation day as "d MMMM y" in the current locale; absent without a readable time.
std::optional<QString> createdDay(const InfoTarget& target);
/// "Created {day} by {member}" or "Created {day}".
std::optional<QString> createdLine(const InfoTarget& target, const std::function<QString(const QString&)>& memberName);
/// The receipt sentence of a scanned event.
std::optional<QString> scannedLine(const InfoTarget& target);
/// The words before and after the "edit the whole batch" link.
std::pair<QString, QString> editBatch();
/// Splits a translated "You can {link}." at its link marker.
std::pair<QString, QString> splitAtLink(const QString& sentence);
/// Whether the edit link is offered.
bool canEditBatch(const InfoTarget& target);
/// The notes without surrounding blanks and line breaks; absent when nothing is left.
std::optional<QString> noteText(const InfoTarget& target);
/// Quantity, weight, volume, discount and location, each only when present.
QList<DetailRow> detailRows(const InfoTarget& target, MeasurementSystem system, const QLocale& locale = QLocale());

QString lifetimeLabel(ReportMeasure measure);
QString dynamicsTitle(ReportMeasure measure);
QString emptyChartText(ReportMeasure measure);
/// The headline by target kind and measure; `fallbackCurrency` is the user's base
/// currency, used for a tag before any report arrived.
Headline headline(InfoTarget::Kind kind, ReportMeasure measure, const std::optional<InfoReportDTO>& info,
    const std::optional<QString>& fallbackCurrency);
/// The amount card's tone: blue for a transfer leg, else by sign.
Tone amountTone(const InfoTarget& target);

} // namespace pennafor::InfoTexts
