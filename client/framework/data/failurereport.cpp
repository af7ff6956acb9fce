// The client's one failure path.
#include "client/framework/data/failurereport.h"

#include "client/framework/data/clienthome.h"
#include "client/framework/data/errorlog.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "common/messagebox.h"
#include "platform/rpc/rpcerror.h"

#include <QtGlobal>

namespace zelkor::client {

namespace {

QString messageOf(const std::exception &error)
{
    if (const auto *rpc = dynamic_cast<const rpc::RpcError *>(&error))
        return rpc->message();
    return QString::fromUtf8(error.what());
}

// A channel failure that the disconnected state has already shown to the user.
bool knownLostConnection(const std::exception &error)
{
    const auto *rpc = dynamic_cast<const rpc::RpcError *>(&error);
    if (!rpc || !DM || !DM->Disconnected())
        return false;
    switch (rpc->kind()) {
    case rpc::RpcError::Kind::NoConnection:
    case rpc::RpcError::Kind::Timeout:
    case rpc::RpcError::Kind::Protocol:
    case rpc::RpcError::Kind::SessionNotFound:
        return true;
    default:
        return false;
    }
}

void writeLog(const QString &line)
{
    if (!AppendErrorLog(ClientHome(), line))
        qWarning("error log: cannot write to %s: %s", qPrintable(ClientHome()), qPrintable(line));
}

void tellUser(const QString &purpose, const QString &message)
{
    const QString reason = message.trimmed();
    ShowWarning(reason.isEmpty() ? purpose + QStringLiteral("失败！")
                                 : purpose + QStringLiteral("失败：\r\n") + reason);
}

} // namespace

QString FailureText(const QString &purpose, const QString &message)
{
    return purpose + QStringLiteral("：") + message;
}

void ReportFailure(const QString &purpose, const std::exception &error, FailureAudience audience)
{
    const QString message = messageOf(error);
    writeLog(FailureText(purpose, message));
    if (audience == FailureAudience::User && !knownLostConnection(error))
        tellUser(purpose, message);
}

void ReportFailure(const QString &purpose, const QString &message, FailureAudience audience)
{
    writeLog(FailureText(purpose, message));
    if (audience == FailureAudience::User)
        tellUser(purpose, message);
}

} // namespace zelkor::client
