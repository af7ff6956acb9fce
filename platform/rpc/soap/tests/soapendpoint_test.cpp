// The SOAP endpoint over real HTTP on loopback: calls, faults, malformed
// envelopes, service resolution, the per-operation switch, sessions and the WSDL.
#include "platform/rpc/session.h"
#include "platform/rpc/soap/tests/soapdemo.h"

#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace soapendpoint_test {

using namespace zelkor::rpc;
using namespace zelkor::rpc::soap;
using namespace zelkor::rpc::soap::demo;

// Most tests start their own SoapDemoServer and reach it in two ways: server.call runs a whole
// well-formed call, while server.post sends given bytes where the status, the fault or the raw
// body matters. faultOf turns such a reply back into the RpcError it carries, by expecting status
// 500 and letting the codec throw. Limits are handed over when a server is made, so a test of a
// smaller limit starts a second server beside the first. Several tests end with an ordinary call,
// to show that refused requests left the server working.
RpcError faultOf(const SoapDemoServer &server, const HttpReply &reply)
{
    EXPECT_EQ(reply.status, 500) << reply.body.toStdString();
    try {
        // Echo's declaration serves for whichever operation was called: a fault is thrown as an
        // RpcError, so the declared outputs do not come into play.
        server.codec.decodeResponse(server.decl(QStringLiteral("SoapDemo"), QStringLiteral("Echo")), reply.body);
    } catch (const RpcError &e) {
        return e;
    }
    // Reached when the body decodes as a normal answer. The failure is recorded here, and the
    // empty error lets the calling test run on to its own checks.
    ADD_FAILURE() << "no fault: " << reply.body.toStdString();
    return RpcError(RpcError::Kind::ServerError, {});
}

TEST(SoapEndpoint, CallWithInOutInOutAndResult)
{
    SoapDemoServer server;
    // 17 divided by 5 gives 3 and remainder 2, and the third value goes in as 41 and comes back as
    // 42, so one call covers values passed in, out and both ways.
    const auto out = server.call<Divide>({Value::integer(17), Value::integer(5), Value::int64(41)});
    EXPECT_EQ(out, (std::vector<Value>{Value::integer(3), Value::integer(2), Value::int64(42)}));

    TSoapItem item;
    // An XML parser turns a literal CR LF into LF, so this text comes back equal only if the
    // carriage return is written as a character reference.
    item.Name = QStringLiteral("第一行\r\n第二行");
    // The length is given because the first byte is zero: read as a C string, the data would end
    // before it began.
    item.Data = QByteArray("\x00\x10", 2);
    const auto packed = server.call<Pack>({Value::wide(QStringLiteral("张三")), SoapItemArr::toValue({item, item})});
    // An ASSERT, since both entries are indexed below.
    ASSERT_EQ(packed.size(), 2u);
    const TSoapBasket basket = StructType<TSoapBasket>::fromValue(packed[0]);
    EXPECT_EQ(basket.Owner, QStringLiteral("张三"));
    EXPECT_EQ(basket.Items, (QList<TSoapItem>{item, item}));
    EXPECT_EQ(packed[1].toInteger(), 2);

    // An operation without result or outs still answers, with an empty response element.
    EXPECT_TRUE(server.call<Ping>({}).empty());
}

TEST(SoapEndpoint, ServiceFailureIsAServerFault)
{
    SoapDemoServer server;
    // Encoded and posted by hand rather than through call, so that the fault code in the raw body
    // can be checked as well as the decoded error.
    const HttpReply reply = server.post(server.codec.encodeRequest(server.decl(QStringLiteral("SoapDemo"), QStringLiteral("Fail")),
                                                                   {Value::utf8(QStringLiteral("账套无效"))}));
    EXPECT_TRUE(reply.body.contains("SOAP-ENV:Server"));
    const RpcError e = faultOf(server, reply);
    EXPECT_EQ(e.kind(), RpcError::Kind::ServerError);
    EXPECT_EQ(e.message(), QStringLiteral("账套无效"));

    // An answer XML cannot carry is the server's fault too, not a changed text.
    const RpcError bell = faultOf(server, server.post(server.codec.encodeRequest(server.decl(QStringLiteral("SoapDemo"), QStringLiteral("Bell")), {})));
    // U+0007 is a control character that XML 1.0 does not allow even as a character reference, so
    // the answer cannot be written and the fault names the character instead.
    EXPECT_EQ(bell.kind(), RpcError::Kind::ServerError);
    EXPECT_TRUE(bell.message().contains(QStringLiteral("U+0007"))) << bell.message().toStdString();
}

