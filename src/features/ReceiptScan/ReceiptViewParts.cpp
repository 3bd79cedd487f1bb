/*
 * Small building blocks for the receipt pages: a symbol with wrapping text beside it, a plain text
 * label and a push button. Colours are passed on as theme tokens, and texts are shown as plain
 * text, so markup characters in them appear literally.
 */
#include "features/ReceiptScan/ReceiptViewParts.h"

#include "core/TextRules.h"
#include "design/kit/ProminentButton.h"
#include "design/kit/TokenLabel.h"
#include "design/symbols/SymbolView.h"
#include "design/symbols/Symbols.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace pennafor {

// The symbol's side follows the font's resolved pixel size plus one, so a 12 pixel font gets a 13
// pixel symbol. It is kept because setContent() builds later symbols at the same size.
SymbolLabel::SymbolLabel(
    const QString& symbol, const QString& text, ThemeColor color, const QFont& font, QWidget* parent)
    : QWidget(parent)
    , m_symbolName(symbol)
    , m_side(QFontInfo(font).pixelSize() + 1)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    m_symbol = new SymbolView(symbol, color, m_side, this);
    row->addWidget(m_symbol, 0, Qt::AlignTop);
    m_text = new TokenLabel(text, color, font, this);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWrapped();
    row->addWidget(m_text, 1);
}

QString SymbolLabel::symbol() const
{
    return m_symbolName;
}

void SymbolLabel::setContent(const QString& symbol, const QString& text, const ThemeColor& color)
{
    m_text->setText(text);
    if (!m_ownTextColor)
        m_text->setColor(color);
    {
        // The cast relies on the constructor having installed a horizontal box layout. The new
        // symbol takes the old one's place before the old widget is deleted, and m_symbol must
        // then point to the new one for the next call.
        auto* row = static_cast<QHBoxLayout*>(layout());
        auto* replacement = new SymbolView(symbol, color, m_side, this);
        // The layout hands back the item that held the old symbol; it is ours to delete.
        delete row->replaceWidget(m_symbol, replacement);
        delete m_symbol;
        m_symbol = replacement;
        m_symbolName = symbol;
    }
}

// Sets the flag for good: no method here clears it, so later setContent() calls recolour the
// symbol alone.
void SymbolLabel::setTextColor(const ThemeColor& color)
{
    m_ownTextColor = true;
    m_text->setColor(color);
}

void SymbolLabel::setName(const QString& name)
{
    setObjectName(name);
    m_text->setObjectName(name + QStringLiteral("-text"));
}

namespace ReceiptViewParts {

TokenLabel* text(const QString& text, ThemeColor color, qreal size, QFont::Weight weight, bool wrap, QWidget* parent)
{
    auto* label = new TokenLabel(
        TextRules::shownCharacters(text), std::move(color), Typography::systemFont(size, weight), parent);
    label->setTextFormat(Qt::PlainText);
    if (wrap)
        label->setWrapped();
    return label;
}

QPushButton* button(const QString& text, const QString& symbol, bool prominent, QWidget* parent)
{
    QPushButton* b;
    if (prominent) {
        auto* filled = new ProminentButton(text, Theme::accent(), parent);
        filled->setSymbol(symbol);
        b = filled;
    } else {
        b = new QPushButton(text, parent);
        b->setIcon(Symbols::icon(symbol));
    }
    b->setProperty("symbol", symbol);
    // Inside a dialog, Qt would otherwise let Enter press this button when it has focus or comes
    // first as the automatic default.
    b->setAutoDefault(false);
    return b;
}

} // namespace ReceiptViewParts

} // namespace pennafor
