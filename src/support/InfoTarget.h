#pragma once

#include <QList>
#include <QString>

#include <utility>

namespace pennafor {

/// What the item information sheet shows: a kind, an id, a title and optional facts.
struct InfoTarget {
    QString kind;
    QString id;
    QString title;
    QList<std::pair<QString, QString>> facts;

    bool operator==(const InfoTarget&) const = default;
};

} // namespace pennafor
