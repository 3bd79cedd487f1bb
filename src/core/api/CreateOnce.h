#pragma once

#include "core/api/APIError.h"

#include <QCoro/QCoroTask>

namespace pennafor {

/// Whether the service refused a create because it holds a record with the
/// create's id: a 409 whose code is "conflict". Other refusals with 409 name
/// other problems of their own.
inline bool holdsTheID(const APIError& error)
{
    return error.status() == 409 && error.code() == QStringLiteral("conflict");
}

/// Sends a create whose id stays the same on every try. The service refuses
/// an id it holds (`holdsTheID`), and the id is this record's own: a try
/// whose reply was lost stored it, whether that try was the user's earlier
/// save or the network layer's own silent re-send of this one (it sends a
/// request again once when a reused connection closes without an answer).
/// So that refusal means stored, on the first try as on any later one. What
/// is stored may be the form as it was then, so `update()` writes the form as
/// it is now. Any other failure, and a failed update, is thrown.
/// The functions are taken by value: pass named values, never temporaries
/// inside a `co_await` expression, which GCC 12 destroys twice.
template <typename Create, typename Update>
QCoro::Task<> createOnce(Create create, Update update)
{
    bool storedBefore = false;
    try {
        auto sending = create();
        co_await sending;
    } catch (const APIError& error) {
        storedBefore = holdsTheID(error);
        if (!storedBefore)
            throw;
    }
    if (storedBefore) {
        auto sending = update();
        co_await sending;
    }
}

} // namespace pennafor
