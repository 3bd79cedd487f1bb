#pragma once

// Replies a test answers by hand: each request waits until the test gives
// its value or fails it, so replies can arrive in any order.

#include "support/ReplyGate.h"

#include <QCoreApplication>
#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace pennafor::testing {

template <class T>
class PendingReplies {
public:
    struct Request {
        QString path;
        std::unique_ptr<ReplyGate> gate = std::make_unique<ReplyGate>();
        std::optional<T> value;
        bool failed = false;
        bool answered = false;
    };

    PendingReplies() = default;
    PendingReplies(const PendingReplies&) = delete;
    PendingReplies& operator=(const PendingReplies&) = delete;
    /// Requests never answered fail when the test ends, so the code awaiting
    /// them runs to its end instead of waiting for good.
    ~PendingReplies()
    {
        for (const auto& request : m_requests) {
            if (request->answered)
                continue;
            request->failed = true;
            request->answered = true;
            request->gate->open();
        }
    }

    /// The function to hand to the code under test.
    std::function<QCoro::Task<T>(QString)> fetch()
    {
        return [this](QString path) -> QCoro::Task<T> {
            auto request = std::make_shared<Request>();
            request->path = path;
            m_requests.push_back(request);
            if (m_autoAnswer) {
                request->value = *m_autoAnswer;
                request->answered = true;
            }
            if (!request->answered)
                co_await qCoro(request->gate.get(), &ReplyGate::opened);
            if (request->failed)
                throw std::runtime_error("refused");
            co_return *request->value;
        };
    }

    std::size_t count() const { return m_requests.size(); }
    QString path(std::size_t i) const { return m_requests.at(i)->path; }
    void answer(std::size_t i, T value)
    {
        auto& r = *m_requests.at(i);
        r.value = std::move(value);
        r.answered = true;
        r.gate->open();
        QCoreApplication::processEvents();
    }
    void fail(std::size_t i)
    {
        auto& r = *m_requests.at(i);
        r.failed = true;
        r.answered = true;
        r.gate->open();
        QCoreApplication::processEvents();
    }
    /// Later requests are answered at once with `value`.
    void answerAll(T value) { m_autoAnswer = std::move(value); }

private:
    std::vector<std::shared_ptr<Request>> m_requests;
    std::optional<T> m_autoAnswer;
};

} // namespace pennafor::testing
