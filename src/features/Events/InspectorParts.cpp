/*
 * Builds the small pieces of the inspector's form: labelled rows, wrapped notes and rounded tiles.
 * The functions keep no state between calls. New widgets take the parent passed in, and clear()
 * empties a layout so that it can be filled again.
 */
#include "features/Events/InspectorParts.h"

#include "design/kit/AmountButton.h"
#include "design/kit/TokenLabel.h"
#include "design/theme/Theme.h"
#include "design/theme/Typography.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace pennafor::InspectorParts {

GroupedSection* section(const QString& header, QVBoxLayout** rows, QWidget* parent)
{
    auto* section = new GroupedSection(header, parent);
    *rows = section->rows();
    return section;
}

QWidget* row(const QString& label, QWidget* value, QWidget* parent)
{
    auto* line = new QWidget(parent);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* name = new TokenLabel(label, Theme::label(), Typography::systemFont(12), line);
    layout->addWidget(name);
    layout->addStretch(1);
    // An amount beside its label is read with the label's words.
    if (auto* amount = qobject_cast<AmountButton*>(value))
        amount->setLabel(label);
    // The row owns the value from here on and deletes it with itself.
    value->setParent(line);
    layout->addWidget(value, 0, Qt::AlignRight | Qt::AlignVCenter);
    return line;
}

QLabel* note(const QString& text, const ThemeColor& color, qreal size, QWidget* parent)
{
    auto* label = new TokenLabel(text, color, Typography::systemFont(size), parent);
    label->setWrapped();
    return label;
}

void clear(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Hidden now but deleted from the event loop, so a widget whose own signal led here is
            // still alive when that signal returns.
            w->hide();
            w->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            clear(inner);
        }
        // For a nested layout the item is the layout itself, so this deletes it too, once emptied.
        delete item;
    }
}

void paintTile(QPainter& p, const QWidget& card, qreal radius)
{
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = Theme::subtleFill().resolve(&card);
    // Scaled, not set, so the theme's own translucency counts: 0.5 becomes 0.3.
    fill.setAlphaF(fill.alphaF() * 0.6f);
    QPainterPath path;
    path.addRoundedRect(QRectF(card.rect()), radius, radius);
    p.fillPath(path, fill);
}

} // namespace pennafor::InspectorParts
