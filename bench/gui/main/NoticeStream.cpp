/*
 * Sends numbered notices in batches from a repeating timer on the event loop: 25 notices go out as
 * 10, 10 and 5, and then the timer stops itself.
 */
#include "NoticeStream.h"

namespace pennafor::bench {

NoticeStream::NoticeStream(int count, std::function<void(int n)> send)
    : m_count(count)
    , m_send(std::move(send))
{
    m_frames.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_frames, &QTimer::timeout, &m_frames, [this] {
        for (int i = 0; i < kNoticesPerFrame && m_sent < m_count; ++i)
            m_send(m_sent++);
        if (done())
            m_frames.stop();
    });
}

void NoticeStream::start()
{
    m_frames.start(kFrameMs);
}

} // namespace pennafor::bench
