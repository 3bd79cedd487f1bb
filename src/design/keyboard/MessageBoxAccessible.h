#pragma once

#include <QAccessibleWidget>

class QMessageBox;

namespace pennafor {

/// What assistive technology reads of a message box, as Qt's own interface
/// has it (an alert named by its title, or by its text when it has none; its
/// text as value, its informative text as help), with every text read as
/// spoken text, so a question that names a member's item reads without the
/// isolates that set the name apart on screen.
class MessageBoxAccessible : public QAccessibleWidget {
public:
    explicit MessageBoxAccessible(QMessageBox* box);

    QString text(QAccessible::Text t) const override;

private:
    QMessageBox* box() const;
};

} // namespace pennafor