TEST(SoapEndpoint, MalformedEnvelopesAnswerClientFaultsAndTheServerKeepsServing)
{
    SoapDemoServer server;
    // The Envelope is left open here: body closes it around a call, and the case without a Body
    // closes it by itself.
    const QByteArray env = "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:t=\"urn:zelkor-test:SoapDemoLibrary\">";
    const auto body = [&](const QByteArray &inner) { return env + "<s:Body>" + inner + "</s:Body></s:Envelope>"; };
    // Both texts are well-formed XML, so a plain syntax check would let them through: one nests 40
    // elements inside the call, the other puts 200,001 empty ones side by side.
    const QByteArray deep = QByteArray("<t:Echo>") + QByteArray("<a>").repeated(40) + QByteArray("</a>").repeated(40) + "</t:Echo>";
    const QByteArray many = "<t:Echo>" + QByteArray("<x/>").repeated(200001) + "</t:Echo>";

    struct Case {
        const char *name;
        QByteArray body;
        // The default lets a case give just its name and body; the unknown service is the one that
        // overrides it.
        QString service = QStringLiteral("SoapDemo");
    };
    // The cases run from text that is no XML, over envelopes of the wrong shape, to sound
    // envelopes whose call cannot be resolved or read, and then to size. The truncated one keeps
    // 60 bytes, which ends inside the value of xmlns:s, so not even the first tag is complete. The
    // root without a prefix has the right local name but no namespace.
    const std::vector<Case> cases{
        {"empty body", ""},
        {"not XML", "hello"},
        {"truncated", body("<t:Echo><t:AText>x</t:AText></t:Echo>").left(60)},
        {"mismatched tags", body("<t:Echo><t:AText>x</t:ATxt></t:Echo>")},
        {"document type with an entity", "<!DOCTYPE s [<!ENTITY e \"x\">]>" + body("<t:Echo><t:AText>&e;</t:AText></t:Echo>")},
        {"undeclared entity", body("<t:Echo><t:AText>&boom;</t:AText></t:Echo>")},
        {"root is not an Envelope", "<Envelope><Body><Echo/></Body></Envelope>"},
        {"no Body", env + "</s:Envelope>"},
        {"two calls in the Body", body("<t:Echo/><t:Echo/>")},
        {"unknown operation", body("<t:Nothing/>")},
        {"unknown service", body("<t:Echo/>"), QStringLiteral("NoSuchService")},
        {"operation not offered on SOAP", body("<t:Secret/>")},
        {"wrong value type", body("<t:Divide><t:ANumerator>drei</t:ANumerator></t:Divide>")},
        {"parameters out of order", body("<t:Divide><t:ADenominator>1</t:ADenominator><t:ANumerator>1</t:ANumerator></t:Divide>")},
        {"nesting too deep", body(deep)},
        {"too many elements", body(many)},
    };
    for (const auto &c : cases) {
        const HttpReply reply = server.post(c.body, c.service);
        // SOAP 1.1 over HTTP sends a fault with status 500 even when the client caused it; the
        // fault code in the body tells the two apart.
        EXPECT_EQ(reply.status, 500) << c.name;
        EXPECT_TRUE(reply.body.contains("SOAP-ENV:Client")) << c.name << ": " << reply.body.left(400).toStdString();
    }
    // The loop looked at the fault code alone; here the decoded error must also keep its kind and
    // name the operation that was asked for.
    const RpcError unknown = faultOf(server, server.post(body("<t:Nothing/>")));
    EXPECT_EQ(unknown.kind(), RpcError::Kind::UnknownOperation);
    EXPECT_TRUE(unknown.message().contains(QStringLiteral("Nothing")));

    SoapSettings small;
    small.limits.maxEnvelopeBytes = 4096;
    SoapDemoServer capped(small);
    // The 8,192 letters alone are twice the cap of 4,096 bytes. This is refused with the HTTP
    // status 413, not with the 500 of a fault.
    const HttpReply oversize = capped.post(body("<t:Echo><t:AText>" + QByteArray(8192, 'x') + "</t:AText></t:Echo>"));
    EXPECT_EQ(oversize.status, 413);

    EXPECT_EQ(server.call<Echo>({Value::utf8(QStringLiteral("还在"))}), std::vector<Value>{Value::utf8(QStringLiteral("还在"))});
    EXPECT_EQ(capped.call<Echo>({Value::utf8(QStringLiteral("还在"))}), std::vector<Value>{Value::utf8(QStringLiteral("还在"))});
    EXPECT_EQ(server.sessions.count(), 0u) << "failed calls leave no sessions behind";
}

