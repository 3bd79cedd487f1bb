#pragma once

#include "support/WaitLimit.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <optional>

namespace pennafor::e2e {

/// The stand-in service (devserver/server.js) as a child process on a port of
/// its own choosing, stopped when this object goes.
class StandInService {
public:
    /// The node program, or none when it is not installed.
    static std::optional<QString> node()
    {
        const QString path = QStandardPaths::findExecutable(QStringLiteral("node"));
        if (path.isEmpty())
            return std::nullopt;
        return path;
    }

    ~StandInService() { stop(); }

    /// How long the service may take to print its address: longer than other
    /// waits. Node reads some 660 module files at start-up, each a wait for a
    /// core, and on a machine busy with other work, with four starting at once,
    /// that took 40 s; its log (in the test's output) says which step took it.
    static constexpr std::chrono::milliseconds kStartLimit = 3 * test::kWaitLimit;

    /// Starts the service and waits (bounded) for the address it prints.
    /// Gives the reason when it did not come up. The service logs each step of
    /// its start-up with its time to the test's own output.
    std::optional<QString> start(const QString& node, std::chrono::milliseconds limit = kStartLimit)
    {
        const QDir root(QStringLiteral(PENNAFOR_SOURCE_DIR));
        m_process.setWorkingDirectory(root.absolutePath());
        m_process.setProgram(node);
        m_process.setArguments(
            { root.filePath(QStringLiteral("devserver/server.js")), QStringLiteral("--port"), QStringLiteral("0") });
        // Its log goes straight to the test's output, where a failure shows it;
        // a pipe nobody reads while the test is busy could fill and stall it.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        if (!m_process.waitForStarted(test::kWaitLimitMs))
            return QStringLiteral("node did not start: ") + m_process.errorString();

        static const QRegularExpression address(
            QStringLiteral(R"(listening on (http://127\.0\.0\.1:\d+) \(issuer (\S+)\))"));
        QByteArray printed;
        const QDeadlineTimer deadline(limit);
        while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
            m_process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
            printed += m_process.readAllStandardOutput();
            const auto match = address.match(QString::fromUtf8(printed));
            if (match.hasMatch()) {
                m_origin = QUrl(match.captured(1));
                m_issuer = QUrl(match.captured(2));
                return std::nullopt;
            }
        }
        const bool running = m_process.state() == QProcess::Running;
        stop();
        // Whether it was still running tells a slow start from a failed one; its
        // start-up steps above tell where the time went.
        return QStringLiteral("the stand-in service did not come up within %1 s (run scripts/setup for its "
                              "packages); %2; it printed: ")
                   .arg(limit.count() / 1000)
                   .arg(running ? QStringLiteral("still running") : QStringLiteral("exited"))
            + QString::fromUtf8(printed).left(2000);
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }

    /// "http://127.0.0.1:<port>", no trailing slash.
    QUrl origin() const { return m_origin; }
    /// The identity provider's realm under the same origin.
    QUrl issuer() const { return m_issuer; }

private:
    QProcess m_process;
    QUrl m_origin;
    QUrl m_issuer;
};

} // namespace pennafor::e2e
