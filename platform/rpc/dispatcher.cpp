// Dispatcher: from a request's names to its implementation.
#include "platform/rpc/dispatcher.h"

#include "platform/rpc/session.h"

#include <exception>

namespace zelkor::rpc {

// Resolves a service and operation name to the bound handler, runs it on an object leased from the
// service's factory and passes the outputs to a callback. The invoke() that returns values wraps
// the callback one, so both go through the same checks and error conversion.
const OperationDecl *Dispatcher::find(const QString &service, const QString &operation) const
{
    const auto it = m_services.find(service);
    return it == m_services.end() ? nullptr : it->second.decl->find(operation);
}

std::vector<Value> Dispatcher::invoke(CallContext &context, const QString &service, const QString &operation,
                                      const std::vector<Value> &inputs) const
{
    std::vector<Value> result;
    // Producers must run inside this callback: once the inner invoke() returns, the service object
    // they may draw on has gone back.
    invoke(context, service, operation, inputs, [&result](std::vector<Value> &&outputs) {
        for (Value &v : outputs) {
            if (!v.isProducer())
                continue;
            QByteArray bytes;
            (*v.producer().produce)([&bytes](const QByteArray &chunk) { bytes += chunk; });
            // Replaces the producer only after it has run to its end, since v holds it.
            v = Value::binary(bytes);
        }
        result = std::move(outputs);
    });
    return result;
}

void Dispatcher::invoke(CallContext &context, const QString &service, const QString &operation,
                        const std::vector<Value> &inputs, const Answer &answer) const
{
    const auto svc = m_services.find(service);
    if (svc == m_services.end())
        throw RpcError(RpcError::Kind::UnknownService, QStringLiteral("Unknown service \"%1\"").arg(service));
    const OperationDecl *decl = svc->second.decl->find(operation);
    const auto handler = svc->second.handlers.find(operation);
    // An operation declared but never given a handler by implement() is answered like an
    // undeclared one.
    if (!decl || handler == svc->second.handlers.end())
        throw RpcError(RpcError::Kind::UnknownOperation,
                       QStringLiteral("Unknown operation \"%1\" of service \"%2\"").arg(operation, service));
    // Checked before acquire(), so a refused call takes no service object.
    if (decl->has(OperationFlag::NeedsLogin) && m_loginCheck) {
        const QString refusal = m_loginCheck(context.session().get());
        if (!refusal.isEmpty())
            throw RpcError(RpcError::Kind::ServerError, refusal);
    }
    // Only a write that honours the id sees it: any other operation runs as without one.
    if (!decl->has(OperationFlag::AppliedOnce))
        context.setWriteId(QString());
    // The lease lasts to the end of this function, so it covers the handler and answer() and is
    // released on an exception too.
    ServiceLease lease = svc->second.factory->acquire();
    lease.object().setContext(&context);
    try {
        // answer() runs inside the try as well, so a producer failing half-way is reported like a
        // failure of the handler.
        answer(handler->second(lease.object(), inputs));
    } catch (const RpcError &) {
        // Keeps the error's own kind; the handlers below would turn it into a ServerError.
        throw;
    } catch (const std::exception &e) {
        throw RpcError(RpcError::Kind::ServerError, QString::fromUtf8(e.what()), QStringLiteral("Exception"));
    } catch (...) {
        throw RpcError(RpcError::Kind::ServerError, QStringLiteral("Unknown error in %1.%2").arg(service, operation),
                       QStringLiteral("Exception"));
    }
}

} // namespace zelkor::rpc
