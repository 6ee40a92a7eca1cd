/*
 * Keeps secrets in the desktop keyring through QtKeychain, with one job per call, each waited for
 * in a local event loop up to m_timeoutMs. Every call first checks that an application object and
 * a session bus appear to exist. A call that times out sets m_silent, after which this store fails
 * every call at once without asking the keyring again. Each job has the insecure fallback turned
 * off.
 */
#include "KeyringSecretStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace {

bool SessionBusKnown()
{
    // An exported bus address is enough; otherwise the bus socket in the runtime directory is
    // looked for.
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    // Where the user's session bus listens when its address is not exported.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(QDir(runtime).filePath(QStringLiteral("bus")));
}

// Starts the job and waits for it; false when it did not finish in time. A job that is still running
// is left to delete itself whenever it ends.
bool Finish(QKeychain::Job* job, int timeoutMs)
{
    // Auto-delete is off, so the job stays alive for its results to be read after it finishes.
    job->setAutoDelete(false);
    bool done = false;
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&] {
        done = true;
        loop.quit();
    });
    // If the timer fires first, the loop quits with done still false.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job->start();
    // When finished was already emitted during start, the loop is never entered.
    if (!done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!done) {
        // Cuts the link to the local loop and flag before they go out of scope, so a late finished
        // signal cannot reach them.
        QObject::disconnect(job, nullptr, &loop, nullptr);
        job->setAutoDelete(true);
    }
    return done;
}

} // namespace

KeyringSecretStore::KeyringSecretStore(QString service, int timeoutMs)
    : m_service(std::move(service)), m_timeoutMs(timeoutMs)
{
}

bool KeyringSecretStore::MayAnswer() const
{
    return !m_silent && QCoreApplication::instance() && SessionBusKnown();
}

bool KeyringSecretStore::Write(const QString& key, const QString& secret)
{
    if (!MayAnswer())
        return false;
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setInsecureFallback(false);
    job->setKey(key);
    job->setTextData(secret);
    if (!Finish(job, m_timeoutMs)) {
        // A keyring that did not answer in time is not asked again by this store.
        m_silent = true;
        return false;
    }
    const bool ok = job->error() == QKeychain::NoError;
    job->deleteLater();
    return ok;
}

std::optional<QString> KeyringSecretStore::Read(const QString& key)
{
    if (!MayAnswer())
        return std::nullopt;
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setInsecureFallback(false);
    job->setKey(key);
    if (!Finish(job, m_timeoutMs)) {
        m_silent = true;
        return std::nullopt;
    }
    std::optional<QString> secret;
    // The text is read before the job is handed to deleteLater.
    if (job->error() == QKeychain::NoError)
        secret = job->textData();
    job->deleteLater();
    return secret;
}

bool KeyringSecretStore::Remove(const QString& key)
{
    if (!MayAnswer())
        return false;
    auto* job = new QKeychain::DeletePasswordJob(m_service);
    job->setInsecureFallback(false);
    job->setKey(key);
    if (!Finish(job, m_timeoutMs)) {
        m_silent = true;
        return false;
    }
    const auto error = job->error();
    job->deleteLater();
    // Removing an entry that does not exist counts as success.
    return error == QKeychain::NoError || error == QKeychain::EntryNotFound;
}
