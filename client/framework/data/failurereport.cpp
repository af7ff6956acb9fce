// The client's one failure path.
#include "client/framework/data/failurereport.h"

#include "client/framework/data/logagain.h"
#include "client/framework/data/clienthome.h"
#include "client/framework/data/errorlog.h"
#include "client/framework/data/saverefusal.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "common/messagebox.h"
#include "platform/rpc/rpcerror.h"

#include <QRegularExpression>
#include <QtGlobal>

namespace zelkor::client {

namespace {

// Turns a failure into two texts: the raw message for the log and words the user can read. The
// reason is looked for first in a refusal sent as data, then in the kind of the RpcError, then in
// the message itself. The ReportFailure overloads write the log before they show anything; those
// given an exception drop a ToldFailure first and send a lost connection to OfferLogInAgain
// instead of a warning.
QString messageOf(const std::exception &error)
{
    if (const auto *rpc = dynamic_cast<const rpc::RpcError *>(&error))
        return rpc->message();
    return QString::fromUtf8(error.what());
}

// Words the user can read: no Latin letters (the channel's, the engine's and
// the platform's own texts are English).
bool readableByUser(const QString &text)
{
    // An empty text passes as readable; warningText then leaves the reason out.
    for (const QChar c : text) {
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))
            return false;
    }
    return true;
}

// The words of an exception the account database raised: the engine's text
// reads "exception <n>", "-<name>", "-<words>", "-At trigger ..." line by line.
QString raisedWords(const QString &text)
{
    // Matches at the end of a line only, after a space, a colon or the line's start: "错误：exception
    // 12" fits, "myexception 12" does not.
    static const QRegularExpression header(QStringLiteral("(^|[\\s：:])exception \\d+\\s*$"));
    const QStringList lines = text.split(QLatin1Char('\n'));
    // The words stand two lines below the header, so the loop stops where no such line is left.
    for (qsizetype i = 0; i + 2 < lines.size(); ++i) {
        if (!header.match(lines[i].trimmed()).hasMatch())
            continue;
        QString words = lines[i + 2].trimmed();
        if (words.startsWith(QLatin1Char('-')))
            words.remove(0, 1);
        // "exception 7", "-E_X", "-余额不足" gives "余额不足"; when the trigger line stands in that place,
        // or the words hold Latin letters, the search goes on.
        if (!words.startsWith(QStringLiteral("At ")) && readableByUser(words))
            return words.trimmed();
    }
    return QString();
}

void writeLog(const QString &line)
{
    // A log that cannot be written must not hide the failure being reported, so the line goes to
    // qWarning instead.
    if (!AppendErrorLog(ClientHome(), line))
        qWarning("error log: cannot write to %s: %s", qPrintable(ClientHome()), qPrintable(line));
}

QString warningText(const QString &purpose, const QString &reason)
{
    const QString trimmed = reason.trimmed();
    // For 保存, a blank reason gives "保存失败！"; otherwise the reason follows on a line of its own.
    return trimmed.isEmpty() ? purpose + QStringLiteral("失败！") : purpose + QStringLiteral("失败：\r\n") + trimmed;
}

} // namespace

bool FailedForLostConnection(const std::exception &error)
{
    const auto *rpc = dynamic_cast<const rpc::RpcError *>(&error);
    // DM is null while no context exists; the answer is then false.
    return rpc && DM && DM->FailedForLostConnection(*rpc);
}

// A refusal the server sent as data, in the user's words (no captions: the
// window that knows them words it itself); empty for any other failure.
QString refusalWords(const std::exception &error)
{
    return SaveRefusalText(RefusalOf(error), QString());
}

QString UserReason(const std::exception &error)
{
    if (const QString refused = refusalWords(error); !refused.isEmpty())
        return refused;
    if (const auto *rpc = dynamic_cast<const rpc::RpcError *>(&error)) {
        switch (rpc->kind()) {
        case rpc::RpcError::Kind::NoConnection:
        case rpc::RpcError::Kind::Timeout:
        case rpc::RpcError::Kind::Protocol:
            return QStringLiteral("与应用服务器的连接异常，请稍后重试！");
        case rpc::RpcError::Kind::SessionNotFound:
            return QStringLiteral("会话不存在或未登录，请重新登录！");
        case rpc::RpcError::Kind::ServerError:
            // A service's refusal in its own words; an engine's failure has a class name.
            if (rpc->className().isEmpty())
                return rpc->message();
            break;
        default:
            break;
        }
    }
    // Reached by exceptions that are not an RpcError, by server errors with a class name and by
    // the remaining kinds.
    const QString message = messageOf(error);
    if (readableByUser(message))
        return message;
    const QString raised = raisedWords(message);
    return raised.isEmpty() ? QStringLiteral("详细信息已记入出错日志。") : raised;
}

QString RefusalReason(const std::exception &error)
{
    if (const QString refused = refusalWords(error); !refused.isEmpty())
        return refused;
    const auto *rpc = dynamic_cast<const rpc::RpcError *>(&error);
    if (rpc && rpc->kind() == rpc::RpcError::Kind::ServerError && rpc->className().isEmpty())
        return rpc->message();
    // Unlike UserReason there is no general sentence to fall back on: empty tells the caller that
    // the failure has no words of its own.
    return raisedWords(messageOf(error));
}

QString WithReason(const QString &message, const QString &reason)
{
    return reason.isEmpty() ? message : message + QStringLiteral("\r\n") + reason;
}

QString UserFailureText(const QString &purpose, const std::exception &error)
{
    return warningText(purpose, UserReason(error));
}

QString FailureText(const QString &purpose, const QString &message)
{
    return purpose + QStringLiteral("：") + message;
}

bool ToldAlready(const std::exception &error)
{
    return dynamic_cast<const ToldFailure *>(&error) != nullptr;
}

void ReportFailure(const QString &purpose, const std::exception &error, FailureAudience audience)
{
    if (ToldAlready(error))
        return;
    const QString message = messageOf(error);
    writeLog(FailureText(purpose, message));
    // Noted for background audiences too, so a user's action that keeps the failure to itself can
    // still ask when it ends.
    if (FailedForLostConnection(error))
        NoteLostConnection();
    if (audience != FailureAudience::User)
        return;
    // The lost connection takes the one road: the question to log in again.
    if (FailedForLostConnection(error))
        OfferLogInAgain();
    else
        ShowWarning(UserFailureText(purpose, error));
}

void ReportRefusedInput(const QString &field, const QString &message)
{
    ReportFailure(QStringLiteral("输入") + field, message, FailureAudience::Log);
    ShowWarning(QStringLiteral("输入的数据无效，请重新输入！"));
}

void ReportFailure(const QString &purpose, const std::exception &error, const QString &userText)
{
    if (ToldAlready(error))
        return;
    // The Log audience writes the line and notes a lost connection but shows nothing, so the user
    // gets a single box, from below.
    ReportFailure(purpose, error, FailureAudience::Log);
    if (FailedForLostConnection(error))
        OfferLogInAgain();
    else
        ShowWarning(userText);
}

void ReportFailure(const QString &purpose, const QString &message, FailureAudience audience)
{
    writeLog(FailureText(purpose, message));
    // A message with Latin letters is replaced in the box only; the log line above keeps it whole.
    if (audience == FailureAudience::User)
        ShowWarning(warningText(purpose, readableByUser(message) ? message : QStringLiteral("详细信息已记入出错日志。")));
}

} // namespace zelkor::client
