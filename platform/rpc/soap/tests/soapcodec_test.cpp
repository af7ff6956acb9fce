// The SOAP codec without a socket: every type round-trips through request and
// response envelopes, texts keep their line breaks, left-out elements read as
// empty values, and values XML cannot carry are refused.
#include "platform/rpc/soap/soapcodec.h"
#include "platform/rpc/soap/tests/soapdemo.h"

#include <gtest/gtest.h>

namespace soapcodec_test {

using namespace zelkor::rpc;
using namespace zelkor::rpc::soap;
using namespace zelkor::rpc::soap::demo;

// The library is built on the first call and lives until the program ends, so op() can hand out
// references into it and a codec made in one test shares it with the others.
const ServiceLibrary &lib()
{
    static const ServiceLibrary l = SoapDemoServer::makeLibrary();
    return l;
}

// The lookup result is dereferenced unchecked, so the name must be an operation of SoapDemo. The
// hand-written calls below are looked up by their element name and have to keep to this too.
const OperationDecl &op(const char *name)
{
    return *lib().findService(QStringLiteral("SoapDemo"))->find(QString::fromLatin1(name));
}

TSoapItem sampleItem()
{
    TSoapItem item;
    // An XML parser turns a literal CR LF into a single LF, so this text comes back equal only if
    // the carriage return is written as a character reference. The ampersand and angle brackets
    // need escaping as well.
    item.Name = QStringLiteral("客户\r\n第二行 & <标签> \"引号\"\t");
    // The smallest qint32, -2147483648, is written as a difference because 2147483648 alone does
    // not fit an int.
    item.Count = -2147483647 - 1;
    // This is 2^53 + 1; a detour through a double would turn it into 9007199254740992.
    item.Big = 9007199254740993LL;
    item.Flag = true;
    // The sum is 0.30000000000000004. Written with 15 significant digits it would read back as
    // 0.3, and the exact comparison would fail.
    item.Ratio = 0.1 + 0.2;
    item.Stamp = QDateTime(QDate(2026, 12, 12), QTime(11, 56, 24, 123), Qt::UTC);
    // The length 10 counts three leading bytes and the seven of " binary". Without it the
    // constructor would stop at the zero byte and the data would be empty.
    item.Data = QByteArray("\x00\x01\xff binary", 10);
    item.Ansi = QStringLiteral("成交客户");
    // The first character lies above U+FFFF and takes two QChars, so a check that judged the
    // surrogate halves one at a time would refuse it.
    item.Wide = QStringLiteral("𠀀 wide");
    return item;
}

TEST(SoapCodec, RequestAndResponseRoundTripEveryType)
{
    const SoapCodec codec(lib());
    // A default-constructed item travels beside the full one, so empty strings, empty data and an
    // invalid date are covered as well.
    TSoapItem empty;
    const QList<TSoapItem> items{sampleItem(), empty};
    const std::vector<Value> inputs{Value::wide(QStringLiteral("王五")), SoapItemArr::toValue(items)};

    const QByteArray request = codec.encodeRequest(op("Pack"), inputs, QStringLiteral("{S}"));
    const SoapCodec::Envelope envelope = codec.readEnvelope(request);
    EXPECT_EQ(envelope.sessionId, QStringLiteral("{S}"));
    EXPECT_EQ(envelope.call.name, QStringLiteral("Pack"));
    EXPECT_EQ(codec.decodeInputs(op("Pack"), envelope.call), inputs);

    const TSoapBasket basket{QStringLiteral("王五"), items, {QStringLiteral("a"), QString()}};
    // Response values start with the operation's result, followed by its out parameters: here the
    // basket, then ACount, which is 2 for the two items.
    const std::vector<Value> outputs{StructType<TSoapBasket>::toValue(basket), Value::integer(2)};
    QString session;
    const auto decoded = codec.decodeResponse(op("Pack"), codec.encodeResponse(op("Pack"), outputs, QStringLiteral("{T}")), &session);
    EXPECT_EQ(session, QStringLiteral("{T}"));
    ASSERT_EQ(decoded.size(), 2u);
    EXPECT_EQ(StructType<TSoapBasket>::fromValue(decoded[0]), basket);
    EXPECT_EQ(decoded[1].toInteger(), 2);
}

TEST(SoapCodec, LeftOutElementsReadAsEmptyValuesButOrderIsStrict)
{
    const SoapCodec codec(lib());
    // This has to equal the TargetNamespace that makeLibrary() sets, because the prefix t binds
    // the call's elements to it.
    const QByteArray ns = "urn:zelkor-test:SoapDemoLibrary";
    const auto envelope = [&](const QByteArray &call) {
        return "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:t=\"" + ns + "\"><s:Body>" + call
            + "</s:Body></s:Envelope>";
    };
    const auto good = codec.readEnvelope(envelope("<t:Divide><t:ADenominator>4</t:ADenominator></t:Divide>"));
    // Only ADenominator was sent, so ANumerator and the in-out ACalls read as 0. ARemainder is a
    // pure out parameter and has no place among the inputs.
    EXPECT_EQ(codec.decodeInputs(op("Divide"), good.call),
              (std::vector<Value>{Value::integer(0), Value::integer(4), Value::int64(0)}));

    // The first text only labels a failure. AOwner is left out of the Pack calls, which is
    // allowed, so the refusal has to come from the faulty element; 2147483648 is one more than a
    // qint32 holds.
    const std::vector<std::pair<const char *, QByteArray>> bad{
        {"out of order", "<t:Divide><t:ADenominator>4</t:ADenominator><t:ANumerator>1</t:ANumerator></t:Divide>"},
        {"repeated", "<t:Divide><t:ANumerator>1</t:ANumerator><t:ANumerator>2</t:ANumerator></t:Divide>"},
        {"unknown element", "<t:Divide><t:AOther>1</t:AOther></t:Divide>"},
        {"not an integer", "<t:Divide><t:ANumerator>1x</t:ANumerator></t:Divide>"},
        {"integer overflow", "<t:Divide><t:ANumerator>2147483648</t:ANumerator></t:Divide>"},
        {"elements inside a scalar", "<t:Divide><t:ANumerator><t:x/></t:ANumerator></t:Divide>"},
        {"bad boolean", "<t:Pack><t:AItems><t:item><t:Flag>yes</t:Flag></t:item></t:AItems></t:Pack>"},
        {"bad base64", "<t:Pack><t:AItems><t:item><t:Data>@@@</t:Data></t:item></t:AItems></t:Pack>"},
        {"bad date", "<t:Pack><t:AItems><t:item><t:Stamp>yesterday</t:Stamp></t:item></t:AItems></t:Pack>"},
        {"array of other elements", "<t:Pack><t:AItems><t:thing/></t:AItems></t:Pack>"},
    };
    for (const auto &[name, call] : bad) {
        // Reading the envelope stands outside the expectation: these documents are well-formed,
        // and the refusal has to come from decodeInputs, where the declared types are known.
        const auto e = codec.readEnvelope(envelope(call));
        EXPECT_THROW(codec.decodeInputs(op(e.call.name.toLatin1().constData()), e.call), RpcError) << name;
    }
}

TEST(SoapCodec, AttributesAreCountedOnlyInStartTags)
{
    const SoapCodec codec(lib());
    const SoapLimits limits;
    // The loop below includes the limit itself, so this ends up with one attribute too many for an
    // element: a limit of 3 would give a0 to a3, which is four.
    QByteArray many;
    for (int i = 0; i <= limits.maxAttributesPerElement; ++i)
        many += " a" + QByteArray::number(i) + "='1'";
    // Look-alike tags in comments, CDATA, processing instructions and attribute
    // values are not counted, and the envelope is long enough to be read in
    // several stretches.
    const QByteArray filler = "<!-- <x" + many + "> --><?note <y" + many + "?>";
    const QByteArray text = "<![CDATA[<z" + many + ">]]>" + QByteArray(200 << 10, 'w');
    // The filler stands before the root, after the body and after the root, all places where XML
    // allows comments and processing instructions. The attributes of Echo hold "/>" and the other
    // kind of quote, so a scan that ended the tag at the first ">" would lose its place.
    const QByteArray request = "<?xml version=\"1.0\"?>\n" + filler.repeated(500)
        + "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:t=\"urn:zelkor-test:SoapDemoLibrary\">"
          "<s:Body><t:Echo q='a \"/>\" b' r=\"&gt; /> '\" ><t:AText>"
        + text + "</t:AText></t:Echo>" + filler.repeated(500) + "</s:Body></s:Envelope>" + filler;
    const auto envelope = codec.readEnvelope(request);
    // The CDATA markers vanish, but the look-alike tag inside them stays in the value as plain
    // text, ahead of the 204800 letters.
    EXPECT_EQ(codec.decodeInputs(op("Echo"), envelope.call),
              std::vector<Value>{Value::utf8(QStringLiteral("<z") + QString::fromLatin1(many) + QStringLiteral(">") + QString(200 << 10, u'w'))});

    // A second element after the document's, even far beyond the first stretch, is refused.
    const QByteArray small = "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><x/></s:Body></s:Envelope>";
    // Both envelopes have the same 307200 spaces after the root, so the one that passes shows that
    // the second element, not the padding, causes the refusal.
    EXPECT_THROW(codec.readEnvelope(small + QByteArray(300 << 10, ' ') + "<s:Envelope/>"), RpcError);
    EXPECT_NO_THROW(codec.readEnvelope(small + QByteArray(300 << 10, ' ')));

    // Envelopes in UTF-16 are refused with a plain message.
    try {
        // The bytes are a little-endian byte order mark and "<s" in UTF-16. The length is given
        // because the text holds zero bytes.
        codec.readEnvelope(QByteArray("\xFF\xFE<\0s\0", 6));
        FAIL() << "a UTF-16 envelope was read";
    } catch (const RpcError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("UTF-8"))) << e.message().toStdString();
    }
}

