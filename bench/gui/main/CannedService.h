#pragma once

#include "core/api/LoopbackServer.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSemaphore>
#include <QThread>
#include <QUrl>

#include <atomic>
#include <functional>

namespace pennafor::bench {

/// A canned service on a thread of its own, so that answering does not count
/// as the app's work. `answer` runs on that thread.
class CannedService : public QThread {
public:
    using Answer = std::function<testing::CannedReply(const testing::RecordedRequest&)>;
    using Routes = QHash<QByteArray, testing::CannedReply>;

    explicit CannedService(Answer answer);
    ~CannedService() override;

    /// Starts listening on 127.0.0.1; the address to reach it at.
    QUrl startServing();
    /// Milliseconds since the last request came in.
    qint64 quietMs() const { return m_clock.elapsed() - m_lastServedMs; }

    std::atomic<int> served { 0 };

    static testing::CannedReply json(const QByteArray& body, int status = 200);
    /// "METHOD /path" of a request.
    static QByteArray key(const testing::RecordedRequest& request);
    /// The answer of `routes` to `request`, "{}" to any report when
    /// `emptyReports`, and otherwise "not found".
    static testing::CannedReply route(
        const Routes& routes, const testing::RecordedRequest& request, bool emptyReports = true);
    /// "METHOD /path" to the answers a signed-in member of the group "g1" gets
    /// at start: a group of `eventCount` events whose newest page is
    /// `newestPage` (a list of events), no notifications.
    static Routes signedInRoutes(qint64 eventCount, const QByteArray& newestPage);
    /// The events of one subject since 2000, newest day first, as the reports
    /// list a group's events (about 200 bytes each).
    static QByteArray subjectEvents(const QString& subject, int count);
    /// `count` events of the group, the first of them of `subject`.
    static QByteArray eventsPage(const QString& subject, int count);
    /// `count` events of the group in March 2026, "<subject> <n>" each, tagged
    /// "t0" to "t19" in turn.
    static QByteArray numberedEvents(const QString& subject, int count);
    /// The notifications' page `pageIndex` (30 a page) of `count`, newest
    /// first: one for each event "r0", "r1", … another member added.
    static QByteArray eventNotifications(int count, int pageIndex);
    /// The group's tags "t<first>" up to "t<last>" (exclusive), as the
    /// service lists them, without the brackets of the list.
    static QByteArray tagItems(int first, int last);
    /// The group's budgets "b0", "b1", … as the service lists them, of every
    /// kind and scope, some of them triggered.
    static QByteArray limits(int count);
    /// A month's dashboard of "Household" as the service gives it for a group
    /// of 100,000 events: twenty tags' spending, five accounts, eight recent
    /// events, the ten largest events of each measure and one for the rest,
    /// and `budgets` budgets.
    static QByteArray dashboard(int budgets);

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
