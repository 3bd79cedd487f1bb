#pragma once

#include <QDateEdit>

namespace pennafor {

/// A date field as the kit's other text fields look: the day is typed, or
/// stepped a day, month or year at a time with the arrow keys. It opens no
/// calendar and draws no stepper. It has no bounds of its own: a form that
/// takes no future day says so with `setLatestDay`.
class DayEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit DayEdit(QWidget* parent = nullptr);

    /// The last day that can be typed: today, or `kept` when later (a day the
    /// edited record already holds). Run again at every sync, so a form left
    /// open past midnight allows the new day.
    void setLatestDay(QDate kept = {});

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

private:
    /// The whole day `input` reads as, bounds aside; invalid while it is not one.
    QDate typedDay(const QString& input) const;
    /// Whether `day` is a whole day outside the bounds.
    bool outOfBounds(QDate day) const;
};

} // namespace pennafor
