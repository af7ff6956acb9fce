#pragma once
// The post of a short message to the receiver's account in the enterprise
// messaging service (WeChat Work): one HTTPS POST of a compact JSON text
// message to <base>/cgi-bin/message/send?access_token=<token>.
//
// The base address (scheme, host, port) is the client setting
// [WeChatWork] ApiBase of Pellard.ini, by default the service's public API
// address. The access token and the agent id are the company's (CORPINFO).
// Requests go out on a network access manager and never block the caller:
// TLS is verified against the system's CA store, a request that stays silent
// longer than the time-out is dropped, a redirect counts as a failure and the
// answer is read up to a size cap. A failed request shows "通信失败"; an
// answer that reports a non-zero error code goes to the error log with the
// receiver's name.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace zelkor::client {

// The company's settings of the service, read from CORPINFO.
struct CorpMessaging {
    QString token;    // empty: the service is not set up, nothing is posted
    QString agentId;  // the application's id, sent as a string
};

// Reads token and agent id of the company's row; empty settings when there is
// no row or the read fails (the failure goes to the log).
CorpMessaging ReadCorpMessaging();

// The base address of the service ("https://qyapi.weixin.qq.com" unless set).
QString WeChatApiBase();
inline const QString kDefaultWeChatApiBase = QStringLiteral("https://qyapi.weixin.qq.com");

// The request's address with the token percent-encoded.
QUrl BuildWeChatUrl(const QString &base, const QString &token);
// The body: compact UTF-8 JSON, non-ASCII characters as they are.
QByteArray BuildWeChatBody(const QString &toUser, const QString &agentId, const QString &content);
// The text of the message: sender + "向你发送信息" + "：" + content.
QString WeChatMessageText(const QString &sender, const QString &content);

class WeChatPoster : public QObject
{
    Q_OBJECT
public:
    explicit WeChatPoster(QObject *parent = nullptr);

    static constexpr int kDefaultTimeoutMs = 15000;
    static constexpr qint64 kAnswerCap = 64 * 1024;

    // Sends one message unless the token is empty; answers whether a request went out.
    bool Post(const CorpMessaging &corp, const QString &toUser, const QString &receiverName, const QString &text);

    // The base address (WeChatApiBase() by default) and the time-out.
    void SetBase(const QString &base) { m_base = base; }
    void SetTimeout(int milliseconds) { m_timeoutMs = milliseconds; }
    // Extra certificate authorities trusted beside the system's (a site's own CA).
    void AddCaCertificates(const QList<QSslCertificate> &certificates);
    int Pending() const { return m_pending; }

signals:
    // After each request: ok false for a failed request, errorCode the answer's errcode.
    void finished(bool ok, int errorCode, const QString &receiverName);

private:
    void handleReply(QNetworkReply *reply, const QString &receiverName);
    void communicationFailed(const QString &receiverName, const QString &reason);

    QNetworkAccessManager *m_manager = nullptr;
    QString m_base;
    int m_timeoutMs = kDefaultTimeoutMs;
    QList<QSslCertificate> m_extraCas;
    int m_pending = 0;
    bool m_boxShown = false;
};

} // namespace zelkor::client
