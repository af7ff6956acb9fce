/*
 * Appends numbers, byte strings and text to a QByteArray that the caller owns and must keep alive
 * while the writer is in use. Integers are put in little-endian order and appended as raw memory,
 * and a double goes the same way through its 64-bit pattern. Byte strings and text start with a
 * u32 count of bytes, not characters.
 */
#pragma once
// Little-endian writer of the data stream's primitive values.

#include <QByteArray>
#include <QString>
#include <QStringEncoder>
#include <QtEndian>

#include <cstring>

namespace zelkor::data {

class ByteWriter {
public:
    explicit ByteWriter(QByteArray *out) : m_out(out) {}

    void u8(quint8 v) { m_out->append(static_cast<char>(v)); }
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
    void bytes(const char *data, qsizetype size)
    {
        u32(static_cast<quint32>(size));
        m_out->append(data, size);
    }
    void bytes(const QByteArray &data) { bytes(data.constData(), data.size()); }
    // UTF-8 straight into the output, without a temporary byte array per value.
    void text(QStringView s)
    {
        QStringEncoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        const qsizetype at = m_out->size();
        // Makes room for the count and the encoder's worst case; the resize after encoding cuts
        // off what was not used.
        m_out->resize(at + 4 + utf8.requiredSpace(s.size()));
        char *begin = m_out->data() + at + 4;
        const qsizetype n = utf8.appendToBuffer(begin, s) - begin;
        m_out->resize(at + 4 + n);
        // The count is known only after encoding, so its four bytes were left open: a text of the
        // one character U+5BA2 gives n = 3.
        qToLittleEndian(static_cast<quint32>(n), m_out->data() + at);
    }

private:
    template <typename T> void put(T v) { m_out->append(reinterpret_cast<const char *>(&v), sizeof v); }
    QByteArray *m_out;
};

} // namespace zelkor::data
