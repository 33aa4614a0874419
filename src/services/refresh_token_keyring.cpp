#include "services/refresh_token_keyring.h"

#include <QCoro/QCoroSignal>
#include <QLoggingCategory>
#include <qt6keychain/keychain.h>

Q_LOGGING_CATEGORY(lcKeyring, "GoogleSignIn")

namespace refresh_token_keyring {

namespace {

const QString service = QStringLiteral("Brenlo");
const QString key = QStringLiteral("google_refresh_token");

template <typename Job> Job* newJob() {
    auto* job = new Job(service);
    job->setKey(key);
    job->setInsecureFallback(false); // never a plain file in place of the keyring
    job->setAutoDelete(false);
    return job;
}

// Starts the job and waits for it. True when it finished in time; the caller then reads it and
// lets it go. A job that is late is left to delete itself once it ends: a keyring backend may still call into
// it.
QCoro::Task<bool> finishedInTime(QKeychain::Job* job, std::chrono::milliseconds timeLimit) {
    job->start(); // queued: it cannot finish before the wait below is in place
    const auto finished = co_await qCoro(job, &QKeychain::Job::finished, timeLimit);
    if (!finished) {
        QObject::connect(job, &QKeychain::Job::finished, job, &QObject::deleteLater);
        qCWarning(lcKeyring) << "The keyring did not answer in time";
        co_return false;
    }
    co_return true;
}

} // namespace

QCoro::Task<std::optional<QString>> read(std::chrono::milliseconds timeLimit) {
    auto* job = newJob<QKeychain::ReadPasswordJob>();
    if (!co_await finishedInTime(job, timeLimit)) {
        co_return std::nullopt;
    }
    std::optional<QString> token;
    if (job->error() == QKeychain::NoError && !job->textData().isEmpty()) {
        token = job->textData();
    } else if (job->error() != QKeychain::EntryNotFound) {
        qCInfo(lcKeyring) << "No sign-in kept in the keyring:" << job->errorString();
    }
    job->deleteLater();
    co_return token;
}

QCoro::Task<bool> write(QString token, std::chrono::milliseconds timeLimit) {
    auto* job = newJob<QKeychain::WritePasswordJob>();
    job->setTextData(token);
    if (!co_await finishedInTime(job, timeLimit)) {
        co_return false;
    }
    const bool written = job->error() == QKeychain::NoError;
    if (!written) {
        qCWarning(lcKeyring) << "Could not keep the sign-in in the keyring:" << job->errorString();
    }
    job->deleteLater();
    co_return written;
}

QCoro::Task<bool> remove(std::chrono::milliseconds timeLimit) {
    auto* job = newJob<QKeychain::DeletePasswordJob>();
    if (!co_await finishedInTime(job, timeLimit)) {
        co_return false;
    }
    const bool removed = job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound;
    if (!removed) {
        qCWarning(lcKeyring) << "Could not remove the sign-in from the keyring:" << job->errorString();
    }
    job->deleteLater();
    co_return removed;
}

} // namespace refresh_token_keyring
