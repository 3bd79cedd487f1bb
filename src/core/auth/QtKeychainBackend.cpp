#include "core/auth/QtKeychainBackend.h"

#include <QCoro/QCoroSignal>
#include <qt6keychain/keychain.h>

#include <memory>

namespace pennafor {

namespace {

SecretBackend::Status statusOf(const QKeychain::Job& job)
{
    switch (job.error()) {
    case QKeychain::NoError:
        return SecretBackend::Status::Ok;
    case QKeychain::EntryNotFound:
        return SecretBackend::Status::NotFound;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        return SecretBackend::Status::Unavailable;
    case QKeychain::CouldNotDeleteEntry:
    case QKeychain::AccessDeniedByUser:
    case QKeychain::AccessDenied:
    case QKeychain::OtherError:
        return SecretBackend::Status::Failed;
    }
    return SecretBackend::Status::Failed;
}

// Jobs are owned here rather than auto-deleted, so the result can be read
// after the (queued) finished signal has resumed the coroutine.
template <class JobType>
std::unique_ptr<JobType, void (*)(JobType*)> makeJob(const QString& service, const QString& account)
{
    auto* job = new JobType(service);
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(account);
    return { job, [](JobType* j) { j->deleteLater(); } };
}

// Listens before starting: a job without a keychain service may finish
// inside start().
QCoro::Task<void> run(QKeychain::Job* job)
{
    auto finished = qCoro(job, &QKeychain::Job::finished);
    job->start();
    co_await std::move(finished);
}

} // namespace

QtKeychainBackend::QtKeychainBackend(QString service)
    : m_service(std::move(service))
{ }

QCoro::Task<SecretBackend::ReadResult> QtKeychainBackend::read(QString account)
{
    auto job = makeJob<QKeychain::ReadPasswordJob>(m_service, account);
    co_await run(job.get());
    ReadResult result;
    result.status = statusOf(*job);
    if (result.status == Status::Ok)
        result.value = QString::fromUtf8(job->binaryData());
    co_return result;
}

QCoro::Task<SecretBackend::Status> QtKeychainBackend::write(QString account, QString value)
{
    auto job = makeJob<QKeychain::WritePasswordJob>(m_service, account);
    job->setBinaryData(value.toUtf8());
    co_await run(job.get());
    co_return statusOf(*job);
}

QCoro::Task<SecretBackend::Status> QtKeychainBackend::erase(QString account)
{
    auto job = makeJob<QKeychain::DeletePasswordJob>(m_service, account);
    co_await run(job.get());
    co_return statusOf(*job);
}

} // namespace pennafor
