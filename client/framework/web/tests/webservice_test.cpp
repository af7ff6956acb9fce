// The client of the outside business web service against real HTTP servers on
// loopback: a cpp-httplib server that answers as that service does (ledgers,
// customer push, faults, errors, a stalled answer) and a raw socket server for
// broken HTTP. Every failure must arrive as a WebServiceError with a Chinese
// text, never as a crash or as success.
#include "client/framework/testing/clientfixture.h"

#include "client/framework/testing/systemparams.h"
#include "client/framework/web/webdatasoap.h"
#include "client/framework/web/webserviceerror.h"
#include "platform/rpc/tcpsocket.h"

#include <QXmlStreamReader>

#include <httplib.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace webservice_test {

using zelkor::client::WebServiceError;
using zelkor::client::webdatasoap::DataService;

// Calls DataService and its ledger and push helpers against servers started inside the tests, and
// checks both the answers and the requests that arrived. OutsideService records each request
// through readCall() and replies with what answer() has set; RawHttpServer replies to one
// connection with given bytes, however malformed. failureOf() turns the expected exception into
// its text, so that tables of cases can compare messages. An answer must be set before the client
// calls, because the server thread copies it when the request comes in; a mutex guards it and the
// recorded calls.
const char *kSoapPath = "/SOAP";

// What one request to the outside service carried.
struct SeenCall {
    // Kept with its quotes, which the expected values in the tests include.
    QString soapAction;
    QString query;
    QString operation;
    std::map<QString, QString> params;
};

SeenCall readCall(const httplib::Request &request)
{
    SeenCall seen;
    // SOAP 1.1 sends the action quoted.
    seen.soapAction = QString::fromStdString(request.get_header_value("SOAPAction"));
    seen.query = QString::fromStdString(request.get_param_value("service"));
    QXmlStreamReader reader(QByteArray::fromStdString(request.body));
    // Counts open elements: the envelope is 1, the body 2, the operation 3 and its parameters 4.
    int depth = 0;
    QString current;
    // atEnd() is also true after a parse error, so a malformed request ends the loop with what was
    // read until then.
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 3)
                seen.operation = reader.name().toString();
            else if (depth == 4) {
                current = reader.name().toString();
                // The entry is made at the start tag, so a parameter sent empty is still found in
                // the map with an empty text.
                seen.params[current] = QString();
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        } else if (token == QXmlStreamReader::Characters && depth == 4) {
            // Appends, because the reader may hand over one text in several pieces. White space
            // between parameters arrives at depth 3 and is left out.
            seen.params[current] += reader.text();
        }
    }
    return seen;
}

