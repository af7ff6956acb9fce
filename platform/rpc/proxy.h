#pragma once
// Proxy<Service>: the client side of a declared service. Every call runs the
// same steps from the operation's declaration: clear the out arguments, send
// the in and in-out values in declaration order, wait synchronously, then read
// the result and the outs in declaration order.
//
//   Proxy<DemoService> demo(channel, QStringLiteral("DemoLibrary"));
//   qint32 remainder; qint64 calls = 0;
//   const qint32 q = demo.call<Divide>(17, 5, remainder, calls);

#include "platform/rpc/clientchannel.h"
#include "platform/rpc/typed.h"

namespace zelkor::rpc {

template <typename Svc>
class Proxy
{
public:
    // serviceName: the name configured for the remote service, when it differs.
    Proxy(ClientChannel &channel, QString library, QString serviceName = Svc::name())
        : m_channel(channel), m_library(std::move(library)), m_service(std::move(serviceName))
    {
    }

    template <typename Op, typename... A>
    typename Op::result::cpp call(A &&...args)
    {
        static_assert(Svc::template contains<Op>, "the service does not declare this operation");
        Op::clearOutputs(args...);
        const std::vector<Value> outputs =
            m_channel.call(m_library, m_service, Op::name(), Op::inputsFrom(args...), Op::flags);
        return Op::applyOutputs(outputs, args...);
    }

    // For an operation whose result is a StreamedBinary: the result's bytes go
    // to the sink while the answer arrives (ClientChannel::callStreamed); the
    // outs are read as by call(). This layer owns the declaration: typed
    // arguments in, values out, outs back; the channel knows no operations.
    template <typename Op, typename... A>
    void callStreamed(const BinaryChunkSink &sink, A &&...args)
    {
        static_assert(Svc::template contains<Op>, "the service does not declare this operation");
        static_assert(std::is_same_v<typename Op::result, StreamedBinary>, "the operation's result is not streamed");
        Op::clearOutputs(args...);
        const std::vector<Value> outputs =
            m_channel.callStreamed(m_library, m_service, Op::name(), Op::inputsFrom(args...), sink);
        Op::applyOutputs(outputs, args...);
    }

    ClientChannel &channel() const { return m_channel; }

private:
    ClientChannel &m_channel;
    QString m_library;
    QString m_service;
};

// One operation of a proxy as a callable member with the operation's own
// signature (Op::Signature), so that a contract proxy reads like a class with
// one method per operation:
//
//   class MapProxy {
//       Proxy<MapService> m_proxy;
//   public:
//       ProxyMethod<MapService, Move> Move {m_proxy};   // called as map.Move(point, steps, msg)
//   };
template <typename Svc, typename Op, typename Sig = typename Op::Signature>
class ProxyMethod;

template <typename Svc, typename Op, typename R, typename... A>
class ProxyMethod<Svc, Op, R(A...)>
{
public:
    explicit ProxyMethod(Proxy<Svc> &proxy) : m_proxy(&proxy) {}
    ProxyMethod(const ProxyMethod &) = delete;
    ProxyMethod &operator=(const ProxyMethod &) = delete;

    R operator()(A... args) const { return m_proxy->template call<Op>(args...); }
    // The result's bytes handed to the sink as they arrive (Proxy::callStreamed);
    // here only so that a proxy's member reads as its operation: GetData.streamed(sink, ...).
    void streamed(const BinaryChunkSink &sink, A... args) const
        requires std::is_same_v<typename Op::result, StreamedBinary>
    {
        m_proxy->template callStreamed<Op>(sink, args...);
    }

private:
    Proxy<Svc> *m_proxy;
};

} // namespace zelkor::rpc