// `count` attributes named a0, a1, ... for a start tag.
QByteArray attributes(int count, int first = 0)
{
    // Each attribute starts with a space, so the result can follow an element name directly. A tag
    // may not repeat a name, so first shifts the numbering for a second run in the same tag:
    // attributes(2, 5) gives a5 and a6.
    QByteArray out;
    for (int i = first; i < first + count; ++i)
        out += " a" + QByteArray::number(i) + "=\"" + QByteArray::number(i) + "\"";
    return out;
}

TEST(SoapEndpoint, AttributesAreCappedWhileTheEnvelopeIsRead)
{
    SoapDemoServer server;
    // The default limits, which the server made without settings is expected to use too; the
    // counts below are computed from them and follow if a default changes.
    const SoapLimits limits;
    const QByteArray env = "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:t=\"urn:zelkor-test:SoapDemoLibrary\">";
    const auto echo = [&](const QByteArray &attrs) {
        return env + "<s:Body><t:Echo" + attrs + "><t:AText>x</t:AText></t:Echo></s:Body></s:Envelope>";
    };

    // 80,000 attributes on one element. Just past the cap the tag repeats an
    // attribute and it ends in a syntax error: a reader that took the whole tag
    // would report one of those; the fault names the cap instead, so reading
    // stopped there.
    const int cap = limits.maxAttributesPerElement;
    // The parts add up to 80,000: cap + 1 attributes named a0 to a(cap), the repeated a0, and
    // 80,000 - cap - 2 more numbered from cap + 1, so that a0 is the one name given twice. The
    // exclamation mark is the syntax error.
    const QByteArray flood = attributes(cap + 1) + " a0=\"again\"" + attributes(80000 - cap - 2, cap + 1) + " ! ";
    const HttpReply refused = server.post(echo(flood));
    EXPECT_TRUE(refused.body.contains("SOAP-ENV:Client")) << refused.body.left(400).toStdString();
    const RpcError e = faultOf(server, refused);
    EXPECT_EQ(e.kind(), RpcError::Kind::Protocol);
    EXPECT_TRUE(e.message().contains(QStringLiteral("more than %1 attributes on one element").arg(cap))) << e.message().toStdString();

    // Namespace declarations count as attributes, and those in scope at one
    // element (its own and its ancestors') have a cap of their own; the
    // declarations of an element that has ended are out of scope.
    const auto declare = [](int count, const QByteArray &prefix) {
        QByteArray out;
        for (int i = 0; i < count; ++i)
            out += " xmlns:" + prefix + QByteArray::number(i) + "=\"urn:" + prefix + QByteArray::number(i) + "\"";
        return out;
    };
    const int inScope = limits.maxNamespaceDeclarations;
    // 30 declarations and cap - 29 plain attributes make cap + 1, one too many, though the plain
    // attributes alone would stay under the cap.
    EXPECT_TRUE(faultOf(server, server.post(echo(declare(30, "p") + attributes(cap - 29))))
                    .message()
                    .contains(QStringLiteral("more than %1 attributes on one element").arg(cap)));
    const auto nested = [&](const QByteArray &first, const QByteArray &second) {
        return env + "<s:Body><t:Echo" + first + "><t:AText" + second + ">z</t:AText></t:Echo></s:Body></s:Envelope>";
    };
    // The Envelope declares 2 prefixes, the call 40 and its parameter inScope - 41, which makes
    // inScope + 1. Spread over three open elements, they exceed the cap only if ancestors are
    // counted in.
    const RpcError tooMany = faultOf(server, server.post(nested(declare(40, "p"), declare(inScope - 2 - 40 + 1, "q"))));
    EXPECT_TRUE(tooMany.message().contains(QStringLiteral("more than %1 namespace declarations in scope").arg(inScope)))
        << tooMany.message().toStdString();
    // One declaration fewer gives exactly inScope, which is still accepted.
    const HttpReply justInScope = server.post(nested(declare(40, "p"), declare(inScope - 2 - 40, "q")));
    EXPECT_EQ(justInScope.status, 200) << justInScope.body.left(400).toStdString();
    // Ten rounds of two elements with 40 declarations each make 800 in all, but with the
    // Envelope's 2 no more than 42 are in scope at a time. Self-closed elements and those with an
    // end tag are both used, as each form has to release its declarations.
    QByteArray siblings;
    for (int i = 0; i < 10; ++i)
        siblings += "<t:Note" + declare(40, "n") + "/><t:Note" + declare(40, "m") + "></t:Note>";
    const HttpReply ended = server.post(env + "<s:Header>" + siblings + "</s:Header><s:Body><t:Echo" + declare(40, "p")
                                        + "><t:AText>w</t:AText></t:Echo></s:Body></s:Envelope>");
    ASSERT_EQ(ended.status, 200) << ended.body.left(400).toStdString();
    EXPECT_EQ(server.codec.decodeResponse(server.decl(QStringLiteral("SoapDemo"), QStringLiteral("Echo")), ended.body),
              std::vector<Value>{Value::utf8(QStringLiteral("w"))});

    // A tag right at the cap is read as before, and the call is answered.
    const HttpReply atCap = server.post(echo(attributes(cap)));
    ASSERT_EQ(atCap.status, 200) << atCap.body.left(400).toStdString();
    EXPECT_EQ(server.codec.decodeResponse(server.decl(QStringLiteral("SoapDemo"), QStringLiteral("Echo")), atCap.body),
              std::vector<Value>{Value::utf8(QStringLiteral("x"))});

    // The cap over the whole envelope: its two namespace declarations and the call's attributes.
    SoapSettings settings;
    // This is 122. It is spread over several elements below, so the sum over the envelope is what
    // counts.
    settings.limits.maxAttributes = 2 + 60 + 60;
    SoapDemoServer capped(settings);
    // Exactly at the cap: 2 on the Envelope, 60 on the call, and on the parameter 58 plus xsi:nil
    // and the declaration of xsi, which makes 122. Both runs may start at a0 because names must
    // differ only within one tag.
    const QByteArray total = env + "<s:Body><t:Echo" + attributes(60) + "><t:AText" + attributes(58)
        + " xsi:nil=\"false\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">y</t:AText></t:Echo></s:Body></s:Envelope>";
    const HttpReply whole = capped.post(total);
    ASSERT_EQ(whole.status, 200) << whole.body.left(400).toStdString();
    EXPECT_EQ(capped.codec.decodeResponse(capped.decl(QStringLiteral("SoapDemo"), QStringLiteral("Echo")), whole.body),
              std::vector<Value>{Value::utf8(QStringLiteral("y"))});
    // 2 + 60 + 61 = 123, one over the cap.
    const QByteArray overTotal = env + "<s:Body><t:Echo" + attributes(60) + "><t:AText" + attributes(61) + ">y</t:AText></t:Echo></s:Body></s:Envelope>";
    const RpcError over = faultOf(capped, capped.post(overTotal));
    EXPECT_TRUE(over.message().contains(QStringLiteral("more than %1 attributes in the envelope").arg(settings.limits.maxAttributes)))
        << over.message().toStdString();

    // Calls go on as before, on both servers.
    EXPECT_EQ(server.call<Echo>({Value::utf8(QStringLiteral("还在"))}), std::vector<Value>{Value::utf8(QStringLiteral("还在"))});
    EXPECT_EQ(capped.call<Echo>({Value::utf8(QStringLiteral("还在"))}), std::vector<Value>{Value::utf8(QStringLiteral("还在"))});
}

