#pragma once

#include <QMenu>

namespace pennafor {

/// A menu whose items may draw a text other than the one they are read by. An
/// item's own text is what assistive technology reads; one that inserts a
/// member's text into the app's words draws that text isolated (setShownText),
/// which a reader is better off without.
class ShownTextMenu : public QMenu {
    Q_OBJECT
public:
    explicit ShownTextMenu(const QString& title, QWidget* parent = nullptr);

    /// What `action` draws in place of its text, with the same "&" marks; an
    /// empty text draws the action's own again. Set it before the text, whose
    /// change draws the item anew.
    static void setShownText(QAction* action, const QString& shown);
    static QString shownText(const QAction* action);

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;
};

} // namespace pennafor
