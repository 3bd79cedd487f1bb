/*
 * Sums a receipt's items twice: as they are when they share one currency, and converted through
 * the caller's `toBase`.
 */
#include "core/events/ReceiptFooter.h"

#include <QSet>

namespace pennafor {

ReceiptFooter ReceiptFooter::of(
    const QList<Item>& items, const std::optional<QString>& baseCurrency, const ToBase& toBase)
{
    ReceiptFooter f;
    f.baseCurrency = baseCurrency;
    QSet<QString> codes;
    for (const Item& item : items)
        codes.insert(item.code.value_or(QString()));
    // Items without a code go in as a null string, so a run of them has one entry too; the check
    // of the first item's code denies it a total. With no items the set is empty and `first()` is
    // not reached.
    if (codes.size() == 1 && items.first().code) {
        f.currency = items.first().code;
        double sum = 0;
        for (const Item& item : items)
            sum += item.amount;
        f.total = sum;
    }
    for (const Item& item : items) {
        if (item.code != baseCurrency)
            f.converted = true;
    }
    if (!baseCurrency)
        return f;
    // Amounts that do not convert are left out, never summed as they are.
    double base = 0;
    bool any = false;
    for (const Item& item : items) {
        if (const std::optional<double> v = toBase(item.amount, item.code)) {
            base += *v;
            any = true;
        } else {
            f.partial = true;
        }
    }
    // Left unset when nothing converted, so that it cannot be read as a real total of 0.
    if (any)
        f.baseTotal = base;
    return f;
}

} // namespace pennafor
