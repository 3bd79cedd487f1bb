/*
 * Carries a discount from typed text to the request that is sent, and from a percentage to the
 * text that is shown. Reading a draft gives a request, a message, or neither for a blank field. A
 * request given as money is turned into a percentage by adding it back to the amount paid, and the
 * label builds on the formatted percentage.
 */
#include "core/Discount.h"

#include "core/DecimalText.h"
#include "core/IcuSupport.h"
#include "core/Measures.h"
#include "core/TextRules.h"

#include <QCoreApplication>

#include <unicode/numfmt.h>

#include <cmath>
#include <memory>

namespace pennafor {

Json TransactionDiscountRequest::toJson() const
{
    return FieldWriter().nullIfAbsent("percent", percent).nullIfAbsent("amount", amount).take();
}

namespace Discount {

Reading read(const Draft& draft)
{
    const QString text = TextRules::trimHorizontal(draft.text);
    if (text.isEmpty())
        return {};
    // Text that is no number and a number out of range end in the same message.
    const auto number = Measures::parseNumber(text);
    Reading reading;
    switch (draft.mode) {
    case Mode::amount:
        if (number && *number > 0)
            reading.discount = TransactionDiscountRequest { std::nullopt, *number };
        else
            reading.error = QCoreApplication::translate("Discount", "Enter an amount above zero.");
        break;
    case Mode::percent:
        if (number && *number > 0 && *number < 100)
            reading.discount = TransactionDiscountRequest { *number, std::nullopt };
        else
            reading.error = QCoreApplication::translate("Discount", "Enter a percentage above 0 and below 100.");
        break;
    }
    return reading;
}

// An amount of 20 on a paid 80 is 20 of an undiscounted 100, so 20 %. The sign of `paid` is
// dropped first: -30 with 10 off gives 25.
std::optional<double> percent(const std::optional<TransactionDiscountRequest>& discount, double paid)
{
    if (!discount)
        return std::nullopt;
    double p = 0;
    if (discount->percent) {
        p = *discount->percent;
    } else {
        const double d = discount->amount.value_or(0);
        // Written as a negated comparison so that NaN is refused too.
        if (!(d > 0))
            return std::nullopt;
        const double undiscounted = std::abs(paid) + d;
        if (!(undiscounted > 0))
            return std::nullopt;
        p = d / undiscounted * 100;
    }
    const double rounded = std::round(p * 10000) / 10000;
    // Checked after rounding, which can reach either bound: 0.00001 becomes 0 and 99.99999 becomes
    // 100. A paid amount of zero also yields 100 and so no percentage.
    if (!(rounded > 0) || !(rounded < 100))
        return std::nullopt;
    return rounded;
}

QString formatPercent(double percent, const QLocale& locale)
{
    // The percent pattern (sign placement, spacing) is the locale's own, which
    // only the ICU percent style knows. Kept per locale: rows ask per paint.
    thread_local IcuSupport::Kept<icu::NumberFormat> kept(4);
    const icu::NumberFormat* formatter = kept.get(IcuSupport::localeKey(locale), [&locale] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::NumberFormat> made(
            icu::NumberFormat::createPercentInstance(IcuSupport::locale(locale), status));
        // A null result sends the caller to the plain text with a '%' at the end.
        if (U_FAILURE(status) || !made)
            return std::unique_ptr<icu::NumberFormat>();
        made->setMinimumFractionDigits(0);
        made->setMaximumFractionDigits(2);
        made->setRoundingMode(icu::NumberFormat::kRoundHalfEven);
        return made;
    });
    if (formatter && std::isfinite(percent)) {
        icu::UnicodeString out;
        // ICU's percent style multiplies by 100, so 12.5 goes in as 0.125.
        formatter->format(percent / 100, out);
        return IcuSupport::toQString(out);
    }
    return QString::fromStdString(DecimalText::shortest(percent)) + QLatin1Char('%');
}

QString discountedLabel(const std::optional<double>& percent, const QLocale& locale)
{
    if (!percent || !(*percent > 0))
        return {};
    return QCoreApplication::translate("Discount", "discounted %1").arg(formatPercent(*percent, locale));
}

} // namespace Discount

} // namespace pennafor
