#pragma once

#include "core/models/JsonFields.h"

namespace pennafor {

/// One page of a paged list. Strict reading; one failing item fails the page.
template <class Item>
struct PageDTO {
    QList<Item> items;
    qint64 page = 0;
    qint64 size = 0;

    static PageDTO fromJson(const Json& json)
    {
        FieldReader r(json);
        PageDTO p;
        p.items = r.required<QList<Item>>("items");
        p.page = r.required<qint64>("page");
        p.size = r.required<qint64>("size");
        return p;
    }
};

} // namespace pennafor
