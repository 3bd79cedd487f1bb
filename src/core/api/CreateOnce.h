#pragma once

#include "core/api/APIError.h"

#include <QCoro/QCoroTask>

namespace pennafor {

/// Sends a create whose id stays the same on every try. The service refuses
/// an id it holds with 409, and the id is this record's own: a try whose
/// reply was lost stored it, whether that try was the user's earlier save or
/// the network layer's own silent re-send of this one (it sends a request
/// again once when a reused connection closes without an answer). So a 409
/// means stored, on the first try as on any later one. What is stored may be
/// the form as it was then, so `update()` writes the form as it is now. Any
/// other failure, and a failed update, is thrown.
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
        storedBefore = error.status() == 409;
        if (!storedBefore)
            throw;
    }
    if (storedBefore) {
        auto sending = update();
        co_await sending;
    }
}

} // namespace pennafor