TEST(SoapEndpoint, WithoutServiceParameterAUniqueOperationNameIsEnough)
{
    SoapDemoServer server;
    // After the values come the session id to send, the place for the id that is returned, and the
    // service to call.
    const auto shout = server.call<Shout>({Value::utf8(QStringLiteral("abc"))}, {}, nullptr, QStringLiteral("OtherDemo"));
    EXPECT_EQ(shout, std::vector<Value>{Value::utf8(QStringLiteral("ABC"))});

    const auto &shoutDecl = server.decl(QStringLiteral("OtherDemo"), QStringLiteral("Shout"));
    // No service is named here. Shout belongs to one service only, so the operation name is enough
    // to find it.
    const HttpReply unnamed = server.post(server.codec.encodeRequest(shoutDecl, {Value::utf8(QStringLiteral("xyz"))}), QString());
    EXPECT_EQ(server.codec.decodeResponse(shoutDecl, unnamed.body), std::vector<Value>{Value::utf8(QStringLiteral("XYZ"))});

    const auto &echoDecl = server.decl(QStringLiteral("SoapDemo"), QStringLiteral("Echo"));
    // Both services have an Echo, so the call cannot be resolved, and the fault has to name the
    // two candidates.
    const RpcError ambiguous = faultOf(server, server.post(server.codec.encodeRequest(echoDecl, {Value::utf8({})}), QString()));
    EXPECT_TRUE(ambiguous.message().contains(QStringLiteral("SoapDemo")) && ambiguous.message().contains(QStringLiteral("OtherDemo")))
        << ambiguous.message().toStdString();
    // With the service named, the same operation name reaches OtherDemo's own Echo, which shows
    // itself by the prefix in its answer.
    EXPECT_EQ(server.call<Echo>({Value::utf8(QStringLiteral("x"))}, {}, nullptr, QStringLiteral("OtherDemo")),
              std::vector<Value>{Value::utf8(QStringLiteral("other: x"))});
}

