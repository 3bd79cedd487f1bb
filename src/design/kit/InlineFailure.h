#pragma once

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

private:
    TokenLabel* m_label;
};

} // namespace pennafor
