/*
 * Builds the small widgets and the spoken text that search rows share. symbolTitle makes its title
 * through text, so both follow the same plain-text and eliding rules. The widgets are created
 * under the parent passed in.
 */
#include "features/Search/SearchRowParts.h"

#include "core/Format.h"
#include "core/TextRules.h"
#include "core/events/EventRowModel.h"
#include "design/keyboard/SpokenRow.h"
#include "design/kit/ColorDot.h"

#include "design/kit/TokenLabel.h"
#include "design/symbols/SymbolView.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>

namespace pennafor {

TokenLabel* SearchRowParts::text(const QString& text, const ThemeColor& color, const QFont& font, QWidget* parent)
{
    // The label starts empty and is switched to plain text before the text goes in, so user text
    // is never parsed as markup.
    auto* label = new TokenLabel(QString(), color, font, parent);
    label->setTextFormat(Qt::PlainText);
    // Measured and elided at every layout and paint: as shown, each character
    // kept to its first units.
    label->setText(TextRules::shownCharacters(text));
    label->setElided(true);
    return label;
}

QWidget* SearchRowParts::symbolTitle(const QString& symbol, const QString& title, const ThemeColor& symbolColor,
    const QFont& font, QWidget* parent, int symbolFrame)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // The icon follows the font's pixel size with a floor of 12; a font set in points reports -1
    // and so gets 12.
    auto* icon = new SymbolView(symbol, symbolColor, std::max<qreal>(12, font.pixelSize()), row);
    if (symbolFrame > 0)
        icon->setFixedWidth(symbolFrame);
    layout->addWidget(icon);
    layout->addWidget(text(title, Theme::label(), font, row), 1);
    return row;
}

QWidget* SearchRowParts::dot(const ThemeColor& color, int side, QWidget* parent)
{
    return new ColorDot(color, side, parent);
}

QString SearchRowParts::spokenEvent(const EventRowModel& shown)
{
    // An empty subject is spoken as the translated "Untitled", so the row still has a name to
    // read.
    const QString subject
        = shown.subject.isEmpty() ? QCoreApplication::translate("EventRow", "Untitled") : shown.subject;
    return spokenRow({ subject, Format::eventDayLabel(shown.forDate), Format::amount(shown.amount, shown.currency) });
}

} // namespace pennafor
