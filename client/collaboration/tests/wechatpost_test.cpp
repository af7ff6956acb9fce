// The enterprise messaging post against an HTTPS server on loopback with a
// test certificate authority: the request's method, target, headers and body
// bytes, the company's agent id and the receiver's account, no request without
// a token, an untrusted certificate, a server that never answers, an error
// answer in the log.
#include "client/collaboration/tests/collaborationtesting.h"
#include "client/collaboration/tests/httpsstub.h"
#include "client/collaboration/tfrmnewscomminfo.h"
#include "client/collaboration/wechatpost.h"

#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/modalboxanswerer.h"
#include "client/framework/testing/uitesting.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QPlainTextEdit>
#include <QSignalSpy>

#include <memory>
#include <ostream>

namespace wechatpost_test {

using zelkor::client::CorpMessaging;
using zelkor::client::SharedWeChatPoster;
using zelkor::client::TFrmNewsCommInfo;
using zelkor::client::TZKRDataInfo;
using zelkor::client::WeChatPoster;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::ModalBoxAnswerer;
using zelkor::client::testing::TodaysErrorLog;
using zelkor::client::testing::TypeText;
using namespace zelkor::client::collaboration::testing;

const QString kToken = QStringLiteral("tok en+/&=%中");

// Drives the message card and watches the poster it sends through. That poster is shared and not
// owned by the fixture, so a base address, authority or timeout set by one test is still in force
// in the next. Tests that post therefore set the base and the authority themselves, and SetUp puts
// the timeout back.
class WeChatPost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(f.ok());
        // The last argument is the receiver's messaging account; the request has to name wangwu_wx
        // in touser, not the operator's name chosen on the card.
        AddOperator(f, 4, QStringLiteral("E004"), QStringLiteral("王五"), QStringLiteral("wangwu_wx"));
        ASSERT_TRUE(f.LogIn());
        poster().SetTimeout(WeChatPoster::kDefaultTimeoutMs);
    }
    static WeChatPoster &poster() { return SharedWeChatPoster(); }
    // Replaces the company's row, so exactly one token is in force. The token goes into the
    // statement as it stands and must not contain a single quote; a per cent sign does no harm,
    // because no second arg call follows that could take it for a marker.
    void setCorp(const QString &token)
    {
        f.execOnAccount(QStringLiteral("DELETE FROM CORPINFO"));
        f.execOnAccount(QStringLiteral("INSERT INTO CORPINFO (ID, CORPID, AGENTID, SECRENT, SESSION) VALUES "
                                       "(1, 'corp', 1000002, 'secret', '%1')").arg(token));
    }
    // Sends content to 王五 from the card; answers the card, still open.
    std::unique_ptr<TFrmNewsCommInfo> send(const QString &content)
    {
        auto card = std::make_unique<TFrmNewsCommInfo>();
        card->RecordID = 0;
        card->Mode = TZKRDataInfo::ModeAdd;
        card->InitForm();
        card->show();
        card->SetReceiver(QStringLiteral("王五"));
        card->EdtSMCONTEXT->setFocus();
        TypeText(card->EdtSMCONTEXT, content);
        card->tbAdd->trigger();
        // The card is handed back open so that the caller can read its Mode after sending; it is
        // destroyed with the caller's pointer.
        return card;
    }
    ClientFixture f;
};

