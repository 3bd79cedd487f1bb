#include "features/Budgets/LimitRules.h"

#include "core/CFormat.h"
#include "core/DecimalText.h"
#include "core/Format.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace pennafor::LimitRules {

namespace {
QString limitTr(const char* text)
{
    return QCoreApplication::translate("LimitCard", text);
}
} // namespace

QList<LimitDTO> sorted(QList<LimitDTO> limits)
{
    std::stable_sort(limits.begin(), limits.end(), [](const LimitDTO& a, const LimitDTO& b) {
        if (a.isTriggered != b.isTriggered)
            return a.isTriggered;
        return finite(a.currentPercentage) > finite(b.currentPercentage);
    });
    return limits;
}

double finite(double value)
{
    return std::isfinite(value) ? value : 0.0;
}

Tone progressTone(const LimitDTO& limit)
{
    const double share = finite(limit.currentPercentage);
    if (share >= 100)
        return Tone::Negative;
    if (share >= 60 || limit.isTriggered)
        return Tone::Warning;
    return Tone::Accent;
}

double fillFraction(const LimitDTO& limit)
{
    return std::clamp(finite(limit.currentPercentage), 0.0, 100.0) / 100.0;
}

int wholeTrigger(double triggerPercentage)
{
    return int(std::trunc(std::clamp(finite(triggerPercentage), 0.0, 100.0)));
}

bool showsMarker(const LimitDTO& limit)
{
    const double t = limit.triggerPercentage;
    return std::isfinite(t) && t > 0 && t < 100;
}

QString usedText(const LimitDTO& limit)
{
    return cFormat("%.0f%% used", finite(limit.currentPercentage));
}

std::optional<QString> resetsLine(const LimitDTO& limit, QDate today)
{
    const std::optional<QDate> end = Format::wireDay().day(limit.periodEnd);
    if (!end)
        return std::nullopt;
    const qint64 days = today.daysTo(*end);
    if (limit.isMonthly()) {
        if (days <= 0)
            return limitTr("Resets today");
        if (days == 1)
            return limitTr("Resets tomorrow");
        return limitTr("Resets in %1 days").arg(days);
    }
    return (days < 0 ? limitTr("Ended ") : limitTr("Ends ")) + Format::dayLabel(limit.periodEnd);
}

std::optional<double> readAmount(const QString& text, const QLocale& locale)
{
    // "1,000" in English or "1.000" in German: a thousand written with its
    // group separator, which the comma rule would read as one.
    const QString group = locale.groupSeparator();
    if (group.size() == 1 && (group == QLatin1String(",") || group == QLatin1String("."))) {
        static const QRegularExpression grouped(QStringLiteral("^[+-]?\\d+([.,])\\d{3}$"));
        const QRegularExpressionMatch m = grouped.match(text);
        if (m.hasMatch() && m.captured(1) == group)
            return std::nullopt;
    }
    QString plain = text;
    plain.replace(QLatin1Char(','), QLatin1Char('.'));
    const std::optional<double> value = DecimalText::parsePlain(plain.toStdString(), true);
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

QString amountText(double value)
{
    QString text = QString::fromStdString(DecimalText::shortest(value));
    if (text.endsWith(QLatin1String(".0")))
        text.chop(2);
    return text;
}

double clampTrigger(double value)
{
    return std::clamp(finite(value), 0.0, 100.0);
}

} // namespace pennafor::LimitRules
