#pragma once
// Bounds-checked little-endian reader: every read checks the bytes left first,
// and a length is checked against both its cap and the bytes left before
// anything is allocated. Garbage ends in DataError, never in a crash.

#include "platform/data/dataerror.h"

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <cstring>

namespace zelkor::data {

class ByteReader {
public:
    ByteReader(const char *data, qsizetype size) : m_data(data), m_size(size) {}

    qsizetype left() const { return m_size - m_pos; }
    const char *current() const { return m_data + m_pos; }
    void skip(qsizetype n, const char *what)
    {
        need(n, what);
        m_pos += n;
    }
    qsizetype position() const { return m_pos; }
    bool atEnd() const { return m_pos == m_size; }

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
    // A length-prefixed byte string of at most `cap` bytes.
    QByteArray bytes(quint32 cap, const char *what)
    {
        const quint32 n = u32();
        if (n > cap)
            throw DataError(QStringLiteral("%1 of %2 bytes is over its limit of %3").arg(QLatin1String(what)).arg(n).arg(cap));
        need(n, what);
        QByteArray out(m_data + m_pos, n);
        m_pos += n;
        return out;
    }
    QString text(quint32 cap, const char *what) { return QString::fromUtf8(bytes(cap, what)); }
    // A view of the next n bytes, advancing past them.
    const char *take(qsizetype n, const char *what)
    {
        need(n, what);
        const char *p = m_data + m_pos;
        m_pos += n;
        return p;
    }
    void need(qsizetype n, const char *what) const
    {
        if (n < 0 || n > left())
            throw DataError(QStringLiteral("truncated data: %1 needs %2 bytes, %3 left at offset %4")
                                .arg(QLatin1String(what)).arg(n).arg(left()).arg(m_pos));
    }

private:
    template <typename T> T get()
    {
        need(sizeof(T), "a value");
        T v;
        std::memcpy(&v, m_data + m_pos, sizeof v);
        m_pos += sizeof v;
        return v;
    }
    const char *m_data;
    qsizetype m_size;
    qsizetype m_pos = 0;
};

} // namespace zelkor::data
