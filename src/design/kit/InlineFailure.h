#pragma once

#include <QPointer>
#include <QWidget>

namespace pennafor {

class TokenLabel;

/// A form's failure line: the warning triangle and the failure's text, both
/// in the negative tone at 11 points. Hidden while it has no text.
class InlineFailure : public QWidget {
    Q_OBJECT
public:
    explicit InlineFailure(QWidget* parent = nullptr);
    QString text() const;
    /// Empty hides the line.
    void setText(const QString& text);
    /// The control whose work failed (a sheet's Save): it says the failure
    /// beside its name, so that the keyboard coming back to it is heard with
    /// why, once, and not as a line on screen the keyboard never reaches.
    void describe(QWidget* control);

private:
    TokenLabel* m_label;
    QPointer<QWidget> m_described;
};

} // namespace pennafor
