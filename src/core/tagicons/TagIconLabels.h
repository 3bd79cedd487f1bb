#pragma once

#include "core/models/JsonFields.h"
#include "core/tagicons/TagIconTexts.h"

#include <QList>
#include <QString>

#include <optional>

namespace pennafor::TagIconLabels {

/// One search result: an icon and its label as shown.
struct Match {
    QString id;
    QString label;

    bool operator==(const Match&) const = default;
    std::size_t hash() const { return hashFields(id, label); }
};

/// The icon's label; an id outside the catalogue gets the label of "other".
QString label(const QString& iconId, const TagIconTexts& texts = TagIconTexts::application());

/// The title of a category.
QString category(const QString& categoryId, const TagIconTexts& texts = TagIconTexts::application());

/// Icons whose label, keywords or category title hold the query, ignoring
/// case and accents: label prefixes first, then prefixes of a label's words,
/// then the rest, each in catalogue order.
QList<Match> search(const QString& query, const TagIconTexts& texts = TagIconTexts::application());

/// The icon whose label, a piece of its label or one of its keywords is the
/// tag name (ignoring case, accents and spacing). The user's language is
/// tried before English, labels before keywords, in catalogue order.
std::optional<QString> match(const QString& tagName, const TagIconTexts& texts = TagIconTexts::application());

} // namespace pennafor::TagIconLabels

PENNAFOR_DECLARE_STD_HASH(pennafor::TagIconLabels::Match)
