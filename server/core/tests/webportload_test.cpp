// The server's web port while peers hold connections open: 200 that sent half
// a request and 8 that send a byte every few seconds do not hold up a mobile
// call, and bad Content-Length headers are answered at once.
#include "testserver.h"

#include "platform/rpc/soap/soapcodec.h"
#include "platform/rpc/soap/tests/rawconnection.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace webportload_test {

using namespace zelkor;
using server::testing::TestServer;
using Clock = std::chrono::steady_clock;

// A plain TCP connection to the web port on loopback.
using PlainSocket = zelkor::rpc::soap::testing::RawConnection;

// Builds only the request line and headers. Each line in lengthLines must bring its own CRLF,
// because the CRLF added after it is the blank line that ends the headers; any body is up to the
// caller.
std::string loginPost(const std::string &lengthLines)
{
    return "POST /SOAP?service=LoginService HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml; charset=utf-8\r\n"
           + lengthLines + "\r\n";
}

QString accountList(TestServer &server)
{
    const rpc::ServiceLibrary &library = server.core().library();
    const rpc::soap::SoapCodec codec(library);
    const rpc::OperationDecl &decl = *library.findService(QStringLiteral("LoginService"))->find(QStringLiteral("mbGetAccountList"));
    httplib::Client http("127.0.0.1", server.core().webPort());
    const auto reply = http.Post("/SOAP?service=LoginService", codec.encodeRequest(decl, {}).toStdString(), "text/xml; charset=utf-8");
    // A failed transfer becomes ordinary text, so the caller's EXPECT_EQ fails with a readable
    // value instead of dereferencing an empty result.
    if (!reply)
        return QStringLiteral("no answer");
    return codec.decodeResponse(decl, QByteArray::fromStdString(reply->body)).front().text();
}

double secondsSince(Clock::time_point start)
{
    // Fractional seconds from a monotonic clock, so 250 ms gives 0.25 and a change of wall time
    // cannot upset the limits.
    return std::chrono::duration<double>(Clock::now() - start).count();
}

TEST(WebCallsUnderLoad, HalfSentAndTricklingRequestsDoNotHoldUpTheAccountList)
{
    TestServer server({QStringLiteral("演示帐套")});
    ASSERT_TRUE(server.ok());
    const quint16 port = server.core().webPort();

    std::vector<std::unique_ptr<PlainSocket>> stalled;
    for (int i = 0; i < 200; ++i) {
        auto s = std::make_unique<PlainSocket>(port);
        ASSERT_TRUE(s->connected()) << i;
        const std::string head = loginPost("Content-Length: 300\r\n");
        // Odd connections stop in the middle of the headers; even ones finish them but send just
        // 18 of the 300 promised body bytes. That makes 100 of each kind.
        s->send(i % 2 ? head.substr(0, head.size() / 2) : head + "<SOAP-ENV:Envelope");
        // The vector keeps the connection objects alive until the test ends, so they are still
        // there during the timed calls.
        stalled.push_back(std::move(s));
    }

    std::vector<std::unique_ptr<PlainSocket>> tricklers;
    for (int i = 0; i < 8; ++i) {
        tricklers.push_back(std::make_unique<PlainSocket>(port));
        ASSERT_TRUE(tricklers.back()->connected());
    }
    std::atomic<bool> done {false};
    // The thread uses tricklers and done by reference, so it must be joined before they go out of
    // scope. Until then only EXPECT checks fit: a failing ASSERT would return with the thread
    // still joinable and end the process.
    std::thread trickle([&] {
        const std::string request = loginPost("Content-Length: 10\r\n");
        // Five rounds send "P", "O", "S", "T" and a space, about 3 seconds apart, so the request
        // line is never completed.
        for (std::size_t round = 0; round < 5 && !done; ++round) {
            for (auto &s : tricklers)
                s->send(request.substr(round, 1));
            // The pause is cut into 100 ms steps so that join() returns soon after done is set.
            for (int tick = 0; tick < 30 && !done; ++tick)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });

    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (int i = 0; i < 3; ++i) {
        const auto start = Clock::now();
        EXPECT_EQ(accountList(server), QStringLiteral("[{\"accountName\":\"演示帐套\"}]"));
        EXPECT_LT(secondsSince(start), 1.0) << "call " << i;
    }
    done = true;
    trickle.join();
}

TEST(WebCallsUnderLoad, BadContentLengthIsAnsweredAtOnce)
{
    TestServer server({QStringLiteral("演示帐套")});
    ASSERT_TRUE(server.ok());
    const std::vector<std::pair<std::string, int>> cases {
        {"Content-Length: 10\r\nContent-Length: 11\r\n", 400},
        {"Content-Length: abc\r\n", 400},
        {"Content-Length: -5\r\n", 413},
        {"Content-Length: 999999999999\r\n", 413},
    };
    for (const auto &[lines, status] : cases) {
        PlainSocket s(server.core().webPort());
        ASSERT_TRUE(s.connected());
        const auto start = Clock::now();
        // No body follows, so the status has to come from the headers alone.
        s.send(loginPost(lines));
        EXPECT_EQ(s.status(), status) << lines;
        EXPECT_LT(secondsSince(start), 1.0) << lines;
    }
    // A normal call must still work after the rejected ones.
    EXPECT_EQ(accountList(server), QStringLiteral("[{\"accountName\":\"演示帐套\"}]"));
}

} // namespace webportload_test
