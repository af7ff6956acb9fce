// The server's log: standard error plus an optional sink.
#include "server/core/serverlog.h"

#include <QDateTime>

#include <cstdio>
#include <mutex>

namespace zelkor::server {

namespace {
// Function-local statics are built on first use, so a line logged while other static objects are
// still being constructed finds its mutex, sink and quiet flag ready.
std::mutex &logMutex()
{
    static std::mutex m;
    return m;
}
ServerLog::Sink &logSink()
{
    static ServerLog::Sink sink;
    return sink;
}
bool &logQuiet()
{
    static bool quiet = false;
    return quiet;
}
} // namespace

// The lock is held while the sink runs and std::mutex is not recursive, so a sink must not call
// back into ServerLog. Quiet mutes only standard error; the sink still gets the line, without the
// time stamp.
void ServerLog::write(const QString &line)
{
    std::lock_guard lock(logMutex());
    if (!logQuiet()) {
        const QString stamped = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) + line;
        std::fprintf(stderr, "%s\n", stamped.toUtf8().constData());
        std::fflush(stderr);
    }
    if (logSink())
        logSink()(line);
}

// Answers the replaced sink, so that a caller can put it back later.
ServerLog::Sink ServerLog::setSink(Sink sink)
{
    std::lock_guard lock(logMutex());
    Sink previous = std::move(logSink());
    logSink() = std::move(sink);
    return previous;
}

void ServerLog::setQuiet(bool quiet)
{
    std::lock_guard lock(logMutex());
    logQuiet() = quiet;
}

} // namespace zelkor::server
