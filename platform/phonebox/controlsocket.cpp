/*
 * Serves text commands on a Unix socket from one background thread. Listen checks the path and its
 * folder, binds the socket, opens a pipe for stopping and starts the thread, which runs serve
 * until the destructor writes to that pipe. serve gathers bytes per connection and hands each
 * complete line to RunCommand, so commands run on this thread and not on the one that called
 * Listen. The descriptors are set before the thread starts and closed after it is joined, which is
 * why they need no lock.
 */
#include "platform/phonebox/controlsocket.h"

#include "platform/phonebox/phonebox_sim.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace zelkor::phonebox {

namespace {

// The path must leave at least one byte of sun_path free: the cleared structure then supplies the
// ending zero. On Linux the field has 108 bytes, so 107 characters fit.
bool fillAddress(const std::string &path, sockaddr_un &address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

// A listener already answering there belongs to another running client.
bool liveListener(const sockaddr_un &address)
{
    // A socket file left behind by a process that has ended refuses the connection, so a
    // successful connect tells a running listener from a stale file that Listen may remove.
    const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return false;
    const bool live = connect(probe, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    close(probe);
    return live;
}

// The socket's folder is made for the user alone when it does not exist;
// an existing folder must be the user's and closed to others.
bool privateFolder(const std::string &path)
{
    const std::string folder = path.substr(0, path.find_last_of('/'));
    if (folder.empty())
        return true;
    // A folder that already exists is no failure here, but it must pass the checks below. Mode
    // 0750, for example, leaves 0050 under the mask 0077 and is refused, while 0700 leaves 0.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info {};
    return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
        (info.st_mode & 0077) == 0;
}

} // namespace

ControlSocket::~ControlSocket()
{
    // The thread must end before the descriptors are closed, since it polls them; the byte in the
    // pipe wakes it from a poll that has no timeout.
    if (m_thread.joinable()) {
        const char stop = 'q';
        [[maybe_unused]] const auto written = write(m_stopPipe[1], &stop, 1);
        m_thread.join();
    }
    // m_listener is set only while this object owns the socket file, so a Listen that found
    // another client's listener does not lead to that file being removed here.
    if (m_listener >= 0) {
        close(m_listener);
        unlink(m_path.c_str());
    }
    for (int fd : m_stopPipe) {
        if (fd >= 0)
            close(fd);
    }
}

ControlSocket::Result ControlSocket::Listen(const std::string &path)
{
    sockaddr_un address;
    if (!fillAddress(path, address))
        return Result::BadPath;
    if (!privateFolder(path))
        return Result::FolderNotPrivate;
    if (liveListener(address))
        return Result::Taken;
    // bind fails on an existing file, so a stale one has to go first; the check above has ruled
    // out one that still answers.
    unlink(path.c_str());
    m_listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0)
        return Result::Failed;
    // With this mask the file is created with mode 0600 at most, so it is closed to others from
    // the moment bind makes it. The mask belongs to the whole process and is put back at once.
    const mode_t previous = umask(0177);
    const bool bound = bind(m_listener, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    umask(previous);
    // pipe2 comes last, so on failure there is no pipe to close. The file is removed only if bind
    // created it.
    if (!bound || chmod(path.c_str(), 0600) != 0 || listen(m_listener, 8) != 0 || pipe2(m_stopPipe, O_CLOEXEC) != 0) {
        close(m_listener);
        m_listener = -1;
        if (bound)
            unlink(path.c_str());
        return Result::Failed;
    }
    m_path = path;
    m_thread = std::thread([this] { serve(); });
    return Result::Listening;
}

void ControlSocket::serve()
{
    std::map<int, std::string> clients;  // pending bytes of each connection
    for (;;) {
        // Built anew each round, with the pipe at 0, the listener at 1 and the connections from 2.
        // Being a separate list, it lets the loop below erase from clients while walking it.
        std::vector<pollfd> fds{{m_stopPipe[0], POLLIN, 0}, {m_listener, POLLIN, 0}};
        for (const auto &client : clients)
            fds.push_back({client.first, POLLIN, 0});
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[0].revents)
            break;
        if (fds[1].revents & POLLIN) {
            const int client = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            // The index expression adds an empty buffer for the new connection. Beyond 16 a
            // connection is accepted and closed at once; left waiting, it would make poll return
            // again and again.
            if (client >= 0 && clients.size() < 16)
                clients[client];
            else if (client >= 0)
                close(client);
        }
        for (size_t i = 2; i < fds.size(); ++i) {
            if (!fds[i].revents)
                continue;
            const int fd = fds[i].fd;
            char buffer[1024];
            const ssize_t got = read(fd, buffer, sizeof buffer);
            if (got <= 0) {
                close(fd);
                clients.erase(fd);
                continue;
            }
            std::string &pending = clients[fd];
            pending.append(buffer, size_t(got));
            bool drop = false;
            size_t end;
            // One read may bring several commands or part of one: "ring 1\nstate 1\nri" runs two
            // and keeps "ri" for the next read.
            while (!drop && (end = pending.find('\n')) != std::string::npos) {
                std::string answer;
                RunCommand(pending.substr(0, end), answer);
                pending.erase(0, end + 1);
                answer += '\n';
                // Never wait for a reader: a peer that does not read its
                // answers must not hold this thread, which the close joins.
                drop = send(fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT) != ssize_t(answer.size());
            }
            // Complete lines are gone by now, so this measures an unfinished one: 4096 bytes may
            // wait, 4097 end the connection. A complete line that is too long gets its error from
            // RunCommand and the connection stays open.
            if (!drop && pending.size() > kMaxLine) {
                const std::string answer = "error: line too long\n";
                send(fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                drop = true;
            }
            if (drop) {
                close(fd);
                clients.erase(fd);
            }
        }
    }
    for (const auto &client : clients)
        close(client.first);
}

} // namespace zelkor::phonebox
