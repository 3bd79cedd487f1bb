#pragma once

#include "core/Measures.h"
#include "core/models/TagDTO.h"
#include "core/models/receipts/ReceiptScanResultDTO.h"

#include <QScrollArea>

#include <optional>

namespace pennafor {

/// What the service read from a receipt, before the events are reviewed one
/// by one: an introduction with the total check's warning, the receipt's
/// header (place, merchant, date, total, discount) and one row per proposed
/// event. Read-only.
class ReceiptSummaryView : public QScrollArea {
    Q_OBJECT
public:
    /// `tags`: the group's tags, for the names of the tags the service matched.
    ReceiptSummaryView(const ReceiptScanResultDTO& result, const QList<TagDTO>& tags, MeasurementSystem system,
        QWidget* parent = nullptr);

    /// "?" for a missing value; the plain decimal text without a receipt
    /// currency; otherwise the amount in that currency.
    static QString money(const std::optional<double>& value, const std::optional<QString>& currency);
    /// The shortest decimal text that reads back the same, with at least one fraction digit.
    static QString plainDecimal(double value);
    /// The warning of the total check; none when there is nothing to warn about.
    static std::optional<QString> checkWarning(const ReceiptScanResultDTO& result);
    static QString receiptDiscountText(const ReceiptDiscountDTO& discount, const std::optional<QString>& currency);
    /// The receipt's currency code; none when absent or empty.
    static std::optional<QString> receiptCurrency(const ReceiptScanResultDTO& result);
    /// The chip names of a candidate: known tags by name, proposals as "New tag: …".
    static QStringList tagNames(const ReceiptEventCandidateDTO& candidate, const QList<TagDTO>& tags);

private:
    QWidget* row(QWidget* parent, const QString& name, const QString& title, const QString& value, bool flagged);
    QWidget* candidateRow(QWidget* parent, const ReceiptEventCandidateDTO& candidate, int number);

    ReceiptScanResultDTO m_result;
    QList<TagDTO> m_tags;
    MeasurementSystem m_system;
    std::optional<QString> m_currency;
};

} // namespace pennafor
