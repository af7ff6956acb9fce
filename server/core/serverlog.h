#pragma once
// ServerLog: the server's one log. Lines go to standard error (the headless
// program's log) and to an optional sink that the window or a test installs.
// Safe to call from any thread.

#include <QString>

#include <functional>

namespace zelkor::server {

class ServerLog
{
public:
    using Sink = std::function<void(const QString &line)>;

    static void write(const QString &line);
    // Replaces the sink; an empty sink removes it. Returns the previous one.
    static Sink setSink(Sink sink);
    // Keeps standard error quiet (tests that provoke many refusals).
    static void setQuiet(bool quiet);
};

} // namespace zelkor::server
