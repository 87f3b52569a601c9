/*
 * Gives the asynchronous keychain a blocking interface. Each public method builds a job with the
 * service and key and passes it to runJob, which starts it and waits in a local event loop until
 * the job finishes or the timeout passes. Other events still run during that wait, so callers can
 * be re-entered.
 */
#include "settings/PasswordVault.h"

#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

#include <memory>

namespace {

// Runs a keychain job to its end in a local event loop, so callers get a
// plain result. A job that outlives the timeout deletes itself when it ends.
PasswordVault::Result runJob(std::unique_ptr<QKeychain::Job> job,
                             std::chrono::milliseconds timeout) {
    PasswordVault::Result result;
    // Stands only if the timeout wins; the finished handler clears or replaces it.
    result.error = QStringLiteral("The keychain did not answer");
    bool finished = false;

    QEventLoop loop;
    // The loop is the context object, so the connection ends with it and a job finishing late
    // cannot touch these locals.
    QObject::connect(job.get(), &QKeychain::Job::finished, &loop, [&](QKeychain::Job* done) {
        finished = true;
        switch (done->error()) {
        case QKeychain::NoError:
            result.outcome = PasswordVault::Outcome::Done;
            result.error.clear();
            if (const auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(done))
                result.password = read->textData();
            break;
        case QKeychain::EntryNotFound:
            result.outcome = PasswordVault::Outcome::NotFound;
            result.error.clear();
            break;
        default:
            result.outcome = PasswordVault::Outcome::Unavailable;
            result.error = done->errorString();
            break;
        }
        loop.quit();
    });
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);

    // The unique_ptr owns the job for now; if it also deleted itself, it would be freed twice.
    job->setAutoDelete(false);
    // Without a keychain the job must fail and not store the password unprotected.
    job->setInsecureFallback(false);
    job->start();
    // The job may finish inside start(); quit() then came before exec() and would not end it,
    // leaving the loop to wait out the timeout.
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!finished)
        job.release()->setAutoDelete(true);
    return result;
}

} // namespace

PasswordVault::PasswordVault(QString service, QString key, std::chrono::milliseconds timeout)
    : service_(std::move(service))
    , key_(std::move(key))
    , timeout_(timeout) {}

PasswordVault::Result PasswordVault::readPassword() const {
    auto job = std::make_unique<QKeychain::ReadPasswordJob>(service_);
    job->setKey(key_);
    return runJob(std::move(job), timeout_);
}

PasswordVault::Result PasswordVault::writePassword(const QString& password) const {
    auto job = std::make_unique<QKeychain::WritePasswordJob>(service_);
    job->setKey(key_);
    job->setTextData(password);
    return runJob(std::move(job), timeout_);
}

PasswordVault::Result PasswordVault::deletePassword() const {
    auto job = std::make_unique<QKeychain::DeletePasswordJob>(service_);
    job->setKey(key_);
    return runJob(std::move(job), timeout_);
}
