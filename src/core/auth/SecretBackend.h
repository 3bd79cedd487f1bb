#pragma once

#include <QString>

#include <QCoro/QCoroTask>

namespace pennafor {

/// An asynchronous secret store keyed by account name, under one service.
/// The desktop implementation talks to the Secret Service; tests use fakes.
class SecretBackend {
public:
    enum class Status {
        Ok,
        NotFound,
        Unavailable, ///< no keychain service answered
        Failed, ///< the service answered but refused or failed
    };
    struct ReadResult {
        Status status = Status::NotFound;
        QString value;
    };

    virtual ~SecretBackend() = default;
    virtual QCoro::Task<ReadResult> read(QString account) = 0;
    virtual QCoro::Task<Status> write(QString account, QString value) = 0;
    virtual QCoro::Task<Status> erase(QString account) = 0;
};

} // namespace pennafor
