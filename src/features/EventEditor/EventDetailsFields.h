#pragma once

#include "core/Discount.h"
#include "core/Measures.h"

#include <QWidget>

class QComboBox;
class QLineEdit;

namespace pennafor {

class InlineFailure;
class TokenLabel;

namespace DetailsInput {
/// Every numeric character (any script's digits included) and the first "."
/// or ",", as typed; everything else dropped: "1,5.3" -> "1,53", "12 kg" ->
/// "12". Numerals the readers do not take stay, to be shown as invalid.
QString decimal(const QString& text);
/// Numeric characters only: "2.5" -> "25".
QString wholeNumber(const QString& text);
/// The system's units, or the draft's unit first and then the system's when
/// the system does not offer it.
template <class Unit>
QList<Unit> offered(const QList<Unit>& units, Unit current)
{
    if (units.contains(current))
        return units;
    QList<Unit> list { current };
    list.append(units);
    return list;
}
} // namespace DetailsInput

/// Pieces and a weight or a volume, edited into a draft the host owns; the
/// host reads it and passes the messages back.
class EventMeasuresFields : public QWidget {
    Q_OBJECT
public:
    EventMeasuresFields(MeasurementSystem system, QWidget* parent = nullptr);

    void setState(const MeasuresDraft& draft, const MeasuresErrors& errors);
    QLineEdit* quantityField() const { return m_quantity; }
    QLineEdit* weightField() const { return m_weight; }
    QLineEdit* volumeField() const { return m_volume; }
    QComboBox* weightUnitPicker() const { return m_weightUnit; }
    QComboBox* volumeUnitPicker() const { return m_volumeUnit; }
    QString note() const;
    /// The first field whose value is refused, in the order shown; null when none is.
    QLineEdit* faultyField() const;

Q_SIGNALS:
    void draftEdited(const MeasuresDraft& draft);

private:
    void emitDraft();

    MeasurementSystem m_system;
    MeasuresDraft m_draft;
    QLineEdit* m_quantity;
    QLineEdit* m_weight;
    QLineEdit* m_volume;
    QComboBox* m_weightUnit;
    QComboBox* m_volumeUnit;
    QWidget* m_weightRow;
    QWidget* m_volumeRow;
    InlineFailure* m_quantityError;
    InlineFailure* m_weightError;
    InlineFailure* m_volumeError;
    TokenLabel* m_note;
};

/// A discount as a percentage or an amount, edited into a draft the host owns.
class EventDiscountField : public QWidget {
    Q_OBJECT
public:
    explicit EventDiscountField(QWidget* parent = nullptr);

    void setState(const Discount::Draft& draft, const QString& currencyCode, const std::optional<QString>& error);
    QLineEdit* field() const { return m_text; }
    QComboBox* modePicker() const { return m_mode; }

Q_SIGNALS:
    void draftEdited(const Discount::Draft& draft);

private:
    void emitDraft();

    QLineEdit* m_text;
    QComboBox* m_mode;
    InlineFailure* m_error;
};

} // namespace pennafor
