#pragma once

#include <QToolButton>

class QMenu;

namespace pennafor {

/// A menu: a bordered button with a symbol and a title and, at its trailing
/// end, the down chevron that says a press opens a list of choices. It keeps
/// the size its content asks for. The pointer or the keyboard opens its menu;
/// opened from the keyboard the menu starts on its first item. Keyboard focus
/// rings it.
class MenuButton : public QToolButton {
    Q_OBJECT
public:
    MenuButton(const QString& title, const QString& symbol, QWidget* parent = nullptr);

    /// The named symbol before the title; empty for none.
    void setSymbol(const QString& name);
    QString symbol() const { return m_symbol; }
    /// Gives it `menu`, which the keyboard opens on its first item.
    void setMenu(QMenu* menu);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    /// The side of the chevron for the button's control size.
    int chevronSide() const;

    QString m_symbol;
};

} // namespace pennafor
