#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace pennafor::TagIconSet {

/// A titled group of icons in the picker.
struct Category {
    QString id;
    QStringList icons;

    bool operator==(const Category&) const = default;
};

/// The two drawings of one icon, as path data on a 256 by 256 grid.
struct Paths {
    QString regular;
    QString fill;

    bool operator==(const Paths&) const = default;
};

/// The 13 categories and their 72 icon ids, in the order pickers show them.
const QList<Category>& categories();

/// Drawings by icon id (exact, case-sensitive ids). Built once on first use.
const QHash<QString, Paths>& paths();

} // namespace pennafor::TagIconSet
