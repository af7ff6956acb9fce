// The HTTP side of the SOAP port over real sockets on loopback: slow and
// half-sent requests do not hold up other calls, a request gets a deadline for
// arriving, connections are capped per peer, and Content-Length is taken
// strictly.
#include "platform/rpc/soap/tests/soapdemo.h"
#include "platform/rpc/soap/tests/rawconnection.h"
#include "testing/eventwait.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace soaphttp_test {

using namespace zelkor::rpc;
using namespace zelkor::rpc::soap;
using namespace zelkor::rpc::soap::demo;
using Clock = std::chrono::steady_clock;

using zelkor::rpc::soap::testing::RawConnection;

// Uses raw sockets beside the normal client, so that a test decides which bytes reach the server
// and when. postHead builds the headers of a POST: lengthLines goes in unchanged, each line
// already ending in CR LF, and the blank line that ends the headers is added. RawConnection then
// plays the slow, silent or odd client, while server.call or server.post shows whether ordinary
// calls still get through. Upper bounds on the elapsed time tell an answer given at once from one
// that came after a timeout.
std::string postHead(const std::string &lengthLines)
{
    return "POST /SOAP?service=SoapDemo HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml; charset=utf-8\r\n"
           + lengthLines + "\r\n";
}

// Clock is the steady clock, so a change of the system time during a test does not distort the
// span.
double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

TEST(SoapHttp, SlowAndHalfSentRequestsDoNotHoldUpCalls)
{
    SoapDemoServer server;

    // 200 connections that sent half a request and stop: half of them in the
    // headers, half in the body.
    std::vector<std::unique_ptr<RawConnection>> stalled;
    for (int i = 0; i < 200; ++i) {
        auto c = std::make_unique<RawConnection>(server.port);
        ASSERT_TRUE(c->connected()) << i;
        const std::string head = postHead("Content-Length: 400\r\n");
        // Odd connections stop in the middle of the headers; even ones finish them and then send
        // 20 of the 400 bytes announced.
        c->send(i % 2 ? head.substr(0, head.size() / 2) : head + "<s:Envelope xmlns:s=");
        // Kept in the vector so that the connections stay open while the calls below are timed.
        stalled.push_back(std::move(c));
    }

    // 8 that send one byte of their request every two seconds; the thread
    // stops by itself after a few rounds or when the test is done.
    std::vector<std::unique_ptr<RawConnection>> tricklers;
    // All are opened before the thread starts, so the vector no longer changes once the thread
    // walks through it.
    for (int i = 0; i < 8; ++i) {
        tricklers.push_back(std::make_unique<RawConnection>(server.port));
        ASSERT_TRUE(tricklers.back()->connected());
    }
    std::atomic<bool> done {false};
    // No ASSERT may stand between here and the join: it would return from the test, and destroying
    // a thread that is still joinable ends the program.
    std::thread trickle([&] {
        const std::string request = postHead("Content-Length: 10\r\n") + "0123456789";
        // round is also the index of the byte to send. Five rounds of 20 ticks at 100 ms last
        // about ten seconds at most.
        for (std::size_t round = 0; round < 5 && !done; ++round) {
            for (auto &c : tricklers)
                c->send(request.substr(round, 1));
            // The two seconds are slept in small slices so that done is noticed soon.
            for (int tick = 0; tick < 20 && !done; ++tick)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });

    // Gives the half-sent requests time to reach the server before the timing starts.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (int i = 0; i < 3; ++i) {
        const auto start = Clock::now();
        EXPECT_EQ(server.call<Echo>({Value::utf8(QStringLiteral("照常"))}), std::vector<Value>{Value::utf8(QStringLiteral("照常"))});
        EXPECT_LT(secondsSince(start), 1.0) << "call " << i;
    }
    // Set before the join, which would otherwise wait for the remaining rounds.
    done = true;
    trickle.join();
}

TEST(SoapHttp, BadContentLengthIsAnsweredAtOnce)
{
    SoapSettings settings;
    // This is 1,048,576 bytes, so the case with 1048577 is over by a single byte.
    settings.limits.maxEnvelopeBytes = 1 << 20;
    SoapDemoServer server(settings);

    struct Case {
        const char *name;
        std::string lengthLines;
        int status;
    };
    // Lengths that contradict each other or cannot be read give 400. Numbers outside the accepted
    // range give 413, the negative one and the one too long for any integer included.
    const std::vector<Case> cases {
        {"two different lengths", "Content-Length: 10\r\nContent-Length: 20\r\n", 400},
        {"two different lengths in one header", "Content-Length: 10, 20\r\n", 400},
        {"not a number", "Content-Length: ten\r\n", 400},
        {"empty", "Content-Length: \r\n", 400},
        {"number and garbage", "Content-Length: 10x\r\n", 400},
        {"negative", "Content-Length: -1\r\n", 413},
        {"over the size cap", "Content-Length: 1048577\r\n", 413},
        {"beyond any integer", "Content-Length: 99999999999999999999999999\r\n", 413},
    };
    for (const Case &c : cases) {
        RawConnection conn(server.port);
        ASSERT_TRUE(conn.connected());
        const auto start = Clock::now();
        // No body follows, so the answer has to come from the headers alone.
        conn.send(postHead(c.lengthLines));
        EXPECT_EQ(conn.status(), c.status) << c.name;
        EXPECT_LT(secondsSince(start), 1.0) << c.name;
        // Without an agreed length there is no telling where a next request would begin, so the
        // connection has to end.
        EXPECT_TRUE(conn.endedByServer()) << c.name;
    }

    // The same length twice is one length.
    RawConnection same(server.port);
    const QByteArray body = server.codec.encodeRequest(server.decl(QStringLiteral("SoapDemo"), QStringLiteral("Echo")),
                                                       {Value::utf8(QStringLiteral("x"))});
    const std::string n = std::to_string(body.size());
    // Two equal lengths do not contradict each other, so the request is read and answered
    // normally.
    same.send(postHead("Content-Length: " + n + "\r\nContent-Length: " + n + "\r\n") + body.toStdString());
    EXPECT_EQ(same.status(), 200);

    EXPECT_EQ(server.call<Echo>({Value::utf8(QStringLiteral("还在"))}), std::vector<Value>{Value::utf8(QStringLiteral("还在"))});
}

