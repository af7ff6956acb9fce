#pragma once
// ByteWriter: the little-endian writer of every binary codec of the platform,
// the counterpart of ByteReader (bytereader.h). It appends to a byte array the
// caller owns. Errors is the codec's policy, as for the reader; only str8 uses
// it, as [[noreturn]] static void badValue(const QString &reason), for a name
// that does not fit its u8 count.

#include <QByteArray>
#include <QString>
#include <QStringEncoder>
#include <QStringView>
#include <QtEndian>

#include <cstring>

namespace zelkor::bytes {

QString overlongNameText(QStringView name);

template <typename Errors>
class ByteWriter
{
public:
    explicit ByteWriter(QByteArray &out) : m_out(out) {}

    void u8(quint8 v) { m_out.append(static_cast<char>(v)); }
    void u16(quint16 v) { put(qToLittleEndian(v)); }
    void u32(quint32 v) { put(qToLittleEndian(v)); }
    void i16(qint16 v) { put(qToLittleEndian(v)); }
    void i32(qint32 v) { put(qToLittleEndian(v)); }
    void i64(qint64 v) { put(qToLittleEndian(v)); }
    void f64(double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        put(qToLittleEndian(bits));
    }

    // Bytes as they are, without a count.
    void raw(const QByteArray &bytes) { m_out.append(bytes); }
    // A u32 byte count, then the bytes.
    void blob(const char *data, qsizetype size)
    {
        u32(static_cast<quint32>(size));
        m_out.append(data, size);
    }
    void blob(const QByteArray &bytes) { blob(bytes.constData(), bytes.size()); }
    // A u32 byte count, then UTF-8, encoded straight into the output without a
    // temporary byte array per value.
    void str32(QStringView text)
    {
        QStringEncoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        const qsizetype at = m_out.size();
        m_out.resize(at + 4 + utf8.requiredSpace(text.size()));
        char *begin = m_out.data() + at + 4;
        const qsizetype n = utf8.appendToBuffer(begin, text) - begin;
        m_out.resize(at + 4 + n);
        qToLittleEndian(static_cast<quint32>(n), m_out.data() + at);
    }
    // A u8 byte count, then UTF-8 of at most 255 bytes (the names of the wire).
    void str8(QStringView text)
    {
        // Straight into the output too: names go out with every message.
        QStringEncoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        const qsizetype at = m_out.size();
        m_out.resize(at + 1 + utf8.requiredSpace(text.size()));
        char *begin = m_out.data() + at + 1;
        const qsizetype n = utf8.appendToBuffer(begin, text) - begin;
        if (n > 255) {
            m_out.resize(at);
            Errors::badValue(overlongNameText(text));
        }
        m_out[at] = static_cast<char>(n);
        m_out.resize(at + 1 + n);
    }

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

} // namespace zelkor::bytes
