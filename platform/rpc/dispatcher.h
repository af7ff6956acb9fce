#pragma once
// Dispatcher: finds the implementation of a request's operation and runs it.
//
// Services are bound once at start with their factory and one member function
// per operation, each checked at compile time against the declaration:
//
//   dispatcher.bind<DemoService, DemoImpl>(perCall<DemoImpl>())
//       .implement<Echo>(&DemoImpl::Echo)
//       .implement<Divide>(&DemoImpl::Divide);
//
// invoke() serves any transport (the binary channel, the SOAP endpoint): it
// answers an unknown service or operation with an RpcError naming it, refuses
// operations flagged NeedsLogin for sessions the login check turns down, gets a
// service object from the factory, converts the values, calls, and returns the
// result and outs in declaration order.

#include "platform/rpc/callcontext.h"
#include "platform/rpc/servicefactory.h"
#include "platform/rpc/servicelibrary.h"
#include "platform/rpc/typed.h"

#include <functional>
#include <map>
#include <memory>

namespace zelkor::rpc {

class Dispatcher
{
public:
    using Handler = std::function<std::vector<Value>(ServiceObject &, const std::vector<Value> &)>;
    // Returns the refusal text, or an empty text when the session may call.
    using LoginCheck = std::function<QString(const Session *)>;

    struct Bound {
        const ServiceDecl *decl = nullptr;
        std::unique_ptr<ServiceFactory> factory;
        std::map<QString, Handler> handlers;
    };

    template <typename Svc, typename Impl>
    class Binding
    {
    public:
        explicit Binding(Bound &bound) : m_bound(bound) {}
        template <typename Op, typename Ret, typename... A>
        Binding &implement(Ret (Impl::*fn)(A...))
        {
            static_assert(Svc::template contains<Op>, "the service does not declare this operation");
            m_bound.handlers[Op::name()] = [fn](ServiceObject &object, const std::vector<Value> &inputs) {
                return Op::invoke(static_cast<Impl &>(object), fn, inputs);
            };
            return *this;
        }

    private:
        Bound &m_bound;
    };

    explicit Dispatcher(ServiceLibrary &library) : m_library(library) {}

    const ServiceLibrary &library() const { return m_library; }

    template <typename Svc, typename Impl>
    Binding<Svc, Impl> bind(std::unique_ptr<ServiceFactory> factory)
    {
        static_assert(std::is_base_of_v<ServiceObject, Impl>, "service implementations derive from ServiceObject");
        m_library.addService<Svc>();
        Bound &bound = m_services[Svc::name()];
        bound.decl = m_library.findService(Svc::name());
        bound.factory = std::move(factory);
        return Binding<Svc, Impl>(bound);
    }

    void setLoginCheck(LoginCheck check) { m_loginCheck = std::move(check); }

    const OperationDecl *find(const QString &service, const QString &operation) const;
    using Answer = std::function<void(std::vector<Value> &&outputs)>;

    // Calls the operation and hands its result and outs to `answer` while the
    // service object is still lent to the call, so that a produced Binary can
    // run (and be sent) before the object goes back. Throws RpcError (unknown
    // service or operation, bad values, not logged in, or the service's own
    // failure as a server error).
    void invoke(CallContext &context, const QString &service, const QString &operation,
                const std::vector<Value> &inputs, const Answer &answer) const;
    // The same, returning the outputs with every produced Binary run to its bytes.
    std::vector<Value> invoke(CallContext &context, const QString &service, const QString &operation,
                              const std::vector<Value> &inputs) const;

private:
    ServiceLibrary &m_library;
    std::map<QString, Bound> m_services;
    LoginCheck m_loginCheck;
};

} // namespace zelkor::rpc
