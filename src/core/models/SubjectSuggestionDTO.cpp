/*
 * Reads subject suggestions and tag combinations, giving missing keys zero values, and derives the
 * key that identifies a combination.
 */
#include "core/models/SubjectSuggestionDTO.h"

#include <algorithm>

namespace pennafor {

SubjectSuggestionDTO SubjectSuggestionDTO::fromJson(const Json& json)
{
    FieldReader r(json);
    SubjectSuggestionDTO s;
    s.subject = r.zero<QString>("subject");
    s.amount = r.zero<double>("amount");
    s.transactionAccountId = r.zero<QString>("transactionAccountId");
    s.tagIds = r.zero<QStringList>("tagIds");
    s.rating = r.zero<qint64>("rating");
    return s;
}

QString TagFlavourDTO::id() const
{
    // Sorts a copy, so tagIds keeps the order it was read in. Both ["b", "a"] and ["a", "b"] give
    // "a|b"; duplicates stay, so ["a", "a"] gives "a|a".
    QStringList sorted = tagIds;
    std::sort(sorted.begin(), sorted.end()); // plain code-unit order, no case folding
    return sorted.join(u'|');
}

TagFlavourDTO TagFlavourDTO::fromJson(const Json& json)
{
    FieldReader r(json);
    TagFlavourDTO f;
    f.tagIds = r.zero<QStringList>("tagIds");
    f.usageCount = r.zero<qint64>("usageCount");
    f.lastUsedOn = r.zero<QString>("lastUsedOn");
    return f;
}

} // namespace pennafor
