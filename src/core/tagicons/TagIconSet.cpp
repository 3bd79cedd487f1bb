/*
 * Holds the catalogue of tag icons: which icons exist, how they are grouped, and their drawings.
 * The categories are written out here, while the drawings come from the generated table and are
 * keyed by the same ids. Both are built on first use and then shared by reference for the rest of
 * the run.
 */
#include "core/tagicons/TagIconSet.h"

#include "core/tagicons/TagIconDrawings.h"

namespace pennafor::TagIconSet {

const QList<Category>& categories()
{
    // The order is more than display: TagIconLabels breaks ties in a search by it and takes the
    // first hit in a match. Phone stands before phone-calls, so a tag "Phone" gets the former. The
    // ids also end the text keys, as in "tagIcons.labels.cafe", so a renamed id needs its texts
    // and drawing renamed too.
    static const QList<Category> list {
        { u"food-drinks"_qs, { u"food-drinks"_qs, u"groceries"_qs, u"dining"_qs, u"cafe"_qs, u"bars"_qs, u"beer"_qs } },
        { u"home"_qs,
            { u"housing"_qs, u"utilities"_qs, u"internet"_qs, u"phone"_qs, u"mobile-plan"_qs, u"phone-calls"_qs,
                u"furniture"_qs, u"cleaning-supplies"_qs, u"repairs"_qs, u"renovation"_qs } },
        { u"transport"_qs,
            { u"fuel"_qs, u"car"_qs, u"public-transport"_qs, u"taxi"_qs, u"parking"_qs, u"flights"_qs } },
        { u"health"_qs, { u"medical"_qs, u"pharmacy"_qs, u"dental"_qs, u"fitness"_qs, u"personal-care"_qs } },
        { u"shopping"_qs, { u"clothing"_qs, u"electronics"_qs, u"gifts"_qs } },
        { u"family"_qs, { u"kids"_qs, u"pets"_qs, u"education"_qs } },
        { u"leisure"_qs, { u"entertainment"_qs, u"subscriptions"_qs, u"travel"_qs, u"hobbies"_qs, u"books"_qs } },
        { u"finance"_qs,
            { u"insurance"_qs, u"taxes"_qs, u"loans"_qs, u"savings"_qs, u"investments"_qs, u"banking"_qs, u"charity"_qs,
                u"salary"_qs } },
        { u"garden"_qs, { u"gardening"_qs, u"flowers"_qs, u"potted-plants"_qs, u"garden-tools"_qs, u"trees"_qs } },
        { u"services"_qs,
            { u"cleaning"_qs, u"laundry"_qs, u"dry-cleaning"_qs, u"post"_qs, u"moving"_qs, u"legal"_qs, u"locksmith"_qs,
                u"photography"_qs, u"documents"_qs } },
        { u"celebrations"_qs, { u"birthdays"_qs, u"weddings"_qs, u"parties"_qs, u"winter-holidays"_qs, u"church"_qs } },
        { u"work"_qs,
            { u"advertising"_qs, u"office"_qs, u"software"_qs, u"office-supplies"_qs, u"printing"_qs,
                u"accounting"_qs } },
        { u"other"_qs, { u"other"_qs } },
    };
    return list;
}

const QHash<QString, Paths>& paths()
{
    static const QHash<QString, Paths> map = [] {
        QHash<QString, Paths> result;
        for (const TagIconDrawing& drawing : tagIconDrawings()) {
            // Copies the strings into the map; a repeated id would replace the earlier entry.
            result.insert(QString::fromLatin1(drawing.id),
                { QString::fromLatin1(drawing.regular), QString::fromLatin1(drawing.fill) });
        }
        return result;
    }();
    return map;
}

} // namespace pennafor::TagIconSet