TEST_F(WeChatPost, TheRequestCarriesTheEncodedTokenHeadersAndCompactBody)
{
    HttpsStub stub;
    ASSERT_TRUE(stub.ok());
    poster().SetBase(stub.base());
    poster().AddCaCertificates(stub.authority());
    setCorp(QStringLiteral("tok en+/&=%中"));
    // Connected before anything is sent, so that a post finishing early is not missed.
    QSignalSpy done(&poster(), &WeChatPoster::finished);
    ModalBoxAnswerer boxes;
    auto card = send(QStringLiteral("报价单, \"含引号\" \\ 与括号（）。"));
    // The post runs beside the card, so the recorded request is looked at only once finished has
    // come; its first argument tells whether the request succeeded.
    ASSERT_TRUE(ClientFixture::waitFor([&] { return done.size() == 1; }));
    EXPECT_TRUE(done[0][0].toBool());
    ASSERT_EQ(stub.requests.size(), 1);
    const RecordedRequest &r = stub.requests[0];
    EXPECT_EQ(r.method, "POST");
    // Every character with a meaning in a query is encoded: the space as %20, + as %2B, / as %2F,
    // & as %26, = as %3D and % as %25. 中 becomes its three UTF-8 bytes E4 B8 AD.
    EXPECT_EQ(r.target, "/cgi-bin/message/send?access_token=tok%20en%2B%2F%26%3D%25%E4%B8%AD");
    EXPECT_EQ(r.headers.value("content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(r.headers.value("accept"), "text/html, */*");
    EXPECT_EQ(r.headers.value("user-agent"), "Mozilla/3.0 (compatible; Indy Library)");
    // Compared byte for byte, so the order of the keys and the absence of spaces count. Quotes and
    // the backslash of the message arrive escaped for JSON, Chinese text as plain UTF-8, and the
    // sender's phrase stands before the typed text. The agent id, stored as a number, is sent as a
    // string.
    const QByteArray expected =
        QStringLiteral(R"({"touser":"wangwu_wx","toparty":"PartyID1 | PartyID2","totag":"TagID1 | TagID2",)"
                       R"("msgtype":"text","agentid":"1000002","text":{"content":"管理员向你发送信息：)"
                       R"(报价单, \"含引号\" \\ 与括号（）。"},"safe":"0"})")
            .toUtf8();
    EXPECT_EQ(r.body, expected);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}

TEST_F(WeChatPost, NoTokenSendsNothingAndTheMessageStillGoesOut)
{
    HttpsStub stub;
    ASSERT_TRUE(stub.ok());
    poster().SetBase(stub.base());
    poster().AddCaCertificates(stub.authority());
    // First a company row whose token is empty, then below no company row at all. Both have to
    // store the message and leave the poster with nothing pending.
    setCorp(QString());
    ModalBoxAnswerer boxes;
    auto card = send(QStringLiteral("没有令牌"));
    EXPECT_EQ(card->Mode, TZKRDataInfo::ModeModify);  // sent
    EXPECT_EQ(poster().Pending(), 0);
    f.execOnAccount(QStringLiteral("DELETE FROM CORPINFO"));
    auto second = send(QStringLiteral("也没有公司设置"));
    EXPECT_EQ(second->Mode, TZKRDataInfo::ModeModify);
    EXPECT_EQ(poster().Pending(), 0);
    // Counted at the server over both sends, so not even a connection without a request was
    // opened.
    EXPECT_EQ(stub.connections, 0);
}

// Each way a post fails, its own test: a case's TLS handshake and card save
// run beside the others' rather than after them.
struct FailureCase {
    const char *name;
    bool selfSigned;
    bool silent;
    QByteArray answer;
    QByteArray status;
    bool ok;            // the request itself succeeded
    QString logged;     // a text expected in the error log
};

// An answer that arrives whole with status 200 counts as ok even if it reports errcode 40014 or is
// no JSON; the other rows end with ok false. The body "endless" is a mark which the test turns
// into an answer without end, and the cap case sends four times kAnswerCap to be clearly beyond
// it.
const FailureCase kFailures[] = {
    {"UntrustedCertificateIsRefused", true, false, R"({"errcode":0})", "200 OK", false, QString()},
    {"ServerThatNeverAnswersTimesOut", false, true, R"({"errcode":0})", "200 OK", false, QString()},
    {"ErrorAnswerIsLoggedWithTheReceiver", false, false, R"({"errcode":40014,"errmsg":"invalid token"})", "200 OK",
     true, QStringLiteral("发送企业微信消息给王五：errcode 40014")},
    {"GarbageIsNoErrorCode", false, false, "\x01\x02not json", "200 OK", true, QString()},
    {"AnswerBeyondTheCapIsCutOff", false, false, QByteArray(WeChatPoster::kAnswerCap * 4, 'x'), "200 OK", false,
     QString()},
    {"EndlessAnswerIsCutOff", false, false, QByteArray("endless"), "200 OK", false, QString()},
    {"RedirectIsNotFollowed", false, false, QByteArray(), "302 Found", false, QString()},
    {"HttpError", false, false, QByteArray("busy"), "503 Service Unavailable", false, QString()},
};

// GoogleTest finds this function by argument-dependent lookup when it prints a parameter; without
// it the case would be shown as raw bytes.
void PrintTo(const FailureCase &c, std::ostream *os)
{
    *os << c.name;
}

class WeChatPostFailure : public WeChatPost, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(WeChatPostFailure, SaysCommunicationFailedOrGoesToTheLog)
{
    const FailureCase &c = GetParam();
    setCorp(QStringLiteral("token"));
    HttpsStub stub(c.selfSigned);
    ASSERT_TRUE(stub.ok());
    stub.silent = c.silent;
    stub.answer = c.answer;
    stub.endless = c.answer == "endless";
    stub.status = c.status;
    // Sent with every answer, but of consequence only with 302. It points away from the stub, so a
    // poster that followed it would leave this server.
    stub.extraHeaders = "Location: https://127.0.0.1:1/elsewhere\r\n";
    poster().SetBase(stub.base());
    // The authority is made known even in the self-signed case, so the refusal there is due to the
    // certificate itself.
    poster().AddCaCertificates(stub.authority());
    // Only the silent server gets the short limit, to keep that test quick. The others keep the
    // default, so that a slow machine does not turn them into timeouts.
    poster().SetTimeout(c.silent ? 500 : WeChatPoster::kDefaultTimeoutMs);
    QSignalSpy done(&poster(), &WeChatPoster::finished);
    ModalBoxAnswerer boxes;
    auto card = send(QStringLiteral("测试"));
    // The card went on at once: the message is stored while the post is under way.
    EXPECT_EQ(card->Mode, TZKRDataInfo::ModeModify);
    ASSERT_TRUE(ClientFixture::waitFor([&] { return done.size() == 1; }, 30000));
    EXPECT_EQ(done[0][0].toBool(), c.ok);
    if (!c.ok) {
        // The message box need not be up at the moment finished is emitted, so it is waited for.
        EXPECT_TRUE(ClientFixture::waitFor([&] { return boxes.texts().contains(QStringLiteral("通信失败")); }));
    } else {
        EXPECT_FALSE(boxes.texts().contains(QStringLiteral("通信失败")));
    }
    if (!c.logged.isEmpty()) {
        EXPECT_TRUE(TodaysErrorLog(f.home()).contains(c.logged)) << TodaysErrorLog(f.home()).toStdString();
    }
    card->close();
}

// The case's name becomes the end of the test's name, where GoogleTest accepts only letters,
// digits and underscores and wants no name twice.
INSTANTIATE_TEST_SUITE_P(Ways, WeChatPostFailure, ::testing::ValuesIn(kFailures),
                         [](const ::testing::TestParamInfo<FailureCase> &info) { return std::string(info.param.name); });

TEST(WeChatPostText, TheAddressEncodesTheTokenAndKeepsTheBase)
{
    // This base ends in a slash and the one below does not; both must give a single slash before
    // cgi-bin. An empty token keeps the parameter and leaves its value empty.
    EXPECT_EQ(zelkor::client::BuildWeChatUrl(QStringLiteral("https://qyapi.weixin.qq.com/"), QStringLiteral("a b&c"))
                  .toEncoded(),
              "https://qyapi.weixin.qq.com/cgi-bin/message/send?access_token=a%20b%26c");
    EXPECT_EQ(zelkor::client::BuildWeChatUrl(QStringLiteral("https://127.0.0.1:8443"), QString()).toEncoded(),
              "https://127.0.0.1:8443/cgi-bin/message/send?access_token=");
}

} // namespace wechatpost_test
