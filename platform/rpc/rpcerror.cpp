// RpcError: the platform's exception with its kind.
#include "platform/rpc/rpcerror.h"

namespace zelkor::rpc {

QString Refusal::fact(const QString &name) const
{
    for (const auto &[factName, text] : facts) {
        if (factName == name)
            return text;
    }
    return QString();
}

RpcError::RpcError(Kind kind, const QString &message, const QString &className)
    : std::runtime_error(message.toStdString()), m_kind(kind), m_message(message), m_className(className)
{
    // A refusal told without its facts (a SOAP fault) still names its code.
    if (kind == Kind::Refused)
        m_refusal.code = className;
}

RpcError::RpcError(const QString &message, Refusal refusal)
    : std::runtime_error(message.toStdString())
    , m_kind(Kind::Refused)
    , m_message(message)
    , m_className(refusal.code)
    , m_refusal(std::move(refusal))
{
}

bool RpcError::isKnownKind(quint8 code)
{
    return code >= static_cast<quint8>(Kind::NoConnection) && code <= static_cast<quint8>(Kind::Refused);
}

} // namespace zelkor::rpc