std::string response(const QString &operation, const QString &result)
{
    QByteArray bytes;
    QXmlStreamWriter out(&bytes);
    out.writeStartDocument();
    // Declared ahead of the first element so that the writer uses this prefix instead of making
    // one up.
    out.writeNamespace(QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/"), QStringLiteral("SOAP-ENV"));
    out.writeStartElement(QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/"), QStringLiteral("Envelope"));
    out.writeStartElement(QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/"), QStringLiteral("Body"));
    // The client checks this name: an answer named after another operation is one of the refused
    // cases below.
    out.writeStartElement(QStringLiteral("urn:outside"), operation + QStringLiteral("Response"));
    out.writeTextElement(QStringLiteral("Result"), result);
    out.writeEndElement();
    out.writeEndElement();
    out.writeEndElement();
    out.writeEndDocument();
    return bytes.toStdString();
}

std::string envelopeAround(const std::string &body)
{
    // The body goes in as it is, without escaping, so that a test can build faults and wrongly
    // shaped answers that response() cannot produce.
    return "<?xml version=\"1.0\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
           "<SOAP-ENV:Body>" + body + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

// The outside service on a free loopback port. Its answer is whatever the
// test sets; a stalled answer waits until the test (or the destructor) releases it.
class OutsideService
{
public:
    struct Answer {
        int status = 200;
        std::string body;
        bool stall = false;
    };

    OutsideService()
    {
        m_server.Post(kSoapPath, [this](const httplib::Request &request, httplib::Response &reply) {
            Answer answer;
            {
                // A unique_lock, since the wait below must give up the mutex while it sleeps.
                // Otherwise the destructor could not set m_release and a stalled request would
                // never end.
                std::unique_lock lock(m_mutex);
                // Recorded before any stall, so a call that times out on the client's side is
                // still listed.
                m_calls.push_back(readCall(request));
                // A copy, so the reply is written after the lock is gone and a later answer()
                // cannot change it halfway.
                answer = m_answer;
                if (answer.stall)
                    m_released.wait(lock, [this] { return m_release; });
            }
            reply.status = answer.status;
            reply.set_content(answer.body, "text/xml; charset=utf-8");
        });
        // Binding comes before the thread starts, so m_port is set before a test can ask for the
        // address.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // Waits until the server runs, so that neither the first call nor an early destruction
        // races with its start.
        while (!m_server.is_running())
            std::this_thread::yield();
    }

    ~OutsideService()
    {
        {
            // Set under the lock, so a handler that has just tested the flag and is about to sleep
            // cannot miss the notification that follows.
            std::lock_guard lock(m_mutex);
            m_release = true;
        }
        m_released.notify_all();
        // Comes after the release: a handler still waiting would keep the server from finishing
        // and join() from returning.
        m_server.stop();
        m_thread.join();
    }

    void answer(Answer a)
    {
        std::lock_guard lock(m_mutex);
        m_answer = std::move(a);
    }

    std::vector<SeenCall> calls()
    {
        std::lock_guard lock(m_mutex);
        // Returns a copy, which the test can read without the lock while the server goes on.
        return m_calls;
    }

    QString portText() const { return QString::number(m_port); }
    QString address() const { return DataService::ServiceAddress(QStringLiteral("127.0.0.1"), portText()); }

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_released;
    // Goes from false to true once, in the destructor, and is not reset.
    bool m_release = false;
    Answer m_answer;
    std::vector<SeenCall> m_calls;
};

// A server that answers one connection with fixed bytes, for HTTP no library would send.
class RawHttpServer
{
public:
    explicit RawHttpServer(QByteArray bytes) : m_bytes(std::move(bytes))
    {
        QString error;
        // Port 0 lets the system pick a free one. Listening starts before the thread does, so a
        // client that connects before accept() is reached waits in the queue instead of being
        // refused.
        m_port = m_listener.listen(QStringLiteral("127.0.0.1"), 0, &error);
        m_thread = std::thread([this] {
            zelkor::rpc::TcpSocket socket = m_listener.accept();
            // No valid socket comes back when the destructor shuts the listener down before a
            // client has connected; the thread then just ends.
            if (!socket.isValid())
                return;
            // The request is read to its end before the reply, because closing a TCP socket with
            // unread data can reset the connection and lose the reply on its way.
            QByteArray request;
            char chunk[4096];
            // Read the request's head and body (the client sends Content-Length).
            while (socket.waitReadable(5000)) {
                const qsizetype n = socket.receive(chunk, sizeof chunk);
                if (n <= 0)
                    break;
                request.append(chunk, n);
                const qsizetype headEnd = request.indexOf("\r\n\r\n");
                const qsizetype lengthAt = request.toLower().indexOf("content-length:");
                // Complete means the head, its 4 separator bytes and the announced body have
                // arrived. "content-length:" is 15 characters long, so the number is taken from
                // there up to the carriage return.
                if (headEnd >= 0 && lengthAt >= 0
                    && request.size() >= headEnd + 4 + request.mid(lengthAt + 15, 12).split('\r').value(0).trimmed().toInt())
                    break;
            }
            // With no bytes to send, the client sees a connection closed without an answer.
            socket.sendAll(m_bytes.constData(), m_bytes.size());
        });
    }

    ~RawHttpServer()
    {
        // Must come before join(): it ends an accept() that no client has answered.
        m_listener.shutdown();
        m_thread.join();
    }

    QString address() const
    {
        return DataService::ServiceAddress(QStringLiteral("127.0.0.1"), QString::number(m_port));
    }

private:
    QByteArray m_bytes;
    zelkor::rpc::TcpListener m_listener;
    quint16 m_port = 0;
    std::thread m_thread;
};

// The message of the WebServiceError the call throws; empty when it succeeds.
template <typename Call>
QString failureOf(Call call)
{
    // Only WebServiceError is turned into a text. Another exception type passes through and fails
    // the test, which is what the tests want to notice.
    try {
        call();
    } catch (const WebServiceError &e) {
        return e.message();
    }
    // In the tables below an unexpected success shows up here: an empty text does not start with
    // the expected message.
    return {};
}

TEST(WebDataSOAP, ServiceAddressTrimsIpAndPort)
{
    const struct {
        const char *ip, *port, *expected;
    } cases[] = {
        {"192.168.1.5", "8080", "Http://192.168.1.5:8080/SOAP?service=DataService"},
        {"  10.0.0.1 ", " 9099\t", "Http://10.0.0.1:9099/SOAP?service=DataService"},
        {"", "", "Http://:/SOAP?service=DataService"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DataService::ServiceAddress(QString::fromUtf8(c.ip), QString::fromUtf8(c.port)),
                  QString::fromUtf8(c.expected))
            << c.ip;
}

TEST(WebDataSOAP, GetLedgerInfoListsTheLedgers)
{
    OutsideService service;
    // The second ledger has no maccount_id, which shows that the name alone is enough for the
    // list.
    const QString ledgers = QStringLiteral(R"([{"maccount_id":"1","maccount_name":"总公司帐套"},{"maccount_name":"分公司"}])");
    service.answer({200, response(QStringLiteral("getLedgerInfo"), ledgers)});

    DataService soap(service.address());
    const QString answer = soap.getLedgerInfo(QString());
    EXPECT_EQ(answer, ledgers);
    const auto list = zelkor::client::webdatasoap::ParseLedgerList(answer);
    EXPECT_FALSE(list.noValidLedger);
    EXPECT_EQ(list.names, (QStringList{QStringLiteral("总公司帐套"), QStringLiteral("分公司")}));

    const auto calls = service.calls();
    // An ASSERT, since the lines below read calls[0] and must not run on an empty list.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].soapAction, QStringLiteral("\"urn:ServiceLibrary-DataService#getLedgerInfo\""));
    EXPECT_EQ(calls[0].query, QStringLiteral("DataService"));
    EXPECT_EQ(calls[0].operation, QStringLiteral("getLedgerInfo"));
    ASSERT_EQ(calls[0].params.size(), 1u);
    // An empty argument travels as an empty element and is not left out; at() would throw if it
    // were missing.
    EXPECT_EQ(calls[0].params.at(QStringLiteral("id")), QString());
}

TEST(WebDataSOAP, SetClientInfoCarriesTheTextsUnchanged)
{
    OutsideService service;
    service.answer({200, response(QStringLiteral("setClientInfo"), QStringLiteral("ok"))});
    const QString ledger = QStringLiteral("总公司帐套");
    // Holds markup characters and a "\r\n". An XML reader turns a raw "\r\n" into "\n", so the
    // exact comparison below also proves that the carriage return was sent escaped.
    const QString json = QStringLiteral("{\"CLIENTNAME\":\"张三<&>'公司\",\"CADDRESS\":\"第一行\r\n第二行\",\"CLIENTSTATE\":\"成交客户\"}");

    DataService soap(service.address());
    EXPECT_EQ(soap.setClientInfo(ledger, json), QStringLiteral("ok"));

    const auto calls = service.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].soapAction, QStringLiteral("\"urn:ServiceLibrary-DataService#setClientInfo\""));
    EXPECT_EQ(calls[0].operation, QStringLiteral("setClientInfo"));
    EXPECT_EQ(calls[0].params.at(QStringLiteral("ledgerName")), ledger);
    EXPECT_EQ(calls[0].params.at(QStringLiteral("StrJson")), json);
}

TEST(WebDataSOAP, BadAnswersGiveAChineseErrorAndNeverSuccess)
{
    const std::string fault =
        "<SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode><faultstring>帐套不存在</faultstring></SOAP-ENV:Fault>";
    // 200 nested start tags without a single end tag, for the nesting case below.
    std::string deep;
    for (int i = 0; i < 200; ++i)
        deep += "<a>";
    // A fault is reported by its text whether it comes with status 500 or 200. Without a SOAP
    // fault, an error status gives the HTTP message, and a body that is not the expected message
    // gives the SOAP one.
    const struct {
        const char *name;
        int status;
        std::string body;
        const char *expected;  // the start of the message
    } cases[] = {
        {"fault", 500, envelopeAround(fault), "Web服务返回错误：帐套不存在"},
        {"fault with 200", 200, envelopeAround(fault), "Web服务返回错误：帐套不存在"},
        {"not found page", 404, "<html><body>Not Found</body></html>", "Web服务返回HTTP错误404！"},
        {"500 without SOAP", 500, "Internal error", "Web服务返回HTTP错误500！"},
        {"truncated XML", 200, "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Body>",
         "Web服务的应答不是有效的SOAP消息"},
        {"plain text", 200, "no", "Web服务的应答不是有效的SOAP消息"},
        {"empty", 200, "", "Web服务的应答不是有效的SOAP消息"},
        {"entity expansion", 200,
         "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\"><!ENTITY lol2 \"&lol;&lol;&lol;\">]>"
         "<lolz>&lol2;</lolz>",
         "Web服务的应答不是有效的SOAP消息"},
        {"deep nesting", 200, deep, "Web服务的应答不是有效的SOAP消息"},
        {"not an envelope", 200, "<Envelope><Body/></Envelope>", "Web服务的应答不是有效的SOAP消息"},
        {"answer of another operation", 200, response(QStringLiteral("getOrderInfo"), QStringLiteral("x")),
         "Web服务的应答不是有效的SOAP消息"},
        {"structured result", 200, envelopeAround("<getLedgerInfoResponse><Result><a>1</a></Result></getLedgerInfoResponse>"),
         "Web服务的应答不是有效的SOAP消息"},
        {"two body elements", 200, envelopeAround("<getLedgerInfoResponse/><getLedgerInfoResponse/>"),
         "Web服务的应答不是有效的SOAP消息"},
    };
    // One server and one client object serve all cases, so a bad answer that left something behind
    // would disturb the next case.
    OutsideService service;
    DataService soap(service.address());
    for (const auto &c : cases) {
        // stall is not named and keeps its default, false.
        service.answer({c.status, c.body});
        const QString message = failureOf([&] { soap.getLedgerInfo(QString()); });
        // Compares only the start, because a message may go on with details.
        EXPECT_TRUE(message.startsWith(QString::fromUtf8(c.expected))) << c.name << ": " << message.toStdString();
    }
    // The good case on the same server still works afterwards.
    service.answer({200, response(QStringLiteral("getLedgerInfo"), QStringLiteral("no"))});
    EXPECT_EQ(soap.getLedgerInfo(QString()), QStringLiteral("no"));
}

TEST(WebDataSOAP, BrokenHttpGivesAChineseError)
{
    const QByteArray good = QByteArray::fromStdString(response(QStringLiteral("getLedgerInfo"), QStringLiteral("[]")));
    // The body is cut 10 bytes before its end. Chunk sizes are hexadecimal, so the first is
    // written in base 16 and the second, 10 bytes, is "a".
    const QByteArray chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
        + QByteArray::number(good.size() - 10, 16) + "\r\n" + good.left(good.size() - 10) + "\r\n"
        + "a\r\n" + good.right(10) + "\r\n0\r\n\r\n";
    // A chunked answer in two pieces reads as one body.
    {
        RawHttpServer server(chunked);
        EXPECT_EQ(DataService(server.address()).getLedgerInfo(QString()), QStringLiteral("[]"));
    }
    // An answer that ends with the connection, without a length.
    {
        // Also shows that a version 1.0 status line is taken; the body is complete when the server
        // lets the connection go.
        RawHttpServer server("HTTP/1.0 200 OK\r\n\r\n" + good);
        EXPECT_EQ(DataService(server.address()).getLedgerInfo(QString()), QStringLiteral("[]"));
    }
    // Two cases test a cap before the data is there: chunk size 7fffffff announces 2147483647
    // bytes and sends none, and the 99999999999-byte length has no body. The endless head sends
    // 100 KiB, more than the 64 KiB allowed for headers.
    const struct {
        const char *name;
        QByteArray bytes;
        const char *expected;
    } cases[] = {
        {"closed without answer", "", "Web服务没有应答就关闭了连接！"},
        {"not HTTP", "SSH-2.0-OpenSSH\r\n\r\n", "Web服务的应答不是有效的HTTP应答！"},
        {"bad status", "HTTP/1.1 abc OK\r\n\r\n", "Web服务的应答不是有效的HTTP应答！"},
        {"head cut off", "HTTP/1.1 200 OK\r\nContent-", "Web服务的应答不完整！"},
        {"body cut off", "HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\n<SOAP", "Web服务的应答不完整！"},
        {"negative length", "HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\n", "Web服务的应答长度无效！"},
        {"huge length", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999\r\n\r\n", "Web服务的应答过大"},
        {"bad chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", "Web服务的应答分块无效！"},
        {"huge chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n7fffffff\r\n", "Web服务的应答过大"},
        {"chunk without end", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nabcdeXX", "Web服务的应答分块无效！"},
        {"endless head", "HTTP/1.1 200 OK\r\nX: " + QByteArray(100 * 1024, 'a'), "Web服务的应答不是有效的HTTP应答！"},
    };
    for (const auto &c : cases) {
        // A new server for each case, since one answers a single connection.
        RawHttpServer server(c.bytes);
        const QString message = failureOf([&] { DataService(server.address()).getLedgerInfo(QString()); });
        EXPECT_TRUE(message.startsWith(QString::fromUtf8(c.expected))) << c.name << ": " << message.toStdString();
    }
}

TEST(WebDataSOAP, NoAnswerInTimeIsATimeOut)
{
    OutsideService service;
    // The last value is stall: the request is taken and recorded, but the reply waits until the
    // service is destroyed.
    service.answer({200, response(QStringLiteral("getLedgerInfo"), QStringLiteral("no")), true});
    DataService soap(service.address(), 300);
    const QString message = failureOf([&] { soap.getLedgerInfo(QString()); });
    // The limit of 300 ms is rounded up to full seconds: (300 + 999) / 1000 = 1.
    EXPECT_EQ(message, QStringLiteral("Web服务在1秒内没有应答，请检查Web服务器是否正常运行！"));
}

TEST(WebDataSOAP, UnreachableOrWrongAddressFails)
{
    // A port that was free a moment ago refuses the connection.
    quint16 port = 0;
    {
        // Lives only in this block; once it is gone, nothing listens on the port it was given.
        zelkor::rpc::TcpListener listener;
        QString error;
        port = listener.listen(QStringLiteral("127.0.0.1"), 0, &error);
        // 0 stands for a failed listen; going on would test a wrong address instead of a refused
        // connection.
        ASSERT_NE(port, 0) << error.toStdString();
    }
    const QString unreachable =
        failureOf([&] { DataService(DataService::ServiceAddress(QStringLiteral("127.0.0.1"), QString::number(port))).getLedgerInfo({}); });
    // Only the start is compared, as the reason in brackets depends on the system.
    EXPECT_TRUE(unreachable.startsWith(QStringLiteral("无法连接Web服务器127.0.0.1:%1").arg(port))) << unreachable.toStdString();

    // No host, no port, a port that is no number and one above 65535. In the last pair the slash
    // ends the host early, so ":80" falls into the path and the address has no port.
    for (const auto &[ip, portText] : std::vector<std::pair<QString, QString>>{
             {QString(), QStringLiteral("9099")},
             {QStringLiteral("127.0.0.1"), QString()},
             {QStringLiteral("127.0.0.1"), QStringLiteral("abc")},
             {QStringLiteral("127.0.0.1"), QStringLiteral("70000")},
             {QStringLiteral("127.0.0.1/x"), QStringLiteral("80")}}) {
        const QString message = failureOf([&] { DataService(DataService::ServiceAddress(ip, portText)).getLedgerInfo({}); });
        EXPECT_TRUE(message.startsWith(QStringLiteral("Web服务地址无效："))) << ip.toStdString() << ":" << portText.toStdString()
                                                                          << " " << message.toStdString();
    }
}

TEST(WebDataSOAP, TextsXmlCannotCarryAreRefusedBeforeSending)
{
    // The server is ready to answer "ok", so the failure can come only from the client's own
    // check.
    OutsideService service;
    service.answer({200, response(QStringLiteral("setClientInfo"), QStringLiteral("ok"))});
    const QString message = failureOf([&] {
        // XML 1.0 cannot carry U+0001, not even as a character reference, so escaping is no way
        // out and the text has to be refused.
        DataService(service.address()).setClientInfo(QStringLiteral("帐套"), QStringLiteral("{\"A\":\"\x01\"}"));
    });
    EXPECT_EQ(message, QStringLiteral("发送给Web服务的内容含有不能传送的字符（U+0001）！"));
    // The empty list proves that nothing was sent, not merely that the call failed.
    EXPECT_TRUE(service.calls().empty());
}

TEST(WebDataSOAP, LedgerListAnswers)
{
    using zelkor::client::webdatasoap::ParseLedgerList;
    // "no" is an answer with a meaning of its own and no JSON. It must match exactly: "NO" is
    // among the bad texts below.
    const auto noLedger = ParseLedgerList(QStringLiteral("no"));
    EXPECT_TRUE(noLedger.noValidLedger);
    EXPECT_TRUE(noLedger.names.isEmpty());

    // An empty array is an empty choice, not a failure and not "no".
    const auto empty = ParseLedgerList(QStringLiteral("[]"));
    EXPECT_FALSE(empty.noValidLedger);
    EXPECT_TRUE(empty.names.isEmpty());

    // Entries without a name text are left out.
    const auto mixed = ParseLedgerList(QStringLiteral(R"([1,{"maccount_name":5},{"x":"y"},{"maccount_name":"甲"}])"));
    // Of the four entries, a bare number, a name that is a number and an object without a name
    // drop out; the list as a whole is still accepted.
    EXPECT_EQ(mixed.names, QStringList{QStringLiteral("甲")});

    // An empty text, the wrong case, an object instead of an array, an array without its end, and
    // text after a complete array. The last shows that the whole answer must be one array, not
    // just begin with one.
    for (const char *bad : {"", "NO", "{\"maccount_name\":\"甲\"}", "[{\"maccount_name\":\"甲\"}",
                            "[], \"AccountList\": [{\"maccount_name\":\"注入\"}]"}) {
        EXPECT_EQ(failureOf([&] { ParseLedgerList(QString::fromUtf8(bad)); }),
                  QStringLiteral("Web服务返回的帐套列表不是有效的JSON数组！"))
            << bad;
    }
}

TEST(WebDataSOAP, PushClientInfoUsesTheSystemParameters)
{
    zelkor::client::testing::ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    OutsideService service;
    service.answer({200, response(QStringLiteral("setClientInfo"), QStringLiteral("1"))});

    using zelkor::client::testing::StoreSystemParameter;
    // The spaces here and after the port below are stored on purpose: the push must trim them, or
    // the address would be invalid.
    ASSERT_TRUE(StoreSystemParameter(zelkor::client::webdatasoap::kWebServerIpParam, QStringLiteral(" 127.0.0.1 ")));
    ASSERT_TRUE(StoreSystemParameter(zelkor::client::webdatasoap::kWebServerPortParam, service.portText() + QStringLiteral(" ")));
    ASSERT_TRUE(StoreSystemParameter(zelkor::client::webdatasoap::kWebLedgerParam, QStringLiteral("分公司")));

    const QString json = QStringLiteral(R"({"CLIENTID":15,"CLIENTSTATE":"成交客户"})");
    // Takes only the JSON; the address and the ledger come from the parameters stored above. A
    // failure would throw and end the test here.
    zelkor::client::webdatasoap::PushClientInfo(json);
    const auto calls = service.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].params.at(QStringLiteral("ledgerName")), QStringLiteral("分公司"));
    // The JSON must arrive as it was given, quotes and Chinese text included.
    EXPECT_EQ(calls[0].params.at(QStringLiteral("StrJson")), json);

    // A fault of the service reaches the caller.
    service.answer({500, envelopeAround("<SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode>"
                                        "<faultstring>客户已存在</faultstring></SOAP-ENV:Fault>")});
    // Uses the same stored parameters again, so the changed answer of the server is the one
    // difference from the push that succeeded.
    EXPECT_EQ(failureOf([&] { zelkor::client::webdatasoap::PushClientInfo(json); }),
              QStringLiteral("Web服务返回错误：客户已存在"));
}

} // namespace webservice_test
