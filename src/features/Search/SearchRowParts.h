#pragma once

#include "design/theme/ThemeColor.h"

#include <QFont>
#include <QString>

class QWidget;

namespace pennafor {

class TokenLabel;
struct EventRowModel;

/// Small pieces both search hosts build their rows from.
namespace SearchRowParts {

/// A one-line plain-text label in a colour token (never read as markup),
/// each character of `text` kept to its first units (TextRules::shownCharacters).
TokenLabel* text(const QString& text, const ThemeColor& color, const QFont& font, QWidget* parent);
/// A symbol followed by a plain-text title, as a labelled icon.
QWidget* symbolTitle(const QString& symbol, const QString& title, const ThemeColor& symbolColor, const QFont& font,
    QWidget* parent, int symbolFrame = 0);
/// A filled circle in a colour token.
QWidget* dot(const ThemeColor& color, int side, QWidget* parent);
/// What a screen reader reads of an event's result row: its subject, day and amount.
QString spokenEvent(const EventRowModel& shown);

} // namespace SearchRowParts

} // namespace pennafor
