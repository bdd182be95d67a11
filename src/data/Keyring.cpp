/*
 * Stores, reads and removes secrets under kService through QtKeychain jobs. run() finishes each
 * job in place by spinning a local event loop until the job ends or kWaitMs passes. A process-wide
 * flag, checked first by every call, turns them all into immediate failures or no-ops.
 */
#include "data/Keyring.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <memory>

namespace {

// Relaxed atomic loads and stores, so any thread may switch it. It starts on.
QAtomicInt g_enabled{1};

const QString kService = QStringLiteral("Tallyquill");

// A keyring that asks the user to unlock it may take a while; one that
// does not answer at all is given up on.
constexpr int kWaitMs = 30000;

/// Runs @p job to its end; false with the reason when it failed.
bool run(QKeychain::Job& job, QString* error)
{
    if (!QCoreApplication::instance()) {
        if (error)
            *error = QStringLiteral("程序尚未启动");
        return false;
    }
    // The job lives on the caller's stack, so it must not delete itself once finished.
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(kWaitMs, &loop, &QEventLoop::quit);
    // Both the finished signal and the timeout quit the loop, so done alone tells them apart. A
    // job that finishes inside start() sets it, and exec is then skipped.
    bool done = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&done] { done = true; });
    job.start();
    if (!done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!done) {
        if (error)
            *error = QStringLiteral("系统钥匙环没有应答");
        return false;
    }
    if (job.error() != QKeychain::NoError) {
        if (error)
            *error = job.errorString();
        return false;
    }
    return true;
}

} // namespace

namespace Keyring {

bool Enabled()
{
    return g_enabled.loadRelaxed() != 0;
}

void SetEnabled(bool enabled)
{
    g_enabled.storeRelaxed(enabled ? 1 : 0);
}

bool Write(const QString& key, const QString& secret, QString* error)
{
    if (!Enabled()) {
        if (error)
            *error = QStringLiteral("未使用系统钥匙环");
        return false;
    }
    QKeychain::WritePasswordJob job(kService);
    job.setKey(key);
    job.setTextData(secret);
    return run(job, error);
}

std::optional<QString> Read(const QString& key, QString* error)
{
    if (!Enabled()) {
        if (error)
            *error = QStringLiteral("未使用系统钥匙环");
        return std::nullopt;
    }
    QKeychain::ReadPasswordJob job(kService);
    job.setKey(key);
    if (!run(job, error))
        return std::nullopt;
    return job.textData();
}

void Remove(const QString& key)
{
    if (!Enabled())
        return;
    QKeychain::DeletePasswordJob job(kService);
    job.setKey(key);
    // The result is ignored, so a missing key or an unanswering keyring is silent.
    run(job, nullptr);
}

} // namespace Keyring
