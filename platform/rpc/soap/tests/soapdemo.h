/*
 * Declares a small service library in typed form, implements it and serves it over HTTP for tests.
 * The structures and operations describe names, wire types and parameter directions; the
 * implementation classes supply matching C++ methods, which SoapDemoServer binds to the
 * declarations before it starts listening. A call made through the server object is encoded by its
 * codec, posted to the endpoint, dispatched to an implementation and decoded again from the reply.
 * Operations that keep values between calls rely on the session, as the implementation objects
 * hold no data.
 */
#pragma once
// The SOAP tests' demonstration library: structures with every scalar type, an
// array of structures, a service whose operations cover in, out, in-out and
// result parameters, faults and session values, and a second service that
// shares one operation name with the first. Served by a real endpoint on a
// free loopback port.

#include "platform/rpc/dispatcher.h"
#include "platform/rpc/servicelibrary.h"
#include "platform/rpc/sessionmanager.h"
#include "platform/rpc/soap/soapendpoint.h"
#include "platform/rpc/typed.h"

#include <httplib.h>

#include <memory>

namespace zelkor::rpc::soap::demo {

// The plain members start at zero or false, the values a left-out element stands for, so a default
// item and one read from an empty element agree.
struct TSoapItem {
    QString Name;
    qint32 Count = 0;
    qint64 Big = 0;
    bool Flag = false;
    double Ratio = 0;
    QDateTime Stamp;
    QByteArray Data;
    QString Ansi;
    QString Wide;

    static constexpr const char *kTypeName = "TSoapItem";
    // The order here is the order of the child elements on the wire, and reading is strict about
    // it. The three QString members differ only in their declared wire type.
    static auto fields()
    {
        return std::tuple{field<Utf8String>("Name", &TSoapItem::Name), field<Integer>("Count", &TSoapItem::Count),
                          field<Int64>("Big", &TSoapItem::Big), field<Boolean>("Flag", &TSoapItem::Flag),
                          field<Double>("Ratio", &TSoapItem::Ratio), field<DateTime>("Stamp", &TSoapItem::Stamp),
                          field<Binary>("Data", &TSoapItem::Data), field<AnsiString>("Ansi", &TSoapItem::Ansi),
                          field<WideString>("Wide", &TSoapItem::Wide)};
    }
    // The comparison covers all members, also one forgotten in fields(), so a round trip with a
    // non-default value there would fail. Ratio is compared exactly.
    bool operator==(const TSoapItem &) const = default;
};

using SoapItemArr = ArrayType<"SoapItemArr", StructType<TSoapItem>>;
using SoapTagArr = ArrayType<"SoapTagArr", Utf8String>;

// The result of Pack nests an array of structures and an array of plain texts inside a structure,
// so the codec has to recurse through both kinds.
struct TSoapBasket {
    QString Owner;
    QList<TSoapItem> Items;
    QList<QString> Tags;

