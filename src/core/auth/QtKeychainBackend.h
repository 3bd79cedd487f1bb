#pragma once

#include "core/auth/SecretBackend.h"

namespace pennafor {

/// Secrets in the desktop keychain through QtKeychain (Secret Service on
/// Linux). The plaintext fallback stays off: without a keychain service every
/// operation reports Unavailable and nothing touches the disk.
class QtKeychainBackend : public SecretBackend {
public:
    explicit QtKeychainBackend(QString service);

    QCoro::Task<ReadResult> read(QString account) override;
    QCoro::Task<Status> write(QString account, QString value) override;
    QCoro::Task<Status> erase(QString account) override;

private:
    QString m_service;
};

} // namespace pennafor
