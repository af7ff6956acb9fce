// Fail-closed byte primitives.
#include "platform/rpc/bytereader.h"

namespace zelkor::rpc {

// Reads and writes length-checked binary fields. Reads go through view(), which checks the count
// before moving the position.
void ByteReader::fail(const QString &reason)
{
    throw RpcError(RpcError::Kind::Protocol, reason);
}

const char *ByteReader::view(quint64 count)
{
    // Comparing counts before touching m_pos keeps a huge count from overflowing the pointer.
    if (count > static_cast<quint64>(remaining()))
        fail(QStringLiteral("truncated data: %1 bytes wanted, %2 left").arg(count).arg(remaining()));
    const char *p = m_pos;
    m_pos += count;
    return p;
}

QByteArray ByteReader::bytes(quint64 count)
{
    const char *p = view(count);
    return QByteArray(p, static_cast<qsizetype>(count));
}

void ByteWriter::str8(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // The limit applies to encoded bytes, not characters: 85 three-byte characters make 255 and
    // pass, 86 make 258 and throw.
    if (utf8.size() > 255)
        throw RpcError(RpcError::Kind::BadRequest, QStringLiteral("name longer than 255 bytes: %1").arg(text.left(40)));
    u8(static_cast<quint8>(utf8.size()));
    m_out.append(utf8);
}

void ByteWriter::str32(const QString &text)
{
    blob(text.toUtf8());
}

void ByteWriter::blob(const QByteArray &bytes)
{
    u32(static_cast<quint32>(bytes.size()));
    m_out.append(bytes);
}

} // namespace zelkor::rpc