TEST(SoapHttp, ARequestMustArriveWithinItsDeadline)
{
    SoapSettings settings;
    settings.http.requestDeadline = std::chrono::milliseconds(500);
    settings.http.idleTimeout = std::chrono::milliseconds(500);
    SoapDemoServer server(settings);

    RawConnection half(server.port);
    const auto start = Clock::now();
    // Six bytes of the announced 100, and then nothing more.
    half.send(postHead("Content-Length: 100\r\n") + "<s:Env");
    EXPECT_EQ(half.status(), 408);
    EXPECT_TRUE(half.endedByServer());
    // Generous against the 500 ms deadline, so a busy machine does not fail the test.
    EXPECT_LT(secondsSince(start), 4.0);

    RawConnection silent(server.port);
    EXPECT_TRUE(silent.endedByServer()) << "a connection that sends nothing is closed too";

    // Two requests sent at once on one connection are both answered.
    const QByteArray body = server.codec.encodeRequest(server.decl(QStringLiteral("SoapDemo"), QStringLiteral("Echo")),
                                                       {Value::utf8(QStringLiteral("y"))});
    const std::string one = postHead("Content-Length: " + std::to_string(body.size()) + "\r\n") + body.toStdString();
    RawConnection pipelined(server.port);
    // Both requests go out in one send, so bytes of the second may arrive together with the first
    // and must not be lost when the first is answered.
    pipelined.send(one + one);
    EXPECT_EQ(pipelined.answersWith("HTTP/1.1 200 ", 2), 2);
}

TEST(SoapHttp, AClientThatWaitsForContinueGetsItOnce)
{
    SoapDemoServer server;
    const QByteArray body = server.codec.encodeRequest(server.decl(QStringLiteral("SoapDemo"), QStringLiteral("Echo")),
                                                       {Value::utf8(QStringLiteral("继续"))});
    RawConnection conn(server.port);
    // Only the headers are sent; the body waits for the interim answer, as a client with this
    // header does.
    conn.send(postHead("Expect: 100-continue\r\nContent-Length: " + std::to_string(body.size()) + "\r\n"));
    EXPECT_EQ(conn.status(), 100);
    conn.send(body.toStdString());
    const std::string answer = conn.readUntil("</SOAP-ENV:Envelope>");
    // rfind with position 0 tests whether the text starts with the status line. The final answer
    // must come next, with no second interim one before it.
    EXPECT_EQ(answer.rfind("HTTP/1.1 200 ", 0), 0u) << answer;
    EXPECT_EQ(answer.find("100 Continue"), std::string::npos) << answer;
    EXPECT_NE(answer.find("继续"), std::string::npos) << answer;
}

TEST(SoapHttp, ConnectionsBeyondThePeerCapAreRefused)
{
    SoapSettings settings;
    settings.http.maxConnectionsPerPeer = 4;
    SoapDemoServer server(settings);

    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 4; ++i) {
        held.push_back(std::make_unique<RawConnection>(server.port));
        // An unfinished request keeps each of the four places occupied.
        held.back()->send("POST /SOAP HTTP/1.1\r\n");
    }
    RawConnection extra(server.port);
    const auto start = Clock::now();
    // The fifth connection has sent nothing, so it is refused for its number and not for its
    // content.
    EXPECT_EQ(extra.status(), 503);
    EXPECT_LT(secondsSince(start), 1.0);

    held.clear();
    // Closed connections free their places (the server notices the close within its poll).
    bool answered = false;
    // A refused attempt is repeated until the shared waiting time runs out, because the places do
    // not become free at the moment of closing.
    for (QDeadlineTimer until(zelkor::testing::kEventWaitMs); !answered && !until.hasExpired();) {
        answered = server.post(server.codec.encodeRequest(server.decl(QStringLiteral("SoapDemo"), QStringLiteral("Echo")),
                                                          {Value::utf8(QStringLiteral("z"))})).status == 200;
        if (!answered)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(answered);
}

TEST(SoapHttp, BodiesBeingReceivedShareOneBudget)
{
    SoapSettings settings;
    settings.http.maxGatheredBytes = 4000;
    SoapDemoServer server(settings);

    RawConnection first(server.port);
    // Announces 3,000 bytes but sends 11, and stays open to the end of the test.
    first.send(postHead("Content-Length: 3000\r\n") + "<s:Envelope");
    RawConnection second(server.port);
    const auto start = Clock::now();
    second.send(postHead("Content-Length: 1500\r\n"));
    // 3,000 + 1,500 = 4,500 is more than the 4,000 allowed together, so announced lengths count,
    // not just bytes received. Either body alone would fit.
    EXPECT_EQ(second.status(), 503);
    EXPECT_LT(secondsSince(start), 1.0);
    EXPECT_EQ(server.call<Echo>({Value::utf8(QStringLiteral("小"))}), std::vector<Value>{Value::utf8(QStringLiteral("小"))})
        << "a small body still fits";
}

} // namespace soaphttp_test
