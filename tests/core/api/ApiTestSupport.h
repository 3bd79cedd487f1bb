/*
 * Gives the API tests a fixture and a way to run coroutines to their end without letting
 * exceptions escape. A task passed to run is wrapped by capture, which stores its value or its
 * exception in an Outcome, and is then awaited. The fixture sends API and token requests to one
 * loopback server, which picks the reply by path. A test changes a reply by assigning onApi or
 * onToken and reads what was sent from server.requests.
 */
#pragma once

#include "LoopbackServer.h"

#include "core/api/APIClient.h"
#include "core/auth/Keychain.h"
#include "support/AwaitTask.h"

#include <QDateTime>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace pennafor::testing {

/// What a task ended with: its value or its exception.
template <class T>
struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;

    // Rethrows the stored exception, since an exception_ptr gives no other access to its type. The
    // result is nullopt both after success and after a failure of another type, so a test that
    // must tell these apart also looks at error.
    template <class E>
    std::optional<E> errorAs() const
    {
        if (!error)
            return std::nullopt;
        try {
            std::rethrow_exception(error);
        } catch (const E& e) {
            return e;
        } catch (...) { }
        return std::nullopt;
    }
};

template <class T>
QCoro::Task<Outcome<T>> capture(QCoro::Task<T> task)
{
    Outcome<T> outcome;
    try {
        outcome.value = co_await std::move(task);
    } catch (...) {
        outcome.error = std::current_exception();
    }
    co_return outcome;
}

inline QCoro::Task<Outcome<std::monostate>> capture(QCoro::Task<> task)
{
    Outcome<std::monostate> outcome;
    try {
        co_await std::move(task);
        // Reached only if the await did not throw, so the monostate marks success for a task that
        // has no value.
        outcome.value = std::monostate {};
    } catch (...) {
        outcome.error = std::current_exception();
    }
    co_return outcome;
}

/// Runs a task to its end (tests only: a nested event loop).
template <class T>
auto run(QCoro::Task<T>&& task)
{
    return test::awaitTask(capture(std::move(task)));
}

inline double nowSeconds()
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

/// A client pointed at a loopback server that is also its identity provider,
/// with a memory keychain holding a live token.
class ApiTest : public ::testing::Test {
protected:
    static constexpr const char* kTokenPath = "/realms/test/protocol/openid-connect/token";

    void SetUp() override
    {
        // Has to come before storeTokens, which writes through Keychain and would otherwise miss
        // this store.
        Keychain::setStore(&keychain);
        storeTokens(QStringLiteral("access-1"), QStringLiteral("refresh-1"), 3600);
        // The handler reads onToken and onApi anew for each request, so a test may replace them
        // after SetUp.
        server.setHandler([this](const RecordedRequest& request) {
            if (request.path() == kTokenPath)
                return onToken(request);
            return onApi(request);
        });
        QUrl token = server.baseURL();
        token.setPath(QString::fromLatin1(kTokenPath));
        client = std::make_unique<APIClient>(
            APIClient::Endpoints { server.baseURL(), token, QStringLiteral("6f1c2b8e-3d4a-4e5f-9a7b-1c2d3e4f5a6b") });
    }

    void TearDown() override
    {
        // The client goes first, while the server still runs and the store is still set. The store
        // is then unset because keychain is destroyed with the fixture.
        client.reset();
        Keychain::setStore(nullptr);
    }

    // A negative expiresIn stores a token that has already run out: -60 puts the expiry one minute
    // in the past, which makes the client refresh before its next API request.
    void storeTokens(const QString& access, const QString& refresh, double expiresIn)
    {
        Keychain::set(access, Keychain::Key::AccessToken);
        Keychain::set(refresh, Keychain::Key::RefreshToken);
        Keychain::set(QString::number(nowSeconds() + expiresIn, 'f', 3), Keychain::Key::ExpiresAt);
    }

    // Leaves out token requests, so attempts can be counted apart from refreshes.
    QList<RecordedRequest> apiRequests() const
    {
        QList<RecordedRequest> found;
        for (const auto& r : server.requests) {
            if (r.path() != kTokenPath)
                found.append(r);
        }
        return found;
    }

    static CannedReply json(int status, QByteArray body)
    {
        return CannedReply { status, std::move(body), "application/json", {} };
    }
    static CannedReply freshToken()
    {
        return json(
            200, R"({"access_token":"access-2","refresh_token":"refresh-2","token_type":"Bearer","expires_in":300})");
    }

    MemoryKeychainStore keychain;
    LoopbackServer server;
    std::unique_ptr<APIClient> client;
    std::function<CannedReply(const RecordedRequest&)> onApi = [](const RecordedRequest&) { return json(200, "{}"); };
    std::function<CannedReply(const RecordedRequest&)> onToken = [](const RecordedRequest&) { return freshToken(); };
};

} // namespace pennafor::testing
