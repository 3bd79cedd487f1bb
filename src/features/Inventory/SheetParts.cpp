/*
 * Holds the parts that editor sheets share: a symbol-and-text row, a plain push button, and the
 * frame of a sheet in two steps. beginEditor() must run first, because addEditorFooter() works on
 * the EditorBody it returns; the caller adds its fields to body.form in between. The column stays
 * empty until the footer step, which stacks the scrolling form, the divider and the button row in
 * that order.
 */
#include "features/Inventory/SheetParts.h"

#include "design/keyboard/BusyHolder.h"
#include "design/kit/DiscardGuard.h"
#include "design/kit/GroupedForm.h"
#include "design/kit/GroupedSection.h"
#include "design/kit/InlineFailure.h"
#include "design/kit/ProminentButton.h"
#include "design/kit/SectionCard.h"
#include "design/kit/SeparatorLine.h"
#include "design/kit/SheetButtonRow.h"
#include "design/kit/TokenLabel.h"
#include "design/symbols/SymbolView.h"
#include "design/symbols/Symbols.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"

#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace pennafor {

SymbolTextRow::SymbolTextRow(
    const QString& symbol, const QString& text, qreal pointSize, bool negative, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    const ThemeColor& colour = negative ? Theme::amountNegative() : Theme::label();
    // The symbol is one point larger than the text and aligned to the top, so it stays beside the
    // first line when the text wraps.
    row->addWidget(
        new SymbolView(symbol, negative ? Theme::amountNegative() : Theme::secondaryLabel(), pointSize + 1, this), 0,
        Qt::AlignTop);
    m_text = new TokenLabel(text, colour, Typography::systemFont(pointSize), this);
    m_text->setWrapped();
    row->addWidget(m_text, 1);
}

void SymbolTextRow::setText(const QString& text)
{
    m_text->setText(text);
}

QString SymbolTextRow::text() const
{
    return m_text->text();
}

namespace SheetParts {

QPushButton* button(const QString& title, const QString& symbol, QWidget* parent)
{
    auto* b = new QPushButton(Symbols::icon(symbol), title, parent);
    // In a dialog an auto-default button becomes the default while it has the focus; turning that
    // off leaves Return to the sheet's own default button.
    b->setAutoDefault(false);
    return b;
}

} // namespace SheetParts
SheetParts::EditorBody SheetParts::beginEditor(QDialog* sheet, const QString& title, QSize size)
{
    sheet->setWindowTitle(title);
    sheet->setWindowModality(Qt::WindowModal);
    // The sheet deletes itself once closed, so a pointer kept to it beyond that must be a guarded
    // one such as QPointer.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setFixedSize(size);

    EditorBody body;
    body.column = new QVBoxLayout(sheet);
    body.column->setContentsMargins(0, 0, 0, 0);
    body.column->setSpacing(0);
    // The page has no parent here; it reaches the sheet only when addEditorFooter() puts its
    // scrolling wrapper in the column.
    body.page = new GroupedForm;
    GroupedSection* section = body.page->addSection();
    body.formBox = section->card();
    body.form = section->form();
    return body;
}

SheetParts::EditorFooter SheetParts::addEditorFooter(
    QDialog* sheet, const EditorBody& body, bool create, const QString& saving, std::function<bool()> hasChanges)
{
    EditorFooter footer;
    footer.error = body.page->addFailureSection();
    // While the save runs, the keyboard waits on the form; a refused save
    // gives it back to the button, which says why.
    footer.busy = new BusyHolder(body.page, saving);
    body.column->addWidget(body.page->scrolling(sheet), 1);
    body.column->addWidget(new SeparatorLine(Qt::Horizontal, sheet));

    QHBoxLayout* buttons = sheetButtonRow();
    buttons->addStretch();
    // The qualified call to done() bypasses virtual dispatch, so an override of done() in the
    // sheet's class does not run on this path.
    footer.cancel = new DiscardGuardButton(
        std::move(hasChanges), nullptr, [sheet] { sheet->QDialog::done(QDialog::Rejected); }, sheet);
    auto* save = new ProminentButton(create ? QObject::tr("Add") : QObject::tr("Save"), Theme::accent(), sheet);
    save->setSymbol(create ? QStringLiteral("plus") : QStringLiteral("checkmark"));
    footer.save = save;
    footer.save->setDefault(true);
    buttons->addWidget(footer.cancel);
    buttons->addWidget(footer.save);
    body.column->addLayout(buttons);
    footer.error->describe(footer.save);
    return footer;
}

} // namespace pennafor
