#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace pennafor::StarterTags {

/// One tag offered at set-up: its name in the user's language and its icon id.
struct StarterTag {
    QString name;
    QString icon;

    bool operator==(const StarterTag&) const = default;
};

/// The ten starter tags in their fixed order; the first five are ticked at first.
QList<StarterTag> all();
/// The names of the first five.
QStringList initiallySelected();
/// Name to icon id; where two names are equal the first entry wins.
QList<std::pair<QString, QString>> icons();
/// The starter table's icon for that exact name, else the catalogue's match.
std::optional<QString> iconForNewTag(const QString& name);

} // namespace pennafor::StarterTags
