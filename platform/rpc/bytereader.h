#pragma once
// ByteReader and ByteWriter: little-endian primitives for the codecs. The reader
// fails closed: every read checks the bytes that remain and throws a protocol
// RpcError instead of reading past the end.

#include "platform/rpc/rpcerror.h"

#include <QByteArray>
#include <QString>

#include <cstring>

namespace zelkor::rpc {

class ByteReader
{
public:
    ByteReader(const char *data, qsizetype size) : m_pos(data), m_end(data + size) {}
    explicit ByteReader(const QByteArray &bytes) : ByteReader(bytes.constData(), bytes.size()) {}

    qsizetype remaining() const { return m_end - m_pos; }
    bool atEnd() const { return m_pos == m_end; }

    quint8 u8() { return read<quint8>(); }
    quint16 u16() { return read<quint16>(); }
    quint32 u32() { return read<quint32>(); }
    qint32 i32() { return read<qint32>(); }
    qint64 i64() { return read<qint64>(); }
    double f64() { return read<double>(); }

    // Bytes whose count was read before: checked against what remains first.
    QByteArray bytes(quint64 count);
    QString utf8(quint64 count) { return QString::fromUtf8(view(count), static_cast<qsizetype>(count)); }
    const char *view(quint64 count);

    [[noreturn]] static void fail(const QString &reason);

private:
    template <typename T>
    T read()
    {
        T v;
        std::memcpy(&v, view(sizeof(T)), sizeof(T));
        return v;  // the wire is little-endian, as every machine we build for
    }

    const char *m_pos;
    const char *m_end;
};

class ByteWriter
{
public:
    explicit ByteWriter(QByteArray &out) : m_out(out) {}

    void u8(quint8 v) { m_out.append(static_cast<char>(v)); }
    void u16(quint16 v) { put(v); }
    void u32(quint32 v) { put(v); }
    void i32(qint32 v) { put(v); }
    void i64(qint64 v) { put(v); }
    void f64(double v) { put(v); }
    void raw(const QByteArray &bytes) { m_out.append(bytes); }
    void str8(const QString &text);   // u8 byte count + UTF-8 (at most 255 bytes)
    void str32(const QString &text);  // u32 byte count + UTF-8
    void blob(const QByteArray &bytes);  // u32 byte count + bytes
    QByteArray &buffer() { return m_out; }

private:
    template <typename T>
    void put(T v)
    {
        char b[sizeof(T)];
        std::memcpy(b, &v, sizeof(T));
        m_out.append(b, sizeof(T));
    }

    QByteArray &m_out;
};

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the wire codecs assume a little-endian machine");

} // namespace zelkor::rpc
