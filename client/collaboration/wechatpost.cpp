// The enterprise messaging post.
#include "client/collaboration/wechatpost.h"

#include "client/framework/data/actionguard.h"
#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/tpubvars.h"
#include "common/messagebox.h"
#include "platform/data/memtable.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QSslConfiguration>

#include <nlohmann/json.hpp>

namespace zelkor::client {

// Sends a text message to a user of the enterprise messaging service without making the caller
// wait. The token and agent id come from the database and the base address from the settings file;
// Post joins them into an address and a JSON body and returns once the request is handed over. The
// reply arrives later in handleReply, which lowers m_pending and ends in the finished signal,
// directly or through communicationFailed. An answer with a non-zero errcode still counts as a
// completed request: it is logged and signalled with ok true.
CorpMessaging ReadCorpMessaging()
{
    CorpMessaging corp;
    if (!DM)
        return corp;
    // Only the two columns: the secret and the QR picture stay on the server.
    data::MemTable found;
    // The row with the lowest ID supplies the settings. The emptiness test runs only after a
    // successful open.
    if (!OpenTableBySQL(QStringLiteral("SELECT FIRST 1 SESSION, AGENTID FROM CORPINFO ORDER BY ID"), &found) ||
        found.isEmpty())
        return corp;
    found.first();
    corp.token = found.value(QStringLiteral("SESSION")).toString().trimmed();
    const QVariant agent = found.value(QStringLiteral("AGENTID"));
    // A NULL agent id becomes "0", and so does text that is no number, because the value passes
    // through an integer.
    corp.agentId = agent.isNull() ? QStringLiteral("0") : QString::number(agent.toLongLong());
    return corp;
}

QString WeChatApiBase()
{
    if (!PubVars || PubVars->IniFile.isEmpty())
        return kDefaultWeChatApiBase;
    const QSettings settings(PubVars->IniFile, QSettings::IniFormat);
    // A key that is present but blank counts as not set and gives the default address.
    const QString base = settings.value(QStringLiteral("WeChatWork/ApiBase")).toString().trimmed();
    return base.isEmpty() ? kDefaultWeChatApiBase : base;
}

QUrl BuildWeChatUrl(const QString &base, const QString &token)
{
    // Trailing slashes are dropped because the path appended below brings its own; a base ending
    // in two slashes gives the same address as one without any.
    QString root = base.trimmed();
    while (root.endsWith(QLatin1Char('/')))
        root.chop(1);
    // An ampersand in the token becomes %26 and cannot end the parameter. fromEncoded then takes
    // the text as already encoded, so that percent sign is not encoded a second time.
    const QByteArray encoded = QUrl::toPercentEncoding(token);
    return QUrl::fromEncoded(root.toUtf8() + "/cgi-bin/message/send?access_token=" + encoded, QUrl::StrictMode);
}

QString WeChatMessageText(const QString &sender, const QString &content)
{
    return sender + QStringLiteral("向你发送信息") + QStringLiteral("：") + content;
}

QByteArray BuildWeChatBody(const QString &toUser, const QString &agentId, const QString &content)
{
    // The ordered variant keeps the keys in the order they are set here; the plain json type would
    // sort them by name.
    nlohmann::ordered_json body;
    body["touser"] = toUser.toStdString();
    body["toparty"] = "PartyID1 | PartyID2";
    body["totag"] = "TagID1 | TagID2";
    body["msgtype"] = "text";
    body["agentid"] = agentId.toStdString();
    // The doubled braces make an object with one key. A single pair of braces would become an
    // array of two strings.
    body["text"] = {{"content", content.toStdString()}};
    body["safe"] = "0";
    // Compact, non-ASCII as it is; text that is no valid UTF-8 cannot occur (it comes from QString).
    return QByteArray::fromStdString(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

WeChatPoster::WeChatPoster(QObject *parent)
    : QObject(parent), m_manager(new QNetworkAccessManager(this)), m_base(WeChatApiBase())
{
}

// The certificates add up over several calls and apply to later posts only, since each post builds
// its own TLS configuration.
void WeChatPoster::AddCaCertificates(const QList<QSslCertificate> &certificates)
{
    m_extraCas += certificates;
}

bool WeChatPoster::Post(const CorpMessaging &corp, const QString &toUser, const QString &receiverName,
                        const QString &text)
{
    // Without a token the service is not set up: the text does not leave the company.
    if (corp.token.isEmpty())
        return false;
    QNetworkRequest request(BuildWeChatUrl(m_base, corp.token));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.setRawHeader("Accept", "text/html, */*");
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Mozilla/3.0 (compatible; Indy Library)"));
    // A redirect is not followed: it finishes without a network error but with a status such as
    // 302, which the range test in handleReply turns into a failure.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setTransferTimeout(m_timeoutMs);
    // This is a copy of the default configuration, so the extra authorities count for this request
    // and not for the whole application.
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!m_extraCas.isEmpty())
        tls.addCaCertificates(m_extraCas);
    request.setSslConfiguration(tls);

    QNetworkReply *reply = m_manager->post(request, BuildWeChatBody(toUser, corp.agentId, text));
    ++m_pending;
    // A bounded read: an announced or an endless answer beyond the cap is cut off.
    reply->setReadBufferSize(kAnswerCap + 1);
    // An answer that announces no length reads as 0 here and passes; the progress check below then
    // counts the bytes that really arrive.
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply] {
        if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > kAnswerCap)
            reply->abort();
    });
    // The cap is 65536 bytes and the read buffer holds one more, so an oversized answer can reach
    // 65537 and trip this test, while one of exactly 65536 passes.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > kAnswerCap)
            reply->abort();
    });
    // With the poster as context, the handler no longer runs once the poster is destroyed.
    connect(reply, &QNetworkReply::finished, this, [this, reply, receiverName] {
        RunBackground(QStringLiteral("发送企业微信消息给") + receiverName, [&] { handleReply(reply, receiverName); });
    });
    return true;
}

