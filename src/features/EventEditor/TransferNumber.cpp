#include "features/EventEditor/TransferNumber.h"

#include <QRegularExpression>

#include <cmath>

namespace pennafor::TransferNumber {

std::optional<double> read(const QString& text)
{
    // Digits, one point, an optional exponent: nothing the platform reader would
    // also take as a word or a hex form.
    static const QRegularExpression number(QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)"));
    QString plain = text;
    plain.replace(QLatin1Char(','), QLatin1Char('.'));
    if (!number.match(plain).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace pennafor::TransferNumber
