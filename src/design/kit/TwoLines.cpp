/*
 * Stacks two plain-text labels, one pixel apart, in a marginless box that the parent owns, so the
 * caller alone decides the space around it.
 */
#include "design/kit/TwoLines.h"

#include "core/TextRules.h"
#include "design/kit/TokenLabel.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"

#include <QVBoxLayout>

namespace pennafor::TwoLines {

namespace {

TokenLabel* line(const QString& text, ThemeColor color, const QFont& font, QWidget* parent)
{
    auto* label = new TokenLabel(TextRules::shownCharacters(text), std::move(color), font, parent);
    // Without this, QLabel would guess the format, and a name holding tags would be drawn as rich
    // text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

QWidget* make(const QString& first, const QFont& firstFont, const QString& second, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    column->addWidget(line(first, Theme::label(), firstFont, box));
    column->addWidget(line(second, Theme::secondaryLabel(), Typography::systemFont(11), box));
    return box;
}

} // namespace pennafor::TwoLines
