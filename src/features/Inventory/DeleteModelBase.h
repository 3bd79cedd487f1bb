#pragma once

#include "core/session/Session.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <optional>

namespace pennafor {

/// What the account and tag delete flows share: the group acted on, the
/// strategy and move target, the busy flag and error, the pre-check and the
/// delete's send-then-reload.
class DeleteModelBase : public QObject {
    Q_OBJECT
public:
    std::optional<QString> groupID() const { return m_groupID; }
    QString strategy() const { return m_strategy; }
    void setStrategy(const QString& strategy);
    std::optional<QString> moveTargetID() const { return m_moveTargetID; }
    void setMoveTargetID(const std::optional<QString>& id);
    bool isWorking() const { return m_isWorking; }
    std::optional<QString> error() const { return m_error; }

Q_SIGNALS:
    void changed();
    void finished();

protected:
    DeleteModelBase(Session* session, std::optional<QString> groupID, QObject* parent);

    /// The first move target's id, if any.
    virtual std::optional<QString> firstMoveTargetID() const = 0;

    /// Awaits the pre-check that `ask(Session&)` starts and keeps its answer
    /// with `keep`; the first move target is preselected.
    template <typename Ask, typename Keep>
    QCoro::Task<> runPreCheck(Ask ask, Keep keep)
    {
        if (!m_groupID || !m_session)
            co_return;
        QPointer<DeleteModelBase> self(this);
        try {
            auto asking = ask(*m_session);
            const auto answer = co_await asking;
            if (!self)
                co_return;
            keep(answer);
            m_moveTargetID = firstMoveTargetID();
        } catch (const std::exception& error) {
            if (!self)
                co_return;
            m_error = Session::describe(error);
        }
        Q_EMIT changed();
    }

    /// Sends the delete that `send(Session&)` starts, reloads the group
    /// context and asks to close.
    template <typename Send>
    QCoro::Task<> runDelete(Send send)
    {
        if (!m_groupID || !m_session || m_isWorking)
            co_return;
        QPointer<DeleteModelBase> self(this);
        QPointer<Session> session = m_session;
        m_isWorking = true;
        Q_EMIT changed();
        try {
            auto sending = send(*session);
            co_await sending;
        } catch (const std::exception& error) {
            if (self) {
                m_error = Session::describe(error);
                m_isWorking = false;
                Q_EMIT changed();
            }
            co_return;
        }
        if (session)
            co_await session->loadGroupContext();
        if (!self)
            co_return;
        Q_EMIT finished();
        if (self) {
            m_isWorking = false;
            Q_EMIT changed();
        }
    }

    QPointer<Session> m_session;
    std::optional<QString> m_groupID;
    QString m_strategy = QStringLiteral("move");
    std::optional<QString> m_moveTargetID;
    bool m_isWorking = false;
    std::optional<QString> m_error;
};

} // namespace pennafor
