#pragma once

#include <QFont>
#include <QString>

class QWidget;

namespace pennafor::TwoLines {

/// The two texts at the leading end of a row that names a record: `first` in
/// `firstFont` and the label colour, `second` under it, smaller, in the
/// secondary colour. Each shows as it was typed, a line break in it kept
/// (a group's name, a member's), never read as markup, each character kept
/// to its first units.
QWidget* make(const QString& first, const QFont& firstFont, const QString& second, QWidget* parent);

} // namespace pennafor::TwoLines
