#include "design/kit/DayEdit.h"

#include <algorithm>

namespace pennafor {

DayEdit::DayEdit(QWidget* parent)
    : QDateEdit(parent)
{
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    // What the field is left with is corrected by `fixup`, not thrown away.
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
}

void DayEdit::setLatestDay(QDate kept)
{
    const QDate today = QDate::currentDate();
    setMaximumDate(kept.isValid() && kept > today ? kept : today);
}

QValidator::State DayEdit::validate(QString& input, int& pos) const
{
    const QValidator::State state = QDateEdit::validate(input, pos);
    // A whole day past a bound stays as typed until the field is left, where
    // it is held at the bound, as a step past it is. Refusing the key would
    // keep a day nobody typed: a "19" past the 18th would stop at the 1st.
    if (state == QValidator::Invalid && outOfBounds(typedDay(input)))
        return QValidator::Intermediate;
    return state;
}

void DayEdit::fixup(QString& input) const
{
    if (const QDate typed = typedDay(input); outOfBounds(typed)) {
        input = textFromDateTime(std::clamp(typed, minimumDate(), maximumDate()).startOfDay());
        return;
    }
    QDateEdit::fixup(input);
    // Anything else left unfinished goes back to the day the field held.
    int pos = 0;
    if (QString fixed = input; validate(fixed, pos) != QValidator::Acceptable)
        input = textFromDateTime(dateTime());
}

bool DayEdit::outOfBounds(QDate day) const
{
    return day.isValid() && (day < minimumDate() || day > maximumDate());
}

QDate DayEdit::typedDay(const QString& input) const
{
    const QString format = displayFormat();
    const QDate day = locale().toDate(input, format, calendar());
    // Two digits of a year stand in the century of the day shown, as the field reads them.
    if (!day.isValid() || format.contains(QLatin1String("yyyy")) || !format.contains(QLatin1String("yy")))
        return day;
    const int century = date().year(calendar()) / 100 - day.year(calendar()) / 100;
    return day.addYears(100 * century, calendar());
}

} // namespace pennafor
