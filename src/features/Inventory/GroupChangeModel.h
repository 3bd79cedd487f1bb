#pragma once

#include "core/api/CreateOnce.h"
#include "core/session/Session.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <optional>

namespace pennafor {

/// What the account and tag editors and delete flows share: the group they
/// act on, the busy flag and the error of the change they send, and the
/// sequence send, reload the group context, close. `sendThenReload` takes its
/// functions by value: pass them from a plain function or as named values,
/// never as temporaries inside a `co_await` expression, which GCC 12 destroys
/// twice.
class GroupChangeModel : public QObject {
    Q_OBJECT
public:
    std::optional<QString> groupID() const { return m_groupID; }
    std::optional<QString> error() const { return m_error; }

Q_SIGNALS:
    void changed();
    /// The change went through: close the sheet.
    void finished();

protected:
    GroupChangeModel(Session* session, std::optional<QString> groupID, QObject* parent)
        : QObject(parent)
        , m_session(session)
        , m_groupID(std::move(groupID))
    { }

    bool isSending() const { return m_isSending; }

    /// Sends what `send(APIClient&, const QString& group)` starts with the busy
    /// flag on. On success the group context is reloaded (even when this
    /// model went meanwhile), `done()` runs and the sheet is asked to close; a
    /// failure keeps everything and shows the error.
    template <typename Send, typename Done>
    QCoro::Task<> sendThenReload(Send send, Done done)
    {
        if (!m_groupID || !m_session || m_isSending)
            co_return;
        QPointer<GroupChangeModel> self(this);
        QPointer<Session> session = m_session;
        m_isSending = true;
        // The last failure stays shown until a new one replaces it or the sheet closes.
        Q_EMIT changed();
        try {
            auto sending = send(session->api(), *m_groupID);
            co_await sending;
        } catch (const std::exception& failure) {
            if (self) {
                m_error = Session::describe(failure);
                m_isSending = false;
                Q_EMIT changed();
            }
            co_return;
        }
        if (session)
            co_await session->loadGroupContext();
        if (!self)
            co_return;
        done();
        Q_EMIT finished();
        if (self) {
            m_isSending = false;
            Q_EMIT changed();
        }
    }

    QPointer<Session> m_session;
    std::optional<QString> m_groupID;
    std::optional<QString> m_error;

private:
    bool m_isSending = false;
};

} // namespace pennafor
