#pragma once

#include <QString>

#include <QWidget>
#include <optional>

class QLabel;
class QPushButton;
class QHBoxLayout;

namespace pennafor {

/// The warning line of a sheet: a filled triangle and the error text in the
/// negative amount colour, hidden while there is no error.
class SheetErrorLabel : public QWidget {
    Q_OBJECT
public:
    explicit SheetErrorLabel(
        QWidget* parent = nullptr, const QString& symbol = QStringLiteral("exclamationmark.triangle.fill"));
    void setError(const std::optional<QString>& error);
    QString text() const;

private:
    QLabel* m_text = nullptr;
};

/// A row of a symbol and a wrapping text in a token colour.
class SymbolTextRow : public QWidget {
    Q_OBJECT
public:
    SymbolTextRow(
        const QString& symbol, const QString& text, qreal pointSize, bool negative, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const;

private:
    QLabel* m_text = nullptr;
};

namespace SheetParts {
/// A thin horizontal line.
QWidget* divider(QWidget* parent);
/// A push button with a platform symbol in the text colour.
QPushButton* button(const QString& title, const QString& symbol, QWidget* parent);
} // namespace SheetParts

} // namespace pennafor