TEST(SoapCodec, TextsXmlCannotCarryAreRefused)
{
    const SoapCodec codec(lib());
    try {
        // XML 1.0 forbids U+0001 even as a character reference, so escaping is no way out and
        // encoding has to throw.
        codec.encodeResponse(op("Echo"), {Value::utf8(QStringLiteral("a") + QChar(1) + QStringLiteral("b"))}, {});
        FAIL() << "a control character was written";
    } catch (const RpcError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("U+0001"))) << e.message().toStdString();
    }
}

TEST(SoapCodec, FaultsCarryKindAndText)
{
    const SoapCodec codec(lib());
    const QByteArray fault = codec.encodeFault(RpcError(RpcError::Kind::UnknownOperation, QStringLiteral("没有这个操作"), QStringLiteral("EROUnknown")));
    EXPECT_TRUE(fault.contains("SOAP-ENV:Client"));
    try {
        // A fault is not returned as values: decodeResponse throws it as an RpcError, so reaching
        // the next line means failure.
        codec.decodeResponse(op("Echo"), fault);
        FAIL() << "a fault was read as an answer";
    } catch (const RpcError &e) {
        // The fault code says only Client, yet the exact kind comes back, so the fault has to
        // carry it besides the code.
        EXPECT_EQ(e.kind(), RpcError::Kind::UnknownOperation);
        EXPECT_EQ(e.message(), QStringLiteral("没有这个操作"));
        EXPECT_EQ(e.className(), QStringLiteral("EROUnknown"));
    }
    EXPECT_TRUE(codec.encodeFault(RpcError(RpcError::Kind::ServerError, QStringLiteral("x"))).contains("SOAP-ENV:Server"));
}

