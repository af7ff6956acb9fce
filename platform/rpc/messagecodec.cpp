// MessageCodec: the message layout of docs/protocol.md.
#include "platform/rpc/messagecodec.h"

#include "platform/rpc/framewriter.h"
#include "platform/rpc/valuecodec.h"

#include <QCryptographicHash>
#include <QStringDecoder>

#include <array>

namespace zelkor::rpc {

using protocol::MessageKind;

static bool carriesValues(MessageKind kind)
{
    return kind == MessageKind::Request || kind == MessageKind::Response || kind == MessageKind::Event;
}

// After a refusal's message: its facts (name and text each), then the stored row.
static void encodeRefusal(ByteWriter &out, const Refusal &refusal)
{
    if (refusal.facts.size() > Limits{}.maxRefusalFacts)
        throw RpcError(RpcError::Kind::BadRequest, QStringLiteral("%1 facts in one refusal").arg(refusal.facts.size()));
    out.u16(static_cast<quint16>(refusal.facts.size()));
    for (const auto &[name, text] : refusal.facts) {
        out.str8(name);
        out.str32(text);
    }
    out.blob(refusal.row);
}

static Refusal decodeRefusal(ByteReader &in, const Limits &limits)
{
    Refusal refusal;
    const quint16 count = in.u16();
    if (count > limits.maxRefusalFacts)
        ByteReader::fail(QStringLiteral("%1 facts in one refusal").arg(count));
    // Each fact takes at least its two counts: a count beyond the bytes left is refused before allocating.
    if (qsizetype(count) * 5 > in.remaining())
        ByteReader::fail(QStringLiteral("%1 facts in %2 bytes").arg(count).arg(in.remaining()));
    refusal.facts.reserve(count);
    for (quint16 i = 0; i < count; ++i) {
        const quint8 nameSize = in.u8();
        QString name = in.utf8(nameSize, "a fact's name");
        QString text = in.str32(limits.maxMessageBytes, "a fact");
        refusal.facts.append({std::move(name), std::move(text)});
    }
    refusal.row = in.blob(limits.maxMessageBytes, "a refused row");
    return refusal;
}

static void encodeInto(QByteArray &body, const Message &message, const ServiceLibrary *library, FrameWriter *frames)
{
    // Room for the names and a few values at once, rather than growing step by step.
    body.reserve(256);
    ByteWriter out(body);
    out.u8(static_cast<quint8>(message.kind));
    // The write-id bit says whether an id follows: only a request with an id sets it.
    const bool writeId = message.kind == MessageKind::Request && !message.writeId.isEmpty();
    out.u8((message.options & ~protocol::kOptionWriteId) | (writeId ? protocol::kOptionWriteId : 0));
    if (writeId) {
        if (message.writeId.toUtf8().size() > Limits{}.maxWriteIdBytes)
            throw RpcError(RpcError::Kind::BadRequest, QStringLiteral("a write id of %1 bytes").arg(message.writeId.toUtf8().size()));
        out.str8(message.writeId);
    }
    if (message.kind == MessageKind::Exception) {
        out.u8(static_cast<quint8>(message.errorKind));
        out.str8(message.className);
        out.str32(message.errorMessage);
        if (message.errorKind == RpcError::Kind::Refused)
            encodeRefusal(out, message.refusal);
        return;
    }
    if (message.kind == MessageKind::Welcome) {
        out.str8(message.sessionId);
        return;
    }
    out.str8(message.library);
    out.str8(message.service);
    out.str8(message.operation);
    if (message.values.size() > 0xffff)
        throw RpcError(RpcError::Kind::BadRequest, QStringLiteral("too many values in one message"));
    out.u16(static_cast<quint16>(message.values.size()));
    const ValueCodec values(Limits{}, message.alphabeticalFields(), library, frames);
    for (const Value &v : message.values)
        values.encode(out, v);
}

QByteArray MessageCodec::encode(const Message &message, const ServiceLibrary *library)
{
    QByteArray body;
    encodeInto(body, message, library, nullptr);
    return body;
}

void MessageCodec::encode(const Message &message, const ServiceLibrary *library, FrameWriter &frames)
{
    QByteArray body;
    encodeInto(body, message, library, &frames);
    frames.add(std::move(body));
}

static QString readName(ByteReader &in, const Limits &limits)
{
    const quint8 size = in.u8();
    if (size > limits.maxNameBytes)
        ByteReader::fail(QStringLiteral("name of %1 bytes").arg(size));
    const char *bytes = in.take(size, "a name");
    // The names of the wire (library, service, operation) come from a small
    // set: each thread keeps the last ones it decoded and hands out shared
    // copies, instead of a fresh string for each name of each message.
    struct Known {
        QByteArray bytes;
        QString text;
    };
    constexpr std::size_t kKept = 16;
    thread_local std::array<Known, kKept> known;
    thread_local std::size_t next = 0;
    const QByteArrayView view(bytes, size);
    if (size == 0)
        return QString::fromUtf8(view);
    for (const Known &k : known) {
        if (k.bytes.size() == size && k.bytes == view)
            return k.text;
    }
    QString text = QString::fromUtf8(view);
    known[next] = Known {view.toByteArray(), text};
    next = (next + 1) % kKept;
    return text;
}

// The write id after a request's options byte: 1 to maxWriteIdBytes bytes of
// valid UTF-8. An id is compared as the bytes it came in, so bytes that would
// decode to a replacement character (and so to another id's text) are refused.
static QString readWriteId(ByteReader &in, MessageKind kind, const Limits &limits)
{
    if (kind != MessageKind::Request)
        ByteReader::fail(QStringLiteral("a write id on a message of kind %1").arg(static_cast<int>(kind)));
    const quint8 size = in.u8();
    if (size == 0 || size > limits.maxWriteIdBytes)
        ByteReader::fail(QStringLiteral("write id of %1 bytes").arg(size));
    const char *bytes = in.take(size, "a write id");
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString id = decoder.decode(QByteArrayView(bytes, size));
    if (decoder.hasError())
        ByteReader::fail(QStringLiteral("a write id that is not UTF-8"));
    return id;
}

static Message decodeFrom(const char *data, qsizetype size, QByteArray *owned, const Limits &limits,
                          const ServiceLibrary *library)
{
    ByteReader in(data, size);
    Message m;
    const quint8 kind = in.u8();
    if (kind < static_cast<quint8>(MessageKind::Request) || kind > static_cast<quint8>(MessageKind::Welcome))
        ByteReader::fail(QStringLiteral("unknown message kind %1").arg(kind));
    m.kind = static_cast<MessageKind>(kind);
    m.options = in.u8();
    if (m.options & ~protocol::kKnownOptions)
        ByteReader::fail(QStringLiteral("unknown message options %1").arg(m.options));
    if (m.options & protocol::kOptionWriteId) {
        m.writeId = readWriteId(in, m.kind, limits);
        m.writeDigest = QCryptographicHash::hash(QByteArrayView(in.current(), in.remaining()),
                                                 QCryptographicHash::Sha256);
    }

    if (m.kind == MessageKind::Exception) {
        const quint8 code = in.u8();
        if (!RpcError::isKnownKind(code))
            ByteReader::fail(QStringLiteral("unknown error kind %1").arg(code));
        m.errorKind = static_cast<RpcError::Kind>(code);
        m.className = readName(in, limits);
        const quint32 size = in.u32();
        if (size > limits.maxMessageBytes)
            ByteReader::fail(QStringLiteral("exception text of %1 bytes").arg(size));
        m.errorMessage = in.utf8(size);
        if (m.errorKind == RpcError::Kind::Refused) {
            m.refusal = decodeRefusal(in, limits);
            m.refusal.code = m.className;
        }
    } else if (m.kind == MessageKind::Welcome) {
        m.sessionId = readName(in, limits);
    } else if (carriesValues(m.kind)) {
        m.library = readName(in, limits);
        m.service = readName(in, limits);
        m.operation = readName(in, limits);
        const quint16 count = in.u16();
        if (count > limits.maxValues)
            ByteReader::fail(QStringLiteral("%1 values in one message").arg(count));
        const ValueCodec values(limits, m.alphabeticalFields(), library, nullptr, owned);
        m.values.reserve(count);
        for (quint16 i = 0; i < count; ++i)
            m.values.push_back(values.decode(in));
    }
    if (!in.atEnd())
        ByteReader::fail(QStringLiteral("%1 bytes after the message").arg(in.remaining()));
    return m;
}

Message MessageCodec::decode(const QByteArray &body, const Limits &limits, const ServiceLibrary *library)
{
    return decodeFrom(body.constData(), body.size(), nullptr, limits, library);
}

Message MessageCodec::decode(QByteArray &&body, const Limits &limits, const ServiceLibrary *library)
{
    // The bytes stay where they are when a Binary takes them over, so the
    // reader may go on pointing into them.
    QByteArray owned = std::move(body);
    return decodeFrom(owned.constData(), owned.size(), &owned, limits, library);
}

} // namespace zelkor::rpc
