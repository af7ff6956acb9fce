// The administration's long work off the calling thread.
#include "server/core/adminwork.h"

#include "platform/db/dberror.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <atomic>
#include <exception>
#include <memory>

namespace zelkor::server {

namespace {
// Runs long work on a fresh thread while a local event loop keeps the application's thread
// turning, then hands any exception of the work back to the caller. The wait hook and the running
// counter are process-wide statics: run() calls the hook before and after the work and holds the
// counter up meanwhile, and isRunning() reads it.
AdminWork::WaitHook &waitHook()
{
    static AdminWork::WaitHook hook;
    return hook;
}

std::atomic<int> &runningCount()
{
    static std::atomic<int> count {0};
    return count;
}

// Counting down in the destructor keeps isRunning() right when the work throws.
struct RunningScope {
    RunningScope() { ++runningCount(); }
    ~RunningScope() { --runningCount(); }
};
} // namespace

void AdminWork::setWaitHook(WaitHook hook)
{
    waitHook() = std::move(hook);
}

bool AdminWork::isRunning()
{
    return runningCount() > 0;
}

void AdminWork::run(const QString &waitText, const std::function<void()> &work)
{
    const RunningScope running;
    // With no application object, or on another thread than the application's, the work runs in
    // place: no wait text, and its exceptions pass straight through.
    if (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread()) {
        work();
        return;
    }
    // An exception that left the thread's function would end the process, so it is kept here and
    // rethrown once the thread is done.
    std::exception_ptr error;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
    }));
    QEventLoop loop;
    // Queued, so the quit waits in the event queue: work that ends before exec() starts still ends
    // the loop.
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    if (waitHook())
        waitHook()(waitText, true);
    thread->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // finished() is emitted shortly before the thread has really ended, and a QThread must not be
    // destroyed while it runs.
    thread->wait();
    if (waitHook())
        waitHook()(waitText, false);
    if (error)
        std::rethrow_exception(error);
}

QString AdminWork::errorText(const std::exception &e)
{
    if (const auto *db = dynamic_cast<const db::DbError *>(&e))
        return db->message();
    return QString::fromUtf8(e.what());
}

} // namespace zelkor::server