TEST(SoapEndpoint, TheServerDecidesWhichOperationsAreOffered)
{
    SoapDemoServer server;
    EXPECT_FALSE(server.endpoint->isOffered(QStringLiteral("SoapDemo"), QStringLiteral("Secret")));
    // The switches are turned while the server is already running, and the very next calls must
    // follow them.
    server.endpoint->setOffered(QStringLiteral("SoapDemo"), QStringLiteral("Secret"), true);
    server.endpoint->setOffered(QStringLiteral("SoapDemo"), QStringLiteral("Echo"), false);
    EXPECT_EQ(server.call<Secret>({}), std::vector<Value>{Value::utf8(QStringLiteral("secret"))});
    const auto &echoDecl = server.decl(QStringLiteral("SoapDemo"), QStringLiteral("Echo"));
    const RpcError refused = faultOf(server, server.post(server.codec.encodeRequest(echoDecl, {Value::utf8({})})));
    EXPECT_TRUE(refused.message().contains(QStringLiteral("not offered"))) << refused.message().toStdString();

    // The WSDL follows the same switches: an operation turned on appears in it, and one turned off
    // is gone.
    const QByteArray wsdl = server.get(QStringLiteral("/SOAP?service=SoapDemo&wsdl")).body;
    EXPECT_TRUE(wsdl.contains("name=\"Secret\""));
    EXPECT_FALSE(wsdl.contains("name=\"Echo\""));
}

TEST(SoapEndpoint, ALoginOverSoapKeepsASessionThatExpiresWhenIdle)
{
    SoapDemoServer server;
    auto now = std::chrono::steady_clock::now();
    // The session clock reads now by reference, so moving the variable ahead makes sessions idle
    // without any waiting.
    server.endpoint->sessions().setClock([&now] { return now; });

    // A call that stores nothing leaves no session.
    QString none = QStringLiteral("x");
    server.call<Echo>({Value::utf8(QStringLiteral("a"))}, {}, &none);
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(server.sessions.count(), 0u);

    QString session;
    server.call<Remember>({Value::utf8(QStringLiteral("UserID")), Value::utf8(QStringLiteral("7"))}, {}, &session);
    // Remember stored a value, so an id must come back. The calls below depend on it, hence the
    // ASSERT.
    ASSERT_FALSE(session.isEmpty());
    EXPECT_EQ(server.call<Recall>({Value::utf8(QStringLiteral("UserID"))}, session),
              std::vector<Value>{Value::utf8(QStringLiteral("7"))});
    EXPECT_EQ(server.call<Recall>({Value::utf8(QStringLiteral("UserID"))}),
              std::vector<Value>{Value::utf8(QString())}) << "no header, no session";

    // A session of the binary channel cannot be named over SOAP.
    const auto tcpSession = server.sessions.create(std::weak_ptr<EventTarget>());
    // With 9 stored here, reaching this session by its id would answer 9 instead of an empty text.
    tcpSession->setValue(QStringLiteral("UserID"), QStringLiteral("9"));
    EXPECT_EQ(server.call<Recall>({Value::utf8(QStringLiteral("UserID"))}, tcpSession->id()),
              std::vector<Value>{Value::utf8(QString())});

    // One second short of the limit nothing may expire; expireIdle returns how many sessions it
    // ended.
    now += server.endpoint->sessions().idleTime() - std::chrono::seconds(1);
    EXPECT_EQ(server.endpoint->sessions().expireIdle(), 0);
    EXPECT_EQ(server.call<Recall>({Value::utf8(QStringLiteral("UserID"))}, session),
              std::vector<Value>{Value::utf8(QStringLiteral("7"))}) << "each call restarts the idle time";
    // Counted from the Recall just made, the session is now one second over its idle time. The
    // session of the binary channel has also been left alone, yet the result is 1 and not 2.
    now += server.endpoint->sessions().idleTime() + std::chrono::seconds(1);
    EXPECT_EQ(server.endpoint->sessions().expireIdle(), 1);
    EXPECT_FALSE(server.sessions.find(session));
    EXPECT_TRUE(server.sessions.find(tcpSession->id())) << "only SOAP sessions expire";

    // Ending the session in a call (a logout) answers without a session header.
    QString again;
    server.call<Remember>({Value::utf8(QStringLiteral("UserID")), Value::utf8(QStringLiteral("8"))}, {}, &again);
    QString after = QStringLiteral("x");
    // The session is sent along, so Forget can end it; after starts non-empty for the same reason
    // as none above.
    server.call<Forget>({}, again, &after);
    EXPECT_TRUE(after.isEmpty());
    EXPECT_FALSE(server.sessions.find(again));
}

