#pragma once

#include <QWidget>

class QLabel;

namespace pennafor {

/// A failure shown in place: the warning triangle and the text, both in the
/// negative-amount colour, in the 11-point font. The text is shown as plain
/// text, since it often comes from the service.
class InlineFailure : public QWidget {
    Q_OBJECT
public:
    explicit InlineFailure(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;

private:
    QLabel* m_label;
};

} // namespace pennafor