// A refused write answers as the server's fault with its words, as a service's
// failure does; its code travels as the class name, its facts do not.
TEST(SoapCodec, ARefusalIsAServerFaultWithItsMessage)
{
    const SoapCodec codec(lib());
    const RpcError refusal(QStringLiteral("客户编码 已存在！"),
                           Refusal{QStringLiteral("NumberTaken"), {{QStringLiteral("field"), QStringLiteral("CLIENTNO")}}, {}});
    const QByteArray fault = codec.encodeFault(refusal);
    EXPECT_TRUE(fault.contains("SOAP-ENV:Server")) << fault.toStdString();
    // The field name occurs only in the refusal's facts, not in its message or code, so finding it
    // here would mean the facts had been sent.
    EXPECT_FALSE(fault.contains("CLIENTNO")) << fault.toStdString();
    try {
        codec.decodeResponse(op("Echo"), fault);
        FAIL() << "a fault was read as an answer";
    } catch (const RpcError &e) {
        // The kind is Refused again although the fault code is the same Server that a ServerError
        // gets.
        EXPECT_EQ(e.kind(), RpcError::Kind::Refused);
        EXPECT_EQ(e.message(), QStringLiteral("客户编码 已存在！"));
        EXPECT_EQ(e.refusal().code, QStringLiteral("NumberTaken"));
    }
}

} // namespace soapcodec_test
