#pragma once

#include <QLocalServer>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace pennafor {

/// One app instance per user. A second instance started by the browser with
/// the sign-in callback ("pennafor2://...") hands the address to the running
/// one over a local socket and exits.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    /// `serverName` defaults to a per-user name.
    explicit SingleInstance(QString serverName = {}, QObject* parent = nullptr);

    /// The first "pennafor2:" address among the program's arguments.
    static std::optional<QUrl> callbackArgument(const QStringList& arguments);

    /// Hands `url` to a running instance. True when one took it; false when
    /// none runs. Waits at most `timeoutMs` (run at start-up, before any window).
    bool forward(const QUrl& url, int timeoutMs = 2000) const;

    /// Becomes the running instance and emits `urlReceived` for every address
    /// a later instance hands over. False when the socket cannot be opened.
    bool listen();

    QString serverName() const { return m_name; }

Q_SIGNALS:
    void urlReceived(const QUrl& url);

private:
    void readFrom(class QLocalSocket* socket);

    QString m_name;
    QLocalServer m_server;
};

} // namespace pennafor
