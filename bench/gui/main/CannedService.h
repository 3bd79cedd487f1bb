#pragma once

#include "core/api/LoopbackServer.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSemaphore>
#include <QThread>

#include <atomic>
#include <functional>

namespace pennafor::bench {

/// A canned service on a thread of its own, so that answering does not count
/// as the app's work. `answer` runs on that thread.
class CannedService : public QThread {
public:
    using Answer = std::function<testing::CannedReply(const testing::RecordedRequest&)>;

    explicit CannedService(Answer answer);
    ~CannedService() override;

    /// Starts listening on 127.0.0.1; the port.
    quint16 startServing();
    /// Milliseconds since the last request came in.
    qint64 quietMs() const { return m_clock.elapsed() - m_lastServedMs; }

    std::atomic<int> served { 0 };

    static testing::CannedReply json(const QByteArray& body, int status = 200);
    /// "METHOD /path" to the answers a signed-in member of the group "g1" gets
    /// at start: a group of `eventCount` events whose newest page is
    /// `newestPage` (a list of events).
    static QHash<QByteArray, testing::CannedReply> signedInRoutes(qint64 eventCount, const QByteArray& newestPage);
    /// The events of one subject since 2000, newest day first, as the reports
    /// list a group's events (about 200 bytes each).
    static QByteArray subjectEvents(const QString& subject, int count);
    /// `count` events of the group, the first of them of `subject`.
    static QByteArray eventsPage(const QString& subject, int count);

protected:
    void run() override;

private:
    Answer m_answer;
    QElapsedTimer m_clock;
    std::atomic<qint64> m_lastServedMs { 0 };
    QSemaphore m_ready;
    quint16 m_port = 0;
};

} // namespace pennafor::bench
