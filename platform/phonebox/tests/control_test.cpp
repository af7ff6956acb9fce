// Control of the stand-in from outside the client: the command language and
// the command phonebox-sim over the control socket, good commands first,
// then garbage that must get an error answer and change nothing.
#include "platform/phonebox/phonebox_sim.h"
#include "platform/phonebox/ubox.h"
#include "testing/eventwait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace control_test {

// The callback runs on the simulator's delivery thread while the test reads on its own, so both
// take this mutex around events.
std::mutex mutex;
std::vector<std::pair<intptr_t, std::string>> events;  // code, caller text or key

void record(intptr_t, intptr_t code, intptr_t param, intptr_t, intptr_t, intptr_t)
{
    std::lock_guard<std::mutex> lock(mutex);
    std::string text;
    // The param is a pointer for a caller ID and a character code for a key, so the code must be
    // checked before it is read. The caller's text is copied, as the pointer does not outlive the
    // callback.
    if (code == UBOX_EVENT_CALLER_ID)
        text = reinterpret_cast<const char *>(param);
    else if (code == UBOX_EVENT_DTMF)
        text = std::string(1, char(param));
    events.emplace_back(code, text);
}

std::vector<std::pair<intptr_t, std::string>> take()
{
    // Flushes before taking the mutex: record needs it to finish, so a flush with the mutex held
    // would wait for a callback that cannot go on.
    phonebox_sim_flush();
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<std::pair<intptr_t, std::string>> taken;
    taken.swap(events);
    return taken;
}

std::string run(const std::string &command)
{
    char answer[512];
    phonebox_sim_command(command.c_str(), answer, sizeof answer);
    return answer;
}

// Opens the box for one test and closes it at the end of the scope. The simulator is one object
// for the whole process, so the settings are put back here before ubox_open, which is when they
// take effect.
class OpenBox
{
public:
    explicit OpenBox(const QString &socketPath = QString())
    {
        phonebox_sim_set_synchronous(0);
        phonebox_sim_set_line_count(2);
        phonebox_sim_set_manual_clock(0);
        // Without a path the socket is switched off, so that tests of the command language do not
        // touch the default path.
        phonebox_sim_set_socket_path(socketPath.isEmpty() ? nullptr : socketPath.toUtf8().constData());
        EXPECT_EQ(ubox_open(record, 0), 0);
        // Drops the ready events of the two lines, so that each test counts from nothing.
        take();
    }
    ~OpenBox()
    {
        ubox_close();
        take();
    }
};

TEST(PhoneBoxControl, CommandsRaiseTheirEventsAndGarbageIsRefused)
{
    OpenBox box;
    const struct {
        const char *command;
        intptr_t code;
        const char *text;
    } good[] = {
        {"ring 1", 11, ""},
        {"callerid 1 010 8888 7777", 21, "010 8888 7777"},
        {"offhook 1", 12, ""},
        {"digit 1 #", 22, "#"},
        {"hangup 1", 30, ""},
        {"ringstop 2", 15, ""},
        {"cableout 2", 13, ""},
        {"fault 2", 24, ""},
    };
    for (const auto &c : good) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(run(c.command), "ok");
        const auto seen = take();
        // Exactly one event for each command: a command that raised a second one would fail here
        // too.
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].first, c.code);
        EXPECT_EQ(seen[0].second, c.text);
    }
    EXPECT_EQ(run("handle 2"), "ok " + std::to_string(phonebox_sim_line_handle(2)));
    EXPECT_EQ(run("echo off"), "ok");
    EXPECT_EQ(run("dtmffail on"), "ok");
    EXPECT_EQ(run("offhook 1"), "ok");
    EXPECT_EQ(run("state 1"), "ok 3");
    EXPECT_NE(ubox_send_dtmf(int(phonebox_sim_line_handle(1)), "1"), 0);
    EXPECT_EQ(run("dtmffail off"), "ok");
    EXPECT_EQ(run("thresholdfail on"), "ok");
    // 20 lies within the accepted range of 5 to 48, so the failure can come from the switch alone.
    EXPECT_LT(ubox_set_hookoff_threshold(int(phonebox_sim_line_handle(1)), 20), 0);
    EXPECT_EQ(run("thresholdfail off"), "ok");
    EXPECT_EQ(run("voltage 2 40 7"), "ok");
    EXPECT_EQ(run("tone 2 600"), "ok");
    // The echo setting outlives this box, so it is switched on again for the tests that follow.
    EXPECT_EQ(run("echo on"), "ok");
    take();

    // Covers missing, surplus and non-numeric arguments, line numbers out of range, a number too
    // big for 64 bits, raw bytes, and a word of 5000 characters, far longer than the answer buffer
    // in run.
    const std::vector<std::string> bad = {
        "", "   ", "ring", "ring 3", "ring 0", "ring x", "ring 1 2", "callerid 1", "digit 1 12", "echo maybe",
        "voltage 1 a b", "tone 1 0", "wav 1 /no/such/file.wav", "bogus 1", "\x01\x02\xff\xfe",
        "ring 99999999999999999999", std::string(5000, 'x'),
    };
    for (const std::string &command : bad) {
        SCOPED_TRACE(command.substr(0, 40));
        // rfind from position 0 can match at the start alone, so this asks whether the answer
        // begins with "error: ".
        EXPECT_EQ(run(command).rfind("error: ", 0), 0u);
    }
    // take flushes first, so an event still on its way from a refused command would be seen.
    EXPECT_TRUE(take().empty());
}

