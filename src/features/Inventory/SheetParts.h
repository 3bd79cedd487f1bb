#pragma once

#include <QString>

#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QHBoxLayout;
class QDialog;
class QFormLayout;
class QVBoxLayout;

namespace pennafor {

class BusyHolder;
class TokenLabel;
class DiscardGuardButton;
class GroupedForm;
class InlineFailure;

/// A row of a symbol and a wrapping text in a token colour.
class SymbolTextRow : public QWidget {
    Q_OBJECT
public:
    SymbolTextRow(
        const QString& symbol, const QString& text, qreal pointSize, bool negative, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const;

private:
    TokenLabel* m_text = nullptr;
};

namespace SheetParts {
/// A push button with a platform symbol in the text colour.
QPushButton* button(const QString& title, const QString& symbol, QWidget* parent);

/// An editor sheet's body: a grouped form of one section in a column.
struct EditorBody {
    QVBoxLayout* column = nullptr;
    GroupedForm* page = nullptr;
    QWidget* formBox = nullptr; ///< the section's card, parent of its fields
    QFormLayout* form = nullptr; ///< the card's rows
};
/// Starts an editor sheet: titled, window-modal, deleted on close, of a fixed
/// size, with an empty form.
EditorBody beginEditor(QDialog* sheet, const QString& title, QSize size);

/// What an editor sheet's footer adds.
struct EditorFooter {
    InlineFailure* error = nullptr; ///< says its failure on `save` too
    DiscardGuardButton* cancel = nullptr;
    QPushButton* save = nullptr;
    /// Where the keyboard waits while the save runs, read as the `saving`
    /// words; enable `save` through it.
    BusyHolder* busy = nullptr;
};
/// Ends an editor sheet: the error line in a section of its own at the form's
/// foot (scrolled into view as it shows), the form box and a divider in the
/// column, then a discard-guarded Cancel that rejects `sheet` and the default
/// button, "Add" when creating, else "Save".
EditorFooter addEditorFooter(
    QDialog* sheet, const EditorBody& body, bool create, const QString& saving, std::function<bool()> hasChanges);
} // namespace SheetParts

} // namespace pennafor
