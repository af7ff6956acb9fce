// phonebox-sim: rings a running Pellard through the phone-box stand-in.
//
//   phonebox-sim [--socket PATH] COMMAND...      one command, e.g. ring 1
//   phonebox-sim [--socket PATH] [-f SCRIPT]     commands from a file or stdin
//
// A script holds one command a line; "pause MS" waits, "#" starts a comment.
// Each command's answer that is not "ok" is printed and makes the exit code 1.
// The socket is the one the client's stand-in listens on while the device is
// open (see phonebox_sim.h for where it lives).
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

// ZELKOR_PHONEBOX_SOCKET wins whenever it is set, while XDG_RUNTIME_DIR must also hold something.
// With neither, user 1000 gets /tmp/zelkor-phonebox-1000/phonebox.sock. The result has to be the
// path the client listens on, or --socket is needed.
std::string defaultSocketPath()
{
    if (const char *path = std::getenv("ZELKOR_PHONEBOX_SOCKET"))
        return path;
    if (const char *runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        return std::string(runtime) + "/zelkor-phonebox.sock";
    return "/tmp/zelkor-phonebox-" + std::to_string(getuid()) + "/phonebox.sock";
}

// Returns a connected descriptor that the caller must close, or -1. The cleared address supplies
// the zero after the path, which is why a path that fills sun_path is refused.
int connectTo(const std::string &path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return -1;
    std::memcpy(address.sun_path, path.data(), path.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Sends one command and blocks until its answer line is complete, so commands and answers stay in
// step. False means that the command could not be sent whole or that the connection ended before
// the line break.
bool sendCommand(int fd, const std::string &command, std::string &answer)
{
    const std::string line = command + "\n";
    if (send(fd, line.data(), line.size(), MSG_NOSIGNAL) != ssize_t(line.size()))
        return false;
    answer.clear();
    char c;
    // Reading byte by byte stops exactly at the line break and takes nothing that follows it.
    while (read(fd, &c, 1) == 1) {
        if (c == '\n')
            return true;
        answer += c;
    }
    return false;
}

// Also removes the '\r' that a script with Windows line ends leaves on each line.
std::string trimmed(const std::string &text)
{
    const size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos)
        return {};
    return text.substr(begin, text.find_last_not_of(" \t\r") - begin + 1);
}

// Runs one script line; false when it failed.
bool runLine(int fd, const std::string &raw, int lineNumber)
{
    // Blank lines and comments count as success, so they do not affect the exit code.
    const std::string line = trimmed(raw);
    if (line.empty() || line[0] == '#')
        return true;
    // Pauses are handled here and not sent to the client. For "pause 500" the number is read from
    // offset 5, strtol skipping the blank; the upper limit is one hour.
    if (line.rfind("pause", 0) == 0) {
        char *end = nullptr;
        const long ms = std::strtol(line.c_str() + 5, &end, 10);
        if (*end != '\0' || ms < 0 || ms > 3600000) {
            std::cerr << "line " << lineNumber << ": pause needs milliseconds\n";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return true;
    }
    std::string answer;
    if (!sendCommand(fd, line, answer)) {
        std::cerr << "line " << lineNumber << ": the client closed the connection\n";
        return false;
    }
    // A refused command is reported with its line number, but the connection stays usable for the
    // next one.
    if (answer.rfind("ok", 0) != 0) {
        std::cerr << "line " << lineNumber << ": " << line << ": " << answer << "\n";
        return false;
    }
    // A value follows "ok" and a blank, so "ok 3" prints 3 and a plain "ok" prints nothing.
    if (answer.size() > 2)
        std::cout << answer.substr(3) << "\n";
    return true;
}

} // namespace

// Exits with 0 when all commands succeeded, 1 when at least one failed, and 2 when there was no
// connection or the script could not be read.
int main(int argc, char **argv)
{
    std::string socketPath = defaultSocketPath();
    std::string scriptPath;
    std::string command;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--socket" && i + 1 < argc) {
            socketPath = argv[++i];
        } else if (arg == "-f" && i + 1 < argc) {
            scriptPath = argv[++i];
        } else if (arg == "-h" || arg == "--help") {
            std::cout << "usage: phonebox-sim [--socket PATH] COMMAND...\n"
                         "       phonebox-sim [--socket PATH] [-f SCRIPT]   (one command a line, pause MS)\n"
                         "commands: ring L, callerid L NUMBER, offhook L, ringstop L, hangup L, digit L KEY,\n"
                         "  cableout L, fault L, remove, handle L, state L, echo on|off, dtmffail on|off,\n"
                         "  thresholdfail on|off, voltage L ONHOOK OFFHOOK, tone L HZ, wav L [PATH]\n";
            return 0;
        } else {
            // Words that are not options are joined again with single blanks, so the arguments
            // ring and 1 become "ring 1".
            command += (command.empty() ? "" : " ") + arg;
        }
    }
    // One connection serves the whole run, and it is made before the script is opened.
    const int fd = connectTo(socketPath);
    if (fd < 0) {
        std::cerr << "phonebox-sim: no client listens on " << socketPath
                  << " (is Pellard running with UsePhoneBox=True?)\n";
        return 2;
    }
    bool ok = true;
    // A command among the arguments takes precedence: neither a script nor standard input is read
    // then.
    if (!command.empty()) {
        ok = runLine(fd, command, 1);
    } else {
        std::ifstream file;
        if (!scriptPath.empty()) {
            file.open(scriptPath);
            if (!file) {
                std::cerr << "phonebox-sim: cannot read " << scriptPath << "\n";
                close(fd);
                return 2;
            }
        }
        // Without -f the commands come from standard input, through the same loop.
        std::istream &in = scriptPath.empty() ? std::cin : file;
        int number = 0;
        for (std::string line; std::getline(in, line);)
            ok = runLine(fd, line, ++number) && ok;
    }
    close(fd);
    return ok ? 0 : 1;
}
