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

    // Why a socket does not listen (the values of phonebox_sim_socket_problem).
    enum class Result { Listening = 0, BadPath = 1, FolderNotPrivate = 2, Taken = 3, Failed = 4 };
    // Listening, or why not: a path empty or too long, a folder others may
    // open or that is not the user's, a live listener there, a failed bind.
    Result Listen(const std::string &path);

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
