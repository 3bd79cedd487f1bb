#pragma once

// The smallest account and tag records: an id and a name.

#include "core/models/TagDTO.h"
#include "core/models/TransactionAccountDTO.h"

namespace pennafor::testing {

inline TransactionAccountDTO account(const QString& id, const QString& name)
{
    TransactionAccountDTO a;
    a.id = id;
    a.name = name;
    return a;
}

inline TagDTO tag(const QString& id, const QString& name)
{
    TagDTO t;
    t.id = id;
    t.name = name;
    return t;
}

} // namespace pennafor::testing
