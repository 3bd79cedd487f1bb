/*
 * Keeps one unowned pointer shared by the whole process; a later install replaces it.
 */
#include "design/records/TagIconLookup.h"

namespace pennafor {

namespace {

TagIconLookup* current = nullptr;

} // namespace

TagIconLookup* TagIconLookup::installed()
{
    return current;
}

void TagIconLookup::install(TagIconLookup* lookup)
{
    current = lookup;
}

} // namespace pennafor
