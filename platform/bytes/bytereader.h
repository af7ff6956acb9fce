#pragma once
// ByteReader: the bounds-checked little-endian reader of every binary codec of
// the platform (the RPC wire, the table stream, the delta). Every read checks
// the bytes that remain first; a length read from the bytes is checked against
// its cap and against what remains before anything is allocated, so garbage
// ends in the codec's own error, never in a read past the end.
//
// Errors is the codec's policy, a struct with
//     [[noreturn]] static void badBytes(const QString &reason);
// through which each layer raises its own exception type (a protocol RpcError,
// a DataError) without this library knowing either.

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <cstring>

namespace zelkor::bytes {

// The refusals' texts, out of line: they are built only when bytes are refused.
QString truncatedText(const char *what, quint64 wanted, qsizetype left, qsizetype offset);
QString overCapText(const char *what, quint64 size, quint64 cap);

template <typename Errors>
class ByteReader
{
public:
    ByteReader(const char *data, qsizetype size) : m_data(data), m_size(size) {}
    explicit ByteReader(const QByteArray &bytes) : ByteReader(bytes.constData(), bytes.size()) {}

    qsizetype remaining() const { return m_size - m_pos; }
    qsizetype position() const { return m_pos; }
    bool atEnd() const { return m_pos == m_size; }
    const char *current() const { return m_data + m_pos; }

    quint8 u8() { return get<quint8>(); }
    quint16 u16() { return qFromLittleEndian(get<quint16>()); }
    quint32 u32() { return qFromLittleEndian(get<quint32>()); }
    qint16 i16() { return qFromLittleEndian(get<qint16>()); }
    qint32 i32() { return qFromLittleEndian(get<qint32>()); }
    qint64 i64() { return qFromLittleEndian(get<qint64>()); }
    double f64()
    {
        const quint64 bits = qFromLittleEndian(get<quint64>());
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }

    // A view of the next count bytes, advancing past them.
    const char *take(quint64 count, const char *what = "a value")
    {
        if (count > static_cast<quint64>(remaining()))
            fail(truncatedText(what, count, remaining(), m_pos));
        const char *p = m_data + m_pos;
        m_pos += static_cast<qsizetype>(count);
        return p;
    }
    void skip(quint64 count, const char *what = "a value") { take(count, what); }

    // Bytes or UTF-8 text whose count was read before (and capped by the caller).
    QByteArray bytes(quint64 count, const char *what = "a value")
    {
        const char *p = take(count, what);
        return QByteArray(p, static_cast<qsizetype>(count));
    }
    QString utf8(quint64 count, const char *what = "a text")
    {
        const char *p = take(count, what);
        return QString::fromUtf8(p, static_cast<qsizetype>(count));
    }

    // A u32 byte count, checked against cap, then that many bytes (or UTF-8).
    QByteArray blob(quint32 cap, const char *what) { return bytes(cappedCount(cap, what), what); }
    QString str32(quint32 cap, const char *what) { return utf8(cappedCount(cap, what), what); }

    [[noreturn]] static void fail(const QString &reason) { Errors::badBytes(reason); }

private:
    quint32 cappedCount(quint32 cap, const char *what)
    {
        const quint32 n = u32();
        if (n > cap)
            fail(overCapText(what, n, cap));
        return n;
    }

    template <typename T>
    T get()
    {
        T v;
        std::memcpy(&v, take(sizeof(T)), sizeof(T));
        return v;
    }

    const char *m_data;
    qsizetype m_size;
    qsizetype m_pos = 0;
};

} // namespace zelkor::bytes
