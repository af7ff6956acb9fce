// Errors of the typed layer: values that do not fit their declaration.
#include "platform/rpc/typed.h"

namespace zelkor::rpc::typed_detail {

// A structure is named by its own type, so a mismatch between two structures tells them apart.
static QString describe(const Value &v)
{
    if (v.type() == ValueType::Struct)
        return v.toStruct().typeName;
    return valueTypeName(v.type());
}

// Must not return: the callers read the value as the expected type right after this check.
void wrongType(const QString &expected, const Value &got)
{
    throw RpcError(RpcError::Kind::BadRequest,
                   QStringLiteral("Invalid value type: expected %1, got %2").arg(expected, describe(got)));
}

void wrongCount(const QString &what, std::size_t expected, std::size_t got)
{
    throw RpcError(RpcError::Kind::BadRequest,
                   QStringLiteral("%1: expected %2 values, got %3").arg(what).arg(expected).arg(got));
}

// Puts the parameter's name before the message and keeps the error's kind, so callers can still
// tell failures apart by kind.
void badParameter(const QString &name, const RpcError &error)
{
    throw RpcError(error.kind(), QStringLiteral("Parameter %1: %2").arg(name, error.message()));
}

void badVariant(const QVariant &v)
{
    throw RpcError(RpcError::Kind::BadRequest,
                   QStringLiteral("A Variant cannot carry a value of type %1").arg(QString::fromLatin1(v.typeName())));
}

} // namespace zelkor::rpc::typed_detail