QString simProgram()
{
    // The program is expected in the same folder as the test's own executable.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/phonebox-sim");
}

TEST(PhoneBoxControl, PhoneboxSimRingsThroughASocketOnlyItsUserCanOpen)
{
    QTemporaryDir dir;
    const QString socketPath = dir.filePath(QStringLiteral("box/phonebox.sock"));
    // Declared after dir and so destroyed before it: the device closes while the socket's folder
    // still exists.
    OpenBox box(socketPath);
    ASSERT_EQ(QString::fromUtf8(phonebox_sim_socket_path()), socketPath);
    struct stat info {};
    ASSERT_EQ(stat(socketPath.toUtf8().constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(dir.filePath(QStringLiteral("box")).toUtf8().constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    QProcess sim;
    sim.start(simProgram(), {QStringLiteral("--socket"), socketPath, QStringLiteral("ring"), QStringLiteral("2")});
    ASSERT_TRUE(sim.waitForFinished(zelkor::testing::kEventWaitMs));
    EXPECT_EQ(sim.exitCode(), 0) << sim.readAllStandardError().toStdString();
    auto seen = take();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, 11);

    // A script with a pause, a comment and one bad line: the good lines
    // still run, the bad one is named and the exit code says so.
    sim.start(simProgram(), {QStringLiteral("--socket"), socketPath});
    ASSERT_TRUE(sim.waitForStarted());
    sim.write("# a call\nring 1\ncallerid 1 13912345678\npause 10\nnonsense here\nring 1\n");
    // The end of input tells the program that the script is over; without it the wait below would
    // run out.
    sim.closeWriteChannel();
    ASSERT_TRUE(sim.waitForFinished(zelkor::testing::kEventWaitMs));
    EXPECT_EQ(sim.exitCode(), 1);
    EXPECT_TRUE(sim.readAllStandardError().contains("line 5: nonsense here: error: "));
    seen = take();
    // Ring, caller ID, ring: the number is therefore looked for at index 1.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].second, "13912345678");

    // Closing the device takes the socket away.
    ubox_close();
    EXPECT_FALSE(QFileInfo::exists(socketPath));
    sim.start(simProgram(), {QStringLiteral("--socket"), socketPath, QStringLiteral("ring"), QStringLiteral("1")});
    ASSERT_TRUE(sim.waitForFinished(zelkor::testing::kEventWaitMs));
    // Not being able to reach the box gives 2, apart from the 1 for a refused command above.
    EXPECT_EQ(sim.exitCode(), 2);
}

TEST(PhoneBoxControl, APeerThatNeverReadsIsDroppedAndHoldsNothing)
{
    QTemporaryDir dir;
    const QString socketPath = dir.filePath(QStringLiteral("phonebox.sock"));
    OpenBox box(socketPath);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = socketPath.toUtf8();
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    // Far more answers than a socket buffer holds, none of them read.
    std::string lines;
    // 40000 lines of 5 bytes are 200000 bytes of commands, each asking for an answer.
    for (int i = 0; i < 40000; ++i)
        lines += "help\n";
    size_t sent = 0;
    while (sent < lines.size()) {
        const ssize_t n = send(fd, lines.data() + sent, lines.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += size_t(n);
            continue;
        }
        pollfd writable{fd, POLLOUT, 0};
        // A full buffer is waited on for up to 10 seconds. A hang-up or another error leaves the
        // loop, which is no failure: the peer may be dropped before all lines are sent.
        if (n < 0 && errno == EAGAIN && poll(&writable, 1, 10000) > 0 && !(writable.revents & (POLLERR | POLLHUP)))
            continue;
        break;
    }
    // The stand-in dropped the peer (nothing was read, so its answers
    // filled the socket at once): the connection is hung up.
    pollfd hangUp{fd, 0, 0};
    // No events are asked for, since poll reports POLLHUP regardless, so unread answers do not end
    // the wait.
    ASSERT_EQ(poll(&hangUp, 1, 30000), 1);
    EXPECT_TRUE(hangUp.revents & POLLHUP);
    close(fd);
    // And the device still closes (the socket's thread is free).
    ubox_close();
    EXPECT_EQ(phonebox_sim_is_open(), 0);
}

} // namespace control_test
