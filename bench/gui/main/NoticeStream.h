#pragma once

#include <QTimer>

#include <functional>

namespace pennafor::bench {

/// Hands a burst of notices to the app as the hub's socket hands them over:
/// ten every 10 ms.
class NoticeStream {
public:
    /// `send(n)` makes what notice `n` tells of and dispatches it.
    NoticeStream(int count, std::function<void(int n)> send);

    void start();
    int sent() const { return m_sent; }
    bool done() const { return m_sent >= m_count; }

private:
    static constexpr int kNoticesPerFrame = 10;
    static constexpr int kFrameMs = 10;

    const int m_count;
    std::function<void(int)> m_send;
    int m_sent = 0;
    QTimer m_frames;
};

} // namespace pennafor::bench
