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
///
/// The socket lives where only this user can reach it: in $XDG_RUNTIME_DIR,
/// else in a private folder "pennafor2-<uid>" of the temporary folder. The
/// callback carries the sign-in code, so it is handed only to a server that
/// runs as this user.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    /// `serverName` defaults to `defaultServerName()`.
    explicit SingleInstance(QString serverName = {}, QObject* parent = nullptr);

    /// The socket's path in this user's private place, or empty when none can
    /// be had (the fallback folder is a link or another user's).
    static QString defaultServerName();

    /// The first "pennafor2:" address among the program's arguments.
    static std::optional<QUrl> callbackArgument(const QStringList& arguments);

    /// Hands `url` to a running instance. True when one took it; false when
    /// none runs. Waits at most `timeoutMs` (run at start-up, before any window).
    bool forward(const QUrl& url, int timeoutMs = 2000) const;

    /// Becomes the running instance and emits `urlReceived` for every address
    /// a later instance hands over. False when another instance of this user
    /// runs, or when the socket cannot be opened: then `listenError` says why.
    bool listen();
    /// Why the last `listen` failed; empty after success or when another
    /// instance of this user answered.
    QString listenError() const { return m_listenError; }
    /// Stops being the running instance, so that a successor can listen;
    /// `listen` takes the place back.
    void release();
    bool isListening() const { return m_server.isListening(); }

    QString serverName() const { return m_name; }

Q_SIGNALS:
    void urlReceived(const QUrl& url);

private:
    void readFrom(class QLocalSocket* socket);

    QString m_name;
    QString m_listenError;
    QLocalServer m_server;
};

} // namespace pennafor
