#pragma once
// AdminWork: runs the long part of an administration command (a backup, a
// restore, a validation, an upgrade) on a thread of its own while the calling
// thread keeps its event loop turning, so the window repaints and the
// server's timers and ports stay served. The window hooks a wait window
// around it; exceptions of the work reach the caller.

#include <QString>

#include <exception>
#include <functional>

namespace zelkor::server {

class AdminWork
{
public:
    // Shows a wait text around the work (the window's wait window); the default shows nothing.
    using WaitHook = std::function<void(const QString &waitText, bool begin)>;

    static void setWaitHook(WaitHook hook);
    static void run(const QString &waitText, const std::function<void()> &work);
    // True while some work runs (the scheduled pass then waits for its next turn
    // rather than start inside another command's wait).
    static bool isRunning();
    // The text of a failure for the operator (a database error's own message).
    static QString errorText(const std::exception &e);
};

} // namespace zelkor::server
