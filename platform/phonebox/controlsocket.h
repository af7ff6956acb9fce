#pragma once
// The stand-in's control socket: a Unix stream socket, in a folder and with
// a mode that only its user can open, on which the command phonebox-sim
// sends text commands (one a line) and reads one answer line for each.

#include <string>
#include <thread>

namespace zelkor::phonebox {

class ControlSocket
{
public:
    ControlSocket() = default;
    ~ControlSocket();
    ControlSocket(const ControlSocket &) = delete;
    ControlSocket &operator=(const ControlSocket &) = delete;

    // False when the path is taken by a live listener or cannot be bound.
    bool Listen(const std::string &path);

    // Longest command line; a longer one is answered with an error and dropped.
    static constexpr size_t kMaxLine = 4096;

private:
    void serve();

    std::string m_path;
    int m_listener = -1;
    int m_stopPipe[2] = {-1, -1};
    std::thread m_thread;
};

// Runs one command line; answer is "ok ..." or "error: ...".
bool RunCommand(const std::string &line, std::string &answer);

} // namespace zelkor::phonebox
