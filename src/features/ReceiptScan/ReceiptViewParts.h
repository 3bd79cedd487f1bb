#pragma once

#include "design/theme/ThemeColor.h"

#include <QFont>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace pennafor {

class SymbolView;
class TokenLabel;

/// A symbol beside a wrapping plain text, both in one colour token unless the
/// text is given a colour of its own; the text label is reachable as `text()`
/// (and by the object name + "-text").
class SymbolLabel : public QWidget {
    Q_OBJECT
public:
    SymbolLabel(
        const QString& symbol, const QString& text, ThemeColor color, const QFont& font, QWidget* parent = nullptr);

    TokenLabel* text() const { return m_text; }
    QString symbol() const;
    /// Shows `symbol` and `text` in `color` (the symbol alone once the text has a colour of its own).
    void setContent(const QString& symbol, const QString& text, const ThemeColor& color);
    /// Gives the text a colour that `setContent` leaves as it is.
    void setTextColor(const ThemeColor& color);
    /// Names the row and its text label ("<name>-text") for tests and accessibility.
    void setName(const QString& name);

private:
    SymbolView* m_symbol = nullptr;
    TokenLabel* m_text = nullptr;
    QString m_symbolName;
    qreal m_side;
    bool m_ownTextColor = false;
};

namespace ReceiptViewParts {

/// A plain text label in a colour token and the system font, wrapping when
/// asked. What the service read shows each character kept to its first units.
TokenLabel* text(const QString& text, ThemeColor color, qreal size, QFont::Weight weight = QFont::Normal,
    bool wrap = true, QWidget* parent = nullptr);
/// A push button with a symbol; `prominent` fills it with the accent.
QPushButton* button(const QString& text, const QString& symbol, bool prominent, QWidget* parent = nullptr);

} // namespace ReceiptViewParts

} // namespace pennafor
