#include "core/api/CreateOnce.h"
#include "core/api/APIError.h"
#include "support/AwaitTask.h"

#include <gtest/gtest.h>

#include <optional>

using namespace pennafor;

TEST(CreateOnce, OnlyTheRefusalOfAHeldIdCountsAsStored)
{
    // The service answers a create whose id it holds with 409 "conflict";
    // that means an earlier try stored it, and the form is written over it.
    // A 409 of any other kind is a refusal like any other.
    const struct {
        const char* name;
        std::optional<APIError> createFails; // absent: the create lands
        bool updated;
        std::optional<QString> thrown;
    } cases[] = {
        { "created", std::nullopt, false, std::nullopt },
        { "id held", APIError(409, QStringLiteral("conflict"), QStringLiteral("A record with this id already exists.")),
            true, std::nullopt },
        { "another 409", APIError(409, QStringLiteral("scan_exists"), QStringLiteral("This scan id is already used.")),
            false, QStringLiteral("This scan id is already used.") },
        { "409 without a code", APIError(409, std::nullopt, QStringLiteral("Taken")), false, QStringLiteral("Taken") },
        { "conflict of another status", APIError(400, QStringLiteral("conflict"), QStringLiteral("Bad")), false,
            QStringLiteral("Bad") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int creates = 0;
        int updates = 0;
        const std::optional<APIError> failure = c.createFails;
        const auto create = [&creates, failure]() -> QCoro::Task<> {
            ++creates;
            if (failure)
                throw *failure;
            co_return;
        };
        const auto update = [&updates]() -> QCoro::Task<> {
            ++updates;
            co_return;
        };
        std::optional<QString> thrown;
        try {
            test::awaitVoid(createOnce(create, update));
        } catch (const APIError& error) {
            thrown = error.message();
        }
        EXPECT_EQ(creates, 1);
        EXPECT_EQ(updates, c.updated ? 1 : 0);
        EXPECT_EQ(thrown, c.thrown);
    }
}