void WeChatPoster::handleReply(QNetworkReply *reply, const QString &receiverName)
{
    // Scheduled first so that each return below frees the reply. The deletion waits for the event
    // loop, so the reply can still be read here.
    reply->deleteLater();
    --m_pending;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError) {
        communicationFailed(receiverName, reply->errorString());
        return;
    }
    if (status < 200 || status >= 300) {
        communicationFailed(receiverName, QStringLiteral("HTTP %1").arg(status));
        return;
    }
    const QByteArray answer = reply->read(kAnswerCap);
    // An answer that is no JSON object yields an empty object, and its errcode then reads as 0.
    const QJsonObject object = QJsonDocument::fromJson(answer).object();
    const int errorCode = object.value(QStringLiteral("errcode")).toInt(0);
    if (errorCode != 0) {
        ReportFailure(QStringLiteral("发送企业微信消息给") + receiverName,
                      QStringLiteral("errcode %1 %2").arg(errorCode).arg(object.value(QStringLiteral("errmsg")).toString()),
                      FailureAudience::Log);
    }
    emit finished(true, errorCode, receiverName);
}

void WeChatPoster::communicationFailed(const QString &receiverName, const QString &reason)
{
    ReportFailure(QStringLiteral("发送企业微信消息给") + receiverName, reason, FailureAudience::Log);
    // Emitted before the box appears, so listeners need not wait for the user to close it.
    emit finished(false, 0, receiverName);
    // One box at a time, however many requests fail together.
    if (m_boxShown)
        return;
    // Requests that fail while ShowWarning runs are still logged and signalled, but they return at
    // the check above.
    m_boxShown = true;
    ShowWarning(QStringLiteral("通信失败"));
    m_boxShown = false;
}

} // namespace zelkor::client
