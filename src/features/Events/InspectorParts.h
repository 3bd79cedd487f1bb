#pragma once

#include "design/kit/GroupedSection.h"
#include "design/theme/ThemeColor.h"

#include <QString>

class QLayout;
class QLabel;
class QPainter;
class QVBoxLayout;
class QWidget;

namespace pennafor::InspectorParts {

/// A grouped section of the inspector's form, its card's rows handed out in `rows`.
GroupedSection* section(const QString& header, QVBoxLayout** rows, QWidget* parent);
/// A label and a value side by side; an amount as the value is read with the label's words.
QWidget* row(const QString& label, QWidget* value, QWidget* parent);
/// A wrapping text in a token colour.
QLabel* note(const QString& text, const ThemeColor& color, qreal size, QWidget* parent);
/// Paints `card`'s whole rect as a rounded tile in the subtle fill, a little lighter.
void paintTile(QPainter& painter, const QWidget& card, qreal radius);
/// Empties a layout, nested layouts included; its widgets hide at once and go later.
void clear(QLayout* layout);

} // namespace pennafor::InspectorParts