TEST(SoapEndpoint, KeptSessionsAreBounded)
{
    SoapSettings settings;
    // Five logins follow, two more than may be kept.
    settings.maxSessions = 3;
    SoapDemoServer server(settings);
    QStringList ids;
    for (int i = 0; i < 5; ++i) {
        QString id;
        server.call<Remember>({Value::utf8(QStringLiteral("n")), Value::utf8(QString::number(i))}, {}, &id);
        ids << id;
    }
    // The SOAP side and the server's session list must agree, so a session dropped for the cap has
    // to leave both.
    EXPECT_EQ(server.endpoint->sessions().count(), 3u);
    EXPECT_EQ(server.sessions.count(), 3u);
    // The newest login must survive; which of the older ones had to go is not checked.
    EXPECT_TRUE(server.sessions.find(ids.last()));
}

TEST(SoapEndpoint, WsdlPerServiceAndBadWsdlRequests)
{
    SoapDemoServer server;
    const HttpReply wsdl = server.get(QStringLiteral("/SOAP?service=SoapDemo&wsdl"));
    ASSERT_EQ(wsdl.status, 200);
    QXmlStreamReader reader(wsdl.body);
    QStringList operations;
    QString location;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        // Each operation stands in the port type and again in the binding, so a name already seen
        // is skipped and the order of the port type remains. The namespace test keeps out the SOAP
        // element of the same local name inside the binding, which has no name attribute.
        if (reader.name() == QLatin1String("operation") && reader.namespaceUri() == QLatin1String(kWsdlNamespace)
            && !operations.contains(reader.attributes().value(QLatin1String("name"))))
            operations << reader.attributes().value(QLatin1String("name")).toString();
        if (reader.name() == QLatin1String("address"))
            location = reader.attributes().value(QLatin1String("location")).toString();
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    // Secret is missing from the list because it is not offered unless switched on.
    EXPECT_EQ(operations, (QStringList{"Echo", "Divide", "Pack", "Fail", "Ping", "Remember", "Recall", "Forget", "Bell"}));
    EXPECT_EQ(location, server.url(QStringLiteral("/SOAP?service=SoapDemo")));

    // The query word is accepted in capitals too. An unknown service is 404, while a request that
    // lacks the service or the wsdl word is 400.
    EXPECT_EQ(server.get(QStringLiteral("/SOAP?service=OtherDemo&WSDL")).status, 200);
    EXPECT_EQ(server.get(QStringLiteral("/SOAP?service=Nothing&wsdl")).status, 404);
    EXPECT_EQ(server.get(QStringLiteral("/SOAP?wsdl")).status, 400);
    EXPECT_EQ(server.get(QStringLiteral("/SOAP?service=SoapDemo")).status, 400);
}

} // namespace soapendpoint_test