    static constexpr const char *kTypeName = "TSoapBasket";
    static auto fields()
    {
        return std::tuple{field<Utf8String>("Owner", &TSoapBasket::Owner), field<SoapItemArr>("Items", &TSoapBasket::Items),
                          field<SoapTagArr>("Tags", &TSoapBasket::Tags)};
    }
    bool operator==(const TSoapBasket &) const = default;
};

// Secret is declared with OperationFlag::None instead, which leaves one operation in the library
// that is not offered on SOAP.
inline constexpr unsigned kSoap = OperationFlag::OfferedOnSoap;

using Echo = Operation<"Echo", kSoap, Utf8String, In<"AText", Utf8String>>;
using Divide = Operation<"Divide", kSoap, Integer, In<"ANumerator", Integer>, In<"ADenominator", Integer>,
                         Out<"ARemainder", Integer>, InOut<"ACalls", Int64>>;
using Pack = Operation<"Pack", kSoap, StructType<TSoapBasket>, In<"AOwner", WideString>, In<"AItems", SoapItemArr>,
                       Out<"ACount", Integer>>;
using Fail = Operation<"Fail", kSoap, NoResult, In<"AMsg", Utf8String>>;
using Ping = Operation<"Ping", kSoap, NoResult>;
using Remember = Operation<"Remember", kSoap, NoResult, In<"AName", Utf8String>, In<"AValue", Utf8String>>;
using Recall = Operation<"Recall", kSoap, Utf8String, In<"AName", Utf8String>>;
using Forget = Operation<"Forget", kSoap, NoResult>;
using Secret = Operation<"Secret", OperationFlag::None, Utf8String>;
// Answers a text with a control character, which XML cannot carry.
using Bell = Operation<"Bell", kSoap, Utf8String>;
using SoapDemo = Service<"SoapDemo", Echo, Divide, Pack, Fail, Ping, Remember, Recall, Forget, Secret, Bell>;

using Shout = Operation<"Shout", kSoap, Utf8String, In<"AText", Utf8String>>;
using OtherDemo = Service<"OtherDemo", Echo, Shout>;

// Signatures follow the declarations: the result is the return value, In parameters are const
// references, and Out and InOut parameters are plain references in declared order. A change to an
// Operation above needs the same change here.
class SoapDemoImpl : public ServiceObject
{
public:
    QString Echo(const QString &text) { return text; }
    qint32 Divide(const qint32 &n, const qint32 &d, qint32 &remainder, qint64 &calls);
    TSoapBasket Pack(const QString &owner, const QList<TSoapItem> &items, qint32 &count);
    void Fail(const QString &msg);
    void Ping() {}
    void Remember(const QString &name, const QString &value);
    QString Recall(const QString &name);
    void Forget() { context().endSession(); }
    QString Secret() { return QStringLiteral("secret"); }
    // The method itself succeeds; the trouble starts only when its answer is written as XML, after
    // the service code has run.
    QString Bell() { return QStringLiteral("ding") + QChar(7); }
};

class OtherDemoImpl : public ServiceObject
{
public:
    // The prefix tells which service answered the shared operation name: "hi" comes back as
    // "other: hi" here and as "hi" from SoapDemo.
    QString Echo(const QString &text) { return QStringLiteral("other: ") + text; }
    QString Shout(const QString &text) { return text.toUpper(); }
};

// A status of 0 means that the client got no HTTP answer, for example because the connection
// failed or the read timed out.
struct HttpReply {
    int status = 0;
    QByteArray body;
};

// The endpoint on 127.0.0.1 with its dispatcher and sessions, and a plain HTTP client to it.
class SoapDemoServer
{
public:
    explicit SoapDemoServer(SoapSettings settings = {});
    ~SoapDemoServer();

    // An empty service name posts to /SOAP without a service parameter, leaving the choice of
    // service to the endpoint.
    HttpReply post(const QByteArray &body, const QString &service = QStringLiteral("SoapDemo")) const;
    HttpReply get(const QString &pathAndQuery) const;
    QString url(const QString &pathAndQuery) const;

    // Encodes a call of Op, posts it and decodes the answer (a fault is thrown).
    template <typename Op>
    std::vector<Value> call(const std::vector<Value> &inputs, QString sessionIn = {}, QString *sessionOut = nullptr,
                            const QString &service = QStringLiteral("SoapDemo")) const
    {
        // The declaration is looked up in the named service, so for an operation of OtherDemo the
        // service has to be passed; the default would search SoapDemo.
        const OperationDecl &op = decl(service, Op::name());
        const HttpReply r = post(codec.encodeRequest(op, inputs, sessionIn), service);
        // The HTTP status is not looked at: the body alone decides between values and a thrown
        // fault. Tests that care about the status use post() directly.
        return codec.decodeResponse(op, r.body, sessionOut);
    }
    const OperationDecl &decl(const QString &service, const QString &operation) const;

    static ServiceLibrary makeLibrary();

    // Members are initialised in this order and destroyed in reverse. The library comes first
    // because the dispatcher and the codec are built from it, and the endpoint follows the
    // sessions and dispatcher it is given, so it goes before them.
    ServiceLibrary library = makeLibrary();
    SessionManager sessions;
    Dispatcher dispatcher {library};
    std::unique_ptr<SoapEndpoint> endpoint;
    SoapCodec codec {library};
    quint16 port = 0;
};

} // namespace zelkor::rpc::soap::demo
